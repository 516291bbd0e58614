#pragma once
// The seven connection texts and their file GetDataBase.ini.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

enum class SettingKey { AccSQLHost, MsgSQLDA, AccSQLUser, AccSQLPass, AccSQLPort, MsgSQLDC, MsgSQLDB };

constexpr std::array<SettingKey, 7> kAllSettingKeys = {
    SettingKey::AccSQLHost, SettingKey::MsgSQLDA, SettingKey::AccSQLUser, SettingKey::AccSQLPass,
    SettingKey::AccSQLPort, SettingKey::MsgSQLDC, SettingKey::MsgSQLDB};

// The order in which start-up reads the file, and in which a failed game-database connect writes it.
constexpr std::array<SettingKey, 7> kStartupKeyOrder = {
    SettingKey::AccSQLPort, SettingKey::AccSQLHost, SettingKey::AccSQLUser, SettingKey::AccSQLPass,
    SettingKey::MsgSQLDC,   SettingKey::MsgSQLDB,   SettingKey::MsgSQLDA};

const char* settingKeyName(SettingKey key);

struct ConnectionSettings {
    std::array<std::string, 7> texts; // indexed by SettingKey
    // Character set of every connection: the optional key SQLCharset, "binary" when absent. With
    // "binary" the server stores and returns GBK bytes unchanged in latin1 and gbk tables alike.
    std::string sqlCharset = "binary";

    std::string& operator[](SettingKey k) { return texts[static_cast<std::size_t>(k)]; }
    const std::string& operator[](SettingKey k) const { return texts[static_cast<std::size_t>(k)]; }

    static ConnectionSettings defaults();
};

// One pending write of a key to the settings file.
using SettingWrite = std::pair<SettingKey, std::string>;

inline constexpr const char* kSettingsFileName = "GetDataBase.ini";
inline constexpr const char* kSettingsSection = "DataBase";

// Start-up: when the file exists its seven values replace `fields` (a missing key empties its field)
// and the answer is true; when it does not, the file is created from `fields` and the answer is false.
bool loadOrCreateSettings(const std::filesystem::path& file, ConnectionSettings& fields);

// Writes the given keys, in order.
void writeSettings(const std::filesystem::path& file, const std::vector<SettingWrite>& writes);

// An optional key of section DataBase that nothing writes ("" when absent).
std::string readOptionalSetting(const std::filesystem::path& file, std::string_view key);

} // namespace orvane
