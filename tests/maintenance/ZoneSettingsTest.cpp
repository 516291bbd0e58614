/*
 * Unit tests for reading a zone's ten settings from its ACC and MSG folders' config.ini files, and
 * for the two public-address helpers. Each zone case writes its files into a temp folder under
 * GBK-named subfolders and starts readZoneSettings from distinct placeholder texts. It compares
 * the result with those placeholders as edited by the case, so a field that should have been kept
 * still shows its placeholder. The PublicAddress tests feed parsePublicAddress raw page bodies and
 * point publicAddressUrl at a settings file that is absent, empty or written in other case.
 */
#include "maintenance/ZoneSettings.h"
#include "TestSupport.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "core/NativePath.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

using namespace orvane;

namespace orvane {
// Readable failures: the ten texts instead of the object's bytes.
void PrintTo(const ZoneSettings& s, std::ostream* os) {
    // Each kZoneFields entry holds a member pointer into ZoneSettings, so the ten texts print in
    // table order; they are converted from GBK so a failing comparison reads as text.
    for (const auto& field : kZoneFields) *os << field.key << "=" << gbkToUtf8(s.*field.text) << "; ";
}
} // namespace orvane

namespace {

// Field texts that differ from each other and from every value in the files below, so that a field
// filled from the wrong key shows.
ZoneSettings typedBefore() {
    // Same field order as fullResult below: server IP, server name, account database, game
    // database, user, login port, point port, relay port, internet port, password.
    return {"ip?", "name?", "acc?", "my?", "user?", "login?", "point?", "relay?", "internet?", "pw?"};
}

// Everything a zone's two files can hold. Each holds a decoy of a key that belongs to the other file,
// which must not be read.
const std::string kFullAcc = "[System]\r\nSERVERIP=10.1.2.3\r\nSERVERNAME=" + gbk("龙腾一区") +
                             "\r\nLOGINLISTENPORT=9958\r\nPOINTLISTENPORT=5816\r\n"
                             "[Database]\r\nDATABASENAME=account\r\nDB_NAME=not-this-one\r\n";
// The password is GBK text, so a byte-wise read of the MSG file is checked too.
const std::string kFullMsg = "[Database]\r\nDB_NAME=my\r\nDB_USER=root\r\nDB_PW=" + gbk("密码") +
                             "\r\n[InternetPort]\r\nMASTER_PORT=5817\r\n[System]\r\nSERVERIP=not-this-one\r\n";

ZoneSettings fullResult() {
    // POINTLISTENPORT=5816 lands in both the point and relay positions, while MASTER_PORT=5817
    // goes only to the internet port; neither decoy value appears anywhere.
    return {"10.1.2.3", gbk("龙腾一区"), "account", "my", "root", "9958", "5816", "5816", "5817", gbk("密码")};
}

// The reader takes folder paths as GBK text, the form the window's fields hold.
std::string directoryText(const std::filesystem::path& dir) { return gbkPathText(dir); }

} // namespace

TEST(ZoneSettings, ReadsTheTenFieldsByProfileRules) {
    struct Case {
        const char* name;
        std::optional<std::string> acc; // nothing: the directory has no config.ini
        std::optional<std::string> msg;
        std::function<void(ZoneSettings&)> expect; // applied to typedBefore()
    } cases[] = {
        {"both files whole", kFullAcc, kFullMsg, [](ZoneSettings& s) { s = fullResult(); }},
        {"key missing keeps the field", "[System]\r\nSERVERIP=10.9.9.9\r\n", kFullMsg,
         [](ZoneSettings& s) {
             // The ACC file here holds only SERVERIP, so the other ACC-sourced fields keep their
             // placeholders, while the MSG fields still come from kFullMsg.
             const auto before = s;
             s = fullResult();
             s.serverIp = "10.9.9.9";
             s.serverName = before.serverName;
             s.accountDatabase = before.accountDatabase;
             s.loginPort = before.loginPort;
             s.pointPort = before.pointPort;
             s.relayPort = before.relayPort;
         }},
        {"section and key in other case", "[system]\nserverip = 10.7.7.7\nPointListenPort=6000\n",
         "[DATABASE]\ndb_name=game\n[internetport]\nmaster_port=7000\n",
         [](ZoneSettings& s) {
             s.serverIp = "10.7.7.7";
             // One point-port key fills both port fields; bare LF line ends and spaces around "="
             // are accepted.
             s.pointPort = s.relayPort = "6000";
             s.gameDatabase = "game";
             s.internetPort = "7000";
         }},
        {"ACC file missing", std::nullopt, kFullMsg,
         [](ZoneSettings& s) {
             // Without the ACC file, only the four MSG-sourced fields change.
             const auto result = fullResult();
             s.gameDatabase = result.gameDatabase;
             s.mysqlUser = result.mysqlUser;
             s.mysqlPassword = result.mysqlPassword;
             s.internetPort = result.internetPort;
         }},
        {"both files missing", std::nullopt, std::nullopt, [](ZoneSettings&) {}},
        {"a key present but empty", "[System]\r\nSERVERNAME=\r\n", std::nullopt,
         [](ZoneSettings& s) { s.serverName.clear(); }},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        // Directory names in GBK, as an operator's folders often are.
        const auto accDir = dir.path() / std::filesystem::path(u8"一区/ACC");
        const auto msgDir = dir.path() / std::filesystem::path(u8"一区/MSG");
        std::filesystem::create_directories(accDir);
        std::filesystem::create_directories(msgDir);
        if (c.acc) {
            ASSERT_TRUE(writeFileAtomically(accDir / "config.ini", *c.acc));
        }
        if (c.msg) {
            ASSERT_TRUE(writeFileAtomically(msgDir / "config.ini", *c.msg));
        }

        ZoneSettings expected = typedBefore();
        c.expect(expected);
        // typedBefore() is used twice, as the reader's input and as the base of the expectation,
        // so no case sees another's edits.
        EXPECT_EQ(readZoneSettings(directoryText(accDir), directoryText(msgDir), typedBefore()), expected) << c.name;
    }
}

