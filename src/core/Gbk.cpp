#include "core/Gbk.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <mutex>
#include <unordered_map>

namespace orvane {
namespace {

// Converts with iconv; answers nothing when the input holds something the target cannot hold.
std::optional<std::string> convert(const char* to, const char* from, std::string_view in, bool replaceBad) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    bool ok = true;
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            std::size_t used = static_cast<std::size_t>(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        if (!replaceBad) {
            ok = false;
            break;
        }
        // A byte that is no GBK character (or a character cut short at the end): show U+FFFD for it
        // and go on with the next byte.
        static const char replacement[] = "\xEF\xBF\xBD";
        if (dstLeft < 3) {
            std::size_t used = static_cast<std::size_t>(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        for (char c : std::string_view(replacement, 3)) {
            *dst++ = c;
            --dstLeft;
        }
        ++src;
        --srcLeft;
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return out;
}

} // namespace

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
    return cache.emplace(std::string(utf8), std::move(*converted)).first->second;
}

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
    bool ascii = true;
    for (unsigned char c : utf8) ascii = ascii && c < 0x80;
    if (ascii) return std::string(utf8);
    return convert("GBK", "UTF-8", utf8, false);
}

std::string gbkToUtf8(std::string_view gbkText) {
    bool ascii = true;
    for (unsigned char c : gbkText) ascii = ascii && c < 0x80;
    if (ascii) return std::string(gbkText);
    return convert("UTF-8", "GBK", gbkText, true).value_or(std::string());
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
