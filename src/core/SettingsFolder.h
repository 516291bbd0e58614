#pragma once
// Where the program keeps GetDataBase.ini, Journal.db and the client files it offers by default.
//
// Portable first: a program whose own folder holds GetDataBase.ini (an unpacked Windows zip, a build
// folder, the demo) keeps everything there, as it always has. A program installed into a folder
// without one (/usr/bin, which the operator cannot write) uses the operator's own configuration folder
// instead: $XDG_CONFIG_HOME/orvane-gm, or ~/.config/orvane-gm. On Windows the program's folder is
// always the one.

#include <filesystem>
#include <string>

namespace orvane {

struct SettingsFolder {
    std::filesystem::path folder;
    std::string error; // GBK; not empty: the folder could not be made, and why
};

// Picks the folder from the program's folder and the two environment values (empty when unset).
std::filesystem::path pickSettingsFolder(const std::filesystem::path& programDir, const std::string& xdgConfigHome,
                                         const std::string& home);

// Picks the folder from this process's environment and makes it when it does not exist yet.
SettingsFolder prepareSettingsFolder(const std::filesystem::path& programDir);

} // namespace orvane