TEST(ZoneSettings, PointPortMissingKeepsBothFieldsApart) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "config.ini", "[System]\r\nSERVERIP=1.1.1.1\r\n"));
    // An empty MSG folder text reads the ACC file alone. With no point-port key, the relay field
    // keeps its own placeholder and is not copied from the point field.
    const auto after = readZoneSettings(directoryText(dir.path()), "", typedBefore());
    EXPECT_EQ(after.pointPort, "point?");
    EXPECT_EQ(after.relayPort, "relay?");
}

TEST(ZoneSettings, EmptyZoneAfterAnotherKeepsItsValues) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "ACC");
    std::filesystem::create_directories(dir / "MSG");
    ASSERT_TRUE(writeFileAtomically(dir / "ACC" / "config.ini", kFullAcc));
    ASSERT_TRUE(writeFileAtomically(dir / "MSG" / "config.ini", kFullMsg));

    const auto zone1 = readZoneSettings(directoryText(dir / "ACC"), directoryText(dir / "MSG"), typedBefore());
    ASSERT_EQ(zone1, fullResult());
    const auto zone2 = defaultZoneDirectories(2);
    // Zone 2's default folders are empty texts, so the read must hand back the previous zone's
    // values unchanged.
    EXPECT_EQ(readZoneSettings(zone2.acc, zone2.msg, zone1), zone1);
}

TEST(ZoneSettings, DefaultsAndPaths) {
    EXPECT_EQ(defaultZoneDirectories(1).acc, gbk("D:\\6开\\lh2\\ACCServer"));
    EXPECT_EQ(defaultZoneDirectories(1).msg, gbk("D:\\6开\\lh2\\Gameserver"));
    for (int zone = 2; zone <= kZoneCount; ++zone) {
        EXPECT_TRUE(defaultZoneDirectories(zone).acc.empty()) << zone;
        EXPECT_TRUE(defaultZoneDirectories(zone).msg.empty()) << zone;
    }
    // A directory text with a trailing backslash still reaches the file.
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "config.ini", "[System]\r\nSERVERIP=2.2.2.2\r\n"));
    EXPECT_EQ(readZoneSettings(directoryText(dir.path()) + "\\", "", typedBefore()).serverIp, "2.2.2.2");
}

TEST(PublicAddress, TakesTheFirstBracketedText) {
    struct Case {
        std::string body;
        std::optional<std::string> address;
    } cases[] = {
        {"<html>Your IP: [203.0.113.7] from Hangzhou</html>", "203.0.113.7"},
        {"[203.0.113.7] and then [198.51.100.1]", "203.0.113.7"},
        {"] stray close, then [198.51.100.1]", "198.51.100.1"},
        {"no address here", std::nullopt},
        {"open [ but never closed", std::nullopt},
        {"empty [] brackets", std::nullopt},
        // 8E 5B is one double-byte character whose second byte is "[": it opens nothing.
        {"\x8E\x5B"
         "x] " +
             gbk("您的IP是") + "[203.0.113.9]",
         "203.0.113.9"},
    };
    // Only a non-empty text between the first real "[" and the next "]" counts; a "]" with no "["
    // before it is skipped.
    for (const auto& c : cases) EXPECT_EQ(parsePublicAddress(c.body), c.address) << c.body;
}

TEST(PublicAddress, UrlComesFromTheOptionalSettingsKey) {
    test::TempDir dir;
    const auto file = dir / "GetDataBase.ini";
    EXPECT_EQ(publicAddressUrl(file), std::nullopt);
    ASSERT_TRUE(writeFileAtomically(file, "[DataBase]\r\nAccSQLHost=127.0.0.1\r\nPublicIpUrl=\r\n"));
    // A key that is present but empty counts the same as no key at all.
    EXPECT_EQ(publicAddressUrl(file), std::nullopt);
    ASSERT_TRUE(writeFileAtomically(file, "[database]\r\npublicipurl = http://127.0.0.1:8080/ip\r\n"));
    // The section and key match here despite lower case, and spaces around "=" are dropped from
    // the value.
    EXPECT_EQ(publicAddressUrl(file), "http://127.0.0.1:8080/ip");
}
