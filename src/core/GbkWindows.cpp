#include "core/GbkConversion.h"

#include "core/Gbk.h"

#include <climits>
#include <windows.h>

namespace orvane {
namespace {

constexpr UINT kGbkCodePage = 936;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// UTF-16 of the bytes read in the code page; nothing when a byte sequence is no character there.
std::optional<std::wstring> toWide(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) return std::wstring();
    if (bytes.size() > INT_MAX) return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length) != length)
        return std::nullopt;
    return wide;
}

// The text in the code page; nothing when a character has no form there. Best-fit replacements (an
// "a" for an "ä") count as having none: the operator's text is refused, not changed.
std::optional<std::string> fromWide(UINT codePage, std::wstring_view wide) {
    if (wide.empty()) return std::string();
    if (wide.size() > INT_MAX) return std::nullopt;
    const int size = static_cast<int>(wide.size());
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* check = utf8 ? nullptr : &usedDefault; // UTF-8 has a form for every character
    const int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, check);
    if (length <= 0 || usedDefault) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length, nullptr, check) != length ||
        usedDefault)
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<std::string> convertUtf8ToGbk(std::string_view utf8) {
    auto wide = toWide(CP_UTF8, utf8);
    if (!wide) return std::nullopt;
    return fromWide(kGbkCodePage, *wide);
}

std::string convertGbkToUtf8(std::string_view gbkText) {
    if (auto wide = toWide(kGbkCodePage, gbkText)) return fromWide(CP_UTF8, *wide).value_or(std::string());
    // Something in it is no GBK character: go character by character and replace each byte that
    // starts none, as the iconv conversion does.
    std::string out;
    for (std::size_t pos = 0; pos < gbkText.size();) {
        const std::size_t length = gbkCharLength(gbkText, pos);
        auto wide = toWide(kGbkCodePage, gbkText.substr(pos, length));
        if (!wide) {
            out += kReplacement;
            ++pos;
            continue;
        }
        out += fromWide(CP_UTF8, *wide).value_or(std::string(kReplacement));
        pos += length;
    }
    return out;
}

} // namespace orvane
