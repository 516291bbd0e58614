#include "journal/JournaledWrite.h"

#include "core/Gbk.h"
#include "core/TextNumbers.h"

#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <unordered_set>

namespace orvane {

namespace {

std::string identifier(std::string_view name) {
    std::string out = "`";
    for (char c : name) {
        out += c;
        if (c == '`') out += '`';
    }
    return out + '`';
}

std::optional<JournalKind> statementKind(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++])));
    if (word == "update") return JournalKind::Update;
    if (word == "delete") return JournalKind::Delete;
    if (word == "insert") return JournalKind::Insert;
    return std::nullopt;
}

// The row of a result at its cursor, every column from `from` on by name with its exact bytes.
ImageRow imageRow(Result& result, unsigned from) {
    ImageRow row;
    row.reserve(result.fieldCount() - from);
    for (unsigned c = from; c < result.fieldCount(); ++c) {
        std::string_view bytes;
        bool isNull = false;
        result.cell(static_cast<int>(c), bytes, isNull);
        row.push_back({result.fieldName(c), isNull ? std::nullopt : std::optional<std::string>(bytes)});
    }
    return row;
}

std::vector<ImageRow> imageRows(Result& result) {
    std::vector<ImageRow> rows;
    rows.reserve(result.rowCount());
    for (uint64_t r = 0; r < result.rowCount(); ++r, result.nextRow()) rows.push_back(imageRow(result, 0));
    return rows;
}

// The result of a select on its own session, so the caller's current result stays what it was.
std::optional<std::vector<ImageRow>> selectRows(const ConnectionPtr& connection, const std::string& sql) {
    if (!DatabaseSession::execute(connection, sql)) return std::nullopt;
    DatabaseSession scratch;
    ResultPtr result = scratch.storeResult(connection);
    if (!result) return std::nullopt;
    return imageRows(*result);
}

// How a read locks the rows it finds.
constexpr const char* kNoLock = "";
constexpr const char* kLock = " FOR UPDATE";
constexpr const char* kLockOrFail = " FOR UPDATE NOWAIT"; // fails at once on a row another client holds

// The rows a statement's condition names, read before it (locked) or after it.
struct RowRead {
    std::string_view table;
    std::string where;
    const char* lock;
    std::string select(std::string_view columns) const {
        return "SELECT " + std::string(columns) + " FROM " + identifier(table) + " WHERE " + where + lock;
    }
};

struct BatchRows {
    std::vector<std::vector<ImageRow>> rows; // one per read that ran, in order
    std::string error;                       // why the read after them failed
    bool held = false;                       // it failed on a row another client holds
};

// Notes why a read failed.
void readFailed(BatchRows& out, const ConnectionPtr& connection) {
    out.error = connection->lastError();
    out.held = mysql_errno(connection->handle()) == ER_LOCK_WAIT_TIMEOUT;
}

// Reads on one table as one select: each read's own condition is one part of a UNION ALL, its rows
// tagged with its place, so rows map to reads exactly as the server matched them. Nothing when the
// select failed.
std::optional<BatchRows> selectUnion(const ConnectionPtr& connection, std::span<const RowRead> reads) {
    std::string sql;
    const std::string columns = identifier(reads.front().table) + ".*";
    for (std::size_t k = 0; k < reads.size(); ++k) {
        if (k) sql += " UNION ALL ";
        // Each part in parentheses, so that FOR UPDATE locks the rows of every part.
        sql += "(" + reads[k].select(std::to_string(k) + " AS `read`," + columns) + ")";
    }
    if (!DatabaseSession::execute(connection, sql)) return std::nullopt;
    DatabaseSession scratch;
    ResultPtr result = scratch.storeResult(connection);
    if (!result) return std::nullopt;
    BatchRows out;
    out.rows.resize(reads.size());
    for (uint64_t r = 0; r < result->rowCount(); ++r, result->nextRow()) {
        std::string_view tag;
        bool isNull = true;
        result->cell(0, tag, isNull);
        const int64_t k = fieldToInt64(tag);
        if (isNull || k < 0 || static_cast<std::size_t>(k) >= reads.size()) return std::nullopt;
        out.rows[static_cast<std::size_t>(k)].push_back(imageRow(*result, 1));
    }
    return out;
}

