/*
 * Describes the spawn editor as one EditorTable over a three-table join, built once by
 * makeGeneratorTable and shared by the load, fill, update and delete functions. kCells gives the
 * list cells, the last two hidden. kFields gives the ten form fields, each naming the cell it
 * shows and the column it writes. kUpdateOrder picks the nine fields the UPDATE assigns, and the
 * key comes from the id field. Each entry point passes generatorTable to the shared editor
 * routines and takes the row id from field kGenFieldId.
 */
#include "gamedata/MonsterGenerators.h"

#include "core/Gbk.h"

namespace orvane {

namespace {

// One list cell: the column it is read from, how it is read, its heading, and whether the list
// hides it. The entry's index is its GeneratorCell.
struct GeneratorCellInfo {
    const char* column;
    CellKind kind;
    const char* heading; // UTF-8
    bool hidden;
};

// The joined row repeats `id` and `name`; a column is found by its first occurrence, which is the
// generator's id and the monster type's name (cq_generator has no name of its own).
constexpr GeneratorCellInfo kCells[kGeneratorCellCount] = {
    {"id", CellKind::Integer64, "ID", false},
    {"name", CellKind::Text, "怪物名称", false},
    {"describe_text", CellKind::Text, "地图名称", false},
    {"bound_x", CellKind::Integer64, "地图X", false},
    {"bound_y", CellKind::Integer64, "地图Y", false},
    {"bound_cx", CellKind::Integer64, "范围X", false},
    {"bound_cy", CellKind::Integer64, "范围Y", false},
    {"grid", CellKind::Integer64, "怪物间距", false},
    {"max_per_gen", CellKind::Integer64, "最大数量", false},
    {"rest_secs", CellKind::Integer64, "刷新(秒)", false},
    {"npctype", CellKind::Integer64, "怪物ID", true},
    {"mapid", CellKind::Integer64, "地图ID", true},
};

struct GeneratorFieldInfo {
    const char* column; // what the UPDATE writes; the id only names the row
    int cell;
    const char* label;
    const char* objectName;
};

// A field's index need not equal its cell. Field kGenFieldRestSecs (5) shows cell
// kGeneratorRestSecs (9), and field kGenFieldNpcType shows the hidden cell kGeneratorNpcType.
constexpr GeneratorFieldInfo kFields[kGenFieldCount] = {
    {"id", kGeneratorId, "刷怪ID:", "GeneratorIdField"},
    {"npctype", kGeneratorNpcType, "怪物ID:", "GeneratorNpcTypeField"},
    {"mapid", kGeneratorMapId, "地图ID:", "GeneratorMapIdField"},
    {"bound_x", kGeneratorBoundX, "地图X:", "GeneratorBoundXField"},
    {"bound_y", kGeneratorBoundY, "地图Y:", "GeneratorBoundYField"},
    {"rest_secs", kGeneratorRestSecs, "刷新(秒):", "GeneratorRestSecsField"},
    {"grid", kGeneratorGrid, "怪物间距:", "GeneratorGridField"},
    {"max_per_gen", kGeneratorMaxPerGen, "最大数量:", "GeneratorMaxPerGenField"},
    {"bound_cx", kGeneratorBoundCx, "范围X:", "GeneratorBoundCxField"},
    {"bound_cy", kGeneratorBoundCy, "范围Y:", "GeneratorBoundCyField"},
};

// Nine of the ten fields, mapid first. Field kGenFieldId is left out; the key set below supplies
// it.
constexpr int kUpdateOrder[] = {kGenFieldMapId,    kGenFieldNpcType, kGenFieldBoundX,
                                kGenFieldBoundY,   kGenFieldBoundCx, kGenFieldBoundCy,
                                kGenFieldRestSecs, kGenFieldGrid,    kGenFieldMaxPerGen};

EditorTable makeGeneratorTable() {
    EditorTable t;
    t.listObjectName = "GeneratorList";
    t.selectedRowColour = kEditorListColour;
    t.searchColumn = kGeneratorMonsterName;
    // Each cell keeps its hidden flag, so npctype and mapid are read and kept in the row but not
    // shown.
    for (const auto& c : kCells) t.columns.push_back({gbk(c.heading), {c.column, c.kind}, c.hidden});
    // All ten fields are spinners, each showing the cell kFields names for it.
    for (const auto& f : kFields) t.fields.push_back({gbk(f.label), f.objectName, f.cell, FieldKind::Spinner});
    for (int i = 0; i < kGenFieldCount; ++i) t.formOrder.push_back(i);
    t.fieldsPerRow = 5;
    t.searchFieldObjectName = "GeneratorSearchField";
    t.searchGroupTitle = gbk("查找怪物名字");
    // The search box starts filled with one monster name.
    t.searchFieldText = gbk("监狱卫兵");
    t.buttons.read = {gbk("读取"), "GeneratorReadButton"};
    t.buttons.modify = {gbk("修改"), "GeneratorModifyButton"};
    t.buttons.add = {gbk("添加"), "GeneratorAddButton"}; // shown, with nothing to do
    t.buttons.remove = {gbk("删除"), "GeneratorDeleteButton"};
    t.buttons.search = {gbk("查找"), "GeneratorSearchButton"};

    // The where clause pairs npctype with a monster type and mapid with a map; rows come in
    // generator id order.
    t.select = "select * from cq_generator,cq_monstertype,cq_map where cq_generator.npctype=cq_monstertype.id and "
               "cq_generator.mapid=cq_map.id order by cq_generator.id";
    t.load = {SettingKey::AccSQLHost, SettingKey::MsgSQLDB};
    t.progressTitle = gbk("正在读取......");

    UpdateStatement update;
    update.table = "cq_generator";
    // Each assignment writes kFields[field].column from that field's text, in kUpdateOrder: mapid,
    // then npctype, and so on.
    for (int field : kUpdateOrder) update.assignments.push_back({kFields[field].column, field});
    // The key value is the text of field kGenFieldId, the id the form shows.
    update.key = {KeySource::From::Field, kGenFieldId};
    t.update = std::move(update);
    t.modify = {SettingKey::AccSQLHost, SettingKey::MsgSQLDB};
    // Delete uses the same id field, matched against the id column.
    t.erase = DeleteStatement{"cq_generator", "id", kGenFieldId};
    t.remove = {SettingKey::MsgSQLDA, SettingKey::MsgSQLDB};

    const std::string& tip = gbk("工具提示");
    t.messages.modified = {gbk("修改成功"), tip, MessageIcon::None};
    t.messages.modifyFailed = {gbk("修改失败"), tip, MessageIcon::None};
    t.messages.modifyMissing = {gbk("修改失败,没有找到该ID的刷怪设置！"), tip, MessageIcon::None};
    t.messages.deleted = {gbk("删除成功"), gbk("信息："), MessageIcon::None};
    t.messages.deleteFailed = {gbk("删除失败"), tip, MessageIcon::None};
    t.messages.deleteRefused = {gbk("删除失败,ID必须是整数！"), tip, MessageIcon::None};
    t.messages.deleteMissing = {gbk("删除失败,没有找到该ID的刷怪设置！"), tip, MessageIcon::None};
    t.messages.loadFailed = {gbk("读取失败,请检查数据库！"), tip, MessageIcon::Error};
    return t;
}

} // namespace

const EditorTable& generatorTable() {
    // Built on first use and shared by every function below.
    static const EditorTable table = makeGeneratorTable();
    return table;
}

LoadResult loadGenerators(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                          const std::atomic<bool>* cancel) {
    return loadEditorRows(generatorTable(), session, settings, onRow, cancel);
}

// Turns the row's cells into the ten field texts, taking each field from the cell kFields names
// for it.
FieldTexts fillGeneratorFields(const Cells& row) { return fieldsFromCells(generatorTable(), row); }

std::string buildGeneratorUpdateSql(const FieldTexts& fields, const Escaper& escape) {
    // The key passed alongside the fields is the text of field kGenFieldId.
    return buildUpdateSql(*generatorTable().update, fields, fields.at(kGenFieldId), escape);
}

EditOutcome updateGenerator(DatabaseSession& session, const ConnectionSettings& settings, const FieldTexts& fields) {
    return updateEditorRow(generatorTable(), session, settings, fields, fields.at(kGenFieldId));
}

std::optional<std::string> buildGeneratorDeleteSql(std::string_view id) {
    return buildDeleteSql(*generatorTable().erase, id);
}

EditOutcome deleteGenerator(DatabaseSession& session, const ConnectionSettings& settings, std::string_view id) {
    return deleteEditorRow(generatorTable(), session, settings, id);
}

} // namespace orvane
