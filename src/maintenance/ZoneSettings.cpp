/*
 * Maps the ten zone settings to their keys in the ACC and MSG config.ini files and reads them,
 * using the field's current text as the fallback. It also holds the default folders of each zone
 * and pulls the server address out of an echo page's reply. The panel shows and reads the fields
 * in the order of kZoneFields.
 */
#include "maintenance/ZoneSettings.h"

#include "core/Gbk.h"
#include "core/IniFile.h"
#include "core/NativePath.h"
#include "db/ConnectionSettings.h"

namespace orvane {

// Each entry ties a label, an object name, a ZoneSettings member, the server whose file holds it,
// and a section and key. The panel keeps its texts by position in this table, so entries may be
// reordered here alone. Both the point and relay port entries read POINTLISTENPORT, so after a
// read they hold the same text whenever that key exists.
const std::array<ZoneField, 10> kZoneFields = {{
    {"服务器IP：", "ServerIpField", &ZoneSettings::serverIp, ZoneServer::Acc, "System", "SERVERIP"},
    {"游戏名称：", "ServerNameField", &ZoneSettings::serverName, ZoneServer::Acc, "System", "SERVERNAME"},
    {"账 号 库：", "AccountDatabaseField", &ZoneSettings::accountDatabase, ZoneServer::Acc, "Database", "DATABASENAME"},
    {"MY数据库：", "GameDatabaseField", &ZoneSettings::gameDatabase, ZoneServer::Msg, "Database", "DB_NAME"},
    {"MYSQL用户：", "MysqlUserField", &ZoneSettings::mysqlUser, ZoneServer::Msg, "Database", "DB_USER"},
    {"登陆 端口：", "LoginPortField", &ZoneSettings::loginPort, ZoneServer::Acc, "System", "LOGINLISTENPORT"},
    {"5816 端口：", "PointPortField", &ZoneSettings::pointPort, ZoneServer::Acc, "System", "POINTLISTENPORT"},
    {"通讯 端口：", "RelayPortField", &ZoneSettings::relayPort, ZoneServer::Acc, "System", "POINTLISTENPORT"},
    {"Internet端口：", "InternetPortField", &ZoneSettings::internetPort, ZoneServer::Msg, "InternetPort",
     "MASTER_PORT"},
    {"MYSQL密码：", "MysqlPasswordField", &ZoneSettings::mysqlPassword, ZoneServer::Msg, "Database", "DB_PW"},
}};

// Any zone other than 1, including one out of range, gets two empty texts, and readZoneSettings
// reads nothing from an empty directory.
ZoneDirectories defaultZoneDirectories(int zone) {
    if (zone != 1) return {};
    return {gbk("D:\\6开\\lh2\\ACCServer"), gbk("D:\\6开\\lh2\\Gameserver")};
}

// The slash is added whatever the directory ends with: "C:\srv" gives "C:\srv/config.ini". Callers
// pass the result through nativePath.
std::string zoneConfigFileText(std::string_view directory) { return std::string(directory) + "/config.ini"; }

ZoneSettings readZoneSettings(std::string_view accDirectory, std::string_view msgDirectory,
                              const ZoneSettings& current) {
    ZoneSettings next = current;
    for (const ZoneField& field : kZoneFields) {
        const std::string_view directory = field.server == ZoneServer::Acc ? accDirectory : msgDirectory;
        if (directory.empty()) continue;
        // The member pointer writes into the copy, so current stays as it was.
        std::string& text = next.*field.text;
        // Passing the field's own text as the default keeps it when the file, section or key is
        // missing.
        text = readProfileString(nativePath(zoneConfigFileText(directory)), field.section, field.key, text);
    }
    return next;
}

std::optional<std::string> parsePublicAddress(std::string_view body) {
    const std::size_t open = gbkFind(body, "[");
    if (open == std::string_view::npos) return std::nullopt;
    const std::size_t close = gbkFind(body, "]", open + 1);
    if (close == std::string_view::npos || close == open + 1) return std::nullopt;
    return std::string(body.substr(open + 1, close - open - 1));
}

std::optional<std::string> publicAddressUrl(const std::filesystem::path& settingsFile) {
    std::string url = readOptionalSetting(settingsFile, kPublicIpUrlKey);
    // An empty value counts the same as a missing key.
    if (url.empty()) return std::nullopt;
    return url;
}

} // namespace orvane
