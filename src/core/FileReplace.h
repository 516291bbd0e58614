#pragma once
// The file operations that each system does its own way. Only FileIO.cpp calls these.

#include <filesystem>
#include <string>

namespace orvane {

// A text that tells this process's temporary files from another's beside the same target.
std::string processTag();

// Renames `from` over an existing or missing `to` in one step. False when `to` could not be replaced;
// `from` is then still there.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace orvane
