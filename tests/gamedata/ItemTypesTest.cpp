#include "gamedata/ItemTypes.h"
#include "EditorTableChecks.h"
#include "core/Gbk.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace orvane;

namespace {

// Form texts of a plain item type, by field; each value differs from the others.
FieldTexts plainItemType() {
    FieldTexts f(kItemTypeFieldCount);
    const char* const values[kItemTypeFieldCount] = {"111010", "",   "20", "1",  "390", "5",   "12", "8",
                                                     "30",     "25", "7",  "99", "40",  "750", "2",  "6"};
    for (int i = 0; i < kItemTypeFieldCount; ++i) f[static_cast<std::size_t>(i)] = values[i];
    f[kItemTypeName] = gbk("青铜头盔");
    return f;
}

FieldTexts plainAddition() { return {"17", gbk("青铜剑"), "3", "0", "59", "48", "4", "2", "10", "3", "410010"}; }

} // namespace

// The statements as the server has always received them for plain input; the script id is not written
// and dodge and monopoly each go back to their own column.
TEST(ItemTypeStatements, UpdateAndDeleteTexts) {
    EXPECT_EQ(buildItemTypeUpdateSql(plainItemType(), sqlEscape),
              "UPDATE `cq_itemtype` SET `name`='" + gbk("青铜头盔") +
                  "',`req_profession`='20',`req_level`='1',`price`='390',`hitrate`='5',`attack_max`='12',"
                  "`attack_min`='8',`magic_atk_max`='30',`magic_atk_min`='25',`atk_speed`='750',`defense`='7',"
                  "`emoney`='40',`dodge`='6',`monopoly`='2' WHERE(`id`='111010')");

    FieldTexts quoted = plainItemType();
    quoted[kItemTypeName] = "O'Neil\\";
    EXPECT_NE(buildItemTypeUpdateSql(quoted, sqlEscape).find("`name`='O\\'Neil\\\\',"), std::string::npos);

    EXPECT_EQ(buildItemAdditionUpdateSql(plainAddition(), sqlEscape),
              "UPDATE `cq_itemaddition` SET `level`='3',`life`='0',`attack_max`='59',`attack_min`='48',"
              "`mgcatk_max`='4',`mgcatk_min`='2',`defense`='10',`magic_def`='3' WHERE(`id`='17')");

    struct Case {
        std::string id;
        std::optional<std::string> expected;
    } deletes[] = {
        {"111010", "delete from cq_itemtype where `id` =111010"},
        {"", std::nullopt},
        {"1 or 1=1", std::nullopt},
        {"7;delete from cq_itemtype", std::nullopt},
    };
    for (const auto& c : deletes) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(buildItemTypeDeleteSql(c.id), c.expected);
    }
}

// The profession box holds the codes the server stores: each entry writes its own code, "无" a 0 rather
// than an empty text an integer column refuses. The list shows only the three professions by name.
TEST(ItemTypeTable, ProfessionEntriesWriteTheirCodes) {
    const FormField& box = itemTypeTable().fields[kItemTypeProfession];
    ASSERT_EQ(box.kind, FieldKind::Choice);
    ASSERT_NE(box.codes, nullptr);
    struct Case {
        const char* entry;
        const char* code;
        const char* cell;
    } cases[] = {{"无", "0", ""}, {"魔法师", "10", "魔法师"}, {"战士", "20", "战士"}, {"异能者", "30", "异能者"}};
    ASSERT_EQ(box.codes->choices().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(box.codes->choices()[i].label, gbk(c.entry));
        EXPECT_EQ(box.codes->codeOf(gbk(c.entry)), c.code);
        EXPECT_EQ(professionCell(c.code), gbk(c.cell));

        FieldTexts fields = plainItemType();
        fields[kItemTypeProfession] = *box.codes->codeOf(gbk(c.entry));
        EXPECT_NE(buildItemTypeUpdateSql(fields, sqlEscape).find(std::string("`req_profession`='") + c.code + "'"),
                  std::string::npos);
    }
    EXPECT_EQ(professionCell("5"), "");
    EXPECT_EQ(professionCell(""), "");
}

// What the operator reads above a field is what Modify writes; the script id, the item name of an
// addition and its item type are shown but never written.
TEST(ItemTypeTable, FieldsWriteTheColumnsTheyShow) {
    const EditorTable& types = itemTypeTable();
    ASSERT_EQ(types.columns.size(), static_cast<std::size_t>(kItemTypeColumnCount));
    ASSERT_EQ(types.fields.size(), static_cast<std::size_t>(kItemTypeFieldCount));
    test::expectEditorTableConsistent(types, {"id_action"});
    EXPECT_EQ(types.fields[kItemTypeAction].kind, FieldKind::ReadOnly);
    EXPECT_TRUE(types.columns[kItemTypeProfessionCode].hidden);

    const EditorTable& additions = itemAdditionTable();
    ASSERT_EQ(additions.fields.size(), static_cast<std::size_t>(kAdditionColumnCount));
    test::expectEditorTableConsistent(additions, {"name", "typeid"});
    EXPECT_TRUE(additions.columns[kAdditionTypeId].hidden);

    // A picked item type fills the profession box from the stored code, not from the name in the list.
    Cells row;
    for (int i = 0; i < kItemTypeColumnCount; ++i) row.push_back("cell" + std::to_string(i));
    FieldTexts fields = fillItemTypeFields(row);
    ASSERT_EQ(fields.size(), static_cast<std::size_t>(kItemTypeFieldCount));
    EXPECT_EQ(fields[kItemTypeProfession], "cell16");
    EXPECT_EQ(fields[kItemTypeDodge], "cell15");

    Cells addition;
    for (int i = 0; i < kAdditionColumnCount; ++i) addition.push_back("cell" + std::to_string(i));
    EXPECT_EQ(fillItemAdditionFields(addition), addition);
}
