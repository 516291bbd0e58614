/*
 * Runs registerAccount against a live account table built from the schema and demo fixtures,
 * reloaded before each test. The fixture opens a second connection through checks and reads
 * results with plain queries on it, apart from the session handed to registerAccount. Each test
 * writes a salt into a GetDataBase.ini in its own temporary folder and passes that path in.
 * Successful cases check the stored digest and super code. Refusals check the returned message and
 * that the row count has not moved.
 */
#include "TestSupport.h"
#include "accounts/PasswordDigest.h"
#include "accounts/Registration.h"
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "journal/WriteMessage.h"

#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::queryValue;

namespace {

// Fifteen bytes: four escaped bytes and eleven ASCII characters. RefusalsSendNothing cuts it to 14
// and extends it to 16 to test both sides of the length that registration requires.
const std::string kSalt = "\xD1\xCE\xD6\xB5"
                          "Orvane#2024";

class RegistrationDb : public ::testing::Test {
protected:
    void SetUp() override {
        test::loadFixture("account", "account_schema.sql");
        test::loadFixture("account", "account_demo.sql");
        // The checking connection is opened here, before any test calls registerAccount, so the
        // counts taken at the start of a test see only fixture rows.
        accounts = test::connectAccount(checks);
        writeProfileString(ini, "DataBase", "PasswordSalt", kSalt);
    }

    std::string accountCount() { return queryValue(accounts, "select count(*) from account"); }
    // Only the account value is escaped, so names holding a quote or a backslash match their row
    // as typed. The column name is spliced in as given.
    std::string column(const std::string& name, const std::string& account) {
        return queryValue(accounts, "select " + name + " from account where name='" +
                                        DatabaseSession::escape(accounts, account) + "'");
    }

    DatabaseSession session;
    DatabaseSession checks;
    ConnectionSettings settings = test::serverSettings();
    ConnectionPtr accounts;
    test::TempDir dir;
    // Declared after dir, so member initialisation has built the temporary folder before this path
    // is formed from it.
    std::filesystem::path ini = dir / "GetDataBase.ini";
};

const AccountMessage kFailed{gbk("注册失败！"), gbk("工具提示"), AccountMessage::Icon::Error};

} // namespace

TEST_F(RegistrationDb, StoresTrimmedNameDigestAndSuperCode) {
    // secret + salt: 812cccf0… computed with md5sum, see the digest test.
    struct Case {
        RegistrationFields fields;
        std::string name;
        std::string digest;
        std::string superpass;
    } cases[] = {
        {{"  newguy ", " secret ", " 424242 "}, "newguy", "819d11a3fa32c62c28dccf7b1c750c06", "424242"},
        {{"o'neil\\", "it's", "a'b"}, "o'neil\\", "70f703e6ac3b08af272485fd39a93f5a", "a'b"},
        {{gbk("飞龙"), "a", gbk("超级")}, gbk("飞龙"), "d3dd86cbc4b14b7ccb94ad8ba13cf959", gbk("超级")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(gbkToUtf8(c.name));
        // The cases register distinct names in the same table. The padded first case is checked
        // under its trimmed name, and its digest is the one for secret plus salt.
        auto outcome = registerAccount(session, settings, ini, c.fields);
        EXPECT_TRUE(outcome.registered);
        EXPECT_EQ(outcome.message,
                  (AccountMessage{gbk("注册成功！"), gbk("工具提示"), AccountMessage::Icon::Information}));
        EXPECT_EQ(column("password", c.name), c.digest);
        EXPECT_EQ(column("superpass", c.name), c.superpass);
    }
}

// The demo row ab already exists with super code 123456. The padded name is trimmed to ab, and the
// refusal must leave its password and super code untouched.
TEST_F(RegistrationDb, NameThatExistsIsRefusedBeforeAnyInsert) {
    const std::string count = accountCount();
    const std::string password = column("password", "ab");
    auto outcome = registerAccount(session, settings, ini, {" ab ", "other", "999"});
    EXPECT_FALSE(outcome.registered);
    EXPECT_EQ(outcome.message, (AccountMessage{gbk("该账号已存在"), gbk("工具提示"), AccountMessage::Icon::Error}));
    EXPECT_EQ(accountCount(), count);
    EXPECT_EQ(column("password", "ab"), password);
    EXPECT_EQ(column("superpass", "ab"), "123456");
}

// Every refusal comes with one message and leaves the table as it was.
TEST_F(RegistrationDb, RefusalsSendNothing) {
    const AccountMessage empty{gbk("帐号密码超级码不得为空！"), gbk("工具提示"), AccountMessage::Icon::Error};
    const AccountMessage badSalt{gbk("GetDataBase.ini 中的 PasswordSalt 必须是15个字节"), gbk("工具提示"),
                                 AccountMessage::Icon::Error};
    struct Case {
        const char* what;
        RegistrationFields fields;
        std::optional<std::string> salt;       // nothing: the key is absent
        std::optional<AccountMessage> message; // nothing: a refusal of its own kind
    } cases[] = {
        {"blank account", {"   ", "secret", "1"}, kSalt, empty},
        {"empty super code", {"fresh", "secret", ""}, kSalt, empty},
        {"no salt", {"fresh", "secret", "1"}, std::nullopt, badSalt},
        {"short salt", {"fresh", "secret", "1"}, kSalt.substr(0, 14), badSalt},
        {"long salt", {"fresh", "secret", "1"}, kSalt + "!", badSalt},
        {"non-ASCII password", {"fresh", gbk("密码"), "1"}, kSalt, std::nullopt},
    };
    const std::string count = accountCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh file per case keeps the no salt case truly without the key. The host line is
        // written first, so the DataBase section exists even when no salt follows.
        test::TempDir own;
        const auto file = own / "GetDataBase.ini";
        writeProfileString(file, "DataBase", "AccSQLHost", "127.0.0.1");
        if (c.salt) writeProfileString(file, "DataBase", "PasswordSalt", *c.salt);
        auto outcome = registerAccount(session, settings, file, c.fields);
        EXPECT_FALSE(outcome.registered);
        EXPECT_EQ(outcome.message.icon, AccountMessage::Icon::Error);
        // An empty optional here is the non-ASCII password case. Its exact text is not pinned,
        // only the refusal, its error icon and the unchanged count.
        if (c.message) {
            EXPECT_EQ(outcome.message, *c.message);
        }
        EXPECT_EQ(accountCount(), count);
    }
}

// A table that cannot be read ends the registration with one message, the server's reason under it,
// and no insert.
TEST_F(RegistrationDb, UnreadableTableFailsOnce) {
    ConnectionSettings wrong = settings;
    wrong[SettingKey::MsgSQLDC] = "my"; // the game database has no account table
    auto outcome = registerAccount(session, wrong, ini, {"fresh", "secret", "1"});
    EXPECT_FALSE(outcome.registered);
    EXPECT_EQ(outcome.message, withServerReason(kFailed, "Table 'my.account' doesn't exist"));
    EXPECT_EQ(queryValue(accounts, "select count(*) from account where name='fresh'"), "0");
}
