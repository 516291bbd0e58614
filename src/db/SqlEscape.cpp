/*
 * Escapes operator texts for quoted statement literals and LIKE patterns, and decides which texts
 * may go unquoted as integers. sqlEscape works byte by byte, while likeText walks the text by GBK
 * character so that only stand-alone characters get the LIKE escape.
 */
#include "db/SqlEscape.h"

#include "core/Gbk.h"

namespace orvane {

std::string sqlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '\0': out += "\\0"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\x1a': out += "\\Z"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string likeText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    // Steps by gbkCharLength, so a byte inside a double-byte character never gets the escape:
    // "a_b" gives "a!_b".
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = gbkCharLength(text, pos);
        const char c = text[pos];
        if (length == 1 && (c == '%' || c == '_' || c == kLikeEscape)) out.push_back(kLikeEscape);
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

bool isIntegerText(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // An empty text or a bare sign fails, and so do more than 19 digits after the sign; "+12"
    // passes after checking its 2 digits.
    if (i == text.size() || text.size() - i > 19) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

} // namespace orvane
