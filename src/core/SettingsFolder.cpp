/*
 * Chooses the folder for the program's settings and creates it. The choice takes the environment
 * as plain arguments. prepareSettingsFolder reads HOME and XDG_CONFIG_HOME from the process,
 * creates the folder, and reports a failure as a GBK message instead of throwing.
 */
#include "core/SettingsFolder.h"

#include "core/Gbk.h"
#include "core/NativePath.h"

#include <cstdlib>
#include <system_error>

namespace orvane {

namespace {

constexpr const char* kSettingsFile = "GetDataBase.ini";
constexpr const char* kFolderName = "orvane-gm";

// An unset variable reads as empty, the same as one set to an empty value.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace

std::filesystem::path pickSettingsFolder(const std::filesystem::path& programDir, const std::string& xdgConfigHome,
                                         const std::string& home) {
#ifdef _WIN32
    (void)xdgConfigHome;
    (void)home;
    return programDir;
#else
    std::error_code ec;
    // With the error_code form, a failed check does not throw and counts as no file.
    if (std::filesystem::exists(programDir / kSettingsFile, ec)) return programDir;
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    if (!xdgConfigHome.empty() && xdgConfigHome.front() == '/')
        return std::filesystem::path(xdgConfigHome) / kFolderName;
    if (!home.empty()) return std::filesystem::path(home) / ".config" / kFolderName;
    return programDir; // no home to speak of: the program's folder is all there is
#endif
}

SettingsFolder prepareSettingsFolder(const std::filesystem::path& programDir) {
    SettingsFolder chosen{pickSettingsFolder(programDir, environment("XDG_CONFIG_HOME"), environment("HOME")), {}};
    std::error_code ec;
    std::filesystem::create_directories(chosen.folder, ec);
    // create_directories succeeds on a folder that already exists. When the system's reason has no
    // GBK form, it is kept as raw bytes.
    if (ec)
        chosen.error = gbk("无法创建设置文件夹 ") + gbkPathText(chosen.folder) + gbk("：") +
                       utf8ToGbk(ec.message()).value_or(ec.message());
    return chosen;
}

} // namespace orvane
