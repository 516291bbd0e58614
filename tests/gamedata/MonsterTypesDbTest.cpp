#include "TestSupport.h"
#include "core/Gbk.h"
#include "gamedata/MonsterTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;
using orvane::test::hex;
using orvane::test::queryValue;

namespace {

const char* const kColumnList = "id,name,type,lookface,life,attack_min,attack_max,dodge,attack_range,view_range,"
                                "attack_speed,level,attack_user,action,atk_hitrate,size_add,defence,magic_def";

// Seven monsters stored out of id order. Row 9 holds NULLs and a value beyond the signed 32-bit range
// (the columns are unsigned), row 5 a name with GBK trail bytes 0x5C (escaped here).
const std::vector<std::string>& seedRows() {
    static const std::vector<std::string> rows = {
        "7,'" + gbk("狼") + "',2,207,700,70,75,7,1,9,900,17,1,0,70,0,27,17",
        "3,'" + gbk("野猪") + "',1,203,300,30,35,3,1,9,1000,13,1,0,30,0,23,13",
        "12,'" + gbk("暗黑龙") + "',3,212,120000,1200,1500,12,5,15,800,112,2,777,99,2,212,112",
        "1,'" + gbk("小鸡") + "',1,201,100,10,15,1,1,8,1000,11,1,0,10,0,21,11",
        "5,'\xD5\x5C\x5C\xB1\x5C\x5C',1,205,500,50,55,5,1,9,1000,15,1,0,50,1,25,15",
        "9,'" + gbk("幽灵") + "',4,209,NULL,3000000000,95,NULL,2,10,950,NULL,1,0,NULL,0,29,19",
        "2,'" + gbk("兔子") + "',1,202,200,20,25,2,1,8,1000,12,1,0,20,0,22,12",
    };
    return rows;
}

// Each test starts from exactly the seven monsters above and leaves the table as it found it.
class MonsterDb : public ::testing::Test {
protected:
    void SetUp() override {
        game = test::connectGame(session);
        for (const char* sql : {"drop table if exists orvane_kept_monstertype",
                                "create table orvane_kept_monstertype like cq_monstertype",
                                "insert into orvane_kept_monstertype select * from cq_monstertype"})
            ASSERT_TRUE(DatabaseSession::execute(game, sql)) << game->lastError();
        seed();
    }
    void TearDown() override {
        for (const char* sql :
             {"create table if not exists cq_monstertype like orvane_kept_monstertype", "delete from cq_monstertype",
              "insert into cq_monstertype select * from orvane_kept_monstertype", "drop table orvane_kept_monstertype"})
            EXPECT_TRUE(DatabaseSession::execute(game, sql)) << game->lastError();
    }

    void seed() {
        ASSERT_TRUE(DatabaseSession::execute(game, "delete from cq_monstertype"));
        for (const auto& values : seedRows())
            ASSERT_TRUE(DatabaseSession::execute(game, std::string("insert into cq_monstertype (") + kColumnList +
                                                           ") values (" + values + ")"))
                << game->lastError();
    }

    struct Loaded {
        LoadResult result;
        std::vector<Cells> rows;
        std::vector<RowProgress> progress;
    };
    Loaded load(const ConnectionSettings& settings) {
        Loaded out;
        out.result = loadMonsterTypes(session, settings, [&](Cells&& cells, const RowProgress& p) {
            out.rows.push_back(std::move(cells));
            out.progress.push_back(p);
            return true;
        });
        return out;
    }

    Cells rowOf(const std::string& id) {
        for (auto& row : load(settings).rows)
            if (row[kMonsterId] == id) return row;
        ADD_FAILURE() << "no monster " << id;
        return Cells(kMonsterColumnCount);
    }

    std::string column(const std::string& name, const std::string& id) {
        return queryValue(game, "select " + name + " from cq_monstertype where id=" + id);
    }
    std::string count() { return queryValue(game, "select count(*) from cq_monstertype"); }

    DatabaseSession session;
    ConnectionPtr game;
    ConnectionSettings settings = test::serverSettings();
};

// Settings whose given host reaches no server (nothing listens on 127.0.0.2).
ConnectionSettings unreachable(SettingKey host) {
    ConnectionSettings s = test::serverSettings();
    s[host] = "127.0.0.2";
    return s;
}

} // namespace

TEST_F(MonsterDb, LoadsEveryRowInIdOrderWithItsProgress) {
    Loaded got = load(settings);
    ASSERT_TRUE(got.result.statementOk);
    EXPECT_EQ(got.result.rowCount, 7u);
    ASSERT_EQ(got.rows.size(), 7u);

    std::vector<std::string> ids;
    std::vector<int> percents;
    for (std::size_t i = 0; i < got.rows.size(); ++i) {
        ASSERT_EQ(got.rows[i].size(), static_cast<std::size_t>(kMonsterColumnCount));
        ids.push_back(got.rows[i][kMonsterId]);
        percents.push_back(got.progress[i].percent);
        EXPECT_EQ(got.progress[i].index, i + 1);
        EXPECT_EQ(got.progress[i].count, 7u);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "5", "7", "9", "12"}));
    EXPECT_EQ(percents, (std::vector<int>{14, 28, 42, 57, 71, 85, 100}));

    // Cells in list order; the name's GBK bytes as stored, NULL as the field conversion gives it, and an
    // unsigned value above 2147483647 as stored, so that writing the row back keeps it.
    EXPECT_EQ(got.rows[3], (Cells{"5", "\xD5\x5C\xB1\x5C", "1", "205", "500", "50", "55", "5", "1", "9", "1000", "15",
                                  "1", "0", "50", "1", "25", "15"}));
    EXPECT_EQ(got.rows[5], (Cells{"9", gbk("幽灵"), "4", "209", "", "3000000000", "95", "0", "2", "10", "950", "0", "1",
                                  "0", "0", "0", "29", "19"}));
}

