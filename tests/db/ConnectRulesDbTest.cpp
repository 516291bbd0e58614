/*
 * These tests check pressConnectButton against a reachable database server. The working fields
 * come from test::serverSettings, and each case spoils one field. Each case checks the message,
 * status, caption, lists to clear, whether fields are re-enabled, and which settings the outcome
 * hands back for writing. The success test writes those settings with writeSettings and confirms
 * the game connection's database. It then presses the disconnect caption, and finally shows that
 * any other caption does nothing.
 */
#include "TestSupport.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "db/ConnectRules.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Keeps the order of the writes, so the comparisons also check the order in which keys are handed
// back.
std::vector<std::string> keyNames(const std::vector<SettingWrite>& writes) {
    std::vector<std::string> names;
    for (const auto& w : writes) names.push_back(settingKeyName(w.first));
    return names;
}

} // namespace

TEST(ConnectRules, EveryFailureMessageAndWhatItWrites) {
    using K = SettingKey;
    using L = ConnectOutcome::Lists;
    // MsgSQLDA is included here but is absent from the six keys written on success.
    const std::vector<std::string> allSeven = {"AccSQLPort", "AccSQLHost", "AccSQLUser", "AccSQLPass",
                                               "MsgSQLDC",   "MsgSQLDB",   "MsgSQLDA"};
    struct Case {
        const char* what;
        K key;
        std::string value;
        const char* message;
        const char* status;
        L lists;
        bool fieldsSet;
        std::vector<std::string> writes;
    } cases[] = {
        {"account host",
         K::AccSQLHost,
         "localhost",
         "ACC ip地址错误，请检查",
         "数据库连接失败.......",
         L::AfterHostError,
         true,
         {}},
        {"game host",
         K::MsgSQLDA,
         "localhost",
         "MSG ip地址错误，请检查！",
         "数据库连接失败.......",
         L::None,
         false,
         {}},
        {"port", K::AccSQLPort, "3307", "连接失败,请检查端口设置！", "数据库连接失败.....", L::None, false, {}},
        {"account database",
         K::MsgSQLDC,
         "no_such_db",
         "连接失败,账号库连接失败！",
         "数据库连接失败.....",
         L::None,
         false,
         {}},
        // The server accepts user pwabc with "abc"; the tool still refuses a password that short.
        {"short password",
         K::AccSQLPass,
         "abc",
         "连接失败,数据库密码错误！",
         "数据库连接失败.....",
         L::None,
         false,
         {}},
        {"game database", K::MsgSQLDB, "no_such_db", "连接失败,请检查角色数据库设置！", "数据库连接失败.......",
         L::None, false, allSeven},
    };
    // Of these failures, only the game database one hands back settings to write, and it hands
    // back all seven. Every other failure writes nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DatabaseSession session;
        auto fields = test::serverSettings();
        fields[c.key] = c.value;
        // The server accepts user pwabc with "abc", so the refusal checked here must come from the
        // tool and not from the server.
        if (c.key == K::AccSQLPass) fields[K::AccSQLUser] = "pwabc";
        auto out = pressConnectButton(connectCaption(), fields, session);
        EXPECT_TRUE(out.acted);
        EXPECT_EQ(out.message, gbk(c.message));
        EXPECT_EQ(out.status, gbk(c.status));
        // A failed connect leaves the caption at connect, so the button can be pressed again.
        EXPECT_EQ(out.caption, connectCaption());
        EXPECT_EQ(out.listsToClear, c.lists);
        EXPECT_EQ(out.fieldsEnabled.has_value(), c.fieldsSet);
        if (c.fieldsSet) {
            EXPECT_TRUE(*out.fieldsEnabled);
        }
        EXPECT_EQ(keyNames(out.fileWrites), c.writes);
        // Each written value must equal the field text that was sent, including the spoiled value.
        for (const auto& w : out.fileWrites) EXPECT_EQ(w.second, fields[w.first]);
    }
}

TEST(ConnectRules, SuccessThenDisconnect) {
    test::TempDir dir;
    auto ini = dir / "GetDataBase.ini";
    // A hand-made MsgSQLDA shows that a successful connect leaves that key as it was in the file.
    ASSERT_TRUE(writeProfileString(ini, "DataBase", "MsgSQLDA", "hand-made"));
    DatabaseSession session;
    auto fields = test::serverSettings();
    auto out = pressConnectButton(connectCaption(), fields, session);
    EXPECT_TRUE(out.message.empty());
    EXPECT_EQ(out.status, gbk("数据库连接成功....."));
    EXPECT_EQ(out.caption, disconnectCaption());
    ASSERT_TRUE(out.fieldsEnabled.has_value());
    EXPECT_FALSE(*out.fieldsEnabled);
    EXPECT_EQ(keyNames(out.fileWrites), (std::vector<std::string>{"AccSQLPort", "AccSQLHost", "AccSQLUser",
                                                                  "AccSQLPass", "MsgSQLDC", "MsgSQLDB"}));
    // The outcome only lists the writes; writeSettings is what puts them into the file.
    writeSettings(ini, out.fileWrites);
    EXPECT_EQ(readProfileString(ini, "DataBase", "MsgSQLDA"), "hand-made"); // success does not write it
    EXPECT_EQ(readProfileString(ini, "DataBase", "MsgSQLDB"), "my");
    auto game = session.currentConnection();
    ASSERT_TRUE(game);
    EXPECT_EQ(test::queryValue(game, "select database()"), "my");

    // Pressing with the disconnect caption closes the session's current connection and returns the
    // caption to connect.
    auto off = pressConnectButton(disconnectCaption(), fields, session);
    EXPECT_EQ(off.caption, connectCaption());
    EXPECT_EQ(off.status, gbk("断开数据库连接......"));
    EXPECT_EQ(off.listsToClear, ConnectOutcome::Lists::AfterDisconnect);
    EXPECT_TRUE(off.disableMonsterButtons);
    EXPECT_TRUE(off.fieldsEnabled.value_or(false));
    EXPECT_FALSE(session.currentConnection());

    // A caption that is neither connect nor disconnect leaves acted false and gives the same
    // caption back.
    auto nothing = pressConnectButton("something else", fields, session);
    EXPECT_FALSE(nothing.acted);
    EXPECT_EQ(nothing.caption, "something else");
}
