/*
 * On POSIX the process id tags temporary files, and std::filesystem::rename replaces the target,
 * reporting failure through the error code rather than throwing.
 */
#include "core/FileReplace.h"

#include <system_error>
#include <unistd.h>

namespace orvane {

std::string processTag() { return std::to_string(static_cast<long>(getpid())); }

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return !ec;
}

} // namespace orvane
