#pragma once
// Fields hold Windows-style path texts in GBK ("E:\Orvane\ini\itemtype.dat"). This turns such a text
// into a path the running system can open.

#include <filesystem>
#include <string_view>

namespace orvane {

// On Linux: '\' becomes '/' (never a 0x5C trail byte of a double-byte character), then GBK becomes UTF-8.
// On Windows: GBK becomes UTF-16 as it stands.
std::filesystem::path nativePath(std::string_view gbkPath);

// The other way: a path chosen in a dialog or the program's folder, as a GBK path text.
std::string gbkPathText(const std::filesystem::path& path);

} // namespace orvane
