#include "TestSupport.h"
#include "core/FileIO.h"
#include "db/ConnectionSettings.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(SettingsFile, LoadOrCreate) {
    test::TempDir dir;
    auto ini = dir / "GetDataBase.ini";
    auto fields = ConnectionSettings::defaults();
    EXPECT_FALSE(loadOrCreateSettings(ini, fields));
    EXPECT_EQ(readWholeFile(ini).value(),
              "[DataBase]\r\nAccSQLPort=3306\r\nAccSQLHost=127.0.0.1\r\nAccSQLUser=pw9z\r\nAccSQLPass=pw9z\r\n"
              "MsgSQLDC=account\r\nMsgSQLDB=my\r\nMsgSQLDA=127.0.0.1\r\n");
    ASSERT_TRUE(writeFileAtomically(ini, "[database]\r\naccsqlhost=10.1.1.1\r\nMsgSQLDB=game\r\nSQLCharset=gbk\r\n"));
    EXPECT_TRUE(loadOrCreateSettings(ini, fields));
    EXPECT_EQ(fields[SettingKey::AccSQLHost], "10.1.1.1");
    EXPECT_EQ(fields[SettingKey::MsgSQLDB], "game");
    EXPECT_EQ(fields[SettingKey::AccSQLPort], ""); // a missing key empties its field
    EXPECT_EQ(fields[SettingKey::MsgSQLDA], "");
    EXPECT_EQ(fields.sqlCharset, "gbk");
}
