/*
 * Turns an EditorTable's description into row loads and single-row writes. A load runs the table's
 * select with one cell source per column and can pass each row through the table's mapRow, which
 * may drop the row. Update and delete build their SQL and WHERE text, open a connection on the
 * table's modify or remove endpoint, and hand both to sendRowWrite. That function turns the
 * journal's outcome into the EditOutcome, with the message the table chose for the case.
 */
#include "gamedata/EditorTable.h"

#include "core/TextNumbers.h"
#include "journal/JournaledWrite.h"
#include "journal/WriteMessage.h"

namespace orvane {

namespace {

// What stands after WHERE in the UPDATE: (`<keyColumn>`='<key>')
std::string updateCondition(const UpdateStatement& statement, std::string_view key, const Escaper& escape) {
    // The key is escaped but the column name is not. Example: key column id, key 5 gives
    // (`id`='5').
    return "(`" + statement.keyColumn + "`='" + escape(key) + "')";
}

// What stands after WHERE in the delete: `<keyColumn>` =<id>
std::string deleteCondition(const DeleteStatement& statement, std::string_view id) {
    // Example: `id` =5. The id is neither quoted nor escaped; deleteEditorRow builds this only
    // after buildDeleteSql has accepted the id as integer text.
    return "`" + statement.keyColumn + "` =" + std::string(id);
}

// Sends one row's UPDATE or delete through the session's journal and answers what the editor shows:
// the journal's own message when it refused (nothing was sent), `failed` with the server's reason when
// the server refused, `missing` when no row has the key (accepted by the server and changing nothing is
// no success), else `done`, with the journal's warning when the outcome could not be recorded.
EditOutcome sendRowWrite(DatabaseSession& session, const ConnectionPtr& connection, const ConnectionSettings& settings,
                         const Endpoint& endpoint, const JournaledStatement& write,
                         const std::optional<Message>& failed, const std::optional<Message>& missing,
                         const std::optional<Message>& done) {
    // The journal receives the table name, the WHERE text and the full statement together, so what
    // it records matches what is sent.
    const WriteOutcome sent = sessionWrite(session, connection, settings, endpoint.host, endpoint.database, write);
    if (sent.status == WriteStatus::Refused) return {EditStatus::Refused, journalMessage(sent.message)};
    // Never "failed": the row may hold the change; the message asks the operator to look.
    if (sent.status == WriteStatus::Unknown) return {EditStatus::Failed, journalMessage(sent.message)};
    if (!sent.ok()) return {EditStatus::Failed, writeFailedMessage(failed, sent)};
    // An empty `missing` message means the failure is reported with nothing to show.
    if (sent.matched == 0) return {EditStatus::Failed, missing};
    if (sent.message.empty()) return {EditStatus::Done, done};
    // A warning from the journal is added to `done` on a new line. When the table has no `done`
    // message, the journal's message is shown on its own.
    Message shown = done.value_or(journalMessage(sent.message));
    if (done) shown.text += "\n" + sent.message;
    return {EditStatus::Done, shown};
}

} // namespace

namespace {

// The order of the columns is the order of the cells: cell i of every row comes from the source of
// column i.
std::vector<CellColumn> cellSources(const EditorTable& table) {
    std::vector<CellColumn> sources;
    sources.reserve(table.columns.size());
    for (const auto& column : table.columns) sources.push_back(column.source);
    return sources;
}

} // namespace

// Without mapRow, packed rows go straight to onRow. With it, each row is taken over into `read` so
// its cells stay valid while they are read. The row is unpacked, mapped, and packed again with the
// arena, which lives as long as the whole load. A mapper that answers nothing skips the row, and
// the load goes on.
LoadResult loadEditorPackedRows(const EditorTable& table, DatabaseSession& session, const ConnectionSettings& settings,
                                const PackedRowHandler& onRow, const std::atomic<bool>* cancel) {
    const std::vector<CellColumn> sources = cellSources(table);
    RowArena arena; // for the rows a mapper makes anew
    return loadPackedRows(
        session, settings, table.load.host, table.load.database, table.select, sources,
        [&](uint64_t i, uint64_t n, PackedRow&& row) {
            const RowProgress progress{i, n, progressPercent(i, n)};
            if (!table.mapRow) return onRow(std::move(row), progress);
            const PackedRow read = std::move(row);
            std::optional<Cells> mapped = table.mapRow(read.cells(sources.size()));
            return !mapped || onRow(PackedRow(*mapped, arena), progress);
        },
        cancel);
}

// Same as the packed load, but the cells are moved into the mapper and on to onRow with no
// repacking.
LoadResult loadEditorRows(const EditorTable& table, DatabaseSession& session, const ConnectionSettings& settings,
                          const EditorRowHandler& onRow, const std::atomic<bool>* cancel) {
    const std::vector<CellColumn> sources = cellSources(table);
    return loadRows(
        session, settings, table.load.host, table.load.database, table.select, sources,
        [&](uint64_t i, uint64_t n, Cells&& cells) {
            const RowProgress progress{i, n, progressPercent(i, n)};
            if (!table.mapRow) return onRow(std::move(cells), progress);
            std::optional<Cells> mapped = table.mapRow(std::move(cells));
            return !mapped || onRow(std::move(*mapped), progress);
        },
        cancel);
}

// Example: a field on cell 3 of a row with two cells receives empty text, as does any field with
// no cell.
FieldTexts fieldsFromCells(const EditorTable& table, const Cells& cells) {
    FieldTexts fields(table.fields.size());
    for (std::size_t f = 0; f < table.fields.size(); ++f) {
        int cell = table.fields[f].cell;
        if (cell >= 0 && static_cast<std::size_t>(cell) < cells.size())
            fields[f] = cells[static_cast<std::size_t>(cell)];
    }
    return fields;
}

std::optional<std::string> updateKey(const UpdateStatement& statement, const FieldTexts& fields,
                                     const Cells* pickedRow) {
    const auto index = static_cast<std::size_t>(statement.key.index);
    // fields.at throws std::out_of_range when the key names a field the texts do not have.
    if (statement.key.from == KeySource::From::Field) return fields.at(index);
    // A row key with no picked row, or an index past the row's end, gives nothing, so the caller
    // reports that no row was chosen.
    if (!pickedRow || index >= pickedRow->size()) return std::nullopt;
    return (*pickedRow)[index];
}

// Example: table cq_x, name from field 1 and level from field 2, key 5 gives UPDATE `cq_x` SET
// `name`='a',`level`='3' WHERE(`id`='5'). Each value is escaped and quoted.
std::string buildUpdateSql(const UpdateStatement& statement, const FieldTexts& fields, std::string_view key,
                           const Escaper& escape) {
    auto value = [&](int field) { return escape(fields.at(static_cast<std::size_t>(field))); };
    std::string sql = "UPDATE `" + statement.table + "` SET ";
    bool first = true;
    for (const auto& a : statement.assignments) {
        if (!first) sql += ',';
        first = false;
        sql += '`' + a.column + "`='" + value(a.field) + '\'';
    }
    sql += " WHERE" + updateCondition(statement, key, escape);
    return sql;
}

std::optional<std::string> buildDeleteSql(const DeleteStatement& statement, std::string_view id) {
    if (!isIntegerText(id)) return std::nullopt;
    return "delete from " + statement.table + " where " + deleteCondition(statement, id);
}

bool sameId(std::string_view cell, std::string_view id) {
    // Integer texts compare by value ("007" equals "7"); anything else must match byte for byte.
    if (isIntegerText(cell) && isIntegerText(id)) return parseInt64Text(cell) == parseInt64Text(id);
    return cell == id;
}

EditOutcome updateEditorRow(const EditorTable& table, DatabaseSession& session, const ConnectionSettings& settings,
                            const FieldTexts& fields, std::string_view key) {
    const EditorMessages& m = table.messages;
    // A table without an update is refused before any connection is opened.
    if (!table.update) return {EditStatus::Refused, m.modifyFailed};
    ConnectionPtr connection = session.openConnection(settings, table.modify.host, table.modify.database);
    if (!connection) return {EditStatus::Failed, m.modifyFailed};
    // The connection's own escaper: it knows the character set the server reads the bytes in.
    const Escaper escape = [&](std::string_view text) { return connection->escape(text); };
    const JournaledStatement write{table.update->table, updateCondition(*table.update, key, escape),
                                   buildUpdateSql(*table.update, fields, key, escape)};
    return sendRowWrite(session, connection, settings, table.modify, write, m.modifyFailed, m.modifyMissing,
                        m.modified);
}

EditOutcome deleteEditorRow(const EditorTable& table, DatabaseSession& session, const ConnectionSettings& settings,
                            std::string_view id) {
    const EditorMessages& m = table.messages;
    if (!table.erase) return {EditStatus::Refused, m.deleteFailed};
    // A non-integer id is refused before a connection is opened, so it never reaches the server.
    std::optional<std::string> sql = buildDeleteSql(*table.erase, id);
    if (!sql) return {EditStatus::Refused, m.deleteRefused};
    ConnectionPtr connection = session.openConnection(settings, table.remove.host, table.remove.database);
    if (!connection) return {EditStatus::Failed, m.deleteFailed};
    const JournaledStatement write{table.erase->table, deleteCondition(*table.erase, id), *sql};
    return sendRowWrite(session, connection, settings, table.remove, write, m.deleteFailed, m.deleteMissing, m.deleted);
}

} // namespace orvane
