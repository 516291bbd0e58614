#include "gamedata/NpcScripts.h"
#include "EditorTableChecks.h"
#include "core/Gbk.h"
#include "gamedata/Announcements.h"
#include "gamedata/ScriptActions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace orvane;

namespace {

// The list row of NPC 10009 as the join delivers it: a name with two leading blanks.
Cells noticeBoardRow() {
    return {"  " + gbk("告示牌"),
            "305",
            "255",
            "1010801",
            "1090",
            "10009",
            gbk("【公告】本服已开放天空之城！"),
            "1010802",
            "1000"};
}

} // namespace

// Every statement of both pages for plain input, and what an operator's quote or backslash becomes.
// Ids that stand without quotes are sent only when they are integers.
TEST(NpcStatements, Texts) {
    const Cells board = noticeBoardRow();
    FieldTexts typed = fillNpcFields(board);
    typed[kNpcXField] = "306";
    FieldTexts renamed = typed;
    renamed[kNpcNameField] = gbk("公告'牌");
    FieldTexts renumbered = typed;
    renumbered[kNpcIdField] = "10099";
    const Cells tip = {gbk("系统提示"), "2011", "2011001"};

    struct Case {
        const char* what;
        std::optional<std::string> got;
        std::optional<std::string> expected;
    } cases[] = {
        {"NPC join", npcTable().select, "select * from cq_npc,cq_action where cq_npc.task0=cq_action.id"},
        {"monsters with drop rules", dropMonsterTable().select,
         "select * from cq_dropitemrule,cq_monstertype  where cq_dropitemrule.group_id=cq_monstertype.id order by "
         "cq_dropitemrule.id "},
        {"goods", goodsTable().select, "select * from cq_goods,cq_itemtype where cq_goods.itemtype=cq_itemtype.id"},
        {"every map", mapTable().select, "select * from cq_map order by id"},
        {"tips", tipTable().select, "select * from cq_action where data=2011"},
        {"action look-up", buildActionLookupSql("1000"), "select * from cq_action where id=1000"},
        {"action look-up of no integer", buildActionLookupSql("1000 or 1=1"), std::nullopt},
        {"action look-up of nothing", buildActionLookupSql(""), std::nullopt},
        {"map look-up", buildMapLookupSql("1005"), "select * from cq_map where id=1005"},
        {"map look-up of no integer", buildMapLookupSql("1005'"), std::nullopt},
        // The stored name keeps its blanks when the operator left the name as shown.
        {"NPC update", buildNpcUpdateSql(board, typed, sqlEscape),
         "UPDATE `cq_npc` SET `id`='10009',`cellx`='306',`celly`='255',`name`='  " + gbk("告示牌") +
             "',`lookface`='1090' WHERE(`id`='10009')"},
        {"NPC update of an edited name with a quote", buildNpcUpdateSql(board, renamed, sqlEscape),
         "UPDATE `cq_npc` SET `id`='10009',`cellx`='306',`celly`='255',`name`='" + gbk("公告\\'牌") +
             "',`lookface`='1090' WHERE(`id`='10009')"},
        {"NPC update to a new id names the NPC by its old one", buildNpcUpdateSql(board, renumbered, sqlEscape),
         "UPDATE `cq_npc` SET `id`='10099',`cellx`='306',`celly`='255',`name`='  " + gbk("告示牌") +
             "',`lookface`='1090' WHERE(`id`='10009')"},
        {"NPC update without a picked NPC", buildNpcUpdateSql({}, typed, sqlEscape), std::nullopt},
        {"tip update", buildTipUpdateSql(tip, gbk("新的提示"), sqlEscape),
         "UPDATE `cq_action` SET `param`='" + gbk("新的提示") + "' WHERE(`id`='2011001')"},
        {"tip update with a quote and a backslash", buildTipUpdateSql(tip, "it's a\\b", sqlEscape),
         "UPDATE `cq_action` SET `param`='it\\'s a\\\\b' WHERE(`id`='2011001')"},
        {"tip update without a picked tip", buildTipUpdateSql({}, "x", sqlEscape), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
}

// A pick fills the edit block and the entry fields from the cells of its row; the name and a
// dialogue line lose their leading blanks, an action line keeps them.
TEST(NpcPick, FillsFieldsFromTheRightCells) {
    const Cells board = noticeBoardRow();
    FieldTexts fields = fillNpcFields(board);
    ASSERT_EQ(fields.size(), static_cast<std::size_t>(kNpcFieldCount));
    EXPECT_EQ(fields[kNpcNameField], gbk("告示牌"));
    EXPECT_EQ(fields[kNpcXField], "305");
    EXPECT_EQ(fields[kNpcYField], "255");
    EXPECT_EQ(fields[kNpcLookfaceField], "1090");
    EXPECT_EQ(fields[kNpcIdField], "10009");
    EXPECT_EQ(fields[kNpcTaskField], "1010801");
    EXPECT_EQ(fields[kNpcKeyField], "10009");

    EXPECT_EQ(npcScriptEntry(board), (ScriptEntry{gbk("告示牌"), "1010801"}));
    EXPECT_EQ(referenceScriptEntry({gbk("魔王"), "150", "2101500"}), (ScriptEntry{gbk("魔王"), "2101500"}));
    EXPECT_EQ(scriptLineText(ScriptList::Dialogue, "  " + gbk("你好")), gbk("你好"));
    EXPECT_EQ(scriptLineText(ScriptList::Actions, "  0 0 -1 0"), "  0 0 -1 0");
    EXPECT_EQ(withoutLeadingBlanks("   "), "");

    // The UPDATE writes each field to the column it was filled from, and leaves the script, its first
    // action and the map alone.
    test::expectEditorTableConsistent(npcTable(), {"task0", "param", "id_next", "mapid"});
    test::expectEditorTableConsistent(tipTable(), {"data"});
}
