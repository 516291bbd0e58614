#include "TestSupport.h"
#include "core/Gbk.h"
#include "gamedata/DropRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace orvane;
using orvane::test::queryValue;

// Runs against the demo data (tests/fixtures) plus two item types whose ids contain one another, 10
// and 1010, and rule 9001 of "骷髅" (108) with chance 100. "骷髅战士" (107) is listed before "骷髅", and
// the demo's first rule whose chance contains "100" is not this one.

namespace {

const std::string kSlotColumns = "item0,item1,item2,item3,item4,item5,item6,item7,item8,item9,item10,item11,item12,"
                                 "item13,item14";

// Settings whose given host reaches no server (nothing listens on 127.0.0.2).
ConnectionSettings unreachable(SettingKey host) {
    ConnectionSettings s = test::serverSettings();
    s[host] = "127.0.0.2";
    return s;
}

class DropRuleDb : public ::testing::Test {
protected:
    void SetUp() override {
        test::reloadDemoData();
        game = test::connectGame(checks);
        const std::string items = "insert into cq_itemtype (id,name,level,req_profession,req_level,id_action) values "
                                  "(10,'" +
                                  gbk("短剑") + "',1,20,5,0),(1010,'" + gbk("长剑") + "',5,10,50,0)";
        const std::string rule = "insert into cq_dropitemrule (id,group_id,chance," + kSlotColumns +
                                 ") values (9001,108,100,10,1010,420090,0,0,0,0,0,0,0,0,0,0,0,150900)";
        for (const std::string& sql : {items, rule}) ASSERT_TRUE(DatabaseSession::execute(game, sql)) << sql;
    }
    // The extra rule and item types would show in the lists of tests that run later (the order of test
    // suites differs between platforms): leave the demo data as it was.
    void TearDown() override { test::reloadDemoData(); }

    std::vector<Cells> load(const std::function<LoadResult(DatabaseSession&, const ConnectionSettings&,
                                                           const EditorRowHandler&, const std::atomic<bool>*)>& loader,
                            const ConnectionSettings& with, LoadResult* result = nullptr) {
        std::vector<Cells> rows;
        LoadResult r = loader(
            session, with,
            [&](Cells&& cells, const RowProgress&) {
                rows.push_back(std::move(cells));
                return true;
            },
            nullptr);
        if (result) *result = r;
        return rows;
    }

    Cells ruleRow(const std::string& id) {
        for (auto& row : load(loadDropRules, settings))
            if (row[kRuleId] == id) return row;
        ADD_FAILURE() << "no rule " << id;
        return Cells(kRuleCellCount);
    }

    static Cells pickerRow(const std::vector<Cells>& rows, const std::string& id) {
        for (const auto& row : rows)
            if (row[kPickerId] == id) return row;
        ADD_FAILURE() << "no picker row " << id;
        return {};
    }

    // The stored rule: chance and the fifteen slots.
    std::string stored(const std::string& id) {
        return queryValue(game,
                          "select concat_ws(',',chance," + kSlotColumns + ") from cq_dropitemrule where id=" + id);
    }
    // Every other rule, to see that a change touched no other row.
    std::string others(const std::string& id) {
        return queryValue(game, "select md5(group_concat(concat_ws(',',id,group_id,chance," + kSlotColumns +
                                    ") order by id)) from cq_dropitemrule where id<>" + id);
    }

    DatabaseSession session;
    DatabaseSession checks;
    ConnectionPtr game;
    ConnectionSettings settings = test::serverSettings();
};

const Message kAssigned{gbk("修改爆率成功"), gbk("工具提示"), MessageIcon::None};
const Message kCleared{gbk("删除爆率成功"), gbk("工具提示"), MessageIcon::None};
const Message kPickRule{gbk("请先在左边选择一个怪物！"), gbk("工具提示"), MessageIcon::None};

} // namespace

