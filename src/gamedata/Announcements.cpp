/*
 * Defines the server tips editor table and reads the announcement chains from the game database.
 * readAnnouncements opens one connection and fills the new group's seven texts from one chain and
 * the old group's from three chains covering slots 0, 1 to 4 and 5 to 6. tipTable builds the
 * editor description once, and loadTips, buildTipUpdateSql and updateTip all use it. tipFields
 * turns the picked row and the new text into the field texts of an UPDATE keyed by the row's id.
 */
#include "gamedata/Announcements.h"

#include "core/Gbk.h"
#include "gamedata/ScriptActions.h"

namespace orvane {

namespace {

constexpr Endpoint kGameDb{SettingKey::AccSQLHost, SettingKey::MsgSQLDB};

EditorTable makeTipTable() {
    EditorTable t;
    t.listObjectName = "TipList";
    // The list's cells come in the order param, data, id; tipFields reads the id cell through
    // kTipId and expects kTipCellCount of them.
    t.columns = {{gbk("服务器提示信息"), {"param"}}, {"", {"data"}, true}, {"", {"id", CellKind::Integer64}, true}};
    t.selectedRowColour = kScriptListColour;
    t.fields = {{gbk("服务器提示信息"), "TipTextField", kTipParam}, {"ID", "TipKeyField", kTipId, FieldKind::Hidden}};
    t.formOrder = {kTipTextField, kTipKeyField};
    t.fieldsPerRow = 1;
    t.buttons.read = {gbk("读 取"), "TipReadButton"};
    t.buttons.modify = {gbk("修 改"), "TipModifyButton"};

    // Exactly 2011: a tip is told by its data, and a data that merely contains 2011 is something else.
    t.select = "select * from cq_action where data=2011";
    t.load = kGameDb;
    t.progressTitle = gbk("正在读取..");

    UpdateStatement update;
    update.table = "cq_action";
    // The UPDATE sets param from the text field and finds the row by id, which is taken from the
    // hidden key field.
    update.assignments = {{"param", kTipTextField}};
    update.keyColumn = "id";
    update.key = {KeySource::From::Field, kTipKeyField};
    t.update = std::move(update);
    t.modify = kGameDb;

    const std::string& info = gbk("信息：");
    t.messages.modified = {gbk("修改成功"), info, MessageIcon::None};
    t.messages.modifyFailed = {gbk("修改失败"), info, MessageIcon::None};
    t.messages.modifyMissing = {gbk("修改失败,没有找到这条提示信息！"), info, MessageIcon::None};
    t.messages.loadFailed = {gbk("读取失败,请检查数据库！"), gbk("工具提示"), MessageIcon::Error};
    return t;
}

// The texts the UPDATE is built from; nothing when no tip row is picked.
std::optional<FieldTexts> tipFields(const Cells& picked, const std::string& text) {
    // A row with the wrong cell count or a non-integer id gives nothing. The key is then always
    // plain integer text, the one kind of value that is sent unquoted.
    if (picked.size() != kTipCellCount || !isIntegerText(picked[kTipId])) return std::nullopt;
    FieldTexts fields(kTipFieldCount);
    fields[kTipTextField] = text;
    fields[kTipKeyField] = picked[kTipId];
    return fields;
}

// Fills `texts` from `first` on with the chain from `start`, at most `steps` of them.
bool fillFromChain(DatabaseSession& session, const ConnectionPtr& connection, const std::string& start,
                   AnnouncementTexts& texts, int first, int steps) {
    // A chain shorter than steps leaves the later slots as they were. With first 1 and steps 4,
    // the slots written are 1 to 4.
    ActionChain chain = readActionChain(session, connection, start, steps);
    for (std::size_t s = 0; s < chain.steps.size(); ++s)
        texts[static_cast<std::size_t>(first) + s] = std::move(chain.steps[s].param);
    return chain.statementOk;
}

} // namespace

Announcements readAnnouncements(DatabaseSession& session, const ConnectionSettings& settings,
                                const AnnouncementStarts& starts) {
    Announcements out;
    ConnectionPtr connection = session.openConnection(settings, kGameDb.host, kGameDb.database);
    // && stops at the first failed chain: the later chains are not read, their slots keep their
    // defaults, and statementOk is false.
    out.statementOk = fillFromChain(session, connection, starts.fresh, out.fresh, 0, 7) &&
                      fillFromChain(session, connection, starts.oldFirst, out.old, 0, 1) &&
                      fillFromChain(session, connection, starts.oldNext, out.old, 1, 4) &&
                      fillFromChain(session, connection, starts.oldLast, out.old, 5, 2);
    return out;
}

const EditorTable& tipTable() {
    // A function-local static is initialised once, even when several threads call at once, and the
    // returned reference lives for the whole program.
    static const EditorTable table = makeTipTable();
    return table;
}

LoadResult loadTips(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                    const std::atomic<bool>* cancel) {
    return loadEditorRows(tipTable(), session, settings, onRow, cancel);
}

std::optional<std::string> buildTipUpdateSql(const Cells& picked, const std::string& text, const Escaper& escape) {
    std::optional<FieldTexts> fields = tipFields(picked, text);
    if (!fields) return std::nullopt;
    // The id text doubles as the UPDATE's key value.
    return buildUpdateSql(*tipTable().update, *fields, (*fields)[kTipKeyField], escape);
}

EditOutcome updateTip(DatabaseSession& session, const ConnectionSettings& settings, const Cells& picked,
                      const std::string& text) {
    std::optional<FieldTexts> fields = tipFields(picked, text);
    // A missing or malformed pick is refused with a prompt before any connection is opened.
    if (!fields)
        return {EditStatus::Refused, Message{gbk("请先选择一条提示信息"), gbk("信息："), MessageIcon::Information}};
    return updateEditorRow(tipTable(), session, settings, *fields, (*fields)[kTipKeyField]);
}

} // namespace orvane
