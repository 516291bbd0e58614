#pragma once
// GBK text rules. Every text of the data model is a std::string of GBK (code page 936) bytes;
// only the program's own literals are written in UTF-8 and turned into GBK once, through gbk().

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The program's own text, written as a UTF-8 literal, as GBK bytes. Results are cached, so calling it
// in a loop costs a hash lookup. A literal that GBK cannot hold is a programming error and aborts.
const std::string& gbk(std::string_view utf8);

// Conversions at the screen edge. toGbk answers nothing when a character has no GBK form, so that the
// caller can refuse the input instead of storing a '?'. fromGbk never fails: bytes that are not GBK
// come out as U+FFFD.
std::optional<std::string> utf8ToGbk(std::string_view utf8);
std::string gbkToUtf8(std::string_view gbkText);

// True for a byte that starts a double-byte GBK character (0x81-0xFE).
constexpr bool isGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Length in bytes of the character starting at text[pos]: 2 for a lead byte followed by a trail byte,
// otherwise 1.
std::size_t gbkCharLength(std::string_view text, std::size_t pos);

// Finds needle in text, starting at a character boundary at or after `from`, never matching from inside
// a double-byte character. Answers std::string_view::npos when not found.
std::size_t gbkFind(std::string_view text, std::string_view needle, std::size_t from = 0);

// Replaces every occurrence of `what` (character-aligned) by `with`.
std::string gbkReplaceAll(std::string_view text, std::string_view what, std::string_view with);

// Spaces (0x20) removed at both ends. A trail byte is never a space, so this is safe for GBK.
std::string trimSpaces(std::string_view text);

} // namespace orvane
