/*
 * Tests for the account tool's logic that needs no database rows: the salted password digest and
 * where its salt is read from, the registration field checks, the profession code mapping, the GM
 * tag on GBK names, and the SQL text each statement builder produces. Builders get the plain
 * escaper, so the expected strings show exactly which values are quoted and how. The operation
 * tests check that writes are refused before any connection is opened unless the record comes from
 * a search whose account still matches the field.
 */
#include "TestSupport.h"
#include "accounts/Character.h"
#include "accounts/PasswordDigest.h"
#include "accounts/Registration.h"
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "db/SqlEscape.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// 15 bytes: "盐值" in GBK (D1 CE D6 B5), then 11 ASCII characters, as the account servers build theirs.
const std::string kSalt = "\xD1\xCE\xD6\xB5"
                          "Orvane#2024";

// Builders take the escaper as a parameter. This one adds nothing to sqlEscape, so a quote becomes
// backslash-quote and a backslash is doubled, as the expected strings below show.
const Escaper kPlain = [](std::string_view text) { return sqlEscape(text); };

} // namespace

// The expected digests were computed outside this code base:
//   { printf '%s' "$password"; printf '\xd1\xce\xd6\xb5Orvane#2024'; } | md5sum
TEST(PasswordDigest, IsMd5OfPasswordFollowedBySalt) {
    struct Case {
        std::string password;
        std::string digest;
    } cases[] = {
        {"a", "d3dd86cbc4b14b7ccb94ad8ba13cf959"},
        {"secret", "819d11a3fa32c62c28dccf7b1c750c06"},
        {"P@ss w0rd", "f5244e248d3fb43b833f591c2c89e444"},
        {"it's", "70f703e6ac3b08af272485fd39a93f5a"},
        // 65 bytes with the salt: the message spills into a second block.
        {"12345678901234567890123456789012345678901234567890", "4be97020a9fa05a27c9e36f91f0e0451"},
    };
    for (const auto& c : cases) EXPECT_EQ(passwordDigest(c.password, kSalt), c.digest) << c.password;
    // With an empty salt the result is the bare MD5 of the password, which checks the hash on its
    // own, apart from how the salt is appended.
    EXPECT_EQ(passwordDigest("abc", ""), "9098b617171e5464c43a69093fed6963"); // RFC 1321 test suite
}

TEST(PasswordDigest, SaltComesFromTheSettingsFileAndMustBe15Bytes) {
    test::TempDir dir;
    const auto ini = dir / "GetDataBase.ini";
    EXPECT_EQ(readPasswordSalt(ini), std::nullopt) << "no file";
    // Writing another key creates the file, so the next check covers a missing key rather than a
    // missing file.
    writeProfileString(ini, "DataBase", "AccSQLHost", "127.0.0.1");
    EXPECT_EQ(readPasswordSalt(ini), std::nullopt) << "no key";
    // One byte short and one byte over are both refused: the length must be exactly 15.
    for (const std::string& wrong : {kSalt.substr(0, 14), kSalt + "x"}) {
        writeProfileString(ini, "DataBase", "PasswordSalt", wrong);
        EXPECT_EQ(readPasswordSalt(ini), std::nullopt) << wrong.size();
    }
    // Written here with different letter case than before. The expected kSalt shows that section
    // and key names match without regard to case, because a case-sensitive match would still find
    // the refused 16-byte value.
    writeProfileString(ini, "database", "passwordsalt", kSalt);
    EXPECT_EQ(readPasswordSalt(ini), kSalt);
}

TEST(Registration, FieldsAreCheckedTrimmed) {
    // Every refused empty field gets this one message, with the same text, caption and error icon,
    // whichever of account, password or super code is empty.
    const auto empty = AccountMessage{gbk("帐号密码超级码不得为空！"), gbk("工具提示"), AccountMessage::Icon::Error};
    // Fields that hold only spaces count as empty. Padded fields with content pass, since the
    // check trims first.
    struct Case {
        RegistrationFields fields;
        bool accepted;
    } cases[] = {
        {{"player", "secret", "1234"}, true}, {{"  player ", " secret  ", " 1234 "}, true},
        {{"", "secret", "1234"}, false},      {{"player", "   ", "1234"}, false},
        {{"player", "secret", " "}, false},
    };
    for (const auto& c : cases) {
        auto problem = checkRegistrationFields(c.fields);
        if (c.accepted)
            EXPECT_EQ(problem, std::nullopt) << c.fields.account << "/" << c.fields.password;
        else
            EXPECT_EQ(problem, empty) << c.fields.account << "/" << c.fields.password;
    }
    // Only leading and trailing spaces are stripped; the space inside the password stays.
    auto trimmed = trimmedFields({"  player ", " pass word  ", " 1234 "});
    EXPECT_EQ(trimmed.account, "player");
    EXPECT_EQ(trimmed.password, "pass word");
    EXPECT_EQ(trimmed.superCode, "1234");

    // A password the account server reads as other characters than its bytes is refused.
    auto refused = checkRegistrationFields({"player", gbk("密码") + "1", "1234"});
    // ASSERT rather than EXPECT, because the next lines dereference the optional.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->icon, AccountMessage::Icon::Error);
    // The refusal keeps the error icon but has its own text, distinct from the empty-fields
    // message.
    EXPECT_NE(refused->text, empty.text);
}