// Each read as a select of its own, all sent in one round trip. The server stops at the first that
// fails. Multi-statements are on only for this text of the tool's own selects, never for a write.
BatchRows selectEach(const ConnectionPtr& connection, std::span<const RowRead> reads) {
    BatchRows out;
    MYSQL* handle = connection->handle();
    if (mysql_set_server_option(handle, MYSQL_OPTION_MULTI_STATEMENTS_ON) != 0) {
        readFailed(out, connection);
        return out;
    }
    std::string sql;
    for (const auto& read : reads) (sql += read.select("*")) += ';';
    if (DatabaseSession::execute(connection, sql)) {
        for (;;) {
            MYSQL_RES* res = mysql_store_result(handle);
            if (!res) {
                readFailed(out, connection);
                // Whatever follows is read and dropped, so the connection stays in step.
                while (mysql_next_result(handle) == 0)
                    if (MYSQL_RES* rest = mysql_store_result(handle)) mysql_free_result(rest);
                break;
            }
            Result result(res);
            out.rows.push_back(imageRows(result));
            const int next = mysql_next_result(handle);
            if (next == 0) continue;
            if (next > 0) readFailed(out, connection);
            break;
        }
    } else {
        readFailed(out, connection);
    }
    mysql_set_server_option(handle, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
    return out;
}

// False when the server has ended the transaction on its own (a deadlock, a lost connection): what was
// sent in it is gone.
bool inTransaction(const ConnectionPtr& connection) {
    auto rows = selectRows(connection, "SELECT @@in_transaction");
    return rows && !rows->empty() && !rows->front().empty() && rows->front().front().value == "1";
}

// The rows of several reads in as few round trips as they allow, each read's rows apart. Stops at the
// first read that fails.
BatchRows selectBatch(const ConnectionPtr& connection, std::span<const RowRead> reads) {
    BatchRows out;
    if (reads.empty()) return out;
    if (reads.size() == 1) {
        if (auto rows = selectRows(connection, reads.front().select("*")))
            out.rows.push_back(std::move(*rows));
        else
            readFailed(out, connection);
        return out;
    }
    const bool oneTable =
        std::all_of(reads.begin(), reads.end(), [&](const RowRead& read) { return read.table == reads.front().table; });
    if (oneTable) {
        if (auto rows = selectUnion(connection, reads)) return std::move(*rows);
        // A locked read the server gave up with the transaction is not read again outside it.
        readFailed(out, connection);
        if (reads.front().lock != kNoLock && !out.held && !inTransaction(connection)) return out;
    }
    // One by one, which also finds the read that fails.
    return selectEach(connection, reads);
}

std::optional<std::vector<std::string>> primaryKey(const ConnectionPtr& connection, std::string_view table) {
    auto rows = selectRows(connection, "SHOW KEYS FROM " + identifier(table) + " WHERE Key_name='PRIMARY'");
    if (!rows) return std::nullopt;
    std::vector<std::string> columns;
    for (const auto& row : *rows)
        for (const auto& cell : row)
            if (cell.name == "Column_name" && cell.value) columns.push_back(*cell.value);
    return columns;
}

bool hasColumns(const ImageRow& row, const std::vector<std::string>& names) {
    return std::all_of(names.begin(), names.end(), [&](const auto& name) { return imageValue(row, name) != nullptr; });
}

std::string literal(const ConnectionPtr& connection, const std::optional<std::string>& value) {
    return value ? "'" + DatabaseSession::escape(connection, *value) + "'" : std::string("NULL");
}

// `k1`='v1' AND `k2`='v2' for one row; empty when the row lacks a key column.
std::string keyCondition(const ConnectionPtr& connection, const std::vector<std::string>& keys, const ImageRow& row) {
    std::string sql;
    for (const auto& key : keys) {
        auto* value = imageValue(row, key);
        if (!value) return {};
        if (!sql.empty()) sql += " AND ";
        sql += identifier(key) + (*value ? "=" + literal(connection, *value) : std::string(" IS NULL"));
    }
    return sql;
}

// "id=12" for the page; several rows apart by "; ".
std::string keyText(const std::vector<std::string>& keys, const std::vector<ImageRow>& rows) {
    std::string text;
    for (const auto& row : rows) {
        if (!text.empty()) text += "; ";
        for (std::size_t k = 0; k < keys.size(); ++k) {
            auto* value = imageValue(row, keys[k]);
            if (k) text += ", ";
            text += keys[k] + "=" + (value && *value ? **value : std::string("NULL"));
        }
    }
    return text;
}

std::string journalUnwritable(const std::string& error) {
    return gbk("操作记录无法写入（") + kJournalFileName + ": " + error + gbk("），这次操作没有执行。");
}

WriteOutcome send(const ConnectionPtr& connection, const std::string& statement) {
    WriteOutcome outcome;
    if (DatabaseSession::execute(connection, statement)) {
        outcome.status = WriteStatus::Done;
        outcome.matched = DatabaseSession::matchedRows(connection);
    } else if (connection) {
        outcome.serverError = connection->lastError();
    }
    return outcome;
}

// The statements simply sent, as without a journal.
std::vector<WriteOutcome> sendEach(const ConnectionPtr& connection, std::span<const JournaledStatement> writes,
                                   const WriteProceed& proceed) {
    std::vector<WriteOutcome> outcomes;
    outcomes.reserve(writes.size());
    for (const auto& write : writes) {
        outcomes.push_back(send(connection, write.statement));
        if (proceed && !proceed(outcomes.size() - 1)) break;
    }
    return outcomes;
}

// What the statement left, found again by the key (an update may change the columns its condition
// names).
RowRead afterRead(const ConnectionPtr& connection, const JournalEntry& entry) {
    std::string where;
    if (!entry.keyColumns.empty())
        for (const auto& row : entry.before) {
            std::string one = keyCondition(connection, entry.keyColumns, row);
            if (one.empty()) continue;
            where += (where.empty() ? "(" : " OR (") + one + ")";
        }
    if (where.empty()) where = entry.condition;
    return {entry.table, std::move(where), kNoLock};
}

// The table's primary key: as remembered, unless the rows show the table no longer has it, else
// looked up.
std::optional<std::vector<std::string>> tableKey(Journal& journal, const ConnectionPtr& connection,
                                                 const JournalPlace& place, const std::string& table,
                                                 const std::vector<ImageRow>& rows) {
    auto keys = journal.knownKey(place, table);
    if (keys && !rows.empty() && !hasColumns(rows.front(), *keys)) keys.reset();
    if (!keys && (keys = primaryKey(connection, table))) journal.rememberKey(place, table, *keys);
    return keys;
}

// What an update left, as the journal keeps it: of each row only its key and the cells that differ from
// the row before (the rest it left as it found them, and the before-image has those). A row whose key
// the update changed is kept whole.
std::vector<ImageRow> leftByUpdate(const JournalEntry& entry, std::vector<ImageRow> after) {
    if (entry.keyColumns.empty()) return after;
    for (ImageRow& row : after) {
        const ImageRow* before = sameRecord(entry.before, row, entry.keyColumns);
        if (!before) continue;
        std::erase_if(row, [&](const ImageCell& cell) {
            if (std::find(entry.keyColumns.begin(), entry.keyColumns.end(), cell.name) != entry.keyColumns.end())
                return false;
            const auto* was = imageValue(*before, cell.name);
            return was && *was == cell.value;
        });
    }
    return after;
}

// Which table row a recorded row is: its table and key values (every value without a key).
std::string rowIdentity(const std::string& table, const std::vector<std::string>& keys, const ImageRow& row) {
    std::string id = table;
    auto add = [&](const std::optional<std::string>* value) {
        if (!value || !*value) {
            id += "|N";
            return;
        }
        id += "|" + std::to_string((*value)->size()) + ":" + **value;
    };
    if (keys.empty())
        for (const auto& cell : row) add(&cell.value);
    else
        for (const auto& key : keys) add(imageValue(row, key));
    return id;
}

const std::string& unknownMessage() {
    static const std::string text = gbk("结果未知：语句发出后与服务器的连接断开，请核对该行");
    return text;
}

JournalOutcome journalOutcome(WriteStatus status) {
    switch (status) {
    case WriteStatus::Done: return JournalOutcome::Done;
    case WriteStatus::Unknown: return JournalOutcome::Unknown;
    case WriteStatus::Failed:
    case WriteStatus::Refused: break;
    }
    return JournalOutcome::Failed;
}

// Skips blanks and then `word` (ASCII letters, without regard to case); false when it is not there.
bool takeWord(std::string_view& sql, std::string_view word) {
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    if (sql.size() - i < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(sql[i + k])) != std::tolower(static_cast<unsigned char>(word[k])))
            return false;
    sql.remove_prefix(i + word.size());
    return true;
}

