#include "gamedata/MonsterTypes.h"
#include "EditorTableChecks.h"
#include "core/Gbk.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace orvane;

namespace {

// Form texts of a plain monster, by field.
FieldTexts plainFields() {
    FieldTexts f(kMonsterColumnCount);
    f[kMonsterId] = "1001";
    f[kMonsterName] = gbk("小鸡");
    f[kMonsterType] = "1";
    f[kMonsterLookface] = "101";
    f[kMonsterLife] = "500";
    f[kMonsterAttackMin] = "10";
    f[kMonsterAttackMax] = "20";
    f[kMonsterDodge] = "3";
    f[kMonsterAttackRange] = "1";
    f[kMonsterViewRange] = "8";
    f[kMonsterAttackSpeed] = "1000";
    f[kMonsterLevel] = "5";
    f[kMonsterAttackUser] = "2";
    f[kMonsterAction] = "0";
    f[kMonsterHitRate] = "90";
    f[kMonsterSizeAdd] = "0";
    f[kMonsterDefence] = "7";
    f[kMonsterMagicDef] = "6";
    return f;
}

} // namespace

// The statements as the server has always received them for plain input, and what an operator's quote,
// backslash or GBK trail byte 0x5C becomes inside the quotes.
TEST(MonsterStatements, UpdateTexts) {
    const std::string plainTail =
        "`type`='1',`lookface`='101',`life`='500',`attack_min`='10',`attack_max`='20',`dodge`='3',"
        "`attack_range`='1',`view_range`='8',`attack_speed`='1000',`level`='5',`attack_user`='2',`action`='0',"
        "`atk_hitrate`='90',`size_add`='0',`defence`='7'";
    struct Case {
        const char* what;
        int field;
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain input", kMonsterName, gbk("小鸡"),
         "UPDATE `cq_monstertype` SET `magic_def`='6',`name`='" + gbk("小鸡") + "'," + plainTail +
             " WHERE(`id`='1001')"},
        {"quote in the name", kMonsterName, "a'b",
         "UPDATE `cq_monstertype` SET `magic_def`='6',`name`='a\\'b'," + plainTail + " WHERE(`id`='1001')"},
        {"backslash at the end of the name", kMonsterName, "ab\\",
         "UPDATE `cq_monstertype` SET `magic_def`='6',`name`='ab\\\\'," + plainTail + " WHERE(`id`='1001')"},
        {"GBK character with trail byte 5C", kMonsterName, "\xD5\x5C",
         "UPDATE `cq_monstertype` SET `magic_def`='6',`name`='\xD5\x5C\x5C'," + plainTail + " WHERE(`id`='1001')"},
        {"quote in the id", kMonsterId, "1' or '1'='1",
         "UPDATE `cq_monstertype` SET `magic_def`='6',`name`='" + gbk("小鸡") + "'," + plainTail +
             " WHERE(`id`='1\\' or \\'1\\'=\\'1')"},
        {"empty fields are written as empty texts", kMonsterMagicDef, "",
         "UPDATE `cq_monstertype` SET `magic_def`='',`name`='" + gbk("小鸡") + "'," + plainTail +
             " WHERE(`id`='1001')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FieldTexts fields = plainFields();
        fields[static_cast<std::size_t>(c.field)] = c.text;
        EXPECT_EQ(buildMonsterUpdateSql(fields, sqlEscape), c.expected);
    }
}

// The id of a delete stands without quotes, so only a plain integer is ever sent.
TEST(MonsterStatements, DeleteTexts) {
    struct Case {
        std::string id;
        std::optional<std::string> expected;
    } cases[] = {
        {"1001", "delete from cq_monstertype where `id` =1001"},
        {"-3", "delete from cq_monstertype where `id` =-3"},
        {"1 or 1=1", std::nullopt},
        {"1;delete from cq_monstertype", std::nullopt},
        {"", std::nullopt},
        {" 7", std::nullopt},
        {"7 ", std::nullopt},
        {"0x1F", std::nullopt},
        {"1e3", std::nullopt},
        {gbk("１２"), std::nullopt}, // full-width digits
        {std::string("12\0 or 1=1", 10), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(buildMonsterDeleteSql(c.id), c.expected);
    }
}

// What the operator reads above a field is what Modify writes: every column once, from the field the
// list filled from that column. The swapped captions of the attack columns stay as operators know them
// and the data follows the column.
TEST(MonsterTable, FieldsWriteTheColumnsTheyShow) {
    const EditorTable& t = monsterTypeTable();
    ASSERT_EQ(t.columns.size(), static_cast<std::size_t>(kMonsterColumnCount));
    ASSERT_EQ(t.fields.size(), static_cast<std::size_t>(kMonsterColumnCount));
    test::expectEditorTableConsistent(t);

    EXPECT_EQ(t.columns[kMonsterAttackMin].heading, gbk("最大攻击"));
    EXPECT_EQ(t.columns[kMonsterAttackMin].source.column, "attack_min");
    EXPECT_EQ(t.fields[kMonsterAttackMin].label, gbk("最大攻击:"));
    EXPECT_EQ(t.columns[kMonsterAttackMax].heading, gbk("最小攻击"));
    EXPECT_EQ(t.columns[kMonsterAttackMax].source.column, "attack_max");

    // Picking a row fills field i with cell i.
    Cells row;
    for (int i = 0; i < kMonsterColumnCount; ++i) row.push_back("cell" + std::to_string(i));
    EXPECT_EQ(fillMonsterFields(row), row);
}