TEST_F(MonsterDb, EmptyTableLoadsNoRowAndSucceeds) {
    ASSERT_TRUE(DatabaseSession::execute(game, "delete from cq_monstertype"));
    Loaded got = load(settings);
    EXPECT_TRUE(got.result.statementOk);
    EXPECT_EQ(got.result.rowCount, 0u);
    EXPECT_TRUE(got.rows.empty());
}

// A load that cannot run its select says so, whether the table is missing or the server cannot be
// reached, so that the panel can close its progress window with a message instead of leaving it open.
TEST_F(MonsterDb, FailingLoadIsReported) {
    ASSERT_TRUE(DatabaseSession::execute(game, "rename table cq_monstertype to orvane_away_monstertype"));
    Loaded missing = load(settings);
    ASSERT_TRUE(DatabaseSession::execute(game, "rename table orvane_away_monstertype to cq_monstertype"));
    EXPECT_FALSE(missing.result.statementOk);
    EXPECT_TRUE(missing.rows.empty());

    Loaded noServer = load(unreachable(SettingKey::MsgSQLDA));
    EXPECT_FALSE(noServer.result.statementOk);
    EXPECT_TRUE(noServer.rows.empty());

    EXPECT_EQ(monsterTypeTable().messages.loadFailed->icon, MessageIcon::Error);
    EXPECT_FALSE(monsterTypeTable().messages.loadFailed->text.empty());
}

// Every field lands in its own column: each field gets a value no other field has, and the server's row
// is read back column by column.
TEST_F(MonsterDb, ModifyWritesEveryColumnFromItsField) {
    FieldTexts fields = fillMonsterFields(rowOf("5"));
    const char* const columns[kMonsterColumnCount] = {
        "id",          "name",   "type",         "lookface",   "life",         "attack_min",
        "attack_max",  "dodge",  "attack_range", "view_range", "attack_speed", "level",
        "attack_user", "action", "atk_hitrate",  "size_add",   "defence",      "magic_def"};
    for (int f = 1; f < kMonsterColumnCount; ++f) fields[static_cast<std::size_t>(f)] = std::to_string(100 + f);
    fields[kMonsterName] = gbk("改过的名字");

    EditOutcome outcome = updateMonsterType(session, settings, fields);
    EXPECT_EQ(outcome.status, EditStatus::Done) << game->lastError();
    EXPECT_EQ(outcome.message, (Message{gbk("修改成功"), gbk("工具提示"), MessageIcon::None}));
    for (int f = 0; f < kMonsterColumnCount; ++f)
        EXPECT_EQ(column(columns[f], "5"), fields[static_cast<std::size_t>(f)]) << columns[f];

    // The other rows are untouched.
    EXPECT_EQ(column("attack_min", "7"), "70");
    EXPECT_EQ(column("name", "3"), gbk("野猪"));
}

// Writing a picked row back unchanged leaves it as it was, even a value beyond the signed 32-bit range.
TEST_F(MonsterDb, ModifyOfAnUnchangedRowKeepsIt) {
    ASSERT_TRUE(DatabaseSession::execute(game, "update cq_monstertype set life=900 where id=9"));
    const Cells before = rowOf("9");
    EditOutcome outcome = updateMonsterType(session, settings, fillMonsterFields(before));
    EXPECT_EQ(outcome.status, EditStatus::Done) << game->lastError();
    EXPECT_EQ(rowOf("9"), before);
    EXPECT_EQ(column("attack_min", "9"), "3000000000");
}

// An id that names no monster: the server takes the UPDATE and changes nothing, which must not read as
// a success.
TEST_F(MonsterDb, ModifyOfAnIdNobodyHasFails) {
    FieldTexts fields = fillMonsterFields(rowOf("9"));
    fields[kMonsterId] = "999999";
    fields[kMonsterLevel] = "77";
    EditOutcome outcome = updateMonsterType(session, settings, fields);
    EXPECT_EQ(outcome.status, EditStatus::Failed);
    EXPECT_EQ(outcome.message, monsterTypeTable().messages.modifyMissing);
    EXPECT_EQ(count(), "7");
    EXPECT_NE(column("level", "9"), "77");
}

