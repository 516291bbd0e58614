#include "TestSupport.h"
#include "accounts/Character.h"
#include "core/Gbk.h"
#include "journal/WriteMessage.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace orvane;
using orvane::test::queryValue;

// Runs against the demo data (tests/fixtures): accounts "cab" 7, "ab" 12, "abc" 112 (two characters,
// the first one listed before account 12's), "xiaolong" 120, "feiyu" 121, "yuedao" 130, "newbie" 140
// (no character).

namespace {

const AccountMessage kNoAccount{gbk("没有找到该账号"), gbk("工具提示"), AccountMessage::Icon::Information};
const AccountMessage kNoCharacter{gbk("没有找到该角色"), gbk("工具提示"), AccountMessage::Icon::Information};
const AccountMessage kSearchFirst{gbk("请先查询角色"), gbk("工具提示"), AccountMessage::Icon::Error};
const AccountMessage kModified{gbk("恭喜你修改成功了"), gbk("工具提示"), AccountMessage::Icon::None};
const AccountMessage kNotModified{gbk("对不起修改失败"), gbk("工具提示"), AccountMessage::Icon::None};

class CharacterDb : public ::testing::Test {
protected:
    void SetUp() override {
        test::reloadDemoData();
        game = test::connectGame(checks);
        accounts = test::connectAccount(checks);
    }

    std::string userValue(const std::string& column, const std::string& id) {
        return queryValue(game, "select " + column + " from cq_user where id=" + id);
    }

    CharacterRecord searchByAccount(const std::string& text) {
        CharacterRecord record;
        record.account = text;
        auto outcome = queryCharacterByAccount(session, settings, record);
        EXPECT_TRUE(outcome.ok) << text;
        EXPECT_EQ(outcome.message, std::nullopt) << text;
        return record;
    }
    CharacterRecord searchByName(const std::string& name) {
        CharacterRecord record;
        record.characterName = name;
        auto outcome = queryCharacterByName(session, settings, record);
        EXPECT_TRUE(outcome.ok) << gbkToUtf8(name);
        EXPECT_EQ(outcome.message, std::nullopt) << gbkToUtf8(name);
        return record;
    }

    DatabaseSession session;
    DatabaseSession checks;
    ConnectionSettings settings = test::serverSettings();
    ConnectionPtr game;
    ConnectionPtr accounts;
};

struct Shown {
    std::string account;
    std::string accountId;
    std::string character; // UTF-8
    std::string characterId;
    std::string profession; // UTF-8
    bool gm;
};

void expectShown(const CharacterRecord& r, const Shown& s) {
    EXPECT_EQ(r.account, s.account);
    EXPECT_EQ(r.accountId, s.accountId);
    EXPECT_EQ(r.characterName, gbk(s.character));
    EXPECT_EQ(r.characterId, s.characterId);
    EXPECT_EQ(r.characterList, std::vector<std::string>{gbk(s.character)});
    EXPECT_EQ(r.professionName, gbk(s.profession));
    EXPECT_EQ(r.gm, s.gm);
}

} // namespace

