/*
 * Reads whole files into a string, and writes whole files by filling a temporary file beside the
 * target and then handing it to replaceFile. The temporary name joins the process tag with a
 * counter shared by every call in this process, so concurrent writes get distinct temporary files.
 */
#include "core/FileIO.h"

#include "core/FileReplace.h"

#include <atomic>
#include <fstream>
#include <system_error>

namespace orvane {

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.seekg(0, std::ios::beg);
        in.read(bytes.data(), size);
        if (!in) return std::nullopt;
    }
    return bytes;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    if (path.empty() || std::filesystem::is_directory(path, ec)) return false;
    auto temp = path;
    // For target "a.dat" in process 1234 on its third write, the temporary file is
    // "a.dat.tmp1234-2".
    temp += ".tmp" + processTag() + "-" + std::to_string(counter++);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // A failed write removes the partial temporary file; the target has not been touched.
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    if (!replaceFile(temp, path)) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace orvane
