/*
 * Builds the item-type and item-addition editor tables from two column lists and hands them to the
 * generic editor operations. Each list entry becomes a list column and, when it has an object
 * name, a form field at the same index as its column. The column enums, the update orders and the
 * fields.at calls all depend on that match. Each table is built once, on first use, and kept as a
 * function-local static. The Modify wrappers take the id field's current text as the key, and only
 * the item-type table has a delete.
 */
#include "gamedata/ItemTypes.h"

#include "core/CodeTable.h"
#include "core/Gbk.h"

#include <span>

namespace orvane {

namespace {

// One column of an editor: the result column and how it is read, plus, unless objectName is null,
// the form field that shows it. The label is UTF-8 like the heading and is turned into GBK the
// same way.
struct ColumnInfo {
    const char* column;
    CellKind kind;
    const char* heading; // UTF-8, turned into GBK once; nullptr: a hidden column
    const char* label;
    const char* objectName;
    FieldKind field;
};

// In list order. Headings and labels stand as operators know them, even where they name another
// column ("最大魔防" over magic_atk_max, "dodge" over monopoly); the data follows the column. Integer
// columns are read in 64 bits, so that an unsigned value above 2147483647 is written back as stored.
constexpr ColumnInfo kItemTypeColumns[kItemTypeColumnCount] = {
    {"id", CellKind::Integer64, "ID", "ID:", "ItemTypeIdField", FieldKind::Edit},
    {"name", CellKind::Text, "物品名称", "物品名称:", "ItemTypeNameField", FieldKind::Edit},
    {"req_profession", CellKind::Text, "职业", "职    业:", "ItemTypeProfessionBox", FieldKind::Choice},
    {"req_level", CellKind::Text, "等级", "等级+(N):", "ItemTypeReqLevelField", FieldKind::Edit},
    {"price", CellKind::Text, "金币(价)", "金　　币:", "ItemTypePriceField", FieldKind::Edit},
    {"hitrate", CellKind::Integer64, "命中率", "命 中 率:", "ItemTypeHitRateField", FieldKind::Edit},
    {"attack_max", CellKind::Text, "最大攻击", "最大攻击:", "ItemTypeAttackMaxField", FieldKind::Edit},
    {"attack_min", CellKind::Text, "最小攻击", "最小攻击:", "ItemTypeAttackMinField", FieldKind::Edit},
    {"magic_atk_max", CellKind::Text, "最大魔防", "最大魔攻:", "ItemTypeMagicAttackMaxField", FieldKind::Edit},
    {"magic_atk_min", CellKind::Text, "最小魔防", "最小魔攻:", "ItemTypeMagicAttackMinField", FieldKind::Edit},
    {"defense", CellKind::Text, "防御", "防　　御:", "ItemTypeDefenseField", FieldKind::Edit},
    // Modify does not write the script, so its field is only shown.
    {"id_action", CellKind::Text, "脚本ID", "脚本ＩＤ:", "ItemTypeActionField", FieldKind::ReadOnly},
    {"emoney", CellKind::Text, "魔石(价)", "魔    石:", "ItemTypeEmoneyField", FieldKind::Edit},
    {"atk_speed", CellKind::Text, "类", "      类:", "ItemTypeAtkSpeedField", FieldKind::Edit},
    {"monopoly", CellKind::Integer64, "dodge", "dodge:", "ItemTypeMonopolyField", FieldKind::Edit},
    {"dodge", CellKind::Integer64, "攻击速度", "攻击速度:", "ItemTypeDodgeField", FieldKind::Edit},
    // The stored code behind the profession name; NULL reads as 0, an item any profession may use.
    {"req_profession", CellKind::Integer64, nullptr, nullptr, nullptr, FieldKind::Hidden},
};

// The columns Modify writes, in statement order. The id is the key, the script field is only
// shown, and the hidden code is not listed because the profession field itself writes the code of
// the chosen entry.
constexpr int kItemTypeUpdateOrder[] = {
    kItemTypeName,      kItemTypeProfession, kItemTypeReqLevel,       kItemTypePrice,          kItemTypeHitRate,
    kItemTypeAttackMax, kItemTypeAttackMin,  kItemTypeMagicAttackMax, kItemTypeMagicAttackMin, kItemTypeAttackSpeed,
    kItemTypeDefense,   kItemTypeEmoney,     kItemTypeDodge,          kItemTypeMonopoly};

// Four label/field pairs to a row, so the first row holds ID, name, profession and level, price
// moves after attack speed, and the script field sits near the end.
constexpr int kItemTypeFormOrder[] = {
    kItemTypeId,        kItemTypeName,      kItemTypeProfession,     kItemTypeReqLevel,       kItemTypeHitRate,
    kItemTypeAttackMax, kItemTypeAttackMin, kItemTypeMagicAttackMax, kItemTypeMagicAttackMin, kItemTypeAttackSpeed,
    kItemTypePrice,     kItemTypeDefense,   kItemTypeEmoney,         kItemTypeAction,         kItemTypeDodge,
    kItemTypeMonopoly};

constexpr ColumnInfo kAdditionColumns[kAdditionColumnCount] = {
    // The select joins cq_itemtype after cq_itemaddition: where both have a column, the addition's
    // comes first and is the one read.
    {"id", CellKind::Integer64, "ID", "ID：", "AdditionIdField", FieldKind::ReadOnly},
    {"name", CellKind::Text, "物品名称", "物品名称:", "AdditionItemNameField", FieldKind::ReadOnly},
    {"level", CellKind::Integer64, "等级(+N)", "等级+(N):", "AdditionLevelField", FieldKind::Edit},
    {"life", CellKind::Text, "血量", "血    量:", "AdditionLifeField", FieldKind::Edit},
    {"attack_max", CellKind::Text, "最大攻击", "最大攻击:", "AdditionAttackMaxField", FieldKind::Edit},
    {"attack_min", CellKind::Text, "最小攻击", "最小攻击:", "AdditionAttackMinField", FieldKind::Edit},
    {"mgcatk_max", CellKind::Text, "最大魔攻", "最大魔攻:", "AdditionMagicAttackMaxField", FieldKind::Edit},
    {"mgcatk_min", CellKind::Text, "最小魔攻", "最小魔攻:", "AdditionMagicAttackMinField", FieldKind::Edit},
    {"defense", CellKind::Integer64, "物防", "物    防:", "AdditionDefenseField", FieldKind::Edit},
    {"magic_def", CellKind::Integer64, "魔防", "魔    防:", "AdditionMagicDefField", FieldKind::Edit},
    {"typeid", CellKind::Text, nullptr, "typeid", "AdditionTypeIdField", FieldKind::Hidden},
};

// Level through magic defence are written. The id is the key, the item name comes from cq_itemtype
// through the join, and the type id is not written.
constexpr int kAdditionUpdateOrder[] = {kAdditionLevel,     kAdditionLife,           kAdditionAttackMax,
                                        kAdditionAttackMin, kAdditionMagicAttackMax, kAdditionMagicAttackMin,
                                        kAdditionDefense,   kAdditionMagicDef};

// Every entry adds a list column, hidden with an empty heading when heading is null. Only entries
// with an object name add a form field, which also keeps gbk from ever seeing a null label. Field
// indices equal column indices because entries without an object name come last: 17 columns and 16
// fields for item types, 11 of each for additions.
void addColumns(EditorTable& t, const ColumnInfo* columns, int count) {
    for (int i = 0; i < count; ++i) {
        const ColumnInfo& c = columns[i];
        t.columns.push_back({c.heading ? gbk(c.heading) : std::string(), {c.column, c.kind}, c.heading == nullptr});
        if (c.objectName) t.fields.push_back({gbk(c.label), c.objectName, i, c.field});
    }
}

// Each assignment names the column at index `field` of the same list, so the order values must be
// column indices. The key is always field 0, the id, and Modify connects to AccSQLHost and
// MsgSQLDB.
void setUpdate(EditorTable& t, const char* table, const ColumnInfo* columns, std::span<const int> order) {
    UpdateStatement update;
    update.table = table;
    for (int field : order) update.assignments.push_back({columns[field].column, field});
    update.keyColumn = "id";
    update.key = {KeySource::From::Field, 0};
    t.update = std::move(update);
    t.modify = {SettingKey::AccSQLHost, SettingKey::MsgSQLDB};
}

EditorTable makeItemTypeTable() {
    EditorTable t;
    t.listObjectName = "超级列表框1";
    t.selectedRowColour = kEditorListColour;
    t.searchColumn = kItemTypeName;
    addColumns(t, kItemTypeColumns, kItemTypeColumnCount);
    // Indexing fields by a column enum works because every entry up to the profession has an
    // object name, and the reference stays valid because fields is not grown again. The box reads
    // the hidden code cell instead of its own and takes its entries from the profession code
    // table.
    FormField& profession = t.fields[kItemTypeProfession];
    profession.codes = &itemProfessions();
    profession.cell = kItemTypeProfessionCode;
    profession.messageName = gbk("职业");
    t.formOrder.assign(std::begin(kItemTypeFormOrder), std::end(kItemTypeFormOrder));
    t.fieldsPerRow = 4;
    t.searchFieldObjectName = "ItemTypeSearchField";
    t.searchGroupTitle = gbk("查找物品");
    t.buttons.read = {gbk("读  取"), "ItemTypeReadButton"};
    t.buttons.modify = {gbk("修  改"), "ItemTypeModifyButton"};
    t.buttons.remove = {gbk("删  除"), "ItemTypeDeleteButton"};
    t.buttons.search = {gbk("查 找"), "ItemTypeSearchButton", EditorButton::Enabled::AfterRead};

    t.select = "select * from cq_itemtype order by id ";
    t.load = {SettingKey::AccSQLHost, SettingKey::MsgSQLDB};
    // Overwrites the profession cell, which holds the raw req_profession text, with its name,
    // while the hidden last cell keeps the code. Code 0 gives an empty list cell, yet the box
    // still shows its entry for 0. No row is ever dropped.
    t.mapRow = [](Cells&& cells) -> std::optional<Cells> {
        cells[kItemTypeProfession] = professionCell(cells[kItemTypeProfessionCode]);
        return std::move(cells);
    };
    t.progressTitle = gbk("正在读取...");
    t.progressDoneTitle = gbk("读取完毕.......");

    setUpdate(t, "cq_itemtype", kItemTypeColumns, kItemTypeUpdateOrder);
    // Delete keys on the id field but connects to the MsgSQLDA host, while reading and Modify use
    // AccSQLHost; all three use the MsgSQLDB database.
    t.erase = DeleteStatement{"cq_itemtype", "id", kItemTypeId};
    t.remove = {SettingKey::MsgSQLDA, SettingKey::MsgSQLDB};

    const std::string& tip = gbk("工具提示");
    // The key comes from a field, so modifyNoRow can never apply and stays unset. Only a failed
    // load shows the error icon.
    t.messages.modified = {gbk("修改成功"), tip, MessageIcon::None};
    t.messages.modifyFailed = {gbk("修改失败"), tip, MessageIcon::None};
    t.messages.modifyMissing = {gbk("修改失败,没有找到该ID的物品！"), tip, MessageIcon::None};
    t.messages.deleted = {gbk("删除成功"), gbk("信息："), MessageIcon::None};
    t.messages.deleteFailed = {gbk("删除失败"), tip, MessageIcon::None};
    t.messages.deleteRefused = {gbk("删除失败,ID必须是整数！"), tip, MessageIcon::None};
    t.messages.deleteMissing = {gbk("删除失败,没有找到该ID的物品！"), tip, MessageIcon::None};
    t.messages.loadFailed = {gbk("读取失败,请检查数据库！"), tip, MessageIcon::Error};
    return t;
}

EditorTable makeItemAdditionTable() {
    EditorTable t;
    t.listObjectName = "超级列表框2";
    t.selectedRowColour = kEditorListColour;
    t.searchColumn = kAdditionItemName;
    addColumns(t, kAdditionColumns, kAdditionColumnCount);
    for (int i = 0; i < kAdditionColumnCount; ++i) t.formOrder.push_back(i);
    t.fieldsPerRow = 4;
    t.searchFieldObjectName = "AdditionSearchField";
    t.searchGroupTitle = gbk("查找物品");
    t.buttons.read = {gbk("读  取"), "AdditionReadButton"};
    t.buttons.modify = {gbk("修  改"), "AdditionModifyButton"};
    // No remove or add caption is set, so the editor has neither button.
    t.buttons.search = {gbk("查 找"), "AdditionSearchButton", EditorButton::Enabled::AfterRead};

    // An inner join, so an addition whose typeid matches no item type is not listed.
    t.select = "select * from cq_itemaddition,cq_itemtype   where cq_itemaddition.typeid=cq_itemtype.id  order by "
               "cq_itemaddition.id";
    t.load = {SettingKey::AccSQLHost, SettingKey::MsgSQLDB};
    t.progressTitle = gbk("正在读取..");
    t.progressDoneTitle = gbk("读取完毕..");

    // Only Modify writes: erase and the remove endpoint stay unset, and the messages below cover
    // only modifying and loading.
    setUpdate(t, "cq_itemaddition", kAdditionColumns, kAdditionUpdateOrder);

    const std::string& tip = gbk("工具提示");
    t.messages.modified = {gbk("修改成功"), tip, MessageIcon::None};
    t.messages.modifyFailed = {gbk("修改失败"), tip, MessageIcon::None};
    t.messages.modifyMissing = {gbk("修改失败,没有找到该ID的物品品质！"), tip, MessageIcon::None};
    t.messages.loadFailed = {gbk("读取失败,请检查数据库！"), tip, MessageIcon::Error};
    return t;
}

} // namespace

// Built on the first call, once even across threads, and kept for the program's life, so the
// returned reference stays valid.
const EditorTable& itemTypeTable() {
    static const EditorTable table = makeItemTypeTable();
    return table;
}

const EditorTable& itemAdditionTable() {
    static const EditorTable table = makeItemAdditionTable();
    return table;
}

// A code the profession table knows gives its label; any other code also gives an empty cell.
std::string professionCell(std::string_view code) {
    // "0" has a name in the box ("无") but shows as an empty cell in the list.
    if (code == "0") return {};
    return itemProfessions().labelOf(code).value_or(std::string());
}

LoadResult loadItemTypes(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                         const std::atomic<bool>* cancel) {
    return loadEditorRows(itemTypeTable(), session, settings, onRow, cancel);
}

// Field i takes cell i, except the profession box, which takes the hidden code cell.
FieldTexts fillItemTypeFields(const Cells& row) { return fieldsFromCells(itemTypeTable(), row); }

std::string buildItemTypeUpdateSql(const FieldTexts& fields, const Escaper& escape) {
    // The key is the id field's text as it stands now, and fields.at throws std::out_of_range on a
    // vector that is too short. The id field is editable, so a changed id makes Modify target the
    // changed id.
    return buildUpdateSql(*itemTypeTable().update, fields, fields.at(kItemTypeId), escape);
}

EditOutcome updateItemType(DatabaseSession& session, const ConnectionSettings& settings, const FieldTexts& fields) {
    return updateEditorRow(itemTypeTable(), session, settings, fields, fields.at(kItemTypeId));
}

std::optional<std::string> buildItemTypeDeleteSql(std::string_view id) {
    return buildDeleteSql(*itemTypeTable().erase, id);
}

EditOutcome deleteItemType(DatabaseSession& session, const ConnectionSettings& settings, std::string_view id) {
    return deleteEditorRow(itemTypeTable(), session, settings, id);
}

LoadResult loadItemAdditions(DatabaseSession& session, const ConnectionSettings& settings,
                             const EditorRowHandler& onRow, const std::atomic<bool>* cancel) {
    return loadEditorRows(itemAdditionTable(), session, settings, onRow, cancel);
}

FieldTexts fillItemAdditionFields(const Cells& row) { return fieldsFromCells(itemAdditionTable(), row); }

std::string buildItemAdditionUpdateSql(const FieldTexts& fields, const Escaper& escape) {
    // Same key rule as for item types, but the addition's id field is read-only, so the operator
    // cannot change the key through the form.
    return buildUpdateSql(*itemAdditionTable().update, fields, fields.at(kAdditionId), escape);
}

EditOutcome updateItemAddition(DatabaseSession& session, const ConnectionSettings& settings, const FieldTexts& fields) {
    return updateEditorRow(itemAdditionTable(), session, settings, fields, fields.at(kAdditionId));
}

} // namespace orvane
