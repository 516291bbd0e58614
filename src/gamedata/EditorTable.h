#pragma once
// What one game-data editor is made of, and the operations every such editor runs.
//
// All the editors of the game database work the same way: one select fills a list, picking a row
// copies its cells into the form, Modify writes the form back with one UPDATE, Delete removes one row
// by its id, and every outcome ends in a message box. What differs from editor to editor is data: the
// list's columns, the form's fields, the statements, which server each action opens and the message
// texts. An editor is therefore one EditorTable (written once, next to its feature) plus thin named
// wrappers over the generic operations below; the panel is a controller over that table.
//
// Every text here is GBK, except object names (UTF-8, as the screen names its controls; the lists keep
// the names the colouring and the disconnect look them up by) and SQL identifiers (ASCII).

#include "core/FormField.h"
#include "core/Message.h"
#include "db/ConnectionSettings.h"
#include "db/DatabaseSession.h"
#include "db/RowLoader.h"
#include "db/SqlEscape.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The host and the database an action connects to (keys of the connection fields).
struct Endpoint {
    SettingKey host = SettingKey::AccSQLHost;
    SettingKey database = SettingKey::MsgSQLDB;
};

// One column of the list: its heading and the result column it shows. A hidden column carries a
// value the operations need (an id behind a name) without showing it.
struct ListColumn {
    std::string heading;
    CellColumn source;
    bool hidden = false;
};

// `column`='<text of field>' in an UPDATE.
struct Assignment {
    std::string column;
    int field = 0;
};

// Where the key of an UPDATE comes from: a field of the form, or a cell of the row picked in the list
// (the row as it was read, whatever the form says now).
struct KeySource {
    enum class From { Field, RowCell };
    From from = From::Field;
    int index = 0;
};

// UPDATE `<table>` SET `c1`='v1',`c2`='v2',... WHERE(`<keyColumn>`='<key>')
struct UpdateStatement {
    std::string table;
    std::vector<Assignment> assignments; // in the order they are written
    std::string keyColumn = "id";
    KeySource key;
};

// delete from <table> where `<keyColumn>` =<id>
struct DeleteStatement {
    std::string table;
    std::string keyColumn = "id";
    int keyField = 0; // the form field whose text the panel passes as the id
};

struct EditorButton {
    enum class Enabled {
        Always,
        AfterRead, // disabled until the first Read while connected
        Never,     // shown, with nothing to do
    };
    std::string caption; // empty: the editor has no such button
    std::string objectName;
    Enabled enabled = Enabled::Always;
};

struct EditorButtons {
    EditorButton read, modify, remove, add, search;
};

// What the operator is told after each outcome; an editor that stays silent leaves it out.
struct EditorMessages {
    std::optional<Message> modified;      // the UPDATE went through
    std::optional<Message> modifyFailed;  // no connection, or the server refused the UPDATE (its reason follows)
    std::optional<Message> modifyNoRow;   // the key is a row cell and no row is picked: nothing was sent
    std::optional<Message> deleted;       // the delete went through
    std::optional<Message> deleteFailed;  // no connection, or the server refused the delete (its reason follows)
    std::optional<Message> deleteRefused; // the id is no integer: nothing was sent
    std::optional<Message> modifyMissing; // the UPDATE went through but no row has that key
    std::optional<Message> deleteMissing; // the delete went through but no row has that id
    std::optional<Message> loadFailed;    // no connection, or the select failed
};

// Turns the cells of one result row into the cells of one list row, or drops the row (nothing): a
// code shown as its name, a row of another kind left out, a name with a suffix.
using RowMapper = std::function<std::optional<Cells>(Cells&& cells)>;

// The pink behind the selected row of an editor's own list (monsters, spawns, item types and
// additions, lottery prizes); the pickers and the script lists use green (kScriptListColour).
constexpr uint32_t kEditorListColour = 0xFF80C0;

struct EditorTable {
    // The list.
    std::string listObjectName;
    std::vector<ListColumn> columns;
    int searchColumn = 1; // the column the search button matches

