#include "core/NativePath.h"

#include "core/Gbk.h"

#include <string>

namespace orvane {

std::filesystem::path nativePath(std::string_view gbkPath) {
#ifdef _WIN32
    return std::filesystem::path(gbkToUtf8(gbkPath), std::filesystem::path::format::native_format);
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
    return std::filesystem::path(gbkToUtf8(slashed));
#endif
}

std::string gbkPathText(const std::filesystem::path& path) {
    auto utf8 = path.u8string();
    std::string text(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    return utf8ToGbk(text).value_or(text);
}

} // namespace orvane