// What the operator types between the quotes is stored as typed and never ends the literal; a value the
// column cannot take fails the statement and is reported, leaving the row as it was.
TEST_F(MonsterDb, ModifyStoresTypedTextsAndReportsRefusedValues) {
    struct Case {
        const char* what;
        int field;
        std::string text;
        EditStatus status;
        std::string reason = {}; // the server's, when it refuses
    } cases[] = {
        {"quote", kMonsterName, "O'Neil", EditStatus::Done},
        {"backslash", kMonsterName, "a\\b\\", EditStatus::Done},
        {"GBK trail bytes 5C", kMonsterName, "\xD5\x5C\xB1\x5C", EditStatus::Done},
        {"GBK with a quote", kMonsterName, gbk("怪'物"), EditStatus::Done},
        {"an attempt to write another column", kMonsterName, "x',`level`='99", EditStatus::Done},
        {"text in a number column", kMonsterLevel, "abc", EditStatus::Failed,
         "Incorrect integer value: 'abc' for column `my`.`cq_monstertype`.`level` at row 1"},
        {"quote in a number column", kMonsterLevel, "1'", EditStatus::Failed,
         "Data truncated for column 'level' at row 1"},
    };
    const std::string tip = gbk("工具提示");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seed();
        FieldTexts fields = fillMonsterFields(rowOf("3"));
        fields[static_cast<std::size_t>(c.field)] = c.text;
        const std::string columnName = monsterTypeTable().columns[static_cast<std::size_t>(c.field)].source.column;
        const std::string before = column("hex(" + columnName + ")", "3");

        EditOutcome outcome = updateMonsterType(session, settings, fields);
        EXPECT_EQ(outcome.status, c.status);
        if (c.status == EditStatus::Done) {
            EXPECT_EQ(outcome.message, (Message{gbk("修改成功"), tip, MessageIcon::None}));
            EXPECT_EQ(column("hex(" + columnName + ")", "3"), hex(c.text));
        } else {
            EXPECT_EQ(outcome.message, (Message{gbk("修改失败\n") + c.reason, tip, MessageIcon::None}));
            EXPECT_EQ(column("hex(" + columnName + ")", "3"), before);
        }
        EXPECT_EQ(column("level", "3"), "13");
        EXPECT_EQ(count(), "7");
    }
}

// Delete removes exactly the row of a plain id; an id that is no integer deletes nothing, is never sent,
// and says so, so the panel keeps its list row.
TEST_F(MonsterDb, DeleteRemovesOnlyTheRowOfAPlainId) {
    struct Case {
        std::string id;
        EditStatus status;
        const char* countAfter;
    } cases[] = {
        {"5", EditStatus::Done, "6"},           {"999999", EditStatus::Failed, "7"},
        {"1 or 1=1", EditStatus::Refused, "7"}, {"5 or 1=1", EditStatus::Refused, "7"},
        {"", EditStatus::Refused, "7"},         {"5;delete from cq_monstertype", EditStatus::Refused, "7"},
    };
    const EditorMessages& m = monsterTypeTable().messages;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        seed();
        EditOutcome outcome = deleteMonsterType(session, settings, c.id);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(count(), c.countAfter);
        if (c.status == EditStatus::Done) {
            EXPECT_EQ(outcome.message, (Message{gbk("删除成功"), gbk("信息："), MessageIcon::None}));
            EXPECT_EQ(column("count(*)", c.id), "0");
        } else if (c.status == EditStatus::Failed) {
            EXPECT_EQ(outcome.message, m.deleteMissing);
        } else {
            EXPECT_EQ(outcome.message, m.deleteRefused);
            EXPECT_FALSE(outcome.message->text.empty());
        }
    }
}

// Load and delete go to the game server's host MsgSQLDA, Modify to AccSQLHost; a server that cannot be
// reached fails the action and says so (a delete that did not happen is never reported as done).
TEST_F(MonsterDb, EachActionUsesItsOwnHost) {
    const ConnectionSettings noMsgHost = unreachable(SettingKey::MsgSQLDA);
    EXPECT_FALSE(load(noMsgHost).result.statementOk);
    EditOutcome del = deleteMonsterType(session, noMsgHost, "5");
    EXPECT_EQ(del.status, EditStatus::Failed);
    EXPECT_EQ(del.message, (Message{gbk("删除失败"), gbk("工具提示"), MessageIcon::None}));
    EXPECT_EQ(count(), "7");
    FieldTexts fields = fillMonsterFields(rowOf("5"));
    fields[kMonsterLevel] = "44";
    EXPECT_EQ(updateMonsterType(session, noMsgHost, fields).status, EditStatus::Done);
    EXPECT_EQ(column("level", "5"), "44");

    const ConnectionSettings noAccHost = unreachable(SettingKey::AccSQLHost);
    EXPECT_TRUE(load(noAccHost).result.statementOk);
    fields[kMonsterLevel] = "45";
    EditOutcome mod = updateMonsterType(session, noAccHost, fields);
    EXPECT_EQ(mod.status, EditStatus::Failed);
    EXPECT_EQ(mod.message->text, gbk("修改失败"));
    EXPECT_EQ(column("level", "5"), "44");
    EXPECT_EQ(deleteMonsterType(session, noAccHost, "5").status, EditStatus::Done);
    EXPECT_EQ(count(), "6");
}