TEST(Registration, AssignmentsOfTheInsert) {
    // The password column gets the digest passed in, never the typed password, and every value is
    // single-quoted.
    EXPECT_EQ(buildRegistrationAssignments({"player", "secret", "1234"}, "819d11a3fa32c62c28dccf7b1c750c06", kPlain),
              "name='player',password='819d11a3fa32c62c28dccf7b1c750c06',superpass='1234'");
    // The quote in the account and the backslash in the super code come out escaped. The typed
    // password "x" appears nowhere, only the digest "d".
    EXPECT_EQ(buildRegistrationAssignments({"o'neil", "x", "a\\b"}, "d", kPlain),
              "name='o\\'neil',password='d',superpass='a\\\\b'");
}

TEST(CharacterRules, ProfessionCodesAndNames) {
    struct Case {
        const char* code;
        const char* name;
    } cases[] = {{"10", "法师"}, {"20", "战士"}, {"30", "异能者"}};
    for (const auto& c : cases) {
        EXPECT_EQ(professionName(c.code), gbk(c.name));
        EXPECT_EQ(professionCode(gbk(c.name)), c.code);
    }
    // Matching is exact on the string, with no trimming, no leading zeros and no numeric parsing.
    for (const char* unknown : {"", "0", "40", "20 ", "020"}) EXPECT_EQ(professionName(unknown), std::nullopt);
    EXPECT_EQ(professionCode(gbk("刺客")), std::nullopt);
    // professionCode accepts a name only; a code passed in gives nullopt instead of being echoed
    // back.
    EXPECT_EQ(professionCode("20"), std::nullopt);
}

TEST(CharacterRules, GmTagOnCharacterBoundaries) {
    // "[PM]a[PM]" loses both tags, and "[P[PM]M]" becomes empty because removing the inner tag
    // forms a new one that is removed too. Lower-case "[pm]" is no tag.
    struct Case {
        std::string name;
        bool gm;
        std::string plain; // after clearing the flag
    } cases[] = {
        {gbk("小龙[PM]"), true, gbk("小龙")},
        {gbk("风[PM]云"), true, gbk("风云")},
        {gbk("[新手]飞鱼"), false, gbk("[新手]飞鱼")},
        // 8E 5B: the trail byte is "[", so the bytes hold "[PM]" but the name has no tag.
        {gbk("嶽PM]刀客"), false, gbk("嶽PM]刀客")},
        {"[PM]a[PM]", true, "a"},
        {"[P[PM]M]", true, ""},
        {"[pm]", false, "[pm]"},
        {"", false, ""},
    };
    // Failure messages convert the name to UTF-8 so the GBK bytes print readably.
    for (const auto& c : cases) {
        EXPECT_EQ(hasGmTag(c.name), c.gm) << gbkToUtf8(c.name);
        EXPECT_EQ(withoutGmTag(c.name), c.plain) << gbkToUtf8(c.name);
        // For every case, including names already tagged, adding the tag gives a name that
        // hasGmTag accepts.
        EXPECT_TRUE(hasGmTag(withGmTag(c.name))) << gbkToUtf8(c.name);
    }
    // The tag is appended at the end of the name.
    EXPECT_EQ(withGmTag(gbk("飞鱼")), gbk("飞鱼[PM]"));
}

