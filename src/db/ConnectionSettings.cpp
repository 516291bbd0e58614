#include "db/ConnectionSettings.h"

#include "core/IniFile.h"

namespace orvane {

const char* settingKeyName(SettingKey key) {
    switch (key) {
    case SettingKey::AccSQLHost: return "AccSQLHost";
    case SettingKey::MsgSQLDA: return "MsgSQLDA";
    case SettingKey::AccSQLUser: return "AccSQLUser";
    case SettingKey::AccSQLPass: return "AccSQLPass";
    case SettingKey::AccSQLPort: return "AccSQLPort";
    case SettingKey::MsgSQLDC: return "MsgSQLDC";
    case SettingKey::MsgSQLDB: return "MsgSQLDB";
    }
    return "";
}

ConnectionSettings ConnectionSettings::defaults() {
    ConnectionSettings s;
    s[SettingKey::AccSQLHost] = "127.0.0.1";
    s[SettingKey::MsgSQLDA] = "127.0.0.1";
    s[SettingKey::AccSQLUser] = "pw9z";
    s[SettingKey::AccSQLPass] = "pw9z";
    s[SettingKey::AccSQLPort] = "3306";
    s[SettingKey::MsgSQLDC] = "account";
    s[SettingKey::MsgSQLDB] = "my";
    return s;
}

std::optional<unsigned> portNumber(std::string_view text) {
    if (text.size() > 5) return std::nullopt;
    unsigned port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + static_cast<unsigned>(c - '0');
    }
    if (port > 65535) return std::nullopt;
    return port;
}

bool loadOrCreateSettings(const std::filesystem::path& file, ConnectionSettings& fields) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        for (SettingKey key : kStartupKeyOrder)
            fields[key] = readProfileString(file, kSettingsSection, settingKeyName(key));
        auto charset = readProfileString(file, kSettingsSection, "SQLCharset");
        fields.sqlCharset = charset.empty() ? "binary" : charset;
        return true;
    }
    std::vector<SettingWrite> writes;
    for (SettingKey key : kStartupKeyOrder) writes.emplace_back(key, fields[key]);
    writeSettings(file, writes);
    return false;
}

void writeSettings(const std::filesystem::path& file, const std::vector<SettingWrite>& writes) {
    for (const auto& [key, value] : writes) writeProfileString(file, kSettingsSection, settingKeyName(key), value);
}

std::string readOptionalSetting(const std::filesystem::path& file, std::string_view key) {
    return readProfileString(file, kSettingsSection, key);
}

} // namespace orvane
