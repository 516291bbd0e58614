#include "TestSupport.h"
#include "core/Gbk.h"
#include "gamedata/Announcements.h"
#include "gamedata/NpcScripts.h"
#include "journal/WriteMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orvane;
using orvane::test::hex;
using orvane::test::queryValue;

namespace {

const std::vector<std::string> kTouchedTables = {"cq_npc", "cq_action", "cq_map"};
const char* const kKept = "orvane_kept_";

// Each test starts from the demo's NPCs, actions and maps plus a few short ids that a pattern match
// would confuse, and leaves the tables as it found them:
//   chain 1000 -> 1001 -> 0 beside 11000 and 21000, which contain 1000;
//   chain 1100 -> 1101, which no action has, beside 11101, which contains 1101;
//   map 10 beside the demo's maps 1000-1009, which contain 10;
//   NPC 20001 on map 10 running chain 1000, NPC 20002 on map 100 (no such map, though 1000-1009 contain
//   its id) running chain 1100.
class ScriptDb : public ::testing::Test {
protected:
    void SetUp() override {
        game = test::connectGame(session);
        ASSERT_TRUE(test::keepTables(kTouchedTables, kKept));
        exec("insert into cq_action (id, id_next, data, param) values (1000, 1001, 0, 'A1000'), (1001, 0, 0, "
             "'A1001'), (11000, 0, 0, 'A11000'), (21000, 0, 0, 'A21000'), (1100, 1101, 0, 'A1100'), (11101, 0, 0, "
             "'A11101')");
        exec("insert into cq_map (id, name) values (10, '" + gbk("新手村") + "')");
        exec("insert into cq_npc (id, name, lookface, mapid, cellx, celly, task0) values (20001, '" + gbk("村长") +
             "', 2001, 10, 50, 60, 1000), (20002, '" + gbk("迷路人") + "', 2002, 100, 70, 80, 1100)");
    }
    void TearDown() override { EXPECT_TRUE(test::restoreTables(kTouchedTables, kKept, true)); }

    void exec(const std::string& sql) { ASSERT_TRUE(DatabaseSession::execute(game, sql)) << game->lastError(); }

    using Loader = LoadResult (*)(DatabaseSession&, const ConnectionSettings&, const EditorRowHandler&,
                                  const std::atomic<bool>*);
    struct Loaded {
        LoadResult result;
        std::vector<Cells> rows;
        std::vector<int> percents;
    };
    Loaded load(Loader loader, const ConnectionSettings& s) {
        Loaded out;
        out.result = loader(
            session, s,
            [&](Cells&& cells, const RowProgress& p) {
                out.rows.push_back(std::move(cells));
                out.percents.push_back(p.percent);
                return true;
            },
            nullptr);
        return out;
    }
    Loaded load(Loader loader) { return load(loader, settings); }

    Cells npcRow(const std::string& id) {
        for (auto& row : load(loadNpcs).rows)
            if (row[kNpcId] == id) return row;
        ADD_FAILURE() << "no NPC " << id << " in the list";
        return Cells(kNpcCellCount);
    }
    std::string npcColumns(const std::string& id) {
        return queryValue(game, "select concat_ws(',', id, cellx, celly, hex(name), lookface, mapid, task0) from "
                                "cq_npc where id=" +
                                    id);
    }

    DatabaseSession session;
    ConnectionPtr game;
    ConnectionSettings settings = test::serverSettings();
};

// Settings whose account-server host reaches no server (nothing listens on 127.0.0.2): every statement
// of both pages goes there.
ConnectionSettings unreachable() {
    ConnectionSettings s = test::serverSettings();
    s[SettingKey::AccSQLHost] = "127.0.0.2";
    return s;
}

std::vector<std::string> stepIds(const std::vector<ActionStep>& steps) {
    std::vector<std::string> ids;
    for (const auto& s : steps) ids.push_back(s.id);
    return ids;
}

} // namespace

// The join gives every NPC with a script once, with its nine cells; an NPC without a script has no
// first action and is not listed.
TEST_F(ScriptDb, NpcListHoldsTheNineCellsOfEachScriptedNpc) {
    Loaded got = load(loadNpcs);
    ASSERT_TRUE(got.result.statementOk);
    std::vector<std::string> ids;
    for (const auto& row : got.rows) {
        ASSERT_EQ(row.size(), static_cast<std::size_t>(kNpcCellCount));
        ids.push_back(row[kNpcId]);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"10001", "10002", "10003", "10004", "10005", "10006", "10007", "10008",
                                             "10009", "10011", "20001", "20002"}));
    EXPECT_EQ(npcRow("10009"), (Cells{"  " + gbk("告示牌"), "305", "255", "1010801", "1090", "10009",
                                      gbk("【公告】本服已开放天空之城！"), "1010802", "1000"}));
}

