/*
 * Checks the settings-file loader. When the ini file is missing, the loader writes it with the
 * default connection keys and reports that nothing was loaded. An existing file is matched without
 * regard to case; connection keys it lacks are emptied, and timeouts it lacks keep their defaults.
 * The timeout test writes each text into a fresh file and expects only whole, positive, in-range
 * seconds to replace the 600/60 defaults.
 */
#include "TestSupport.h"
#include "core/FileIO.h"
#include "db/ConnectionSettings.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(SettingsFile, LoadOrCreate) {
    test::TempDir dir;
    auto ini = dir / "GetDataBase.ini";
    auto fields = ConnectionSettings::defaults();
    // False here means the file had to be created, so the fields keep their defaults.
    EXPECT_FALSE(loadOrCreateSettings(ini, fields));
    EXPECT_EQ(fields.readTimeout, 600u);
    EXPECT_EQ(fields.writeTimeout, 60u);
    EXPECT_EQ(readWholeFile(ini).value(),
              "[DataBase]\r\nAccSQLPort=3306\r\nAccSQLHost=127.0.0.1\r\nAccSQLUser=pw9z\r\nAccSQLPass=pw9z\r\n"
              "MsgSQLDC=account\r\nMsgSQLDB=my\r\nMsgSQLDA=127.0.0.1\r\n");
    // The lowercase section and key still match, and SQLCharset is read although the created file
    // never wrote it.
    ASSERT_TRUE(writeFileAtomically(ini, "[database]\r\naccsqlhost=10.1.1.1\r\nMsgSQLDB=game\r\nSQLCharset=gbk\r\n"));
    EXPECT_TRUE(loadOrCreateSettings(ini, fields));
    EXPECT_EQ(fields[SettingKey::AccSQLHost], "10.1.1.1");
    EXPECT_EQ(fields[SettingKey::MsgSQLDB], "game");
    EXPECT_EQ(fields[SettingKey::AccSQLPort], ""); // a missing key empties its field
    EXPECT_EQ(fields[SettingKey::MsgSQLDA], "");
    EXPECT_EQ(fields.sqlCharset, "gbk");
    EXPECT_EQ(fields.readTimeout, 600u); // absent keys keep their defaults
    EXPECT_EQ(fields.writeTimeout, 60u);
}

// The timeouts: whole seconds; what is no such number (or 0, which would mean no timeout at all)
// keeps the default.
TEST(SettingsFile, Timeouts) {
    test::TempDir dir;
    auto ini = dir / "GetDataBase.ini";
    const std::pair<const char*, unsigned> cases[] = {{"5", 5},       {" 1200 ", 1200}, {"0", 600},       {"-5", 600},
                                                      {"12abc", 600}, {"", 600},        {"99999999", 600}};
    for (const auto& [text, seconds] : cases) {
        ASSERT_TRUE(writeFileAtomically(ini, std::string("[DataBase]\r\nReadTimeout=") + text +
                                                 "\r\nWriteTimeout=" + text + "\r\n"));
        auto fields = ConnectionSettings::defaults();
        ASSERT_TRUE(loadOrCreateSettings(ini, fields));
        EXPECT_EQ(fields.readTimeout, seconds) << text;
        // A rejected text keeps each field's own default: "0" gives read 600 and write 60, while
        // "5" gives 5 for both.
        EXPECT_EQ(fields.writeTimeout, seconds == 600 ? 60u : seconds) << text;
    }
}
