#pragma once
// The seven connection texts and their file GetDataBase.ini.

#include <array>
#include <filesystem>
#include <optional>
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

inline constexpr unsigned kDefaultReadTimeout = 600;
inline constexpr unsigned kDefaultWriteTimeout = 60;

struct ConnectionSettings {
    std::array<std::string, 7> texts; // indexed by SettingKey
    // Character set of every connection: the optional key SQLCharset, "binary" when absent. With
    // "binary" the server stores and returns GBK bytes unchanged in latin1 and gbk tables alike.
    std::string sqlCharset = "binary";
    // How long a connection waits for the server to answer a statement, and to take what it sends (the
    // optional keys ReadTimeout and WriteTimeout, in seconds). A statement that waits on a lock waits
    // for its answer too: a read timeout shorter than the server's lock wait would turn every lock
    // wait into a lost connection, hence ten minutes.
    unsigned readTimeout = kDefaultReadTimeout;
    unsigned writeTimeout = kDefaultWriteTimeout;
    // Set when a field holds a character GBK cannot hold. Such a field has no text to send, and
    // sending it as empty would reach another database or user: these settings connect nowhere.
    bool unreadable = false;

    std::string& operator[](SettingKey k) { return texts[static_cast<std::size_t>(k)]; }
    const std::string& operator[](SettingKey k) const { return texts[static_cast<std::size_t>(k)]; }

    static ConnectionSettings defaults();
};

// The port text as a number: decimal digits only, at most 65535. Empty text gives 0, which the client
// library takes as its default port. Anything else ("-1", "70000", "1e20", "3306abc") is no port.
std::optional<unsigned> portNumber(std::string_view text);

// One pending write of a key to the settings file.
using SettingWrite = std::pair<SettingKey, std::string>;

inline constexpr const char* kSettingsFileName = "GetDataBase.ini";
inline constexpr const char* kSettingsSection = "DataBase";

// Start-up: when the file exists its seven values replace `fields` (a missing key empties its field),
// its optional keys (SQLCharset, ReadTimeout, WriteTimeout) set theirs, and the answer is true; when it does not, the
// file is created from `fields` and the answer is false.
bool loadOrCreateSettings(const std::filesystem::path& file, ConnectionSettings& fields);

// Writes the given keys, in order.
void writeSettings(const std::filesystem::path& file, const std::vector<SettingWrite>& writes);

// An optional key of section DataBase that nothing writes ("" when absent).
std::string readOptionalSetting(const std::filesystem::path& file, std::string_view key);

} // namespace orvane