    // The form: `fields` in the order the statements and the panel index them; `formOrder` the same
    // field indices in reading order of the form, `fieldsPerRow` label/field pairs to a row.
    std::vector<FormField> fields;
    std::vector<int> formOrder;
    int fieldsPerRow = 4;
    std::string searchFieldObjectName;
    std::string searchGroupTitle; // GBK; empty: the search group has no caption
    std::string searchFieldText;  // GBK, what the search field holds at start
    EditorButtons buttons;
    // A disconnect empties the list and disables the buttons that wait for Read again.
    bool resetOnDisconnect = false;
    // A connect that fails on the account host empties the list as well.
    bool clearedAfterHostError = false;
    // The colour behind the selected row (0xRRGGBB); none: drawn as every other view.
    std::optional<uint32_t> selectedRowColour;

    // Loading. Without a mapper every result row is a list row as read.
    std::string select;
    Endpoint load;
    RowMapper mapRow;
    std::string progressTitle;     // the progress window while the list fills
    std::string progressDoneTitle; // its title after the last row

    // Writing. An editor without Modify or Delete leaves the statement out.
    std::optional<UpdateStatement> update;
    Endpoint modify;
    std::optional<DeleteStatement> erase;
    Endpoint remove;

    EditorMessages messages;
};

// The texts of the form's fields, indexed like EditorTable::fields.
using FieldTexts = std::vector<std::string>;

// Where a row stands in the load: its 1-based number, the row count and the progress percentage that
// the progress bar and its label show (index × 100 / count, truncated).
struct RowProgress {
    uint64_t index = 0;
    uint64_t count = 0;
    int percent = 0;
};

// Receives each row's cells in result order; answering false stops the load.
using EditorRowHandler = std::function<bool(Cells&& cells, const RowProgress& progress)>;

// Runs the table's select on its own connection to the load endpoint and hands every row the table's
// mapper keeps to onRow, as the mapper made it; the progress counts the rows read.
// statementOk false means nothing could be read (no connection or a failing select); the panel then
// shows messages.loadFailed.
LoadResult loadEditorRows(const EditorTable& table, DatabaseSession& session, const ConnectionSettings& settings,
                          const EditorRowHandler& onRow, const std::atomic<bool>* cancel = nullptr);

// The same, each row handed on packed (a list keeps its rows packed: no unpacking and packing again).
using PackedRowHandler = std::function<bool(PackedRow&& row, const RowProgress& progress)>;
LoadResult loadEditorPackedRows(const EditorTable& table, DatabaseSession& session, const ConnectionSettings& settings,
                                const PackedRowHandler& onRow, const std::atomic<bool>* cancel = nullptr);

// The form's texts for a picked list row: each field gets the cell it names, the others stay empty.
FieldTexts fieldsFromCells(const EditorTable& table, const Cells& cells);

// The UPDATE for the form's texts and the key. Every value goes through `escape`, so a quote or a
// backslash is stored as typed; plain texts give the statement unchanged. `fields` must hold every
// field the statement names.
std::string buildUpdateSql(const UpdateStatement& statement, const FieldTexts& fields, std::string_view key,
                           const Escaper& escape);
// The key the UPDATE names: the key field's text, or the key cell of the picked row (nothing when no
// row is picked).
std::optional<std::string> updateKey(const UpdateStatement& statement, const FieldTexts& fields,
                                     const Cells* pickedRow);

// The delete for an id, or nothing when the id is no plain integer: the id stands without quotes, so
// anything else could change what the statement deletes.
std::optional<std::string> buildDeleteSql(const DeleteStatement& statement, std::string_view id);

// Whether a row's id cell and a typed id name the same row: as numbers when both are integers ("+7",
// "07" and "7" are one id to the server), else byte for byte.
bool sameId(std::string_view cell, std::string_view id);

enum class EditStatus {
    Done,    // the statement went through
    Failed,  // no connection, or the server refused the statement
    Refused, // the input was not sent at all
};

struct EditOutcome {
    EditStatus status = EditStatus::Failed;
    std::optional<Message> message; // what the panel shows, when anything
    bool ok() const { return status == EditStatus::Done; }
};

// Modify: connects to the modify endpoint and sends the table's UPDATE for the form's texts and the
// key (updateKey).
EditOutcome updateEditorRow(const EditorTable& table, DatabaseSession& session, const ConnectionSettings& settings,
                            const FieldTexts& fields, std::string_view key);

// Delete: sends the table's delete for the id, connecting to the remove endpoint only when the id is a
// plain integer. The panel removes the list row only when the outcome is ok().
EditOutcome deleteEditorRow(const EditorTable& table, DatabaseSession& session, const ConnectionSettings& settings,
                            std::string_view id);

} // namespace orvane
