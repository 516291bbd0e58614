#pragma once
// Journaled writes to the game databases, and taking them back.
//
// An editor that changes or deletes a row hands its statement to journaledWrite instead of executing
// it itself:
//
//     auto place = journalPlace(settings, endpoint.host, endpoint.database);
//     auto outcome = journaledWrite(journal, connection, place, {"cq_monstertype", "`id`='12'", sql});
//
// The rows the condition names are read first on the same connection (SELECT * with the same condition)
// and recorded; only then does the statement go out, and what it left is read back and recorded with
// its outcome. When the journal cannot be written nothing is sent, not even the read: the write is
// refused with a message.
//
// A connection lost after the statement went out leaves its outcome open: a transactional table had
// it rolled back with the transaction, a MyISAM table kept what it wrote. The rows are then read again
// on a new connection and compared with the rows before and with what the statement leaves on them;
// only what that cannot decide is reported (and journaled) as unknown.
//
// The sync writes hundreds of rows in one go: journaledWrites takes them as a group, with the same
// guarantees per statement, but the reads before and after, the transaction and the journal's writes
// cost one round trip each per group instead of one per row.
//
// Undo is two steps so the page can ask first: planUndo works out the statements and whether the rows
// have changed since the entry (naming the columns), runUndo sends them, each journaled in turn.

#include "core/Message.h"
#include "db/ConnectionSettings.h"
#include "db/DatabaseSession.h"
#include "journal/Journal.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace orvane {

// The server and database an endpoint of the connection fields names.
JournalPlace journalPlace(const ConnectionSettings& settings, SettingKey host, SettingKey database);

// One UPDATE or DELETE as an editor sends it: the table it names (without quotes), its condition
// exactly as it stands after WHERE, and the statement.
struct JournaledStatement {
    std::string table;
    std::string condition;
    std::string statement;
};

enum class WriteStatus {
    Done,    // the server took the statement (matched may still be 0), or its rows show it was carried out
    Failed,  // no connection, the server refused the statement or the read before it, or the rows show
             // it was not carried out
    Refused, // nothing was sent: the journal could not be written, or the statement is no UPDATE/DELETE
    Unknown, // sent, then the connection was lost, and its rows read again could not tell (see message)
};

struct WriteOutcome {
    WriteStatus status = WriteStatus::Failed;
    uint64_t matched = 0;    // rows the statement matched (Done)
    std::string serverError; // the server's error (Failed, Unknown)
    std::string message;     // GBK, for a message box: why it was refused, that the outcome is unknown, or
                             // that the outcome was not recorded
    int64_t entryId = 0;     // the journal entry (0: not journaled)
    bool ok() const { return status == WriteStatus::Done; }
};

// Records, sends and records again. With journaling turned off the statement is simply sent.
WriteOutcome journaledWrite(Journal& journal, const ConnectionPtr& connection, const JournalPlace& place,
                            const JournaledStatement& write);

// The most statements journaledWrites keeps in one transaction: their rows stay locked until it commits.
inline constexpr std::size_t kWriteGroupSize = 200;

// Called after each statement of a group has been sent (or has failed) with its index; false stops the
// group there.
using WriteProceed = std::function<bool(std::size_t index)>;

// journaledWrite for many single-row statements, in groups of up to kWriteGroupSize: each group's rows
// are read and locked, every statement of it gets its entry before the first one is sent, then they
// go out one by one, and what they left is read, committed and recorded. Each statement keeps an
// entry of its own, so each can be taken back alone; one that fails does not stop the others. A
// journal that cannot be written refuses the whole group and nothing of it is sent.
//
// Answers one outcome per statement reached, in order. When `proceed` stops it, what was sent is
// committed and recorded, and the statements after it are neither sent nor left in the journal.
std::vector<WriteOutcome> journaledWrites(Journal& journal, const ConnectionPtr& connection, const JournalPlace& place,
                                          std::span<const JournaledStatement> writes, const WriteProceed& proceed = {});

// The write as the editors send it: through the session's journal to the endpoint's server and
// database, or simply sent when the session has no journal.
WriteOutcome sessionWrite(DatabaseSession& session, const ConnectionPtr& connection, const ConnectionSettings& settings,
                          SettingKey host, SettingKey database, const JournaledStatement& write);

// journaledWrites through the session's journal, or each statement simply sent without one.
std::vector<WriteOutcome> sessionWrites(DatabaseSession& session, const ConnectionPtr& connection,
                                        const ConnectionSettings& settings, SettingKey host, SettingKey database,
                                        std::span<const JournaledStatement> writes, const WriteProceed& proceed = {});

// A journal's refusal or warning as a message box shows it.
Message journalMessage(std::string text);

// One statement an undo sends.
struct UndoStep {
    JournaledStatement write;
};

struct UndoPlan {
    int64_t entryId = 0;
    std::string refusal;                     // GBK; not empty: the entry cannot be taken back, say this
    std::vector<std::string> changedColumns; // columns whose values differ now from what the entry left
    std::string question;                    // GBK, the Yes/No question (naming changedColumns if any)
    std::vector<UndoStep> steps;
    ConnectionPtr connection; // the connection the plan read the rows on; runUndo sends on it
    JournalPlace place;
};

// Reads the entry and the rows it touched as they are now, on a connection of its own to the entry's
// database (host and port of the current settings, which must be the entry's server).
UndoPlan planUndo(Journal& journal, DatabaseSession& session, const ConnectionSettings& settings, int64_t entryId);

struct UndoOutcome {
    bool ok = false;
    std::string message; // GBK, for a message box
    std::vector<int64_t> entryIds;
};

// Sends the plan's statements, each through journaledWrite with `undoes` set; stops at the first that
// fails or finds no row.
UndoOutcome runUndo(Journal& journal, const UndoPlan& plan);

} // namespace orvane
