#include "core/GbkConversion.h"

#include <cerrno>
#include <iconv.h>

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

std::optional<std::string> convertUtf8ToGbk(std::string_view utf8) { return convert("GBK", "UTF-8", utf8, false); }

std::string convertGbkToUtf8(std::string_view gbkText) {
    return convert("UTF-8", "GBK", gbkText, true).value_or(std::string());
}

} // namespace orvane