namespace {
// Each field gets a distinct value, so the expected SQL shows which record field lands in which
// column.
CharacterRecord plainRecord() {
    CharacterRecord r;
    r.account = "xiaolong";
    r.characterName = "Hero";
    r.accountId = "120";
    r.characterId = "10000003";
    r.vip = "5";
    r.superpass = "gm2024";
    r.emoney = "500";
    r.medalSelect = "1";
    r.money = "2";
    r.level = "3";
    r.attack = "10";
    r.strength = "20";
    r.eudPackSize = "4";
    r.emoney2 = "5";
    r.dexterity = "6";
    r.health = "7";
    r.mapId = "1000";
    r.spouse = "Moon";
    r.life = "8";
    r.maxLife = "9";
    r.recordX = "11";
    r.recordY = "12";
    r.bonusPoints = "13";
    r.mana = "14";
    r.pk = "15";
    r.spirit = "16";
    r.magicAttack = "17";
    return r;
}
} // namespace

TEST(CharacterStatements, UpdatesForPlainInput) {
    const CharacterRecord r = plainRecord();
    // The expected text pins column names and their order. For instance, spouse is written to
    // medal and maxLife (9) to life, while accountId and characterId appear only in the WHERE
    // clause.
    EXPECT_EQ(buildCharacterUpdateSql(r, kPlain),
              "UPDATE `cq_user` SET `medal_select`='1',`money`='2',`name`='Hero',`level`='3',`power`='10',"
              "`power`='20',`eud_pack_size`='4',`emoney2`='5',`dexterity`='6',`health`='7',"
              "`recordmap_id`='1000',`medal`='Moon',`life`='9',`recordx`='11',`recordy`='12',"
              "`bonus_points`='13',`mana`='14',`pk`='15',`soul`='16',`soul`='17',`emoney`='500' "
              "WHERE (`account_id`='120' AND `id`='10000003')");
    // VIP and superpass go to the account table, keyed by accountId alone.
    EXPECT_EQ(buildAccountUpdateSql(r, kPlain),
              "UPDATE `account` SET `VIP`='5',`superpass`='gm2024' WHERE (`id`='120')");
    // The new name is passed as its own argument; the record's characterName still reads Hero.
    EXPECT_EQ(buildNameUpdateSql("Hero[PM]", r, kPlain),
              "UPDATE `cq_user` SET `name`='Hero[PM]' WHERE (`account_id`='120' AND `id`='10000003')");
    CharacterRecord withCode = r;
    // professionCode is empty in plainRecord, so it is set before the profession update is built.
    withCode.professionCode = "20";
    EXPECT_EQ(buildProfessionUpdateSql(withCode, kPlain),
              "UPDATE `cq_user` SET `profession`='20' WHERE (`account_id`='120' AND `id`='10000003')");
}

TEST(CharacterStatements, EveryQuotedValueIsEscaped) {
    CharacterRecord r = plainRecord();
    r.characterName = "O'Hero";
    r.spouse = "a\\b";
    // Only two fields carry special characters. Finding them escaped inside the full statement
    // shows that the update runs them through the escaper.
    const auto update = buildCharacterUpdateSql(r, kPlain);
    EXPECT_NE(update.find("`name`='O\\'Hero'"), std::string::npos) << update;
    EXPECT_NE(update.find("`medal`='a\\\\b'"), std::string::npos) << update;
}

// The searches by name find the typed text as it is: LIKE's own characters match only themselves,
// and a backslash, even the second byte of "錦" (E5 5C), is only the literal's business. Bytes inside
// a double-byte character (81 5F) are never escaped.
TEST(CharacterStatements, SearchPatternsMatchTheTextLiterally) {
    struct Case {
        std::string typed;
        std::string pattern; // between "like '%" and "%'", as sent
    } cases[] = {
        {"Hero", "Hero"},   {"x'y", "x\\'y"},   {"50%_off!", "50!%!_off!!"}, {"\xE5\x5C", "\xE5\x5C\x5C"},
        {"a\\b", "a\\\\b"}, {"\x81_", "\x81_"}, {"\x81%", "\x81!%"},
    };
    // For "50%_off!", each of %, _ and ! gets the declared escape "!" in front of it, giving
    // "50!%!_off!!". The character query's text has two spaces before "where", which the expected
    // string must match.
    for (const auto& c : cases) {
        // The trace is in hex because several inputs are not printable text.
        SCOPED_TRACE(test::hex(c.typed));
        EXPECT_EQ(buildAccountSearchSql(c.typed, kPlain),
                  "select * from account where name like '%" + c.pattern + "%' escape '!'");
        EXPECT_EQ(buildCharacterSearchSql(c.typed, kPlain),
                  "select * from cq_user  where name like '%" + c.pattern + "%' escape '!'");
    }
}