bool startsBlank(std::string_view sql) { return !sql.empty() && std::isspace(static_cast<unsigned char>(sql[0])); }

// "UPDATE <table> SET ...", the table named alone and unqualified: a temporary table of that name then
// takes every write the statement makes, and the real table none.
bool writesOnlyItsTable(const JournalEntry& entry) {
    std::string_view sql = entry.statement;
    if (!takeWord(sql, "update") || !startsBlank(sql)) return false;
    if (!takeWord(sql, identifier(entry.table)) && !takeWord(sql, entry.table)) return false;
    return startsBlank(sql) && takeWord(sql, "set") && (startsBlank(sql) || sql.starts_with("`"));
}

// What an UPDATE leaves on the rows it found: sent once more on `c` (a connection of no one else's) to
// a temporary table of the same name that holds only those rows. Nothing when that cannot be done;
// every step is checked, so the statement never reaches the real table.
std::optional<std::vector<ImageRow>> replayUpdate(const ConnectionPtr& c, const JournalEntry& entry) {
    if (!writesOnlyItsTable(entry)) return std::nullopt;
    const std::string table = identifier(entry.table);
    if (!DatabaseSession::execute(c, "CREATE TEMPORARY TABLE `orvane_replay` LIKE " + table)) return std::nullopt;
    if (!DatabaseSession::execute(c, "ALTER TABLE `orvane_replay` RENAME TO " + table)) {
        DatabaseSession::execute(c, "DROP TEMPORARY TABLE IF EXISTS `orvane_replay`");
        return std::nullopt;
    }
    bool ok = true;
    for (const ImageRow& row : entry.before) {
        std::string assignments;
        for (const auto& cell : row)
            assignments += (assignments.empty() ? "" : ",") + identifier(cell.name) + "=" + literal(c, cell.value);
        ok = ok && DatabaseSession::execute(c, "INSERT INTO " + table + " SET " + assignments);
    }
    std::optional<std::vector<ImageRow>> left;
    if (ok && DatabaseSession::execute(c, entry.statement)) left = selectRows(c, "SELECT * FROM " + table);
    // DROP TEMPORARY never drops the real table.
    DatabaseSession::execute(c, "DROP TEMPORARY TABLE IF EXISTS " + table);
    return left;
}

