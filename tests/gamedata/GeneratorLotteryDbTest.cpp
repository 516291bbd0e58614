// The spawn and lottery editors against the throwaway server: the join, the ids a pick carries, Modify
// read back, deletes that refuse what is no id, and the draw count of an action found by its exact id.

#include "TestSupport.h"
#include "core/Gbk.h"
#include "gamedata/LotteryPrizes.h"
#include "gamedata/MonsterGenerators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orvane;
using orvane::test::queryValue;

namespace {

// The five tables every test empties and reseeds, in the order SetUp copies them and TearDown puts
// them back.
const char* const kTables[] = {"cq_generator", "cq_monstertype", "cq_map", "cq_lottery", "cq_action"};

// Each test starts from a small known world and leaves the five tables as it found them.
class GeneratorLotteryDb : public ::testing::Test {
protected:
    // Each table's rows are copied into an orvane_kept_ table before it is emptied, so TearDown
    // can restore them. Dropping the copy first lets a copy left over from an interrupted run be
    // replaced instead of making the create fail.
    void SetUp() override {
        game = test::connectGame(session);
        for (const char* t : kTables) {
            const std::string kept = std::string("orvane_kept_") + t;
            run("drop table if exists " + kept);
            run("create table " + kept + " like " + t);
            run("insert into " + kept + " select * from " + t);
            // Emptying comes only after the copy has been filled; the other order would lose the
            // server's rows.
            run(std::string("delete from ") + t);
        }
        // "骷髅" is a prefix of "骷髅王": a name matched with like would find both.
        run("insert into cq_monstertype (id,name) values (2002,'" + gbk("骷髅王") + "'),(2001,'" + gbk("骷髅") + "')");
        run("insert into cq_map (id,name,describe_text) values (1010,'map1010','" + gbk("新手村") +
            "'),"
            "(1020,'map1020','" +
            gbk("骷髅洞") + "')");
        // Generator 5 is inserted before 3 so the load must sort by id. Generator 4 points at
        // monster 9999, which has no cq_monstertype row, so the join must drop it.
        run("insert into cq_generator (id,mapid,npctype,bound_x,bound_y,bound_cx,bound_cy,grid,rest_secs,"
            "max_per_gen) values (5,1020,2002,50,51,52,53,4,60,2),(3,1010,2001,30,31,32,33,3,30,9),"
            "(4,1010,9999,1,1,1,1,1,1,1)");
        run("insert into cq_lottery (id,type,`rank`,chance,prize_name,prize_item,color) values "
            "(1,1,1,12,'" +
            gbk("屠龙宝刀") + "',420090,4),(2,2,3,50,'" + gbk("混沌剑") + "',410080,2)");
        // Ids that contain the looked-up one, on both sides of it.
        run("insert into cq_action (id,param) values (13700982,'times=9'),(3700982,'user_lottery_times = 5'),"
            "(37009820,'times=7')");
    }
    // Rows are deleted before the kept ones are copied back, so rows a test added or changed do
    // not survive. The copy is dropped once restored.
    void TearDown() override {
        for (const char* t : kTables) {
            const std::string kept = std::string("orvane_kept_") + t;
            run(std::string("delete from ") + t);
            run(std::string("insert into ") + t + " select * from " + kept);
            run("drop table " + kept);
        }
    }
    // A failed statement is reported with its text and the connection's last error. ASSERT_TRUE
    // only leaves this helper, so the calling test goes on.
    void run(const std::string& sql) { ASSERT_TRUE(DatabaseSession::execute(game, sql)) << sql << game->lastError(); }

    // Collects every row loadGenerators passes to the callback, which returns true each time. The
    // load is also expected to report its statement as successful.
    std::vector<Cells> generators() {
        std::vector<Cells> rows;
        EXPECT_TRUE(loadGenerators(session, settings, [&](Cells&& c, const RowProgress&) {
                        rows.push_back(std::move(c));
                        return true;
                    }).statementOk);
        return rows;
    }

    DatabaseSession session;
    ConnectionPtr game;
    ConnectionSettings settings = test::serverSettings();
};

} // namespace

// The join in generator id order; a generator whose monster is gone is not listed. Each pick carries
// the ids of its own monster and map, even where one monster's name begins with another's.
TEST_F(GeneratorLotteryDb, LoadAndPickKeepTheJoinedIds) {
    const std::vector<Cells> rows = generators();
    // Three generators are seeded but only two are listed, because generator 4's monster is
    // missing.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0],
              (Cells{"3", gbk("骷髅"), gbk("新手村"), "30", "31", "32", "33", "3", "9", "30", "2001", "1010"}));
    EXPECT_EQ(rows[1][kGeneratorId], "5");
    EXPECT_EQ(rows[1][kGeneratorMonsterName], gbk("骷髅王"));
    // The npc type and map id come from the ids carried at the end of each row (2001/1010 and
    // 2002/1020). Matching the monster name would confuse 骷髅 with 骷髅王.
    const FieldTexts skeleton = fillGeneratorFields(rows[0]);
    const FieldTexts king = fillGeneratorFields(rows[1]);
    EXPECT_EQ(skeleton[kGenFieldNpcType], "2001");
    EXPECT_EQ(king[kGenFieldNpcType], "2002");
    EXPECT_EQ(skeleton[kGenFieldMapId], "1010");
    EXPECT_EQ(king[kGenFieldMapId], "1020");
}

