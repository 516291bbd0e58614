#pragma once
// The character-set conversion itself, the one part of the text rules that each system does its own way
// (iconv here, the code page functions on Windows). Only Gbk.cpp calls these; everyone else goes through
// utf8ToGbk and gbkToUtf8.

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Nothing when a character has no GBK form or the input is not UTF-8.
std::optional<std::string> convertUtf8ToGbk(std::string_view utf8);
// Never fails: each byte that starts no GBK character (or one cut short at the end) becomes U+FFFD.
std::string convertGbkToUtf8(std::string_view gbkText);

} // namespace orvane
