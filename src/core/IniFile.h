#pragma once
// INI files with the Windows profile-string rules: section and key names match without regard to
// ASCII case, a missing key gives the default, writing replaces the key's line in place or adds it,
// creating the section and the file as needed. Values are GBK bytes and pass through unchanged.
// Every call reads the file afresh, as the Windows functions do.

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane {

std::string readProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view defaultValue = {});

// True when the file holds the key afterwards.
bool writeProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value);

// Section and key comparison: ASCII letters without regard to case, double-byte characters as bytes.
bool profileNameEquals(std::string_view a, std::string_view b);

} // namespace orvane
