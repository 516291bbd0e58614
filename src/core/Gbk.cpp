/*
 * Caches the GBK forms of the program's literals behind one mutex, passes pure ASCII through both
 * conversions untouched, and hands other text to the system's converter. The search helpers step
 * through text one GBK character at a time from its start, so a match never begins on a trail
 * byte.
 */
#include "core/Gbk.h"

#include "core/GbkConversion.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace orvane {

const std::string& gbk(std::string_view utf8) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::string> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(std::string(utf8));
    if (it != cache.end()) return it->second;
    auto converted = utf8ToGbk(utf8);
    if (!converted) {
        std::fprintf(stderr, "gbk(): no GBK form for program text \"%.*s\"\n", static_cast<int>(utf8.size()),
                     utf8.data());
        std::abort();
    }
    // Elements of an unordered_map keep their address across rehashing, so the returned reference
    // stays valid for later calls.
    return cache.emplace(std::string(utf8), std::move(*converted)).first->second;
}

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
    bool ascii = true;
    // ASCII bytes are the same in UTF-8 and GBK, so such text skips the converter.
    for (unsigned char c : utf8) ascii = ascii && c < 0x80;
    if (ascii) return std::string(utf8);
    return convertUtf8ToGbk(utf8);
}

std::string gbkToUtf8(std::string_view gbkText) {
    bool ascii = true;
    for (unsigned char c : gbkText) ascii = ascii && c < 0x80;
    if (ascii) return std::string(gbkText);
    return convertGbkToUtf8(gbkText);
}

std::size_t gbkCharLength(std::string_view text, std::size_t pos) {
    if (pos + 1 < text.size() && isGbkLeadByte(static_cast<unsigned char>(text[pos]))) {
        unsigned char trail = static_cast<unsigned char>(text[pos + 1]);
        if (trail >= 0x40 && trail != 0x7F && trail != 0xFF) return 2;
    }
    return 1;
}

std::size_t gbkFind(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
    std::size_t pos = 0;
    // Stepping starts at 0, not at from, because character boundaries are only known by walking
    // from the start. Searching "\x81\x41" for "A" (0x41) compares only at 0, steps two bytes and
    // answers npos.
    while (pos < text.size()) {
        if (pos >= from && text.compare(pos, needle.size(), needle) == 0) return pos;
        pos += gbkCharLength(text, pos);
    }
    return std::string_view::npos;
}

std::string gbkReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = gbkFind(text, what, pos);
        if (hit == std::string_view::npos || what.empty()) break;
        out.append(text.substr(pos, hit - pos));
        out.append(with);
        // The search resumes after the replaced text, so "aaa" with "aa" replaced by "b" gives
        // "ba".
        pos = hit + what.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string trimSpaces(std::string_view text) {
    std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) return {};
    std::size_t end = text.find_last_not_of(' ');
    return std::string(text.substr(begin, end - begin + 1));
}

} // namespace orvane
