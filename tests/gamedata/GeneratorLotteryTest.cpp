// The statements of the spawn and lottery editors, and the draw count read from an action's param.

#include "EditorTableChecks.h"
#include "core/Gbk.h"
#include "gamedata/LotteryPrizes.h"
#include "gamedata/MonsterGenerators.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace orvane;

// Each table is checked against its own list of columns that are shown but not written back.
TEST(GeneratorTable, FieldsWriteTheColumnsTheyShow) {
    // The names are shown, never written: the hidden ids are.
    test::expectEditorTableConsistent(generatorTable(), {"name", "describe_text"});
    // The lottery table is checked with no such columns listed.
    test::expectEditorTableConsistent(lotteryTable());
}

// A picked row gives its own hidden ids to the monster and map fields.
TEST(GeneratorTable, PickCopiesTheHiddenIds) {
    // Cells 10 and 11 hold the hidden monster and map ids, and the form reorders the cells. Cell
    // 10 "2002" lands in field 1 and cell 11 "1010" in field 2. Rest_secs "30" from cell 9 moves
    // ahead of grid and max_per_gen, and the bound sizes "12","13" go last.
    const Cells row = {"17", gbk("骷髅"), gbk("新手村"), "10", "11", "12", "13", "3", "8", "30", "2002", "1010"};
    const FieldTexts f = fillGeneratorFields(row);
    const FieldTexts expected = {"17", "2002", "1010", "10", "11", "30", "3", "8", "12", "13"};
    EXPECT_EQ(f, expected);
}

TEST(GeneratorStatements, Texts) {
    FieldTexts plain = {"17", "2002", "1010", "10", "11", "30", "3", "8", "12", "13"};
    const std::string setPart = "UPDATE `cq_generator` SET `mapid`='1010',`npctype`='2002',`bound_x`='10',"
                                "`bound_y`='11',`bound_cx`='12',`bound_cy`='13',`rest_secs`='30',`grid`='3',"
                                "`max_per_gen`='8' WHERE(`id`='";
    // The SET list has its own column order, and the id appears only in the WHERE clause.
    EXPECT_EQ(buildGeneratorUpdateSql(plain, sqlEscape), setPart + "17')");
    // An id containing quotes comes out backslash-escaped by sqlEscape, so the quotes stay inside
    // the quoted id value.
    plain[kGenFieldId] = "17' or '1'='1";
    EXPECT_EQ(buildGeneratorUpdateSql(plain, sqlEscape), setPart + "17\\' or \\'1\\'=\\'1')");

    // Delete statements use the id unquoted, so an empty id or one that is not a plain integer
    // yields no statement at all.
    struct Case {
        std::string id;
        std::optional<std::string> generator, lottery;
    } cases[] = {
        {"17", "delete from cq_generator where `id` =17", "delete from cq_lottery where `id` =17"},
        {"", std::nullopt, std::nullopt},
        {"17 or 1=1", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(buildGeneratorDeleteSql(c.id), c.generator);
        EXPECT_EQ(buildLotteryDeleteSql(c.id), c.lottery);
    }
}

TEST(LotteryStatements, DrawCountLookUpNamesTheExactId) {
    // The id is compared with =, so 3700982 never matches a longer id holding those digits; empty
    // or non-integer text yields nullopt.
    EXPECT_EQ(buildDrawCountSql("3700982"), "select * from cq_action where id=3700982");
    EXPECT_EQ(buildDrawCountSql(""), std::nullopt);
    EXPECT_EQ(buildDrawCountSql("3700982 or 1=1"), std::nullopt);
}

// The count is what follows the last '=' without leading spaces. "a=1 b=  12" gives "12", text
// with no '=' comes back whole, and a trailing '=' gives an empty count.
TEST(LotteryDrawCount, AfterTheLastEquals) {
    struct Case {
        std::string param, count;
    } cases[] = {
        {"user_lottery_times = 5", "5"}, {"a=1 b=  12", "12"}, {"7", "7"}, {"x=", ""}, {gbk("次数=3"), "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(drawCountOf(c.param), c.count) << c.param;
}

TEST(LotterySearch, ModesPickTheirColumns) {
    const auto& modes = lotterySearchModes();
    // There are exactly three modes, in the order name, prize item, id; text matching none of them
    // maps to no column.
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0], gbk("按物品名称查找"));
    EXPECT_EQ(lotterySearchColumn(modes[0]), kLotteryPrizeName);
    EXPECT_EQ(lotterySearchColumn(modes[1]), kLotteryPrizeItem);
    EXPECT_EQ(lotterySearchColumn(modes[2]), kLotteryId);
    EXPECT_EQ(lotterySearchColumn("*"), std::nullopt);
}
