#pragma once
// The settings shared by the servers of one zone, read from the zone's account-server ("ACC") and
// game-server ("MSG") config.ini. The page only reads those files; nothing here writes them.
//
// "读取一区配置" … "读取四区配置": readZoneSettings(the zone's two directory texts, the ten field texts)
// gives the new field texts. "自动获取本机IP" asks the operator's echo page (PublicAddress.h) and takes
// the address out of its body with parsePublicAddress.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The ten fields of "服务端配置文件端口", GBK texts.
struct ZoneSettings {
    std::string serverIp;
    std::string serverName;
    std::string accountDatabase;
    std::string gameDatabase;
    std::string mysqlUser;
    std::string loginPort;
    std::string pointPort;
    std::string relayPort;
    std::string internetPort;
    std::string mysqlPassword;

    bool operator==(const ZoneSettings&) const = default;
};

enum class ZoneServer { Acc, Msg };

// One field: its label (UTF-8, shown through gbk()), its control's object name, and the key it is
// read from.
struct ZoneField {
    const char* label;
    const char* objectName;
    std::string ZoneSettings::*text;
    ZoneServer server;
    const char* section;
    const char* key;
};

// The fields in the order they are shown and read. "POINTLISTENPORT" fills two of them.
extern const std::array<ZoneField, 10> kZoneFields;

// The two directory texts of a zone (GBK).
struct ZoneDirectories {
    std::string acc;
    std::string msg;
};

constexpr int kZoneCount = 4;

// What the directory fields of zone 1 … 4 hold at start: zone 1 has the usual install folders, the
// others are empty.
ZoneDirectories defaultZoneDirectories(int zone);

// The path text of a server's configuration: the directory text followed by "/config.ini".
std::string zoneConfigFileText(std::string_view directory);

// Reads every field, in table order, from its file with the Windows profile rules, the field's current
// text being the default: a missing file, section or key leaves the field as it was. An empty
// directory text reads nothing at all (it would otherwise name "/config.ini" at the root of the drive).
ZoneSettings readZoneSettings(std::string_view accDirectory, std::string_view msgDirectory,
                              const ZoneSettings& current);

// The address an echo page reports: the text between the first "[" of the body and the next "]" after
// it. Nothing when there is no such pair or nothing stands between the brackets.
std::optional<std::string> parsePublicAddress(std::string_view body);

// The echo page's URL: the optional key PublicIpUrl of section DataBase in the settings file. Nothing
// when the key is missing or empty.
inline constexpr const char* kPublicIpUrlKey = "PublicIpUrl";
std::optional<std::string> publicAddressUrl(const std::filesystem::path& settingsFile);

} // namespace orvane
