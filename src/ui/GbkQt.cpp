/*
 * Converts GBK data to and from QString by way of UTF-8, and converts paths to and from QString
 * through UTF-8 without using GBK.
 */
#include "ui/GbkQt.h"

#include "core/Gbk.h"

namespace orvane {

QString toQ(const std::string& gbkText) { return QString::fromStdString(gbkToUtf8(gbkText)); }

// Returns nothing when utf8ToGbk cannot express a typed character in GBK.
std::optional<std::string> fromQ(const QString& text) { return utf8ToGbk(text.toStdString()); }

QString pathToQ(const std::filesystem::path& path) {
    auto u8 = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(u8.data()), static_cast<qsizetype>(u8.size()));
}

std::filesystem::path pathFromQ(const QString& path) {
    QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), static_cast<std::size_t>(utf8.size())));
}

} // namespace orvane