TEST_F(DropRuleDb, LoadsEveryRuleWithItsHiddenCells) {
    LoadResult result;
    std::vector<Cells> rows = load(loadDropRules, settings, &result);
    ASSERT_TRUE(result.statementOk);
    EXPECT_EQ(std::to_string(rows.size()), queryValue(game, "select count(*) from cq_dropitemrule"));
    EXPECT_EQ(ruleRow("9001"), (Cells{"108", gbk("骷髅"), "10", "1010", "420090", "0", "0", "0", "0",   "0",   "0", "0",
                                      "0",   "0",         "0",  "0",    "150900", "",  "",  "",  "100", "9001"}));
    // Both rules of "魔王" are there, each with its own id and chance.
    std::vector<std::string> boss;
    for (const auto& row : rows)
        if (row[kRuleGroupId] == "150") boss.push_back(row[kRuleChance] + "/" + row[kRuleId]);
    std::sort(boss.begin(), boss.end());
    EXPECT_EQ(boss, (std::vector<std::string>{"100/34", "1000/33"}));

    ASSERT_TRUE(DatabaseSession::execute(game, "rename table cq_dropitemrule to orvane_away_dropitemrule"));
    std::vector<Cells> none = load(loadDropRules, settings, &result);
    ASSERT_TRUE(DatabaseSession::execute(game, "rename table orvane_away_dropitemrule to cq_dropitemrule"));
    EXPECT_FALSE(result.statementOk);
    EXPECT_TRUE(none.empty());
}

// The equipment list leaves out items without a profession and names the profession; the item list
// leaves out items without a script; the monster list holds every monster in id order.
TEST_F(DropRuleDb, PickersHoldTheirRows) {
    std::vector<Cells> equipment = load(loadEquipmentPicker, settings);
    EXPECT_EQ(std::to_string(equipment.size()),
              queryValue(game, "select count(*) from cq_itemtype where req_profession<>0"));
    EXPECT_EQ(equipment.front(), (Cells{"10", gbk("短剑(战士)"), "1"}));
    EXPECT_EQ(pickerRow(equipment, "1010"), (Cells{"1010", gbk("长剑(法师)"), "5"}));
    EXPECT_EQ(pickerRow(equipment, "136010"), (Cells{"136010", gbk("青铜战衣(异能者)"), "1"}));
    for (const auto& row : equipment) EXPECT_NE(row[kPickerId], "150900"); // a ring: anyone may wear it

    std::vector<Cells> items = load(loadItemPicker, settings);
    EXPECT_EQ(std::to_string(items.size()), queryValue(game, "select count(*) from cq_itemtype where id_action<>0"));
    EXPECT_EQ(pickerRow(items, "720010"), (Cells{"720010", gbk("金疮药(小)"), "1"}));
    for (const auto& row : items) EXPECT_NE(row[kPickerId], "10");

    std::vector<Cells> monsters = load(loadMonsterPicker, settings);
    ASSERT_EQ(monsters.size(), 50u);
    EXPECT_EQ(monsters.front(), (Cells{"101", gbk("稻草人")}));
    EXPECT_EQ(monsters[7], (Cells{"108", gbk("骷髅")}));
    EXPECT_EQ(monsters.back(), (Cells{"150", gbk("魔王")}));
}

// Each slot shows the item with exactly its id, looked up on a connection of the show's own, whatever
// the session's current connection is; the drop settings are the rule's own monster's, and the chance
// the rule's own.
TEST_F(DropRuleDb, ShowsEachSlotsOwnItemAndItsMonster) {
    const Cells rule = ruleRow("9001");
    const std::vector<std::function<void()>> before = {
        [] {},
        [&] { session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDC); },
        [&] { session.closeConnection(); },
    };
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        before[i]();
        DropRuleView view = showDropRule(session, settings, rule);
        EXPECT_EQ(view.problem, std::nullopt);
        ASSERT_EQ(view.slotRows.size(), 15u);
        EXPECT_EQ(view.slotRows[0], (Cells{"1", "10", gbk("短剑"), "5", gbk("战士")}));
        EXPECT_EQ(view.slotRows[1], (Cells{"2", "1010", gbk("长剑"), "50", gbk("法师")}));
        EXPECT_EQ(view.slotRows[2], (Cells{"3", "420090", gbk("屠龙宝刀"), "130", gbk("战士")}));
        EXPECT_EQ(view.slotRows[3], (Cells{"4", "", "", "", ""}));
        EXPECT_EQ(view.slotRows[14], (Cells{"15", "150900", gbk("混沌之神圣守护戒"), "120", "0"}));
        // 108's settings, in the order of the group's fields; 107 "骷髅战士" has other values.
        EXPECT_EQ(view.drop, (std::vector<std::string>{"30", "188", "1300", "650", "175", "108", "3600", "5"}));
        EXPECT_EQ(view.chance, "100");
    }

    // A slot whose item type is gone shows its id alone, not 420090 whose id contains it.
    DropRuleView gone = showDropRule(session, settings, ruleRow("35"));
    EXPECT_EQ(gone.slotRows[0], (Cells{"1", "20090", "", "", ""}));
    EXPECT_EQ(gone.slotRows[1], (Cells{"2", "720010", gbk("金疮药(小)"), "1", "0"}));
    EXPECT_EQ(gone.chance, "800");

    // Without the server the slots still show what the rule holds, and the operator is told.
    DropRuleView offline = showDropRule(session, unreachable(SettingKey::AccSQLHost), rule);
    ASSERT_TRUE(offline.problem);
    EXPECT_EQ(offline.problem->icon, MessageIcon::Error);
    EXPECT_EQ(offline.slotRows[1], (Cells{"2", "1010", "", "", ""}));
    EXPECT_EQ(offline.drop, std::nullopt);
    EXPECT_EQ(offline.chance, "100");
}

