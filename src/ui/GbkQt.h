#pragma once
// The screen edge: GBK data texts to QString for display, and what the operator types back to GBK.

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

QString toQ(const std::string& gbkText);
// The program's own UTF-8 literal, for Qt.
inline QString ui(const char* utf8) { return QString::fromUtf8(utf8); }
// Nothing when a typed character has no GBK form.
std::optional<std::string> fromQ(const QString& text);
QString pathToQ(const std::filesystem::path& path);
std::filesystem::path pathFromQ(const QString& path);

} // namespace orvane
