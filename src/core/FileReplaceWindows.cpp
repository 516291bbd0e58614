#include "core/FileReplace.h"

#include <chrono>
#include <thread>
#include <windows.h>

namespace orvane {

std::string processTag() { return std::to_string(GetCurrentProcessId()); }

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Windows refuses to replace a file while anyone has it open, and readers do for a moment: a virus
    // scanner looking at the new file, the game client or the tool's own background load reading the
    // old one. Such a moment passes, so try again for a while before calling the save failed.
    using namespace std::chrono_literals;
    const auto giveUp = std::chrono::steady_clock::now() + 1s;
    while (true) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD error = GetLastError();
        const bool inUse =
            error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        if (!inUse || std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(20ms);
    }
}

} // namespace orvane