// The same rows, by their key, with the same values.
bool sameRows(const std::vector<ImageRow>& a, const std::vector<ImageRow>& b, const std::vector<std::string>& keys) {
    return a.size() == b.size() && std::all_of(a.begin(), a.end(), [&](const ImageRow& row) {
               const ImageRow* other = sameRecord(b, row, keys);
               return other && *other == row;
           });
}

// What became of a statement whose answer never came, from its rows as they are now: the rows it left
// (or, for a delete, none) is done; the rows as they were is failed; anything else stays unknown.
WriteStatus decide(const JournalEntry& entry, const std::vector<ImageRow>& now,
                   const std::optional<std::vector<ImageRow>>& left) {
    if (entry.before.empty()) return WriteStatus::Done; // it found no row, so it changed none
    if (entry.keyColumns.empty()) return WriteStatus::Unknown;
    if (entry.kind == JournalKind::Delete && now.empty()) return WriteStatus::Done;
    // Checked before the rows as they were: an update that leaves them as they were is done either way.
    if (left && sameRows(now, *left, entry.keyColumns)) return WriteStatus::Done;
    if (sameRows(now, entry.before, entry.keyColumns)) return WriteStatus::Failed;
    return WriteStatus::Unknown;
}

// Waits until the server has ended a lost connection's session, which it is told to end: until then a
// statement of it may still be running, or waiting for a lock, and write afterwards.
bool sessionEnded(const ConnectionPtr& c, uint64_t threadId) {
    if (threadId == 0) return false;
    const std::string id = std::to_string(threadId);
    DatabaseSession::execute(c, "KILL CONNECTION " + id); // "unknown thread" when it has ended already
    for (int tries = 0; tries < 200; ++tries) {
        auto rows = selectRows(c, "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + id);
        if (!rows) return false;
        if (!rows->empty() && !rows->front().empty() && rows->front().front().value == "0") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Decides the statements whose outcome is unknown from their rows, read on a new connection made with
// the settings of the one they went out on. When that one was lost, its session on the server is ended
// first, so nothing of it can still write. What cannot be decided stays unknown and says so; `after`
// gets the rows as they are now.
void settle(const Connection& original, bool lost, std::span<const JournalEntry> entries,
            std::span<WriteOutcome> outcomes, std::vector<std::vector<ImageRow>>& after) {
    if (std::none_of(outcomes.begin(), outcomes.end(),
                     [](const WriteOutcome& o) { return o.status == WriteStatus::Unknown; }))
        return;
    ConnectionPtr c = DatabaseSession::reopen(original);
    if (c && lost && !sessionEnded(c, original.origin().threadId)) c.reset();
    for (std::size_t k = 0; k < outcomes.size(); ++k) {
        WriteOutcome& outcome = outcomes[k];
        if (outcome.status != WriteStatus::Unknown) continue;
        std::optional<std::vector<ImageRow>> now;
        if (c) now = selectRows(c, afterRead(c, entries[k]).select("*"));
        if (now) {
            std::optional<std::vector<ImageRow>> left;
            if (entries[k].kind == JournalKind::Update && !entries[k].before.empty())
                left = replayUpdate(c, entries[k]);
            outcome.status = decide(entries[k], *now, left);
        }
        switch (outcome.status) {
        case WriteStatus::Done:
            outcome.matched = entries[k].before.size();
            outcome.serverError.clear();
            after[k] = entries[k].kind == JournalKind::Delete ? std::vector<ImageRow>{} : std::move(*now);
            break;
        case WriteStatus::Unknown:
            outcome.message = unknownMessage();
            if (now) after[k] = std::move(*now);
            break;
        case WriteStatus::Failed:
        case WriteStatus::Refused: after[k].clear(); break;
        }
    }
}

std::vector<WriteOutcome> writeGroup(Journal& journal, const ConnectionPtr& connection, const JournalPlace& place,
                                     std::span<const JournaledStatement> writes, int64_t undoes,
                                     const WriteProceed& proceed) {
    std::vector<WriteOutcome> outcomes;
    outcomes.reserve(writes.size());
    // Hands the next statement's outcome on; false when the caller wants no more.
    auto reached = [&](WriteOutcome outcome) {
        outcomes.push_back(std::move(outcome));
        return !proceed || proceed(outcomes.size() - 1);
    };
    // Refuses the statements from `from` to `to`: the journal cannot take their entries, so none is sent.
    auto refuseUpTo = [&](std::size_t from, std::size_t to, const std::string& error) {
        const std::string refusal = journalUnwritable(error);
        bool more = true;
        for (std::size_t i = from; i < to && more; ++i) more = reached({WriteStatus::Refused, 0, {}, refusal, 0});
        return more;
    };
    if (!journal.enabled()) return sendEach(connection, writes, proceed);

    // Each pass takes the statements from `p` on as one transaction. A pass may end early (a read that
    // fails, two statements on the same row); the next one starts where it ended.
    std::size_t p = 0;
    while (p < writes.size()) {
        std::size_t q = std::min(writes.size(), p + kWriteGroupSize);
        std::vector<JournalKind> kinds;
        for (std::size_t i = p; i < q; ++i) {
            auto kind = statementKind(writes[i].statement);
            if (!kind || writes[i].condition.empty()) {
                q = i;
                break;
            }
            kinds.push_back(*kind);
        }
        if (q == p) {
            if (!reached({WriteStatus::Refused, 0, {}, gbk("只能记录按条件修改或删除行的语句，这次操作没有执行。"), 0}))
                break;
            ++p;
            continue;
        }
        // Nothing goes to the server, not even the read before, unless the journal can take the entries.
        if (std::string unready; !journal.ready(unready)) {
            if (!refuseUpTo(p, q, unready)) break;
            p = q;
            continue;
        }
        if (!connection) {
            if (!reached({})) break;
            ++p;
            continue;
        }

        // The game server writes the same tables while the tool works: the rows stay locked from the
        // read before to the read after, so the two images are exactly what each statement found and
        // left. (Tables without transactions simply run the same statements unlocked.)
        if (!DatabaseSession::execute(connection, "START TRANSACTION")) {
            if (!reached({WriteStatus::Failed, 0, connection->lastError(), {}, 0})) break;
            ++p;
            continue;
        }
        // Rows another client holds (the game server) stop the pass before their statement, so the
        // statements ahead of it are written meanwhile. At the head of a pass such a statement waits
        // for its rows, as a write on its own would, and goes alone.
        std::vector<RowRead> reads;
        for (std::size_t i = p; i < q; ++i) reads.push_back({writes[i].table, writes[i].condition, kLockOrFail});
        BatchRows before = selectBatch(connection, reads);
        if (before.rows.empty() && before.held) {
            q = p + 1;
            reads.erase(reads.begin() + 1, reads.end());
            reads.front().lock = kLock;
            before = selectBatch(connection, reads);
        }
        std::vector<std::vector<std::string>> keys;
        std::string error = before.error;
        bool held = before.held;
        std::size_t cut = p + before.rows.size(); // the first statement this pass cannot take
        for (std::size_t i = p; i < cut; ++i) {
            auto key = tableKey(journal, connection, place, writes[i].table, before.rows[i - p]);
            if (!key) {
                error = connection->lastError();
                held = false;
                cut = i;
                break;
            }
            keys.push_back(std::move(*key));
        }
        if (cut < q) {
            // What cannot be read is not sent. When the server has ended the transaction the rows read
            // so far are no longer locked either, and those statements fail with it.
            const bool lost = cut > p && !held && !inTransaction(connection);
            if (cut == p || lost) {
                DatabaseSession::execute(connection, "ROLLBACK");
                bool more = true;
                for (std::size_t i = p; i <= cut && more; ++i) more = reached({WriteStatus::Failed, 0, error, {}, 0});
                if (!more) break;
                p = cut + 1;
                continue;
            }
            q = cut; // read again in the next pass, or waited for there
        }
        // A statement on a row an earlier one of the pass writes must see what that one left: it
        // starts the next pass.
        std::unordered_set<std::string> seen;
        for (std::size_t i = p; i < q; ++i) {
            std::vector<std::string> rows;
            for (const auto& row : before.rows[i - p]) rows.push_back(rowIdentity(writes[i].table, keys[i - p], row));
            if (std::any_of(rows.begin(), rows.end(), [&](const auto& id) { return seen.count(id) > 0; })) {
                q = i;
                break;
            }
            seen.insert(rows.begin(), rows.end());
        }

        std::vector<JournalEntry> entries(q - p);
        for (std::size_t i = p; i < q; ++i) {
            JournalEntry& entry = entries[i - p];
            const JournaledStatement& write = writes[i];
            entry.place = place;
            entry.table = write.table;
            entry.condition = write.condition;
            entry.statement = write.statement;
            entry.kind = kinds[i - p];
            entry.undoes = undoes;
            entry.keyColumns = std::move(keys[i - p]);
            auto& rows = before.rows[i - p];
            entry.key = entry.keyColumns.empty() || rows.empty() ? write.condition : keyText(entry.keyColumns, rows);
            entry.before = std::move(rows);
        }
        const std::vector<int64_t> ids = journal.beginMany(entries, error);
        if (ids.empty()) {
            DatabaseSession::execute(connection, "ROLLBACK");
            if (!refuseUpTo(p, q, error)) break;
            p = q;
            continue;
        }

        std::size_t sent = 0;
        bool stop = false;
        bool lost = false;    // the connection is gone: nothing more goes out on it
        bool undone = false;  // the server ended the transaction: what it held was rolled back
        std::string undoneBy; // the server's words when that happened
        for (std::size_t i = p; i < q && !stop; ++i) {
            WriteOutcome outcome = send(connection, writes[i].statement);
            outcome.entryId = ids[i - p];
            ++sent;
            if (!outcome.ok()) {
                const unsigned code = connection->lastErrorCode();
                // Sent, and then no answer: it may have written its rows before it stopped.
                if (outcomeUnknownError(code)) outcome.status = WriteStatus::Unknown;
                lost = connectionLostError(code);
                // A failed statement leaves the transaction open, unless the server rolled all of it back.
                undone = lost || !inTransaction(connection);
                if (undone) {
                    undoneBy = outcome.serverError;
                    stop = !reached(std::move(outcome));
                    break;
                }
            }
            stop = !reached(std::move(outcome));
        }
        // The statements the server took in a transaction it then ended are decided by their rows: a
        // transactional table has them rolled back, a MyISAM table kept them.
        const auto doubtAll = [&] {
            for (std::size_t k = p; k < p + sent; ++k)
                if (outcomes[k].ok()) {
                    outcomes[k].status = WriteStatus::Unknown;
                    outcomes[k].serverError = undoneBy;
                }
        };
        if (undone) doubtAll();

        // What the statements left, in one round trip; a select that fails leaves only its own image
        // empty, and the ones after it are asked again.
        std::vector<std::vector<ImageRow>> after(sent);
        std::vector<std::size_t> readers;
        reads.clear();
        for (std::size_t k = 0; k < sent && !lost; ++k) {
            if (!outcomes[p + k].ok() || entries[k].kind == JournalKind::Delete) continue;
            readers.push_back(k);
            reads.push_back(afterRead(connection, entries[k]));
        }
        for (std::size_t done = 0; done < reads.size();) {
            BatchRows rows = selectBatch(connection, std::span(reads).subspan(done));
            for (auto& one : rows.rows) after[readers[done++]] = std::move(one);
            if (done < reads.size()) ++done;
        }
        if (!lost && !DatabaseSession::execute(connection, "COMMIT")) {
            const unsigned code = connection->lastErrorCode();
            lost = connectionLostError(code);
            undoneBy = connection->lastError();
            if (outcomeUnknownError(code)) {
                // The COMMIT may have reached the server before the connection went.
                doubtAll();
            } else {
                // Not committed is not written, whatever the statements answered.
                const std::string commitError = connection->lastError();
                for (std::size_t k = 0; k < sent; ++k) {
                    if (outcomes[p + k].ok()) outcomes[p + k] = {WriteStatus::Failed, 0, commitError, {}, ids[k]};
                    after[k].clear();
                }
            }
        }
        settle(*connection, lost, std::span(entries).first(sent), std::span(outcomes).subspan(p, sent), after);

        std::vector<JournalFinish> finished(sent);
        for (std::size_t k = 0; k < sent; ++k) {
            const WriteOutcome& outcome = outcomes[p + k];
            if (entries[k].kind == JournalKind::Update) after[k] = leftByUpdate(entries[k], std::move(after[k]));
            finished[k] = {ids[k], journalOutcome(outcome.status), outcome.matched, outcome.serverError,
                           std::move(after[k])};
        }
        if (!journal.finishMany(finished, std::span(ids).subspan(sent), error))
            for (std::size_t k = 0; k < sent; ++k)
                outcomes[p + k].message += (outcomes[p + k].message.empty() ? "" : "\n") +
                                           gbk("操作已经发送到数据库，但结果没能写进操作记录：") + error;
        if (stop) break;
        p += sent;
    }
    return outcomes;
}

WriteOutcome writeJournaled(Journal& journal, const ConnectionPtr& connection, const JournalPlace& place,
                            const JournaledStatement& write, int64_t undoes) {
    auto outcomes = writeGroup(journal, connection, place, std::span(&write, 1), undoes, {});
    return outcomes.empty() ? WriteOutcome{} : std::move(outcomes.front());
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : gbk("、")) + name;
    return text;
}

void addChanged(std::vector<std::string>& names, const ImageRow& expected, const ImageRow& current) {
    for (const auto& cell : expected) {
        auto* now = imageValue(current, cell.name);
        if ((!now || *now != cell.value) && std::find(names.begin(), names.end(), cell.name) == names.end())
            names.push_back(cell.name);
    }
}

UndoPlan refuse(UndoPlan plan, const char* utf8) {
    plan.refusal = gbk(utf8);
    plan.steps.clear();
    return plan;
}

} // namespace

JournalPlace journalPlace(const ConnectionSettings& settings, SettingKey host, SettingKey database) {
    return {settings[host] + ":" + settings[SettingKey::AccSQLPort], settings[database]};
}

WriteOutcome journaledWrite(Journal& journal, const ConnectionPtr& connection, const JournalPlace& place,
                            const JournaledStatement& write) {
    return writeJournaled(journal, connection, place, write, 0);
}

std::vector<WriteOutcome> journaledWrites(Journal& journal, const ConnectionPtr& connection, const JournalPlace& place,
                                          std::span<const JournaledStatement> writes, const WriteProceed& proceed) {
    return writeGroup(journal, connection, place, writes, 0, proceed);
}

std::vector<WriteOutcome> sessionWrites(DatabaseSession& session, const ConnectionPtr& connection,
                                        const ConnectionSettings& settings, SettingKey host, SettingKey database,
                                        std::span<const JournaledStatement> writes, const WriteProceed& proceed) {
    if (const std::shared_ptr<Journal> journal = session.journal())
        return journaledWrites(*journal, connection, journalPlace(settings, host, database), writes, proceed);
    return sendEach(connection, writes, proceed);
}

Message journalMessage(std::string text) { return {std::move(text), gbk("工具提示"), MessageIcon::Error}; }

WriteOutcome sessionWrite(DatabaseSession& session, const ConnectionPtr& connection, const ConnectionSettings& settings,
                          SettingKey host, SettingKey database, const JournaledStatement& write) {
    const std::shared_ptr<Journal> journal = session.journal();
    if (!journal) return send(connection, write.statement);
    return journaledWrite(*journal, connection, journalPlace(settings, host, database), write);
}

UndoPlan planUndo(Journal& journal, DatabaseSession& session, const ConnectionSettings& settings, int64_t entryId) {
    UndoPlan plan;
    plan.entryId = entryId;
    std::string error;
    auto found = journal.entry(entryId, error);
    if (!found) {
        plan.refusal = error.empty() ? gbk("操作记录中没有这一条") : gbk("无法读取操作记录：") + error;
        return plan;
    }
    const JournalEntry& e = *found;
    if (e.kind == JournalKind::Backup) {
        plan.refusal = gbk("这是清理前的备份记录，数据请从备份库 ") + e.key + gbk(" 恢复");
        return plan;
    }
    if (e.outcome == JournalOutcome::Failed) return refuse(plan, "这次操作没有执行，无需撤销");
    if (e.keyColumns.empty()) return refuse(plan, "这张表没有主键，无法撤销");
    const auto& rows = e.kind == JournalKind::Insert ? e.after : e.before;
    if (rows.empty()) {
        if (e.kind == JournalKind::Insert) return refuse(plan, "这次恢复的结果没有记下，无法撤销");
        return refuse(plan, "这次操作没有找到任何行，无需撤销");
    }

    // The undo goes to the server and database the entry wrote to, and to no other.
    const JournalPlace current = journalPlace(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    if (current.server != e.place.server) return refuse(plan, "这条记录属于另一台数据库服务器，无法在这里撤销");
    ConnectionSettings target = settings;
    target[SettingKey::MsgSQLDB] = e.place.database;
    plan.place = {current.server, e.place.database};
    plan.connection = session.openConnection(target, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    if (!plan.connection) return refuse(plan, "连接数据库失败，无法撤销");
    const ConnectionPtr& c = plan.connection;

    const bool outcomeKnown = e.outcome == JournalOutcome::Done;
    std::vector<std::string> restored; // columns a pending update puts back
    for (const ImageRow& row : rows) {
        const std::string where = keyCondition(c, e.keyColumns, row);
        if (where.empty()) return refuse(plan, "记录中缺少主键的值，无法撤销");
        auto now = selectRows(c, "SELECT * FROM " + identifier(e.table) + " WHERE " + where);
        if (!now) {
            plan.refusal = gbk("读取当前数据失败：") + c->lastError();
            plan.steps.clear();
            return plan;
        }
        const ImageRow* currentRow = now->empty() ? nullptr : &now->front();

        if (e.kind == JournalKind::Delete) {
            if (currentRow) return refuse(plan, "这一行现在仍然存在，无法恢复");
            std::string assignments;
            for (const auto& cell : row)
                assignments += (assignments.empty() ? "" : ",") + identifier(cell.name) + "=" + literal(c, cell.value);
            plan.steps.push_back({{e.table, where, "INSERT INTO " + identifier(e.table) + " SET " + assignments}});
            continue;
        }
        if (!currentRow) return refuse(plan, "这一行已经不存在，无法撤销");

        if (e.kind == JournalKind::Insert) {
            addChanged(plan.changedColumns, row, *currentRow);
            plan.steps.push_back({{e.table, where, "DELETE FROM " + identifier(e.table) + " WHERE " + where}});
            continue;
        }

        // An update puts back the columns it changed. Without its outcome on record, every column that
        // differs now from the before-image goes back.
        const ImageRow* after = outcomeKnown ? sameRecord(e.after, row, e.keyColumns) : currentRow;
        if (!after) return refuse(plan, "这次修改后的值没有记下，无法撤销");
        if (outcomeKnown) addChanged(plan.changedColumns, *after, *currentRow);
        std::string assignments;
        for (const auto& cell : row) {
            auto* left = imageValue(*after, cell.name);
            if (left && *left == cell.value) continue;
            assignments += (assignments.empty() ? "" : ",") + identifier(cell.name) + "=" + literal(c, cell.value);
            if (!outcomeKnown && std::find(restored.begin(), restored.end(), cell.name) == restored.end())
                restored.push_back(cell.name);
        }
        if (!assignments.empty())
            plan.steps.push_back(
                {{e.table, where, "UPDATE " + identifier(e.table) + " SET " + assignments + " WHERE " + where}});
    }
    if (plan.steps.empty()) return refuse(plan, "这次修改没有改变任何值，无需撤销");

    plan.question = gbk("确定要撤销这条记录吗？\n") + e.table + " " + e.key;
    if (!journal.undoneBy(entryId, error).empty()) plan.question += gbk("\n这条记录已经撤销过。");
    if (!plan.changedColumns.empty())
        plan.question += gbk("\n这一行在这次操作之后又被修改过，这些列的值已经不同：") + joined(plan.changedColumns) +
                         gbk("。\n撤销会覆盖这些修改。");
    if (!restored.empty())
        plan.question += gbk("\n这次修改的结果没有记下，将把这些列恢复为修改前的值：") + joined(restored) + gbk("。");
    return plan;
}

UndoOutcome runUndo(Journal& journal, const UndoPlan& plan) {
    UndoOutcome outcome;
    if (!plan.refusal.empty() || plan.steps.empty()) {
        outcome.message = plan.refusal;
        return outcome;
    }
    std::string warning;
    for (const auto& step : plan.steps) {
        WriteOutcome w = writeJournaled(journal, plan.connection, plan.place, step.write, plan.entryId);
        if (w.entryId) outcome.entryIds.push_back(w.entryId);
        if (w.status == WriteStatus::Refused || w.status == WriteStatus::Unknown) {
            outcome.message = w.message;
            return outcome;
        }
        if (!w.ok()) {
            outcome.message = gbk("撤销失败：") + w.serverError;
            return outcome;
        }
        if (w.matched == 0) {
            outcome.message = gbk("撤销失败：没有找到这一行");
            return outcome;
        }
        if (!w.message.empty()) warning = w.message;
    }
    outcome.ok = true;
    outcome.message = warning.empty() ? gbk("撤销成功") : gbk("撤销成功。") + warning;
    return outcome;
}

} // namespace orvane