// A pick reads the NPC's script by exact ids: each chain stops where it ends, steps 1-4 are dialogue
// and 5-7 actions, and the map is the one with the NPC's own id.
TEST_F(ScriptDb, PickShowsTheNpcsOwnChainAndMap) {
    struct Case {
        const char* npc;
        std::vector<std::string> dialogue;
        std::vector<std::string> actions;
        std::optional<std::string> map;
    } cases[] = {
        // 11000 and 21000 contain 1000; the chain ends at id_next 0.
        {"20001", {"1000", "1001"}, {}, gbk("新手村")},
        // 1101 is no action (11101 only contains it): one step; no map has the id 100.
        {"20002", {"1100"}, {}, std::nullopt},
        // Six steps ending at 0: the seventh stays empty.
        {"10001", {"1010001", "1010002", "1010003", "1010004"}, {"1010005", "1010006"}, gbk("落霞城")},
        // Nine steps: the first seven are shown.
        {"10011", {"1010501", "1010502", "1010503", "1010504"}, {"1010505", "1010506", "1010507"}, gbk("天空之城")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.npc);
        NpcDetails details = readNpcDetails(session, settings, npcRow(c.npc));
        EXPECT_TRUE(details.statementOk);
        EXPECT_EQ(stepIds(details.dialogue), c.dialogue);
        EXPECT_EQ(stepIds(details.actions), c.actions);
        EXPECT_EQ(details.mapName, c.map);
    }
    NpcDetails village = readNpcDetails(session, settings, npcRow("20001"));
    ASSERT_EQ(village.dialogue.size(), 2u);
    EXPECT_EQ(village.dialogue[1], (ActionStep{"1001", "A1001", "0"}));
}

// The map box is filled from one load of every map, each once, whatever the NPCs picked before.
TEST_F(ScriptDb, MapListHoldsEachMapOnce) {
    readNpcDetails(session, settings, npcRow("20001"));
    readNpcDetails(session, settings, npcRow("10007"));
    Loaded maps = load(loadMaps);
    ASSERT_TRUE(maps.result.statementOk);
    std::vector<std::string> ids;
    for (const auto& row : maps.rows) ids.push_back(row[1]);
    EXPECT_EQ(ids, (std::vector<std::string>{"10", "1000", "1001", "1002", "1003", "1004", "1005", "1006", "1007",
                                             "1008", "1009"}));
    EXPECT_EQ(maps.rows[6], (Cells{gbk("监狱"), "1005"}));
}

// Two NPCs share the script 1010501: modifying one changes that one only, and says so.
TEST_F(ScriptDb, NpcUpdateChangesOnlyThePickedNpc) {
    const std::string otherBefore = npcColumns("10011");
    const Cells picked = npcRow("10006");
    FieldTexts fields = fillNpcFields(picked);
    fields[kNpcNameField] = gbk("传送员");
    fields[kNpcXField] = "331";
    fields[kNpcYField] = "271";
    fields[kNpcLookfaceField] = "1061";

    EditOutcome outcome = updateNpc(session, settings, picked, fields);
    EXPECT_EQ(outcome.status, EditStatus::Done) << game->lastError();
    EXPECT_EQ(outcome.message, (Message{gbk("恭喜你修改成功了"), gbk("工具提示"), MessageIcon::None}));
    EXPECT_EQ(npcColumns("10006"), "10006,331,271," + hex(gbk("传送员")) + ",1061,1000,1010501");
    EXPECT_EQ(npcColumns("10011"), otherBefore);
}