// Assigning from either picker stores the item in its slot and says so; the rule row's hidden cell then
// shows the new item when the rule is picked again, without reading the rules again.
TEST_F(DropRuleDb, AssignFromEitherPickerThenPickAgain) {
    Cells rule = ruleRow("9001");
    const std::string othersBefore = others("9001");
    struct Case {
        const char* what;
        LoadResult (*loader)(DatabaseSession&, const ConnectionSettings&, const EditorRowHandler&,
                             const std::atomic<bool>*);
        ItemPickerMode mode;
        std::string id;
        int slot;
        Cells shownNow;
        Cells shownLater;
        std::string storedAfter;
    } cases[] = {
        {"equipment",
         loadEquipmentPicker,
         ItemPickerMode::Equipment,
         "420090",
         4,
         {"4", "420090", gbk("屠龙宝刀"), "9", gbk("战士")},
         {"4", "420090", gbk("屠龙宝刀"), "130", gbk("战士")},
         "100,10,1010,420090,420090,0,0,0,0,0,0,0,0,0,0,150900"},
        {"items",
         loadItemPicker,
         ItemPickerMode::Items,
         "720010",
         1,
         {"1", "720010", gbk("金疮药(小)"), "1", ""},
         {"1", "720010", gbk("金疮药(小)"), "1", ""},
         "100,720010,1010,420090,420090,0,0,0,0,0,0,0,0,0,0,150900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Cells picked = pickerRow(load(c.loader, settings), c.id);
        const Cells slot = showDropRule(session, settings, rule).slotRows[static_cast<std::size_t>(c.slot - 1)];

        SlotChange change = assignDropSlot(session, settings, rule, slot, picked, c.mode);
        EXPECT_EQ(change.outcome.status, EditStatus::Done);
        EXPECT_EQ(change.outcome.message, kAssigned);
        EXPECT_EQ(change.slot, c.shownNow);
        EXPECT_FALSE(change.reloadRules);
        EXPECT_EQ(stored("9001"), c.storedAfter);

        ASSERT_EQ(change.ruleCell, kRuleFirstSlot + c.slot - 1);
        rule[static_cast<std::size_t>(change.ruleCell)] = change.ruleText;
        EXPECT_EQ(showDropRule(session, settings, rule).slotRows[static_cast<std::size_t>(c.slot - 1)], c.shownLater);
    }
    EXPECT_EQ(others("9001"), othersBefore);
}

TEST_F(DropRuleDb, ClearOfSlot15ChangesItem14Only) {
    const Cells rule = ruleRow("9001");
    const std::string othersBefore = others("9001");
    const Cells slot = showDropRule(session, settings, rule).slotRows[14];

    SlotChange change = clearDropSlot(session, settings, rule, slot);
    EXPECT_EQ(change.outcome.status, EditStatus::Done);
    EXPECT_EQ(change.outcome.message, kCleared);
    EXPECT_EQ(change.slot, (Cells{"15", "0", "0", "0", "0"}));
    EXPECT_EQ(change.ruleCell, 16);
    EXPECT_EQ(change.ruleText, "0");
    EXPECT_TRUE(change.reloadRules);
    EXPECT_EQ(stored("9001"), "100,10,1010,420090,0,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(others("9001"), othersBefore);
    EXPECT_EQ(ruleRow("9001")[16], "0");
}

// A change that did not happen is never reported as done: nothing is stored, the screen is told to
// leave both rows alone, and the message says why. Without a rule or a slot row nothing is sent.
TEST_F(DropRuleDb, FailedChangesLeaveRowsAndSaySo) {
    const Cells rule = ruleRow("9001");
    const Cells slot = {"3", "420090", gbk("屠龙宝刀"), "130", gbk("战士")};
    const Cells picked = {"720010", gbk("金疮药(小)"), "1"};
    const std::string tip = gbk("工具提示");
    Cells injected = rule;
    injected[kRuleId] = "9001' or '1'='1";

    struct Case {
        const char* what;
        std::function<void()> prepare, restore;
        ConnectionSettings with;
        Cells rule, slot, picked;
        EditStatus status;
        std::string clearText, assignText;
        std::string reason = {}; // the server's, under the page's own words
    } cases[] = {
        {"rule deleted meanwhile", [&] { DatabaseSession::execute(game, "delete from cq_dropitemrule where id=9001"); },
         [&] {
             DatabaseSession::execute(game, "insert into cq_dropitemrule (id,group_id,chance," + kSlotColumns +
                                                ") values (9001,108,100,10,1010,420090,0,0,0,0,0,0,0,0,0,0,0,150900)");
         },
         settings, rule, slot, picked, EditStatus::Failed, gbk("删除爆率失败,没有找到该怪物爆率！"),
         gbk("修改爆率失败,没有找到该怪物爆率！")},
        {"table gone",
         [&] { DatabaseSession::execute(game, "rename table cq_dropitemrule to orvane_away_dropitemrule"); },
         [&] { DatabaseSession::execute(game, "rename table orvane_away_dropitemrule to cq_dropitemrule"); }, settings,
         rule, slot, picked, EditStatus::Failed, gbk("删除爆率失败"), gbk("修改爆率失败"),
         "Table 'my.cq_dropitemrule' doesn't exist"},
        {"no game server", [] {}, [] {}, unreachable(SettingKey::MsgSQLDA), rule, slot, picked, EditStatus::Failed,
         gbk("删除爆率失败"), gbk("修改爆率失败")},
        {"a quote in the rule id", [] {}, [] {}, settings, injected, slot, picked, EditStatus::Failed,
         gbk("删除爆率失败"), gbk("修改爆率失败"), "Truncated incorrect DECIMAL value: '9001' or '1'='1'"},
        {"no rule", [] {}, [] {}, settings, Cells{}, slot, picked, EditStatus::Refused, kPickRule.text, kPickRule.text},
        {"no slot row", [] {}, [] {}, settings, rule, Cells{}, picked, EditStatus::Refused,
         gbk("请先选择要删除的物品编号！"), gbk("请先选择要修改的物品编号！")},
    };
    const std::string storedBefore = stored("9001");
    const std::string othersBefore = others("9001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int assign = 0; assign < 2; ++assign) {
            c.prepare();
            SlotChange change = assign
                                    ? assignDropSlot(session, c.with, c.rule, c.slot, c.picked, ItemPickerMode::Items)
                                    : clearDropSlot(session, c.with, c.rule, c.slot);
            c.restore();
            EXPECT_EQ(change.outcome.status, c.status) << assign;
            const std::string text = (assign ? c.assignText : c.clearText) + (c.reason.empty() ? "" : "\n" + c.reason);
            EXPECT_EQ(change.outcome.message, (Message{text, tip, MessageIcon::None}))
                << gbkToUtf8(change.outcome.message ? change.outcome.message->text : "");
            EXPECT_TRUE(change.slot.empty());
            EXPECT_EQ(change.ruleCell, -1);
            EXPECT_FALSE(change.reloadRules);
            EXPECT_EQ(stored("9001"), storedBefore);
            EXPECT_EQ(others("9001"), othersBefore);
        }
    }

    SlotChange nothingPicked = assignDropSlot(session, settings, rule, slot, Cells{}, ItemPickerMode::Equipment);
    EXPECT_EQ(nothingPicked.outcome.status, EditStatus::Refused);
    EXPECT_EQ(nothingPicked.outcome.message, (Message{gbk("请先选择一件物品！"), tip, MessageIcon::None}));
    EXPECT_EQ(stored("9001"), storedBefore);
}

// "修改" stores "当前怪物爆率" as the rule's chance; a text that is no chance is refused and names the
// field; a rule that is gone is no success.
TEST_F(DropRuleDb, ModifyStoresTheChance) {
    const Cells rule = ruleRow("9001");
    const std::string tip = gbk("工具提示");
    const Message notNumber{gbk("修改失败,当前怪物爆率必须是整数！"), tip, MessageIcon::None};
    struct Case {
        std::string typed;
        EditStatus status;
        std::string chance; // stored afterwards
    } cases[] = {
        {"1234", EditStatus::Done, "1234"},
        {" 77 ", EditStatus::Done, "77"},
        {"4294967295", EditStatus::Done, "4294967295"},
        {"abc", EditStatus::Refused, "100"},
        {"-5", EditStatus::Refused, "100"},
        {"1.5", EditStatus::Refused, "100"},
        {"", EditStatus::Refused, "100"},
        {"4294967296", EditStatus::Refused, "100"},
        {"1' or '1'='1", EditStatus::Refused, "100"},
    };
    const std::string othersBefore = others("9001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(DatabaseSession::execute(game, "update cq_dropitemrule set chance=100 where id=9001"));
        ChanceChange change = updateDropChance(session, settings, rule, c.typed);
        EXPECT_EQ(change.outcome.status, c.status);
        if (c.status == EditStatus::Done) {
            EXPECT_EQ(change.outcome.message, (Message{gbk("修改成功"), tip, MessageIcon::None}));
            EXPECT_EQ(change.chance, c.chance);
        } else {
            EXPECT_EQ(change.outcome.message, notNumber);
        }
        EXPECT_EQ(queryValue(game, "select chance from cq_dropitemrule where id=9001"), c.chance);
    }
    EXPECT_EQ(others("9001"), othersBefore);

    EXPECT_EQ(updateDropChance(session, settings, Cells{}, "5").outcome.message, kPickRule);
    ASSERT_TRUE(DatabaseSession::execute(game, "delete from cq_dropitemrule where id=9001"));
    ChanceChange gone = updateDropChance(session, settings, rule, "5");
    EXPECT_EQ(gone.outcome.status, EditStatus::Failed);
    EXPECT_EQ(gone.outcome.message, (Message{gbk("修改失败,没有找到该怪物爆率！"), tip, MessageIcon::None}));
    EXPECT_EQ(others("9001"), othersBefore);
}

// Reading the rules, the item pickers and a rule's items go to AccSQLHost; the monster picker and every
// change to MsgSQLDA.
TEST_F(DropRuleDb, EachOperationUsesItsHost) {
    const Cells rule = ruleRow("9001");
    const Cells slot = {"2", "1010", "", "", ""};
    const Cells picked = {"420090", gbk("屠龙宝刀(战士)"), "9"};
    for (SettingKey down : {SettingKey::AccSQLHost, SettingKey::MsgSQLDA}) {
        SCOPED_TRACE(settingKeyName(down));
        const ConnectionSettings with = unreachable(down);
        const bool acc = down == SettingKey::AccSQLHost;
        LoadResult r;
        load(loadDropRules, with, &r);
        EXPECT_EQ(r.statementOk, !acc);
        load(loadEquipmentPicker, with, &r);
        EXPECT_EQ(r.statementOk, !acc);
        load(loadItemPicker, with, &r);
        EXPECT_EQ(r.statementOk, !acc);
        load(loadMonsterPicker, with, &r);
        EXPECT_EQ(r.statementOk, acc);
        EXPECT_EQ(showDropRule(session, with, rule).problem.has_value(), acc);
        EXPECT_EQ(assignDropSlot(session, with, rule, slot, picked, ItemPickerMode::Equipment).outcome.ok(), acc);
        EXPECT_EQ(updateDropChance(session, with, rule, "300").outcome.ok(), acc);
        EXPECT_EQ(clearDropSlot(session, with, rule, slot).outcome.ok(), acc);
    }
    EXPECT_EQ(stored("9001"), "300,10,0,420090,0,0,0,0,0,0,0,0,0,0,0,150900");
}
