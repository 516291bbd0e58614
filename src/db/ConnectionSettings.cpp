/*
 * Maps each setting key to its key name in the settings file, supplies the default texts, checks
 * the port text, and reads or creates the file at start-up. loadOrCreateSettings either fills the
 * fields from the file or writes the current fields to a new file, in kStartupKeyOrder in both
 * cases. writeSettings writes whatever list of keys it is given, such as the fileWrites of a
 * connect outcome.
 */
#include "db/ConnectionSettings.h"

#include "core/Gbk.h"
#include "core/IniFile.h"

#include <string>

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
    // A value outside the seven enumerators gets an empty key name.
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
    // Refusing more than five characters before the loop keeps the sum at or below 99999, so it
    // cannot overflow. "70000" gets through the loop and is refused below.
    if (text.size() > 5) return std::nullopt;
    unsigned port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + static_cast<unsigned>(c - '0');
    }
    if (port > 65535) return std::nullopt;
    return port;
}

namespace {

// A timeout key in whole seconds; absent, 0 or anything but a number keeps the default. (0 would mean
// no timeout to the client library, which is exactly the wait without end the key is there to stop.)
unsigned timeoutSetting(const std::filesystem::path& file, const char* key, unsigned fallback) {
    const std::string text = trimSpaces(readProfileString(file, kSettingsSection, key));
    // At most seven digits keeps the value under ten million, so stoul neither throws nor
    // overflows. A sign or an inner blank is refused, while blanks at the ends were trimmed above.
    // "30" gives 30; "0" and "-5" give the fallback.
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
    const unsigned seconds = static_cast<unsigned>(std::stoul(text));
    return seconds == 0 ? fallback : seconds;
}

} // namespace

bool loadOrCreateSettings(const std::filesystem::path& file, ConnectionSettings& fields) {
    std::error_code ec;
    // exists with an error code answers false when the file cannot be examined, so that case also
    // goes on to write a new file.
    if (std::filesystem::exists(file, ec)) {
        for (SettingKey key : kStartupKeyOrder)
            fields[key] = readProfileString(file, kSettingsSection, settingKeyName(key));
        auto charset = readProfileString(file, kSettingsSection, "SQLCharset");
        fields.sqlCharset = charset.empty() ? "binary" : charset;
        fields.readTimeout = timeoutSetting(file, "ReadTimeout", kDefaultReadTimeout);
        fields.writeTimeout = timeoutSetting(file, "WriteTimeout", kDefaultWriteTimeout);
        return true;
    }
    std::vector<SettingWrite> writes;
    // A new file gets only the seven texts; the optional keys stay absent and keep their defaults.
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
