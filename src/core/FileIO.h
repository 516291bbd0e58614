#pragma once
// Whole-file reads and safe whole-file writes.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Writes the bytes to a temporary file beside the target and renames it over the target, so a failed
// save leaves the old file whole. True when the new file is in place.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace orvane
