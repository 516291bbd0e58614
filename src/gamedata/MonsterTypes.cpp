#include "gamedata/MonsterTypes.h"

#include "core/Gbk.h"

namespace orvane {

namespace {

struct MonsterColumnInfo {
    const char* column;
    CellKind kind;
    const char* heading; // UTF-8, turned into GBK once
    const char* label;
    const char* objectName;
};

// In list order. The headings and labels of attack_min and attack_max read the other way round; that
// is how operators know the panel, and the data follows the column, not the caption.
//
// Integer columns are read in 64 bits: the server's columns are unsigned 32-bit, and a value above
// 2147483647 read as a signed 32-bit number would be clamped and written back changed by the next
// Modify of that row.
constexpr MonsterColumnInfo kColumns[kMonsterColumnCount] = {
    {"id", CellKind::Integer64, "ID", "ID：", "MonsterIdField"},
    {"name", CellKind::Text, "怪物名称", "怪物名称:", "MonsterNameField"},
    {"type", CellKind::Integer64, "类型", "类    型:", "MonsterTypeField"},
    {"lookface", CellKind::Integer64, "外观", "外   观:", "MonsterLookfaceField"},
    {"life", CellKind::Text, "血量", "血    量:", "MonsterLifeField"},
    {"attack_min", CellKind::Integer64, "最大攻击", "最大攻击:", "MonsterAttackMinField"},
    {"attack_max", CellKind::Integer64, "最小攻击", "最小攻击:", "MonsterAttackMaxField"},
    {"dodge", CellKind::Integer64, "dodge", "dodge:", "MonsterDodgeField"},
    {"attack_range", CellKind::Integer64, "攻击范围", "攻击范围:", "MonsterAttackRangeField"},
    {"view_range", CellKind::Integer64, "视觉范围", "视角范围:", "MonsterViewRangeField"},
    {"attack_speed", CellKind::Integer64, "攻击速度", "攻击速度:", "MonsterAttackSpeedField"},
    {"level", CellKind::Integer64, "等级", "等   级:", "MonsterLevelField"},
    {"attack_user", CellKind::Integer64, "攻击对象", "攻击对象:", "MonsterAttackUserField"},
    {"action", CellKind::Integer64, "脚本ID", "脚本 I D:", "MonsterActionField"},
    {"atk_hitrate", CellKind::Integer64, "命中率", "命 中 率:", "MonsterHitRateField"},
    {"size_add", CellKind::Integer64, "大小", "大   小:", "MonsterSizeAddField"},
    {"defence", CellKind::Integer64, "物防", "物    防:", "MonsterDefenceField"},
    {"magic_def", CellKind::Integer64, "魔防", "魔   防:", "MonsterMagicDefField"},
};

// The columns the UPDATE writes, in its order: magic_def first, the id only in the condition.
constexpr int kUpdateOrder[] = {
    kMonsterMagicDef,   kMonsterName,   kMonsterType,        kMonsterLookface,  kMonsterLife,        kMonsterAttackMin,
    kMonsterAttackMax,  kMonsterDodge,  kMonsterAttackRange, kMonsterViewRange, kMonsterAttackSpeed, kMonsterLevel,
    kMonsterAttackUser, kMonsterAction, kMonsterHitRate,     kMonsterSizeAdd,   kMonsterDefence};

// The form reads four pairs to a row; its last row has magic_def before defence.
constexpr int kFormOrder[] = {
    kMonsterId,         kMonsterName,   kMonsterType,        kMonsterLookface,  kMonsterLife,        kMonsterAttackMin,
    kMonsterAttackMax,  kMonsterDodge,  kMonsterAttackRange, kMonsterViewRange, kMonsterAttackSpeed, kMonsterLevel,
    kMonsterAttackUser, kMonsterAction, kMonsterHitRate,     kMonsterSizeAdd,   kMonsterMagicDef,    kMonsterDefence};

EditorTable makeMonsterTypeTable() {
    EditorTable t;
    t.listObjectName = "超级列表框3";
    t.searchColumn = 1;
    for (int i = 0; i < kMonsterColumnCount; ++i) {
        const MonsterColumnInfo& c = kColumns[i];
        t.columns.push_back({gbk(c.heading), {c.column, c.kind}});
        t.fields.push_back({gbk(c.label), c.objectName, i});
    }
    t.formOrder.assign(std::begin(kFormOrder), std::end(kFormOrder));
    t.fieldsPerRow = 4;
    t.searchFieldObjectName = "MonsterSearchField";
    // Everything but Read waits for the first Read, and again after a disconnect.
    t.buttons.read = {gbk("读  取"), "MonsterReadButton"};
    const auto afterRead = EditorButton::Enabled::AfterRead;
    t.buttons.modify = {gbk("修  改"), "MonsterModifyButton", afterRead};
    t.buttons.remove = {gbk("删  除"), "MonsterDeleteButton", afterRead};
    t.buttons.add = {gbk("添  加"), "MonsterAddButton", afterRead}; // shown, with nothing to do
    t.buttons.search = {gbk("搜索怪物名称"), "MonsterSearchButton", afterRead};
    t.resetOnDisconnect = true;
    t.clearedAfterHostError = true;
    t.selectedRowColour = kEditorListColour;

    t.select = "select * from cq_monstertype order by id";
    t.load = {SettingKey::MsgSQLDA, SettingKey::MsgSQLDB};
    t.progressTitle = gbk("正在读取..");
    t.progressDoneTitle = gbk("读取完毕..");

    UpdateStatement update;
    update.table = "cq_monstertype";
    for (int field : kUpdateOrder) update.assignments.push_back({kColumns[field].column, field});
    update.keyColumn = "id";
    update.key = {KeySource::From::Field, kMonsterId};
    t.update = std::move(update);
    t.modify = {SettingKey::AccSQLHost, SettingKey::MsgSQLDB};

    t.erase = DeleteStatement{"cq_monstertype", "id", kMonsterId};
    t.remove = {SettingKey::MsgSQLDA, SettingKey::MsgSQLDB};

    const std::string& tip = gbk("工具提示");
    t.messages.modified = {gbk("修改成功"), tip, MessageIcon::None};
    t.messages.modifyFailed = {gbk("修改失败"), tip, MessageIcon::None};
    t.messages.deleted = {gbk("删除成功"), gbk("信息："), MessageIcon::None};
    t.messages.deleteFailed = {gbk("删除失败"), tip, MessageIcon::None};
    t.messages.deleteRefused = {gbk("删除失败,ID必须是整数！"), tip, MessageIcon::None};
    t.messages.modifyMissing = {gbk("修改失败,没有找到该ID的怪物！"), tip, MessageIcon::None};
    t.messages.deleteMissing = {gbk("删除失败,没有找到该ID的怪物！"), tip, MessageIcon::None};
    t.messages.loadFailed = {gbk("读取失败,请检查数据库！"), tip, MessageIcon::Error};
    return t;
}

} // namespace

const EditorTable& monsterTypeTable() {
    static const EditorTable table = makeMonsterTypeTable();
    return table;
}

LoadResult loadMonsterTypes(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                            const std::atomic<bool>* cancel) {
    return loadEditorRows(monsterTypeTable(), session, settings, onRow, cancel);
}

FieldTexts fillMonsterFields(const Cells& row) { return fieldsFromCells(monsterTypeTable(), row); }

std::string buildMonsterUpdateSql(const FieldTexts& fields, const Escaper& escape) {
    return buildUpdateSql(*monsterTypeTable().update, fields, fields.at(kMonsterId), escape);
}

EditOutcome updateMonsterType(DatabaseSession& session, const ConnectionSettings& settings, const FieldTexts& fields) {
    return updateEditorRow(monsterTypeTable(), session, settings, fields, fields.at(kMonsterId));
}

std::optional<std::string> buildMonsterDeleteSql(std::string_view id) {
    return buildDeleteSql(*monsterTypeTable().erase, id);
}

EditOutcome deleteMonsterType(DatabaseSession& session, const ConnectionSettings& settings, std::string_view id) {
    return deleteEditorRow(monsterTypeTable(), session, settings, id);
}

} // namespace orvane
