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

// How a statement builder escapes a value: the connection's own escaper, or sqlEscape.
using Escaper = std::function<std::string(std::string_view)>;

// True when the text is a plain decimal integer (optional sign, digits, nothing else): the only kind of
// value sent without quotes.
bool isIntegerText(std::string_view text);

} // namespace orvane