TEST_F(GeneratorLotteryDb, ModifyWritesEveryColumnAndSaysWhenTheIdIsMissing) {
    FieldTexts f = fillGeneratorFields(generators()[0]);
    f[kGenFieldNpcType] = "2002";
    f[kGenFieldMapId] = "1020";
    f[kGenFieldBoundCy] = "77";
    f[kGenFieldRestSecs] = "120";
    EXPECT_EQ(updateGenerator(session, settings, f).status, EditStatus::Done);
    // concat_ws lists the columns in insert order. Generator 3 becomes mapid 1020, npctype 2002,
    // bounds 30,31,32,77, grid 3, rest 120, max 9, with only the four edited fields changed.
    EXPECT_EQ(queryValue(game, "select concat_ws(',',mapid,npctype,bound_x,bound_y,bound_cx,bound_cy,grid,rest_secs,"
                               "max_per_gen) from cq_generator where id=3"),
              "1020,2002,30,31,32,77,3,120,9");

    // Id 404 matches no row, so Modify must fail with the table's own missing-row message rather
    // than report success.
    f[kGenFieldId] = "404";
    const EditOutcome missing = updateGenerator(session, settings, f);
    EXPECT_EQ(missing.status, EditStatus::Failed);
    EXPECT_EQ(missing.message, generatorTable().messages.modifyMissing);
}

TEST_F(GeneratorLotteryDb, DeletesTakeOnlyAnIntegerIdThatExists) {
    struct Case {
        const char* id;
        EditStatus status;
    } cases[] = {{"3 or 1=1", EditStatus::Refused}, {"", EditStatus::Refused}, {"404", EditStatus::Failed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(deleteGenerator(session, settings, c.id).status, c.status);
        EXPECT_EQ(deleteLotteryPrize(session, settings, c.id).status, c.status);
    }
    // The counts are unchanged from the seed (3 generators, 2 prizes), so none of the rejected
    // deletes touched a row.
    EXPECT_EQ(queryValue(game, "select count(*) from cq_generator"), "3");
    EXPECT_EQ(queryValue(game, "select count(*) from cq_lottery"), "2");

    EXPECT_TRUE(deleteGenerator(session, settings, "3").ok());
    EXPECT_TRUE(deleteLotteryPrize(session, settings, "2").ok());
    EXPECT_EQ(queryValue(game, "select group_concat(id order by id) from cq_generator"), "4,5");
    EXPECT_EQ(queryValue(game, "select group_concat(id) from cq_lottery"), "1");
}

TEST_F(GeneratorLotteryDb, DrawCountComesFromTheExactAction) {
    const auto found = lookUpDrawCount(session, settings, "3700982");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->actionId, "3700982");
    EXPECT_EQ(found->count, "5");
    // 700982 occurs inside every seeded action id but equals none, so it must find nothing. An id
    // followed by an extra condition is not accepted either.
    EXPECT_FALSE(lookUpDrawCount(session, settings, "700982"));
    EXPECT_FALSE(lookUpDrawCount(session, settings, "3700982 or 1=1"));
}

TEST_F(GeneratorLotteryDb, LotteryLoadShowsPercentages) {
    // Adds 150 unnamed prizes, for 152 rows in all, so the progress percentage passes through many
    // values.
    std::string many = "insert into cq_lottery (prize_name) values ('p0')";
    for (int i = 1; i < 150; ++i) many += ",('p" + std::to_string(i) + "')";
    run(many);
    std::vector<Cells> rows;
    int lastPercent = -1;
    bool rising = true;
    ASSERT_TRUE(loadLottery(session, settings, [&](Cells&& c, const RowProgress& p) {
                    // Every reported percent must be no lower than the one before it and at most
                    // 100. The last one is checked to be exactly 100.
                    rising = rising && p.percent >= lastPercent && p.percent <= 100;
                    lastPercent = p.percent;
                    rows.push_back(std::move(c));
                    return true;
                }).statementOk);
    ASSERT_EQ(rows.size(), 152u);
    EXPECT_TRUE(rising);
    EXPECT_EQ(lastPercent, 100);
    const auto sword = std::find_if(rows.begin(), rows.end(), [](const Cells& c) { return c[kLotteryId] == "2"; });
    ASSERT_NE(sword, rows.end());
    EXPECT_EQ(*sword, (Cells{"2", "3", "50", gbk("混沌剑"), "410080", "2", "0", "0", "2", "0", "0", "0", "0", "0"}));
}
