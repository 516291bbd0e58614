#include "gamedata/EditorTable.h"

#include "core/TextNumbers.h"

namespace orvane {

LoadResult loadEditorRows(const EditorTable& table, DatabaseSession& session, const ConnectionSettings& settings,
                          const EditorRowHandler& onRow, const std::atomic<bool>* cancel) {
    std::vector<CellColumn> sources;
    sources.reserve(table.columns.size());
    for (const auto& column : table.columns) sources.push_back(column.source);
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
    if (statement.key.from == KeySource::From::Field) return fields.at(index);
    if (!pickedRow || index >= pickedRow->size()) return std::nullopt;
    return (*pickedRow)[index];
}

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
    sql += " WHERE(`" + statement.keyColumn + "`='" + escape(key) + "')";
    return sql;
}

std::optional<std::string> buildDeleteSql(const DeleteStatement& statement, std::string_view id) {
    if (!isIntegerText(id)) return std::nullopt;
    return "delete from " + statement.table + " where `" + statement.keyColumn + "` =" + std::string(id);
}

bool sameId(std::string_view cell, std::string_view id) {
    if (isIntegerText(cell) && isIntegerText(id)) return parseInt64Text(cell) == parseInt64Text(id);
    return cell == id;
}

EditOutcome updateEditorRow(const EditorTable& table, DatabaseSession& session, const ConnectionSettings& settings,
                            const FieldTexts& fields, std::string_view key) {
    const EditorMessages& m = table.messages;
    if (!table.update) return {EditStatus::Refused, m.modifyFailed};
    ConnectionPtr connection = session.openConnection(settings, table.modify.host, table.modify.database);
    if (!connection) return {EditStatus::Failed, m.modifyFailed};
    // The connection's own escaper: it knows the character set the server reads the bytes in.
    std::string sql =
        buildUpdateSql(*table.update, fields, key, [&](std::string_view text) { return connection->escape(text); });
    if (!DatabaseSession::execute(connection, sql)) return {EditStatus::Failed, m.modifyFailed};
    // A key nobody has is accepted by the server and changes nothing: that is no success.
    if (DatabaseSession::matchedRows(connection) == 0) return {EditStatus::Failed, m.modifyMissing};
    return {EditStatus::Done, m.modified};
}

EditOutcome deleteEditorRow(const EditorTable& table, DatabaseSession& session, const ConnectionSettings& settings,
                            std::string_view id) {
    const EditorMessages& m = table.messages;
    if (!table.erase) return {EditStatus::Refused, m.deleteFailed};
    std::optional<std::string> sql = buildDeleteSql(*table.erase, id);
    if (!sql) return {EditStatus::Refused, m.deleteRefused};
    ConnectionPtr connection = session.openConnection(settings, table.remove.host, table.remove.database);
    if (!DatabaseSession::execute(connection, *sql)) return {EditStatus::Failed, m.deleteFailed};
    if (DatabaseSession::matchedRows(connection) == 0) return {EditStatus::Failed, m.deleteMissing};
    return {EditStatus::Done, m.deleted};
}

} // namespace orvane
