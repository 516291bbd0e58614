#include "gamedata/DropRules.h"
#include "core/Gbk.h"
#include "db/SqlEscape.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace orvane;

namespace {

// A rule row as the loader gives it, with the given slot cells (slot 1 first) and the rest empty.
Cells ruleWithSlots(const std::vector<std::string>& slots) {
    Cells rule(kRuleCellCount);
    rule[kRuleGroupId] = "108";
    rule[kRuleMonsterName] = gbk("骷髅");
    for (int k = 0; k < kDropSlotCount; ++k)
        rule[static_cast<std::size_t>(kRuleFirstSlot + k)] = k < static_cast<int>(slots.size()) ? slots[k] : "0";
    rule[kRuleChance] = "200";
    rule[kRuleId] = "7";
    return rule;
}

} // namespace

// The statements as the server has always received them for plain input, and what a quote becomes
// inside the quotes.
TEST(DropStatements, Texts) {
    const Escaper escape = sqlEscape;
    struct Case {
        const char* what;
        std::optional<std::string> got;
        std::optional<std::string> expected;
    } cases[] = {
        {"slot 1", buildSlotUpdateSql(1, "420090", "12", escape),
         "UPDATE `cq_dropitemrule` SET `item0`='420090' WHERE(`id`='12')"},
        {"slot 3", buildSlotUpdateSql(3, "0", "12", escape),
         "UPDATE `cq_dropitemrule` SET `item2`='0' WHERE(`id`='12')"},
        {"slot 15", buildSlotUpdateSql(15, "150900", "35", escape),
         "UPDATE `cq_dropitemrule` SET `item14`='150900' WHERE(`id`='35')"},
        {"quotes are escaped", buildSlotUpdateSql(2, "1'", "3' or '1'='1", escape),
         "UPDATE `cq_dropitemrule` SET `item1`='1\\'' WHERE(`id`='3\\' or \\'1\\'=\\'1')"},
        {"no slot 0", buildSlotUpdateSql(0, "1", "12", escape), std::nullopt},
        {"no slot 16", buildSlotUpdateSql(16, "1", "12", escape), std::nullopt},
        {"chance", buildChanceUpdateSql("1500", "12", escape),
         "UPDATE `cq_dropitemrule` SET `chance`='1500' WHERE(`id`='12')"},
        {"rules", kDropRuleSelect,
         "select * from  cq_dropitemrule,cq_monstertype where cq_dropitemrule.group_id=cq_monstertype.id"},
        {"equipment", kEquipmentPickerSelect, "select * from cq_itemtype order by id "},
        {"items", kItemPickerSelect, "select * from cq_itemtype order by id"},
        {"monsters", kMonsterPickerSelect, "select * from cq_monstertype  order by id"},
        {"the rule's items, each once, by exact id",
         buildSlotLookupSql(ruleWithSlots({"10", "0", "1010", "", "10", "x", "-3", "420090"})),
         "select id,name,req_profession,req_level from cq_itemtype where id in (10,1010,420090)"},
        {"a rule without items looks nothing up", buildSlotLookupSql(ruleWithSlots({})), std::nullopt},
        {"the monster by its id", buildDropSettingsSql("108"), "select * from cq_monstertype where id=108"},
        {"a monster id that is no integer is not sent", buildDropSettingsSql("1 or 1=1"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// Fifteen rows numbered 1 to 15, each showing the item its own slot holds. The profession code 0 shows
// as "0" in slots 2 to 5, 14 and 15 only; an empty slot or an item that is gone shows nothing but what
// the rule holds.
TEST(DropSlots, RowsShowEachSlotsOwnItem) {
    const DropItems items = {
        {10, {gbk("短剑"), "5", 20}},          {1010, {gbk("长剑"), "50", 10}},    {770, {gbk("弓"), "7", 30}},
        {420090, {gbk("屠龙宝刀"), "130", 0}}, {150900, {gbk("戒指"), "120", 40}},
    };
    const Cells rule = ruleWithSlots(
        {"10", "1010", "0", "77", "420090", "", "420090", "770", "0", "0", "0", "0", "0", "150900", "420090"});
    const std::vector<Cells> expected = {
        {"1", "10", gbk("短剑"), "5", gbk("战士")},
        {"2", "1010", gbk("长剑"), "50", gbk("法师")},
        {"3", "", "", "", ""},
        {"4", "77", "", "", ""},
        {"5", "420090", gbk("屠龙宝刀"), "130", "0"},
        {"6", "", "", "", ""},
        {"7", "420090", gbk("屠龙宝刀"), "130", ""},
        {"8", "770", gbk("弓"), "7", gbk("异能者")},
        {"9", "", "", "", ""},
        {"10", "", "", "", ""},
        {"11", "", "", "", ""},
        {"12", "", "", "", ""},
        {"13", "", "", "", ""},
        {"14", "150900", gbk("戒指"), "120", ""},
        {"15", "420090", gbk("屠龙宝刀"), "130", "0"},
    };
    EXPECT_EQ(dropSlotRows(rule, items), expected);

    // A rule row cut short (or none at all) still gives fifteen numbered rows.
    std::vector<Cells> empty = dropSlotRows(Cells{}, items);
    ASSERT_EQ(empty.size(), 15u);
    EXPECT_EQ(empty[14], (Cells{"15", "", "", "", ""}));
}

// What a picked row puts into a slot row. In equipment mode only the suffix that the equipment list
// appends is split off, so an item's own brackets stay in its name and a row without a suffix keeps
// its whole name with an empty profession.
TEST(DropSlots, AssignedCellsFromEachPicker) {
    const Cells slot = {"3", "0", "0", "0", "0"};
    struct Case {
        const char* what;
        Cells picked;
        ItemPickerMode mode;
        Cells expected;
    } cases[] = {
        {"equipment",
         {"420090", gbk("屠龙宝刀(战士)"), "9"},
         ItemPickerMode::Equipment,
         {"3", "420090", gbk("屠龙宝刀"), "9", gbk("战士")}},
        {"the third profession",
         {"130010", gbk("布衣(异能者)"), "1"},
         ItemPickerMode::Equipment,
         {"3", "130010", gbk("布衣"), "1", gbk("异能者")}},
        {"brackets of the item's own",
         {"1", gbk("刀(仿)(法师)"), "2"},
         ItemPickerMode::Equipment,
         {"3", "1", gbk("刀(仿)"), "2", gbk("法师")}},
        {"no suffix", {"2", gbk("木剑"), "1"}, ItemPickerMode::Equipment, {"3", "2", gbk("木剑"), "1", ""}},
        {"brackets but no profession",
         {"3", gbk("木剑(旧)"), "1"},
         ItemPickerMode::Equipment,
         {"3", "3", gbk("木剑(旧)"), "1", ""}},
        {"an unclosed bracket",
         {"4", gbk("木剑(战士"), "1"},
         ItemPickerMode::Equipment,
         {"3", "4", gbk("木剑(战士"), "1", ""}},
        {"items keep their brackets",
         {"720010", gbk("金疮药(小)"), "1"},
         ItemPickerMode::Items,
         {"3", "720010", gbk("金疮药(小)"), "1", ""}},
        {"items never split a suffix",
         {"5", gbk("卷(战士)"), "1"},
         ItemPickerMode::Items,
         {"3", "5", gbk("卷(战士)"), "1", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(assignedSlotCells(slot, c.picked, c.mode), c.expected) << c.what;
}

// Only the slot numbers the slot list shows name a slot; anything else must not pick an item column.
TEST(DropSlots, SlotNumbers) {
    struct Case {
        std::string text;
        std::optional<int> slot;
    } cases[] = {{"1", 1},           {"15", 15},           {"0", std::nullopt},  {"16", std::nullopt},
                 {"", std::nullopt}, {"03", std::nullopt}, {" 3", std::nullopt}, {"3 ", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(slotNumberOf(Cells{c.text, "1"}), c.slot) << c.text;
    EXPECT_EQ(slotNumberOf(Cells{}), std::nullopt);
}

// The rule list shows the monster name and the rule id; everything else the operations read is hidden.
TEST(DropLists, RuleRowShowsOnlyNameAndId) {
    const auto& columns = dropRuleColumns();
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(kRuleCellCount));
    for (int i = 0; i < kRuleCellCount; ++i)
        EXPECT_EQ(columns[static_cast<std::size_t>(i)].hidden, i != kRuleMonsterName && i != kRuleId) << i;
    EXPECT_EQ(itemPickerModeOf(itemPickerHeading(ItemPickerMode::Equipment)), ItemPickerMode::Equipment);
    EXPECT_EQ(itemPickerModeOf(itemPickerHeading(ItemPickerMode::Items)), ItemPickerMode::Items);
    EXPECT_EQ(itemPickerModeOf(""), ItemPickerMode::Items);
}