// Only an update that found the NPC and went through reads as a success; a refused or unmatched one
// leaves every NPC as it was. Texts between quotes are stored as typed.
TEST_F(ScriptDb, NpcUpdateReportsItsRealOutcome) {
    const EditorMessages& m = npcTable().messages;
    struct Case {
        const char* what;
        int field;
        std::string text;
        EditStatus status;
        Message message;
    } cases[] = {
        {"name with a quote", kNpcNameField, gbk("老'村长"), EditStatus::Done, *m.modified},
        {"name with GBK trail bytes 5C", kNpcNameField, "\xD5\x5C\xB1\x5C", EditStatus::Done, *m.modified},
        {"a free new id", kNpcIdField, "20009", EditStatus::Done, *m.modified},
        {"the id of another NPC", kNpcIdField, "10001", EditStatus::Failed,
         withServerReason(*m.modifyFailed, "Duplicate entry '10001' for key 'PRIMARY'")},
        {"text in a number field", kNpcXField, "abc", EditStatus::Failed,
         withServerReason(*m.modifyFailed, "Incorrect integer value: 'abc' for column `my`.`cq_npc`.`cellx` at row 1")},
        {"the picked NPC is gone", -1, "", EditStatus::Failed, *m.modifyMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Cells picked = npcRow("20001");
        const std::string before = npcColumns("20001");
        const std::string others = queryValue(game, "select count(*) from cq_npc where id<>20001");
        FieldTexts fields = fillNpcFields(picked);
        if (c.field >= 0)
            fields[static_cast<std::size_t>(c.field)] = c.text;
        else
            exec("update cq_npc set id=20008 where id=20001");

        EditOutcome outcome = updateNpc(session, settings, picked, fields);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.message, c.message);
        if (c.status == EditStatus::Done) {
            const std::string id = c.field == kNpcIdField ? c.text : "20001";
            if (c.field == kNpcNameField) {
                EXPECT_EQ(queryValue(game, "select hex(name) from cq_npc where id=" + id), hex(c.text));
            }
            EXPECT_EQ(queryValue(game, "select count(*) from cq_npc where id<>" + id), others);
            exec("update cq_npc set id=20001, name='" + gbk("村长") + "' where id=" + id);
        } else {
            if (c.field < 0) exec("update cq_npc set id=20001 where id=20008");
            EXPECT_EQ(npcColumns("20001"), before);
        }
        EXPECT_EQ(npcColumns("10001"), "10001,312,250," + hex(gbk("武器商人")) + ",1010,1000,1010001");
    }

    EditOutcome unpicked = updateNpc(session, settings, {}, fillNpcFields(npcRow("20001")));
    EXPECT_EQ(unpicked.status, EditStatus::Refused);
    ASSERT_TRUE(unpicked.message.has_value());
    EXPECT_FALSE(unpicked.message->text.empty());
}

// The name is shown without its leading blanks; writing the other fields back keeps the stored blanks,
// and a name the operator retyped is stored as typed.
TEST_F(ScriptDb, NpcUpdateKeepsTheBlanksOfAnUntouchedName) {
    const Cells picked = npcRow("10009");
    FieldTexts fields = fillNpcFields(picked);
    ASSERT_EQ(fields[kNpcNameField], gbk("告示牌"));
    fields[kNpcXField] = "306";
    ASSERT_EQ(updateNpc(session, settings, picked, fields).status, EditStatus::Done);
    EXPECT_EQ(npcColumns("10009"), "10009,306,255," + hex("  " + gbk("告示牌")) + ",1090,1000,1010801");

    fields[kNpcNameField] = gbk("公告牌");
    ASSERT_EQ(updateNpc(session, settings, npcRow("10009"), fields).status, EditStatus::Done);
    EXPECT_EQ(npcColumns("10009"), "10009,306,255," + hex(gbk("公告牌")) + ",1090,1000,1010801");
}

// The reference lists: monsters with drop rules in rule order with their death scripts, and goods with
// their item names.
TEST_F(ScriptDb, ReferenceListsGiveNameAndEntryId) {
    Loaded monsters = load(loadDropMonsters);
    ASSERT_TRUE(monsters.result.statementOk);
    // A monster with two rules is listed once per rule, in rule order.
    ASSERT_EQ(monsters.rows.size(), 35u);
    EXPECT_EQ(monsters.rows.front(), (Cells{gbk("稻草人"), "101", "0"}));
    EXPECT_EQ(monsters.rows[32], (Cells{gbk("魔王"), "150", "2101500"}));
    EXPECT_EQ(monsters.rows[33], monsters.rows[32]);
    EXPECT_EQ(monsters.rows.back(), (Cells{gbk("监狱卫兵"), "120", "0"}));
    EXPECT_EQ(referenceScriptEntry(monsters.rows[32]), (ScriptEntry{gbk("魔王"), "2101500"}));

    Loaded goods = load(loadGoods);
    ASSERT_TRUE(goods.result.statementOk);
    ASSERT_EQ(goods.rows.size(), 47u);
    auto first = std::find_if(goods.rows.begin(), goods.rows.end(), [](const Cells& r) { return r[1] == "1"; });
    ASSERT_NE(first, goods.rows.end());
    EXPECT_EQ(*first, (Cells{gbk("青铜剑"), "1", "410010"}));
}

// Both announcement groups read by exact ids along their chains, from the held start ids.
TEST_F(ScriptDb, AnnouncementsFollowTheirChains) {
    auto params = [&](const std::vector<std::string>& ids) {
        AnnouncementTexts texts;
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (!ids[i].empty()) texts[i] = queryValue(game, "select param from cq_action where id=" + ids[i]);
        return texts;
    };
    Announcements demo = readAnnouncements(session, settings);
    EXPECT_TRUE(demo.statementOk);
    EXPECT_EQ(demo.fresh, params({"2000801", "2000802", "2000803", "2000804", "2000805", "2000806", "2000807"}));
    EXPECT_EQ(demo.old, params({"1000000", "1000001", "1000002", "1000003", "1000004", "1000005", "1000006"}));
    EXPECT_EQ(demo.fresh[0], gbk("欢迎来到Orvane私服，祝您游戏愉快！"));

    // Chains cut short: after their end the fields stay empty instead of showing another action.
    exec("update cq_action set id_next=0 where id=2000803");
    exec("update cq_action set id_next=1101 where id=1000002");
    AnnouncementStarts starts;
    starts.oldLast = "1000";
    Announcements cut = readAnnouncements(session, settings, starts);
    EXPECT_TRUE(cut.statementOk);
    EXPECT_EQ(cut.fresh, params({"2000801", "2000802", "2000803", "", "", "", ""}));
    EXPECT_EQ(cut.old, params({"1000000", "1000001", "1000002", "", "", "1000", "1001"}));
}

