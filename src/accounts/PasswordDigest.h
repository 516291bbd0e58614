#pragma once
// The password digest the game's account server checks: MD5 of the password's bytes followed by the
// server's 15-byte salt, as 32 lowercase hexadecimal digits.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

inline constexpr std::size_t kPasswordSaltLength = 15;
inline constexpr const char* kPasswordSaltKey = "PasswordSalt";

// Byte-wise MD5 of password + salt. The account server reads the password as characters; for ASCII
// passwords that is the same thing, so callers refuse the others (see isAsciiText).
std::string passwordDigest(std::string_view password, std::string_view salt);

// The salt of the operator's server: key PasswordSalt of section DataBase of GetDataBase.ini, GBK
// bytes as they stand. Nothing when the key is absent or not exactly 15 bytes long.
std::optional<std::string> readPasswordSalt(const std::filesystem::path& settingsFile);

// True when every byte is below 0x80.
bool isAsciiText(std::string_view text);

} // namespace orvane