TEST(CharacterStatements, IdsAreMatchedExactlyAndOnlyWhenIntegers) {
    // Ids go into the statement unquoted. The builders therefore return nullopt unless the whole
    // text is an integer: empty text, a suffix, a quote or "*" gives no statement at all.
    EXPECT_EQ(buildCharacterByAccountIdSql("12"), "select * from cq_user  where account_id=12");
    EXPECT_EQ(buildAccountByIdSql("12"), "select * from account where id=12");
    EXPECT_EQ(buildCharacterByIdSql("10000004"), "select * from cq_user where id=10000004");
    for (const char* notAnId : {"", "12abc", "1 or 1=1", "12'", "*"}) {
        EXPECT_EQ(buildCharacterByAccountIdSql(notAnId), std::nullopt) << notAnId;
        EXPECT_EQ(buildAccountByIdSql(notAnId), std::nullopt) << notAnId;
        EXPECT_EQ(buildCharacterByIdSql(notAnId), std::nullopt) << notAnId;
    }
}

// No write may be sent (no connection is even opened) when nothing on screen names a character:
// before any search the panel shows its default texts ("1000000" as account id). Nor when the account
// field was retyped after the search: the typed name may be another player's account.
TEST(CharacterOperations, WritesNeedTheCharacterAndAccountOfASearch) {
    // A fresh session starts with no connection. The final check confirms that none of the refused
    // calls below opened one.
    DatabaseSession session;
    ConnectionSettings settings = ConnectionSettings::defaults();
    settings[SettingKey::AccSQLHost] = settings[SettingKey::MsgSQLDA] = "192.0.2.1"; // must never be tried
    const auto searchFirst = AccountMessage{gbk("请先查询角色"), gbk("工具提示"), AccountMessage::Icon::Error};
    const auto changed =
        AccountMessage{gbk("账号与查询到的账号不一致，请重新查询"), gbk("工具提示"), AccountMessage::Icon::Error};

    CharacterRecord found = plainRecord();
    // This stands for a record after a successful search: foundAccount equals the account field,
    // and the tagged name makes the GM toggle below try to remove the tag.
    found.foundAccount = found.account;
    found.characterName = "Hero[PM]";
    struct Case {
        const char* what;
        CharacterRecord record;
        std::string typed;
        AccountMessage message;
    } cases[] = {
        {"no search", CharacterRecord{}, "ab", searchFirst},
        {"another account typed", found, "feiyu", changed},
        {"account emptied", found, "", changed},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterRecord record = c.record;
        // The account field is overwritten as if it had been retyped after the search.
        record.account = c.typed;
        auto modified = modifyCharacter(session, settings, record);
        EXPECT_FALSE(modified.ok);
        // An emptied account field makes modifyCharacter ask for a search first. The GM and
        // profession calls below still report the changed account in that case.
        EXPECT_EQ(modified.message, record.account.empty() ? searchFirst : c.message);

        const bool tagged = hasGmTag(record.characterName);
        record.gm = !tagged; // the box has toggled already
        auto gm = setGmFlag(session, settings, record, !tagged);
        EXPECT_FALSE(gm.ok);
        EXPECT_EQ(gm.message, c.message);
        // On refusal, record.gm is set back to whether the stored name carries the tag.
        EXPECT_EQ(record.gm, tagged) << "the box goes back";

        auto profession = setProfession(session, settings, record, gbk("法师"));
        EXPECT_FALSE(profession.ok);
        EXPECT_EQ(profession.message, c.message);
        // The record takes the chosen name's code (10) even though the write was refused.
        EXPECT_EQ(record.professionCode, "10");
    }
    EXPECT_EQ(session.currentConnection(), nullptr);
}

TEST(CharacterOperations, EmptyAccountSearchAsksForTheAccount) {
    DatabaseSession session;
    CharacterRecord record;
    // The guard is not needed for an empty account and is needed once text is typed.
    EXPECT_FALSE(accountSearchNeedsGuard(record));
    // An empty account field is answered with a prompt for the account instead of a result.
    auto outcome = queryCharacterByAccount(session, ConnectionSettings::defaults(), record);
    EXPECT_EQ(outcome.message,
              (AccountMessage{gbk("请输入要查询的账号"), gbk("工具提示"), AccountMessage::Icon::Error}));
    record.account = "ab";
    EXPECT_TRUE(accountSearchNeedsGuard(record));
}
