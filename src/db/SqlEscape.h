#pragma once
// Escaping of operator texts that go between quotes in a statement.

#include <functional>
#include <string>
#include <string_view>

namespace orvane {

// Byte-wise escape, as the client library does for the "binary" character set of the connection:
// NUL, LF, CR, backslash, both quotes and Ctrl-Z get a backslash. With "binary" the server reads every
// byte on its own, so a GBK trail byte 0x5C or 0x27 is escaped like any other and stored as typed.
std::string sqlEscape(std::string_view text);

// The escape character of the LIKE patterns the tool builds (written after the pattern as
// " escape '!'"). The server reads a pattern byte by byte against a latin1 column and character by
// character against a gbk one; '!' can never be the second byte of a GBK character, so it means the
// same in both, and a backslash, which can be one, is no escape at all.
inline constexpr char kLikeEscape = '!';

// A text to be found with LIKE, as it goes between the pattern's '%': every '%', '_' and '!' that is a
// character of its own gets the escape character, so it matches only itself. Bytes inside a
// double-byte character are left alone: escaping one would split the character for a gbk column.
// (A second byte 0x5F then still matches any one byte in a latin1 column: the search finds the name,
// and may find a near one with it.) The result then goes through the literal's escaper like any value.
std::string likeText(std::string_view text);

// How a statement builder escapes a value: the connection's own escaper, or sqlEscape.
using Escaper = std::function<std::string(std::string_view)>;

// True when the text is a plain decimal integer (optional sign, digits, nothing else): the only kind of
// value sent without quotes.
bool isIntegerText(std::string_view text);

} // namespace orvane