// "ab" is found in "cab" (the lowest id), "ab" and "abc": the account named exactly what was typed is
// the one meant; otherwise the first that contains the text. The field then names the account shown,
// so a Modify writes that account. Its character is the one with exactly its id, never one of an
// account whose id merely contains it (account 12's character comes after one of account 112).
TEST_F(CharacterDb, SearchByAccountShowsTheAccountFoundAndItsOwnCharacter) {
    struct Case {
        std::string text;
        Shown shown;
    } cases[] = {
        {"ab", {"ab", "12", "战神无双", "10000004", "战士", false}},
        {"b", {"cab", "7", "风[PM]云", "10000005", "异能者", true}},
        {"abc", {"abc", "112", "剑影流光", "10000001", "战士", false}},
        {"xiao", {"xiaolong", "120", "小龙[PM]", "10000003", "法师", true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expectShown(searchByAccount(c.text), c.shown);
    }

    CharacterRecord r = searchByAccount("ab");
    EXPECT_EQ(r.vip, "0");
    EXPECT_EQ(r.superpass, "123456");
    EXPECT_EQ(r.loginIp, "192.168.1.12");
    EXPECT_EQ(r.level, "99");
    EXPECT_EQ(r.emoney, "1200");
    EXPECT_EQ(r.attack, "400");
    EXPECT_EQ(r.strength, "400");
    EXPECT_EQ(r.spirit, "15");
    EXPECT_EQ(r.magicAttack, "15");
    EXPECT_EQ(r.life, "6100");
    EXPECT_EQ(r.maxLife, "6100");
    EXPECT_EQ(r.mapId, "1005");
    EXPECT_EQ(r.recordX, "64");
    EXPECT_EQ(r.recordY, "70");
    EXPECT_EQ(r.pk, "12");
    EXPECT_EQ(r.professionCode, "20");
}

TEST_F(CharacterDb, SearchByNameShowsTheCharacterAndTheAccountWithItsId) {
    struct Case {
        std::string text; // UTF-8
        Shown shown;
    } cases[] = {
        {"流光小号", {"abc", "112", "流光小号", "10000002", "法师", false}},
        {"战神", {"ab", "12", "战神无双", "10000004", "战士", false}},
        {"飞鱼", {"feiyu", "121", "[新手]飞鱼", "10000006", "异能者", false}},
        {"小龙", {"xiaolong", "120", "小龙[PM]", "10000003", "法师", true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CharacterRecord r = searchByName(gbk(c.text));
        expectShown(r, c.shown);
        EXPECT_EQ(r.professionCode, *professionCode(gbk(c.shown.profession)));
    }
    CharacterRecord r = searchByName(gbk("流光小号"));
    EXPECT_EQ(r.superpass, "654321");
    EXPECT_EQ(r.vip, "1");
    EXPECT_EQ(r.money, "3500");
    EXPECT_EQ(r.level, "12");
}

// Names whose second byte is a backslash ("錦" is E5 5C) are found by both searches, and "%" and "_"
// typed in a name match only themselves, in latin1 tables (which the server compares byte by byte)
// and in gbk ones (character by character) alike.
TEST_F(CharacterDb, SearchesFindNamesAsTyped) {
    for (const char* charset : {"latin1", "gbk"}) {
        SCOPED_TRACE(charset);
        test::reloadDemoData();
        if (std::string(charset) == "gbk") {
            // Through varbinary, so that the bytes stay as they are.
            for (const auto& [connection, table, type] :
                 {std::tuple{accounts, "account", "varchar(32)"}, std::tuple{game, "cq_user", "varchar(15)"}}) {
                for (const char* step : {"varbinary(32)", "gbk"}) {
                    const std::string column = std::string(step) == "gbk"
                                                   ? std::string(type) + " character set gbk not null"
                                                   : std::string(step) + " not null";
                    ASSERT_TRUE(DatabaseSession::execute(connection, std::string("alter table ") + table +
                                                                         " modify name " + column))
                        << connection->lastError();
                }
            }
        }
        ASSERT_TRUE(DatabaseSession::execute(accounts, "insert into account (id, name) values (150, 0x" +
                                                           test::hex(gbk("錦衣")) + "), (151, '5%_off')"));
        ASSERT_TRUE(
            DatabaseSession::execute(game, "insert into cq_user (id, account_id, name) values (10000060, 150, 0x" +
                                               test::hex(gbk("錦衣卫")) + "), (10000061, 151, 'x_y')"));

        struct Case {
            bool byName;
            std::string typed;     // UTF-8
            std::string character; // UTF-8; empty: nobody is found
        } cases[] = {
            {false, "錦", "錦衣卫"}, {true, "錦", "錦衣卫"}, {false, "%_", "x_y"}, {true, "x_", "x_y"},
            {false, "a%", ""},       {false, "b_", ""},      {true, "_", "x_y"},   {true, "%", ""},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            CharacterRecord r;
            (c.byName ? r.characterName : r.account) = gbk(c.typed);
            auto outcome =
                c.byName ? queryCharacterByName(session, settings, r) : queryCharacterByAccount(session, settings, r);
            if (c.character.empty()) {
                EXPECT_EQ(outcome.message, c.byName ? kNoCharacter : kNoAccount);
                continue;
            }
            EXPECT_EQ(outcome.message, std::nullopt);
            EXPECT_EQ(r.characterName, gbk(c.character));
        }
    }
}

// Nothing of the previous player may stay on screen after a search that finds nobody: a Modify would
// otherwise write those values to whatever the fields now name.
TEST_F(CharacterDb, SearchThatFindsNobodyEmptiesThePreviousPlayer) {
    struct Case {
        const char* what;
        bool byName;
        std::string text;
        AccountMessage message;
        std::string accountAfter;
        std::string accountIdAfter;
    } cases[] = {
        {"no such account", false, "nosuch", kNoAccount, "nosuch", ""},
        {"account without character", false, "newbie", kNoCharacter, "newbie", "140"},
        {"no such character", true, "nosuch", kNoCharacter, "", ""},
    };
    const std::string money = userValue("money", "10000001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterRecord r = searchByAccount("abc");
        ASSERT_EQ(r.characterName, gbk("剑影流光"));
        r.money = "1";
        if (c.byName) {
            r.characterName = c.text;
        } else {
            r.account = c.text;
        }
        auto outcome =
            c.byName ? queryCharacterByName(session, settings, r) : queryCharacterByAccount(session, settings, r);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(r.account, c.accountAfter);
        EXPECT_EQ(r.accountId, c.accountIdAfter);
        EXPECT_EQ(r.characterName, c.byName ? c.text : "");
        EXPECT_TRUE(r.characterId.empty());
        EXPECT_TRUE(r.money.empty());
        EXPECT_TRUE(r.strength.empty());
        EXPECT_TRUE(r.characterList.empty());
        EXPECT_TRUE(r.professionName.empty());
        EXPECT_FALSE(r.gm);
        if (c.accountAfter == "newbie") {
            EXPECT_EQ(r.superpass, "000000");
            EXPECT_EQ(r.loginIp, "") << "NULL address";
        } else {
            EXPECT_TRUE(r.superpass.empty());
            EXPECT_TRUE(r.vip.empty());
        }

        auto modified = modifyCharacter(session, settings, r);
        EXPECT_FALSE(modified.ok);
        EXPECT_EQ(modified.message, kSearchFirst);
        EXPECT_EQ(userValue("money", "10000001"), money);
    }
}

// A character whose account_id has no account: the account 120, whose id contains "20", is no match.
TEST_F(CharacterDb, SearchByNameNeverShowsAnAccountWhoseIdOnlyContainsTheOwnersId) {
    ASSERT_TRUE(DatabaseSession::execute(
        game, "insert into cq_user (id, account_id, name, profession) values (10000050, 20, 'orphan', 10)"));
    CharacterRecord r;
    r.account = "typed";
    r.characterName = "orphan";
    auto outcome = queryCharacterByName(session, settings, r);
    EXPECT_EQ(outcome.message, kNoAccount);
    EXPECT_EQ(r.characterName, "orphan");
    EXPECT_EQ(r.accountId, "20");
    EXPECT_EQ(r.account, "");
    EXPECT_EQ(r.superpass, "");
}

TEST_F(CharacterDb, ModifyWritesBothRowsAsShown) {
    CharacterRecord r = searchByAccount("xiao");
    r.attack = "10";
    r.strength = "20";
    r.spirit = "30";
    r.magicAttack = "40";
    r.money = "777";
    r.maxLife = "5000";
    r.characterName = "O'Neil\\";
    r.spouse = gbk("月下'独酌");
    r.vip = "7";
    r.superpass = "it's";
    auto outcome = modifyCharacter(session, settings, r);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, kModified);
    EXPECT_EQ(r.life, "5000");

    EXPECT_EQ(userValue("power", "10000003"), "20");
    EXPECT_EQ(userValue("soul", "10000003"), "40");
    EXPECT_EQ(userValue("money", "10000003"), "777");
    EXPECT_EQ(userValue("life", "10000003"), "5000");
    EXPECT_EQ(userValue("name", "10000003"), "O'Neil\\");
    EXPECT_EQ(userValue("medal", "10000003"), gbk("月下'独酌"));
    EXPECT_EQ(queryValue(accounts, "select VIP from account where id=120"), "7");
    EXPECT_EQ(queryValue(accounts, "select superpass from account where id=120"), "it's");
    EXPECT_EQ(r.gm, false) << "the name lost its tag";
}

// Account 112 owns two characters: a change to the second one must leave the first as it was.
TEST_F(CharacterDb, ModifyWritesOnlyTheCharacterShown) {
    const std::string firstName = userValue("name", "10000001");
    const std::string firstMoney = userValue("money", "10000001");
    CharacterRecord r = searchByName(gbk("流光小号"));
    r.money = "4242";
    ASSERT_TRUE(modifyCharacter(session, settings, r).ok);
    EXPECT_EQ(userValue("money", "10000002"), "4242");
    EXPECT_EQ(userValue("money", "10000001"), firstMoney);
    EXPECT_EQ(userValue("name", "10000001"), firstName);
}

// emoney is an unsigned int: an amount above the signed 32-bit range shows as it is stored and a
// Modify leaves it as it was.
TEST_F(CharacterDb, LargeEmoneySurvivesSearchAndModify) {
    ASSERT_TRUE(DatabaseSession::execute(game, "update cq_user set emoney=4000000000 where id=10000003"));
    CharacterRecord r = searchByAccount("xiao");
    EXPECT_EQ(r.emoney, "4000000000");
    ASSERT_TRUE(modifyCharacter(session, settings, r).ok);
    EXPECT_EQ(userValue("emoney", "10000003"), "4000000000");
}

// A Modify that fails on the account sends nothing to the character: the failure message never
// stands over a half-written change. VIP is a tinyint, so 300 makes the account update fail; an
// account deleted since the search makes it match no row.
TEST_F(CharacterDb, ModifyThatCannotWriteTheAccountLeavesTheCharacter) {
    struct Case {
        const char* what;
        std::string vip;
        std::string before; // run on the account database after the search
        std::string reason; // the server's, under the page's own words
    } cases[] = {
        {"update fails", "300", "", "Out of range value for column 'VIP' at row 1"},
        {"account gone", "3", "delete from account where id=120", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::reloadDemoData();
        CharacterRecord r = searchByAccount("xiao");
        if (!c.before.empty()) {
            ASSERT_TRUE(DatabaseSession::execute(accounts, c.before));
        }
        r.vip = c.vip;
        r.money = "12";
        auto outcome = modifyCharacter(session, settings, r);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, withServerReason(kNotModified, c.reason));
        EXPECT_EQ(userValue("money", "10000003"), "9999999");
        EXPECT_NE(queryValue(accounts, "select VIP from account where id=120"), c.vip);
    }

    // And a character update that fails is a failed Modify too.
    CharacterRecord r = searchByAccount("feiyu");
    r.level = "level";
    auto outcome = modifyCharacter(session, settings, r);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(
        outcome.message,
        withServerReason(kNotModified, "Incorrect integer value: 'level' for column `my`.`cq_user`.`level` at row 1"));
}

// An account name typed over the one found, without a new search, names no account to write: not
// another existing account (whose VIP and super code would be overwritten), not one that does not
// exist. Nothing is sent, to either account or to the character.
TEST_F(CharacterDb, ModifyAfterTheAccountFieldWasRetypedWritesNoAccount) {
    const AccountMessage changed{gbk("账号与查询到的账号不一致，请重新查询"), gbk("工具提示"),
                                 AccountMessage::Icon::Error};
    auto accountRow = [this](const char* id) {
        return queryValue(accounts, std::string("select concat(VIP, '/', superpass) from account where id=") + id);
    };
    auto characterRow = [this] {
        return queryValue(game, "select concat(name, '/', money) from cq_user where id=10000003");
    };
    const std::string xiaolong = accountRow("120"), feiyu = accountRow("121"), character = characterRow();
    for (const char* typed : {"feiyu", "nobody-has-this"}) {
        SCOPED_TRACE(typed);
        CharacterRecord r = searchByAccount("xiao");
        r.account = typed;
        r.vip = "3";
        r.superpass = "stolen";
        r.money = "1";
        auto modified = modifyCharacter(session, settings, r);
        EXPECT_FALSE(modified.ok);
        EXPECT_EQ(modified.message, changed);
        EXPECT_EQ(accountRow("120"), xiaolong);
        EXPECT_EQ(accountRow("121"), feiyu);
        EXPECT_EQ(characterRow(), character);
    }

    // A search for the typed name makes it the account found.
    CharacterRecord r = searchByAccount("feiyu");
    r.vip = "3";
    EXPECT_EQ(modifyCharacter(session, settings, r).message, kModified);
    EXPECT_EQ(accountRow("121"), "3/" + feiyu.substr(feiyu.find('/') + 1));
    EXPECT_EQ(accountRow("120"), xiaolong);
}

// The GM box and the profession report an update that finds no character (deleted since the search).
TEST_F(CharacterDb, GmAndProfessionOfACharacterDeletedSinceTheSearch) {
    CharacterRecord r = searchByAccount("abc");
    ASSERT_EQ(r.characterId, "10000001");
    ASSERT_TRUE(DatabaseSession::execute(game, "delete from cq_user where id=10000001"));

    r.gm = true;
    auto gm = setGmFlag(session, settings, r, true);
    EXPECT_FALSE(gm.ok);
    EXPECT_EQ(gm.message, kNoCharacter);
    EXPECT_FALSE(r.gm);

    auto profession = setProfession(session, settings, r, gbk("异能者"));
    EXPECT_FALSE(profession.ok);
    EXPECT_EQ(profession.message, (AccountMessage{gbk("修改失败"), gbk("信息："), AccountMessage::Icon::None}));
    EXPECT_EQ(userValue("profession", "10000002"), "10") << "the other character of the account";
}

TEST_F(CharacterDb, GmFlagTagsAndUntagsTheStoredName) {
    struct Case {
        std::string name; // UTF-8, to search by
        std::string id;
        bool on;
        std::string stored; // UTF-8
    } cases[] = {
        {"[新手]飞鱼", "10000006", true, "[新手]飞鱼[PM]"},
        {"[新手]飞鱼[PM]", "10000006", false, "[新手]飞鱼"},
        {"风[PM]云", "10000005", false, "风云"},
        {"嶽PM]刀客", "10000007", true, "嶽PM]刀客[PM]"},
        {"嶽PM]刀客[PM]", "10000007", false, "嶽PM]刀客"},
        {"流光小号", "10000002", true, "流光小号[PM]"},
    };
    const std::string other = userValue("name", "10000001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CharacterRecord r = searchByName(gbk(c.name));
        ASSERT_EQ(r.characterId, c.id);
        r.gm = c.on;
        r.money = "1"; // not stored: the panel reads the row back
        auto outcome = setGmFlag(session, settings, r, c.on);
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.message, std::nullopt);
        EXPECT_EQ(userValue("name", c.id), gbk(c.stored));
        EXPECT_EQ(r.characterName, gbk(c.stored));
        EXPECT_EQ(r.characterId, c.id);
        EXPECT_EQ(r.characterList, std::vector<std::string>{gbk(c.stored)});
        EXPECT_EQ(r.money, userValue("money", c.id));
        EXPECT_EQ(r.gm, c.on);
        EXPECT_FALSE(r.account.empty());
    }
    EXPECT_EQ(userValue("name", "10000001"), other);
}

// The name column holds 15 bytes: a tag that does not fit is refused and the box goes back.
TEST_F(CharacterDb, GmFlagThatCannotBeStoredLeavesTheBoxOff) {
    ASSERT_TRUE(DatabaseSession::execute(game, "update cq_user set name='abcdefghijklmn' where id=10000006"));
    CharacterRecord r = searchByName("abcdefghijklmn");
    r.gm = true;
    auto outcome = setGmFlag(session, settings, r, true);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(r.gm);
    EXPECT_EQ(r.characterName, "abcdefghijklmn");
    EXPECT_EQ(userValue("name", "10000006"), "abcdefghijklmn");
}

TEST_F(CharacterDb, ProfessionChangeAfterASearchByName) {
    CharacterRecord r = searchByName(gbk("流光小号"));
    ASSERT_EQ(r.professionCode, "10");
    auto outcome = setProfession(session, settings, r, gbk("战士"));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, kModified);
    EXPECT_EQ(r.professionCode, "20");
    EXPECT_EQ(r.professionName, gbk("战士"));
    EXPECT_EQ(userValue("profession", "10000002"), "20");

    outcome = setProfession(session, settings, r, gbk("异能者"));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(userValue("profession", "10000002"), "30");
    EXPECT_EQ(userValue("profession", "10000001"), "20");
}