// The tip list holds exactly the actions whose data is 2011, not those whose data merely contains it.
TEST_F(ScriptDb, TipsAreTheActionsWithData2011) {
    exec("insert into cq_action (id, data, param) values (7, 201100, 'x'), (8, 2011, '" + gbk("短提示") + "')");
    Loaded tips = load(loadTips);
    ASSERT_TRUE(tips.result.statementOk);
    std::vector<std::string> ids;
    for (const auto& row : tips.rows) {
        ASSERT_EQ(row.size(), static_cast<std::size_t>(kTipCellCount));
        EXPECT_EQ(row[kTipData], "2011");
        ids.push_back(row[kTipId]);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"8", "2011001", "2011002", "2011003", "2011004", "2011005"}));
    EXPECT_EQ(tips.rows[0], (Cells{gbk("短提示"), "2011", "8"}));
    EXPECT_EQ(tips.percents, (std::vector<int>{16, 33, 50, 66, 83, 100}));
}

// A tip's text is stored as typed, quotes included, and reads back the same; an update that cannot be
// made says so and leaves the tip as it was.
TEST_F(ScriptDb, TipUpdateStoresTheTextAsTyped) {
    const EditorMessages& m = tipTable().messages;
    struct Case {
        const char* what;
        std::string text;
        bool tipGone;
        EditStatus status;
        Message message;
    } cases[] = {
        {"quote", gbk("系统提示：今晚'双倍'经验"), false, EditStatus::Done, *m.modified},
        {"backslash and GBK trail byte 5C", "\\\xD5\x5C'", false, EditStatus::Done, *m.modified},
        {"an attempt to end the literal", "x' WHERE(`id`='2011002", false, EditStatus::Done, *m.modified},
        {"longer than the column", std::string(300, 'a'), false, EditStatus::Failed,
         withServerReason(*m.modifyFailed, "Data too long for column 'param' at row 1")},
        {"the tip is gone", "y", true, EditStatus::Failed, *m.modifyMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Cells picked = load(loadTips).rows.at(0);
        ASSERT_EQ(picked[kTipId], "2011001");
        const std::string before = queryValue(game, "select hex(param) from cq_action where id=2011001");
        if (c.tipGone) exec("update cq_action set id=2011009 where id=2011001");

        EditOutcome outcome = updateTip(session, settings, picked, c.text);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.message, c.message);
        if (c.tipGone) exec("update cq_action set id=2011001 where id=2011009");
        if (c.status == EditStatus::Done) {
            EXPECT_EQ(load(loadTips).rows.at(0)[kTipParam], c.text);
        } else {
            EXPECT_EQ(queryValue(game, "select hex(param) from cq_action where id=2011001"), before);
        }
        EXPECT_EQ(queryValue(game, "select param from cq_action where id=2011002"),
                  gbk("系统提示：请妥善保管您的账号密码。"));
    }
    EXPECT_EQ(updateTip(session, settings, {}, "z").status, EditStatus::Refused);
}

// A server that cannot be reached fails every read and write of both pages, and none reads as done.
TEST_F(ScriptDb, UnreachableServerFailsEveryOperation) {
    const ConnectionSettings none = unreachable();
    for (Loader loader :
         {Loader(loadNpcs), Loader(loadDropMonsters), Loader(loadGoods), Loader(loadMaps), Loader(loadTips)})
        EXPECT_FALSE(load(loader, none).result.statementOk);
    EXPECT_FALSE(readNpcDetails(session, none, npcRow("20001")).statementOk);
    EXPECT_FALSE(readAnnouncements(session, none).statementOk);

    const Cells npc = npcRow("20001");
    EditOutcome npcOutcome = updateNpc(session, none, npc, fillNpcFields(npc));
    EXPECT_EQ(npcOutcome.status, EditStatus::Failed);
    EXPECT_EQ(npcOutcome.message, npcTable().messages.modifyFailed);
    EditOutcome tipOutcome = updateTip(session, none, load(loadTips).rows.at(0), "t");
    EXPECT_EQ(tipOutcome.status, EditStatus::Failed);
    EXPECT_EQ(tipOutcome.message, tipTable().messages.modifyFailed);
}
