#include "core/NativePath.h"

#include "core/Gbk.h"

#include <string>

namespace orvane {

std::filesystem::path nativePath(std::string_view gbkPath) {
#ifdef _WIN32
    // Windows takes '\' as it stands.
    const std::string utf8 = gbkToUtf8(gbkPath);
#else
    std::string slashed;
    slashed.reserve(gbkPath.size());
    for (std::size_t i = 0; i < gbkPath.size();) {
        std::size_t len = gbkCharLength(gbkPath, i);
        if (len == 1 && gbkPath[i] == '\\')
            slashed.push_back('/');
        else
            slashed.append(gbkPath.substr(i, len));
        i += len;
    }
    const std::string utf8 = gbkToUtf8(slashed);
#endif
    // Built from UTF-8 code units, never from a narrow string: on Windows a narrow string is read in the
    // ANSI code page, which turns every Chinese folder name into one that does not exist.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string gbkPathText(const std::filesystem::path& path) {
    auto utf8 = path.u8string();
    std::string text(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    return utf8ToGbk(text).value_or(text);
}

} // namespace orvane
