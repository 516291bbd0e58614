/*
 * Describes the NPC page's lists and edit block as static EditorTable values, each built once on
 * first use; the loaders hand those tables to loadEditorRows. Picking an NPC row feeds
 * fillNpcFields and npcScriptEntry, then readNpcDetails, which follows the NPC's action chain and
 * looks up its map on one connection. A modify goes through statementFields, which takes the
 * UPDATE's key from the picked row rather than from the typed id, so buildNpcUpdateSql and
 * updateNpc build from the same texts for the same pick.
 */
#include "gamedata/NpcScripts.h"

#include "core/Gbk.h"

namespace orvane {

namespace {

// Every statement of this page goes to the game database on the account server's host.
constexpr Endpoint kGameDb{SettingKey::AccSQLHost, SettingKey::MsgSQLDB};

Message toolTip(const char* text, MessageIcon icon = MessageIcon::None) { return {gbk(text), gbk("工具提示"), icon}; }

Message loadFailed() { return toolTip("读取失败,请检查数据库！", MessageIcon::Error); }

struct NpcColumnInfo {
    const char* heading; // UTF-8, turned into GBK once
    const char* column;
    CellKind kind;
};

// In list order. The join has two `id` columns and the NPC's comes first, which is the one the reader
// takes; cq_action has no `name`, so the name is the NPC's.
constexpr NpcColumnInfo kNpcColumns[kNpcCellCount] = {
    {"NPC列表", "name", CellKind::Text},     {" NPC列表", "cellx", CellKind::Integer64},
    {"坐标Y", "celly", CellKind::Integer64}, {"脚本ID", "task0", CellKind::Text},
    {"外观", "lookface", CellKind::Text},    {"NPCID", "id", CellKind::Text},
    {"接口", "param", CellKind::Text},       {"", "id_next", CellKind::Text},
    {"", "mapid", CellKind::Text},
};

EditorTable makeNpcTable() {
    EditorTable t;
    t.listObjectName = "NpcList";
    // Cell 1 and the two cells without a heading are carried for the pick, not shown.
    for (const auto& c : kNpcColumns) t.columns.push_back({gbk(c.heading), {c.column, c.kind}});
    for (int hidden : {kNpcCellX, kNpcIdNext, kNpcMapId}) t.columns[static_cast<std::size_t>(hidden)].hidden = true;
    // Two fields read cell kNpcId: the visible one feeds the UPDATE's `id` assignment, so an id
    // can be changed, while the hidden key field names the row to change.
    t.fields = {
        {gbk("NPC 名称:"), "NpcNameField", kNpcName},
        {gbk("X 坐标:"), "NpcXField", kNpcCellX},
        {gbk("Y坐标:"), "NpcYField", kNpcCellY},
        {gbk("外    观:"), "NpcLookfaceField", kNpcLookface},
        {gbk("NPC ID:"), "NpcIdField", kNpcId},
        {gbk("脚本ID:"), "NpcTaskField", kNpcTask, FieldKind::ReadOnly},
        {gbk("NPC ID:"), "NpcKeyField", kNpcId, FieldKind::Hidden},
    };
    t.formOrder = {kNpcNameField, kNpcXField, kNpcYField, kNpcLookfaceField, kNpcIdField, kNpcTaskField, kNpcKeyField};
    t.fieldsPerRow = 1;
    t.buttons.read = {gbk("读取NPC列表"), "NpcReadButton"};
    t.buttons.modify = {gbk("修改"), "NpcModifyButton"};
    t.selectedRowColour = kScriptListColour;

    // An inner join: an NPC whose task0 matches no cq_action id is not listed at all.
    t.select = "select * from cq_npc,cq_action where cq_npc.task0=cq_action.id";
    t.load = kGameDb;

    UpdateStatement update;
    update.table = "cq_npc";
    update.assignments = {{"id", kNpcIdField},
                          {"cellx", kNpcXField},
                          {"celly", kNpcYField},
                          {"name", kNpcNameField},
                          {"lookface", kNpcLookfaceField}};
    // By the NPC's own id: NPCs often share a script, and a change to one must not reach the others.
    update.keyColumn = "id";
    // The key field's text is put there by statementFields from the picked row, never from what
    // was typed.
    update.key = {KeySource::From::Field, kNpcKeyField};
    t.update = std::move(update);
    t.modify = kGameDb;

    t.messages.modified = toolTip("恭喜你修改成功了");
    t.messages.modifyFailed = toolTip("对不起修改失败");
    t.messages.modifyMissing = toolTip("修改失败,没有找到该NPC！");
    t.messages.loadFailed = loadFailed();
    return t;
}

// A list-only table of the reference list: its columns and its select.
EditorTable makeListTable(std::string listObjectName, const std::vector<ListColumn>& columns, std::string select) {
    EditorTable t;
    t.listObjectName = std::move(listObjectName);
    t.columns = columns;
    t.select = std::move(select);
    t.load = kGameDb;
    t.messages.loadFailed = loadFailed();
    return t;
}

std::vector<ListColumn> referenceColumns(CellColumn name, CellColumn second, CellColumn entry) {
    const std::string& heading = gbk("NP物品怪物列表");
    return {{heading, std::move(name)}, {heading, std::move(second)}, {"", std::move(entry)}};
}

const Message& notPicked() {
    // Built once, on the first refused update, and shared by every later one.
    static const Message message = toolTip("请先在NPC列表中选择一个NPC", MessageIcon::Information);
    return message;
}

// The texts the UPDATE is built from: the typed ones, the picked NPC's id as the key, and the stored
// name where the operator left the shown one (it was shown without its leading blanks).
std::optional<FieldTexts> statementFields(const Cells& picked, const FieldTexts& typed) {
    // A row of any other size counts as no pick, and a picked id that is not integer text is
    // refused the same way, so no UPDATE is built.
    if (picked.size() != kNpcCellCount || !isIntegerText(picked[kNpcId])) return std::nullopt;
    FieldTexts fields = typed;
    // Sized to kNpcFieldCount so the key field exists even when fewer texts were typed; extra
    // texts are dropped.
    fields.resize(kNpcFieldCount);
    fields[kNpcKeyField] = picked[kNpcId];
    // Example: stored "  Guard" is shown as "Guard"; if "Guard" comes back it becomes "  Guard"
    // again, while "Guard2" is written as typed.
    if (fields[kNpcNameField] == withoutLeadingBlanks(picked[kNpcName])) fields[kNpcNameField] = picked[kNpcName];
    return fields;
}

} // namespace

const EditorTable& npcTable() {
    // A function-local static: the language has it built once, even when several worker threads
    // reach it at the same time.
    static const EditorTable table = makeNpcTable();
    return table;
}

const EditorTable& dropMonsterTable() {
    // Name and group_id are shown; the action id, read as a 64-bit integer, is the entry a pick
    // reports.
    static const EditorTable table = makeListTable(
        "NpcReferenceList", referenceColumns({"name"}, {"group_id"}, {"action", CellKind::Integer64}),
        "select * from cq_dropitemrule,cq_monstertype  where cq_dropitemrule.group_id=cq_monstertype.id order by "
        "cq_dropitemrule.id ");
    return table;
}

const EditorTable& goodsTable() {
    // The first `id` of the join is the goods row's.
    static const EditorTable table =
        makeListTable("NpcReferenceList", referenceColumns({"name"}, {"id"}, {"itemtype"}),
                      "select * from cq_goods,cq_itemtype where cq_goods.itemtype=cq_itemtype.id");
    return table;
}

const EditorTable& mapTable() {
    // Name first and id second; the list has no object name and no headings.
    static const EditorTable table =
        makeListTable("", {{"", {"name"}}, {"", {"id"}}}, "select * from cq_map order by id");
    return table;
}

LoadResult loadNpcs(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                    const std::atomic<bool>* cancel) {
    // Each loader differs only in the table it passes to loadEditorRows.
    return loadEditorRows(npcTable(), session, settings, onRow, cancel);
}

LoadResult loadDropMonsters(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                            const std::atomic<bool>* cancel) {
    return loadEditorRows(dropMonsterTable(), session, settings, onRow, cancel);
}

LoadResult loadGoods(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                     const std::atomic<bool>* cancel) {
    return loadEditorRows(goodsTable(), session, settings, onRow, cancel);
}

LoadResult loadMaps(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                    const std::atomic<bool>* cancel) {
    return loadEditorRows(mapTable(), session, settings, onRow, cancel);
}

std::string withoutLeadingBlanks(std::string_view text) {
    // A GBK trail byte is never a blank, so this never cuts a character.
    std::size_t first = text.find_first_not_of(" \t");
    // Empty or all-blank text gives an empty string; " \tA B" gives "A B", with inner blanks kept.
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

FieldTexts fillNpcFields(const Cells& row) {
    FieldTexts fields = fieldsFromCells(npcTable(), row);
    // Only the name is trimmed; the other fields stay as fieldsFromCells gives them.
    fields[kNpcNameField] = withoutLeadingBlanks(fields[kNpcNameField]);
    return fields;
}

ScriptEntry npcScriptEntry(const Cells& npcRow) {
    if (npcRow.size() != kNpcCellCount) return {};
    return {withoutLeadingBlanks(npcRow[kNpcName]), npcRow[kNpcTask]};
}

ScriptEntry referenceScriptEntry(const Cells& referenceRow) {
    if (referenceRow.size() != kReferenceCellCount) return {};
    return {referenceRow[kReferenceName], referenceRow[kReferenceEntry]};
}

std::string scriptLineText(ScriptList list, std::string_view param) {
    return list == ScriptList::Dialogue ? withoutLeadingBlanks(param) : std::string(param);
}

std::optional<std::string> buildMapLookupSql(std::string_view mapId) {
    // The id goes into the statement without quotes, which is why only integer text gets a select.
    if (!isIntegerText(mapId)) return std::nullopt;
    return "select * from cq_map where id=" + std::string(mapId);
}

NpcDetails readNpcDetails(DatabaseSession& session, const ConnectionSettings& settings, const Cells& npcRow) {
    NpcDetails details;
    // A wrong-sized row returns with statementOk false and nothing read.
    if (npcRow.size() != kNpcCellCount) return details;
    ConnectionPtr connection = session.openConnection(settings, kGameDb.host, kGameDb.database);
    // Reads at most 4 + 3 = 7 steps; readActionChain itself reports a null connection as
    // statementOk false.
    ActionChain chain = readActionChain(session, connection, npcRow[kNpcTask], kNpcDialogueSteps + kNpcActionSteps);
    // On a failed look-up the steps read so far are dropped and the map is not looked up.
    if (!chain.statementOk) return details;
    for (std::size_t s = 0; s < chain.steps.size(); ++s)
        (s < kNpcDialogueSteps ? details.dialogue : details.actions).push_back(std::move(chain.steps[s]));

    // A map id that is not integer text skips the look-up: statementOk still ends true, with no
    // map name.
    if (std::optional<std::string> sql = buildMapLookupSql(npcRow[kNpcMapId])) {
        // A failed map select returns with the steps filled but statementOk false.
        if (!DatabaseSession::execute(connection, *sql)) return details;
        ResultPtr result = session.storeResult(connection);
        if (!result) return details;
        std::string name;
        // mapName is set only when readField yields a name; otherwise it stays unset.
        if (DatabaseSession::readField(result, "name", name)) details.mapName = std::move(name);
        session.freeResult(result);
    }
    details.statementOk = true;
    return details;
}

std::optional<std::string> buildNpcUpdateSql(const Cells& picked, const FieldTexts& typed, const Escaper& escape) {
    std::optional<FieldTexts> fields = statementFields(picked, typed);
    if (!fields) return std::nullopt;
    // Uses the same fields as updateNpc, with the key field's text as the key value, and passes
    // the caller's escaper on.
    return buildUpdateSql(*npcTable().update, *fields, (*fields)[kNpcKeyField], escape);
}

EditOutcome updateNpc(DatabaseSession& session, const ConnectionSettings& settings, const Cells& picked,
                      const FieldTexts& typed) {
    std::optional<FieldTexts> fields = statementFields(picked, typed);
    // With no pick it returns Refused before any connection is opened, giving the tip that asks
    // for an NPC to be picked first.
    if (!fields) return {EditStatus::Refused, notPicked()};
    return updateEditorRow(npcTable(), session, settings, *fields, (*fields)[kNpcKeyField]);
}

} // namespace orvane
