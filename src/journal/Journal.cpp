#include "journal/Journal.h"

#include "core/Gbk.h"
#include "core/IniFile.h"
#include "core/TextNumbers.h"
#include "db/ConnectionSettings.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <utility>

namespace orvane {

// Every entry runs the same few statements; preparing them once keeps an entry's cost to its writes.
class Journal::Statements {
public:
    explicit Statements(sqlite3* db) : m_db(db) {}
    ~Statements() {
        for (auto& kept : m_kept) sqlite3_finalize(kept.second);
    }
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;

    sqlite3* db() const { return m_db; }
    // The kept statement for a text, prepared on first use; nullptr when it does not prepare.
    sqlite3_stmt* get(const std::string& sql) {
        if (auto it = m_kept.find(sql); it != m_kept.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        m_kept.emplace(sql, stmt);
        return stmt;
    }

private:
    sqlite3* m_db;
    std::map<std::string, sqlite3_stmt*> m_kept;
};

namespace {

// The layout this build writes. A journal with a higher number comes from a newer tool and is left
// alone rather than written in a shape that tool would not expect.
constexpr int kSchemaVersion = 1;

// Texts are BLOBs so that SQLite never touches their bytes; `value` NULL is SQL NULL, x'' is empty.
// A prune removes the oldest entries and always keeps the newest, so an id is never handed out twice
// and `undoes` can never point at a stranger.
constexpr const char* kSchema = R"(
CREATE TABLE entry (
  id        INTEGER PRIMARY KEY,
  at        INTEGER NOT NULL,
  server    BLOB NOT NULL,
  db        BLOB NOT NULL,
  tbl       BLOB NOT NULL,
  rowkey    BLOB NOT NULL,
  cond      BLOB NOT NULL,
  statement BLOB NOT NULL,
  kind      INTEGER NOT NULL,
  outcome   INTEGER NOT NULL DEFAULT 0,
  matched   INTEGER NOT NULL DEFAULT 0,
  error     BLOB NOT NULL DEFAULT x'',
  undoes    INTEGER NOT NULL DEFAULT 0,
  keycols   BLOB NOT NULL
);
CREATE INDEX entry_by_table ON entry(tbl, id);
CREATE INDEX entry_by_undoes ON entry(undoes) WHERE undoes <> 0;
CREATE TABLE image (
  entry INTEGER NOT NULL REFERENCES entry(id) ON DELETE CASCADE,
  phase INTEGER NOT NULL,
  row   INTEGER NOT NULL,
  col   INTEGER NOT NULL,
  name  BLOB NOT NULL,
  value BLOB,
  PRIMARY KEY (entry, phase, row, col)
) WITHOUT ROWID;
PRAGMA user_version = 1;
)";

constexpr int kBefore = 0;
constexpr int kAfter = 1;

// A prepared statement: its own, finalized at the end, or one of the journal's kept statements, reset
// for its next use.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_owned(true) {
        m_ok = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK;
    }
    explicit Statement(sqlite3_stmt* kept) : m_stmt(kept), m_ok(kept != nullptr), m_owned(false) {}
    ~Statement() {
        if (m_owned) {
            sqlite3_finalize(m_stmt);
        } else if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_ok; }
    void bind(int i, int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    void bind(int i, std::string_view bytes) {
        // A null pointer would bind NULL; an empty text must stay an empty text.
        static const char empty = 0;
        sqlite3_bind_blob(m_stmt, i, bytes.data() ? bytes.data() : &empty, static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    }
    void bind(int i, const std::optional<std::string>& value) {
        if (value)
            bind(i, std::string_view(*value));
        else
            sqlite3_bind_null(m_stmt, i);
    }
    // Bytes that stay as they are until the statement has run.
    void bindKept(int i, const std::string& bytes) {
        sqlite3_bind_blob(m_stmt, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    }
    void bindKept(int i, const std::optional<std::string>& value) {
        if (value)
            bindKept(i, *value);
        else
            sqlite3_bind_null(m_stmt, i);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(m_stmt); }
    bool run() {
        int rc = step();
        sqlite3_reset(m_stmt);
        return rc == SQLITE_DONE;
    }
    void reset() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    int64_t integer(int i) const { return sqlite3_column_int64(m_stmt, i); }
    std::optional<std::string> value(int i) const {
        if (sqlite3_column_type(m_stmt, i) == SQLITE_NULL) return std::nullopt;
        auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
        int size = sqlite3_column_bytes(m_stmt, i);
        return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
    }
    std::string bytes(int i) const { return value(i).value_or(std::string()); }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = false;
    bool m_owned = false;
};

std::string sqliteError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqliteError(db);
    sqlite3_free(message);
    return false;
}

// A write transaction that rolls back unless committed.
class Transaction {
public:
    Transaction(sqlite3* db, std::string& error) : m_db(db), m_error(error) {
        m_open = exec(db, "BEGIN IMMEDIATE", error);
    }
    ~Transaction() {
        if (m_open) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool open() const { return m_open; }
    bool commit() {
        if (!m_open) return false;
        // A failed COMMIT (disk full at the last moment) leaves the transaction to the destructor.
        if (!exec(m_db, "COMMIT", m_error)) return false;
        m_open = false;
        return true;
    }
    bool fail() {
        m_error = sqliteError(m_db);
        return false;
    }

private:
    sqlite3* m_db;
    std::string& m_error;
    bool m_open = false;
};

std::string joinLines(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\n';
        out += parts[i];
    }
    return out;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

// The cells of an image go in many to a statement: the journal's cost is mostly one step per row.
constexpr std::size_t kCellsPerInsert = 256;

bool insertImages(Journal::Statements& kept, int64_t id, int phase, const std::vector<ImageRow>& rows) {
    struct Place {
        std::size_t row, col;
    };
    std::vector<Place> cells;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) cells.push_back({r, c});
    for (std::size_t first = 0; first < cells.size(); first += kCellsPerInsert) {
        const std::size_t count = std::min(kCellsPerInsert, cells.size() - first);
        std::string sql = "INSERT INTO image(entry, phase, row, col, name, value) VALUES";
        for (std::size_t k = 0; k < count; ++k) sql += k ? ",(?,?,?,?,?,?)" : "(?,?,?,?,?,?)";
        Statement insert(kept.get(sql));
        if (!insert.ok()) return false;
        for (std::size_t k = 0; k < count; ++k) {
            const Place& at = cells[first + k];
            const ImageCell& cell = rows[at.row][at.col];
            const int n = static_cast<int>(k * 6);
            insert.bind(n + 1, id);
            insert.bind(n + 2, phase);
            insert.bind(n + 3, static_cast<int64_t>(at.row));
            insert.bind(n + 4, static_cast<int64_t>(at.col));
            // The rows outlive the statement's run: their bytes need no copy.
            insert.bindKept(n + 5, cell.name);
            insert.bindKept(n + 6, cell.value);
        }
        if (!insert.run()) return false;
    }
    return true;
}

// One begun entry with its before-image; 0 when it could not be written.
int64_t insertEntry(Journal::Statements& kept, int64_t at, const JournalEntry& e) {
    Statement insert(kept.get("INSERT INTO entry(at, server, db, tbl, rowkey, cond, statement, kind, "
                              "undoes, keycols) VALUES(?,?,?,?,?,?,?,?,?,?)"));
    if (!insert.ok()) return 0;
    insert.bind(1, at);
    insert.bind(2, std::string_view(e.place.server));
    insert.bind(3, std::string_view(e.place.database));
    insert.bind(4, std::string_view(e.table));
    insert.bind(5, std::string_view(e.key));
    insert.bind(6, std::string_view(e.condition));
    insert.bind(7, std::string_view(e.statement));
    insert.bind(8, static_cast<int64_t>(e.kind));
    insert.bind(9, e.undoes);
    insert.bind(10, std::string_view(joinLines(e.keyColumns)));
    if (!insert.run()) return 0;
    const int64_t id = sqlite3_last_insert_rowid(kept.db());
    return insertImages(kept, id, kBefore, e.before) ? id : 0;
}

// The outcome of a begun entry and its after-image.
bool recordOutcome(Journal::Statements& kept, int64_t id, JournalOutcome outcome, uint64_t matched,
                   std::string_view serverError, const std::vector<ImageRow>& after) {
    Statement update(kept.get("UPDATE entry SET outcome=?, matched=?, error=? WHERE id=?"));
    if (!update.ok()) return false;
    update.bind(1, static_cast<int64_t>(outcome));
    update.bind(2, static_cast<int64_t>(matched));
    update.bind(3, serverError);
    update.bind(4, id);
    return update.run() && insertImages(kept, id, kAfter, after);
}

constexpr const char* kEntryColumns =
    "SELECT id, at, server, db, tbl, rowkey, cond, statement, kind, outcome, matched, error, undoes, keycols "
    "FROM entry ";

JournalEntry readEntry(const Statement& s) {
    JournalEntry e;
    e.id = s.integer(0);
    e.when = static_cast<std::time_t>(s.integer(1));
    e.place = {s.bytes(2), s.bytes(3)};
    e.table = s.bytes(4);
    e.key = s.bytes(5);
    e.condition = s.bytes(6);
    e.statement = s.bytes(7);
    e.kind = static_cast<JournalKind>(s.integer(8));
    e.outcome = static_cast<JournalOutcome>(s.integer(9));
    e.matched = static_cast<uint64_t>(s.integer(10));
    e.error = s.bytes(11);
    e.undoes = s.integer(12);
    e.keyColumns = splitLines(s.bytes(13));
    return e;
}

bool readImages(Journal::Statements& kept, JournalEntry& e) {
    Statement select(kept.get("SELECT phase, row, name, value FROM image WHERE entry=? ORDER BY phase, row, col"));
    if (!select.ok()) return false;
    select.bind(1, e.id);
    int rc;
    while ((rc = select.step()) == SQLITE_ROW) {
        auto& rows = select.integer(0) == kBefore ? e.before : e.after;
        auto row = static_cast<std::size_t>(select.integer(1));
        if (rows.size() <= row) rows.resize(row + 1);
        rows[row].push_back({select.bytes(2), select.value(3)});
    }
    if (rc != SQLITE_DONE) return false;
    // An update's after-image keeps only the key and the cells it changed: the rest is the row before.
    if (e.kind == JournalKind::Update && !e.keyColumns.empty())
        for (ImageRow& row : e.after)
            if (const ImageRow* before = sameRecord(e.before, row, e.keyColumns)) {
                ImageRow whole = *before;
                for (auto& cell : row) {
                    auto at = std::find_if(whole.begin(), whole.end(),
                                           [&](const ImageCell& c) { return c.name == cell.name; });
                    if (at == whole.end())
                        whole.push_back(std::move(cell));
                    else
                        at->value = std::move(cell.value);
                }
                row = std::move(whole);
            }
    return true;
}

std::string shown(const std::optional<std::string>& value) { return value ? *value : std::string("NULL"); }

} // namespace

JournalSettings readJournalSettings(const std::filesystem::path& settingsFile) {
    JournalSettings s;
    auto read = [&](const char* key) { return trimSpaces(readProfileString(settingsFile, kSettingsSection, key)); };
    s.enabled = read("Journal") != "0";
    if (auto days = read("JournalKeepDays"); !days.empty() && fieldToInt64(days) > 0)
        s.keepDays = static_cast<int>(std::min<int64_t>(fieldToInt64(days), 1000000));
    if (auto count = read("JournalKeepEntries"); !count.empty() && fieldToInt64(count) > 0)
        s.keepEntries = fieldToInt64(count);
    return s;
}

const std::optional<std::string>* imageValue(const ImageRow& row, std::string_view name) {
    for (const auto& cell : row)
        if (cell.name == name) return &cell.value;
    return nullptr;
}

const ImageRow* sameRecord(const std::vector<ImageRow>& rows, const ImageRow& row,
                           const std::vector<std::string>& keyColumns) {
    if (keyColumns.empty()) return nullptr;
    for (const auto& candidate : rows) {
        bool same = true;
        for (const auto& key : keyColumns) {
            auto* a = imageValue(row, key);
            auto* b = imageValue(candidate, key);
            same = same && a && b && *a == *b;
        }
        if (same) return &candidate;
    }
    return nullptr;
}

std::string describeChanges(const JournalEntry& e) {
    switch (e.kind) {
    case JournalKind::Backup: return gbk("备份到 ") + e.key;
    case JournalKind::Delete:
    case JournalKind::Insert:
    case JournalKind::Update: break;
    }
    if (e.outcome == JournalOutcome::Failed) return gbk("失败：") + e.error;
    if (e.outcome == JournalOutcome::Pending) return gbk("结果未记录");
    if (e.outcome == JournalOutcome::Unknown) return gbk("结果未知");
    if (e.kind == JournalKind::Delete) return gbk("删除");
    if (e.kind == JournalKind::Insert) return gbk("恢复");

    std::string text;
    for (std::size_t r = 0; r < e.before.size(); ++r) {
        // A table without a key gives its rows back in the order it read them.
        const ImageRow* after = e.keyColumns.empty() ? (r < e.after.size() ? &e.after[r] : nullptr)
                                                     : sameRecord(e.after, e.before[r], e.keyColumns);
        if (!after) continue;
        for (const auto& cell : e.before[r]) {
            auto* now = imageValue(*after, cell.name);
            if (!now || *now == cell.value) continue;
            if (!text.empty()) text += "; ";
            text += cell.name + ": " + shown(cell.value) + gbk(" → ") + shown(*now);
        }
    }
    return text.empty() ? gbk("无变化") : text;
}

Journal::Journal(std::filesystem::path file, JournalSettings settings, Clock clock)
    : m_file(std::move(file)), m_settings(settings), m_clock(std::move(clock)) {}

Journal::~Journal() {
    m_statements.reset(); // finalized before the close
    sqlite3_close_v2(m_db);
}

std::time_t Journal::now() const { return m_clock ? m_clock() : std::time(nullptr); }

bool Journal::open(std::string& error) {
    if (m_db) return true;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(m_file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = sqliteError(db);
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    // WAL: one write per entry instead of a rollback file and its syncs; the before-image is on disk
    // before the statement goes out (a crash of the tool loses nothing committed). A sync writes
    // megabytes of images: the log is copied into the file (and synced) every 16 MB rather than every
    // 4, and cut back to 4 MB afterwards. Foreign keys stay unchecked: checking each image cell's entry
    // costs a sync a fifth of its journal time, and the images of a removed entry are removed with it
    // by hand.
    bool ok = exec(db,
                   "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF; "
                   "PRAGMA wal_autocheckpoint=4000; PRAGMA journal_size_limit=4194304",
                   error);
    int version = -1;
    if (ok) {
        Statement v(db, "PRAGMA user_version");
        ok = v.ok() && v.step() == SQLITE_ROW;
        if (ok)
            version = static_cast<int>(v.integer(0));
        else
            error = sqliteError(db);
    }
    if (ok && version == 0) ok = exec(db, "BEGIN IMMEDIATE", error);
    if (ok && version == 0) {
        // Another copy of the tool may have created it between the two looks.
        Statement again(db, "PRAGMA user_version");
        ok = again.ok() && again.step() == SQLITE_ROW;
        if (ok && again.integer(0) == 0) ok = exec(db, kSchema, error);
        if (ok) ok = exec(db, "COMMIT", error);
        if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (ok) version = kSchemaVersion;
    }
    if (ok && version > kSchemaVersion) {
        error = "journal version " + std::to_string(version) + " is newer than this tool's " +
                std::to_string(kSchemaVersion);
        ok = false;
    }
    if (!ok) {
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    m_statements = std::make_unique<Statements>(db);
    return true;
}

bool Journal::ready(std::string& error) {
    std::lock_guard lock(m_mutex);
    if (!open(error)) return false;
    // BEGIN IMMEDIATE takes the lock a write needs: it fails on a read-only file or folder, and when
    // another program holds the journal beyond the busy timeout.
    Transaction tx(m_db, error);
    return tx.open();
}

int64_t Journal::begin(const JournalEntry& e, std::string& error) {
    const std::vector<int64_t> ids = beginMany(std::span(&e, 1), error);
    return ids.empty() ? 0 : ids.front();
}

std::vector<int64_t> Journal::beginMany(std::span<const JournalEntry> entries, std::string& error) {
    std::vector<int64_t> ids;
    std::lock_guard lock(m_mutex);
    if (!open(error)) return ids;
    Transaction tx(m_db, error);
    if (!tx.open()) return ids;
    ids.reserve(entries.size());
    const int64_t at = now();
    for (const JournalEntry& e : entries) {
        const int64_t id = insertEntry(*m_statements, at, e);
        if (!id) {
            tx.fail();
            return {};
        }
        ids.push_back(id);
    }
    if (!tx.commit()) ids.clear();
    return ids;
}

bool Journal::finish(int64_t id, JournalOutcome outcome, uint64_t matched, std::string_view serverError,
                     const std::vector<ImageRow>& after, std::string& error) {
    std::lock_guard lock(m_mutex);
    if (!open(error)) return false;
    Transaction tx(m_db, error);
    if (!tx.open()) return false;
    if (!recordOutcome(*m_statements, id, outcome, matched, serverError, after)) return tx.fail();
    return tx.commit();
}

bool Journal::finishMany(std::span<const JournalFinish> finished, std::span<const int64_t> unsent, std::string& error) {
    std::lock_guard lock(m_mutex);
    if (!open(error)) return false;
    Transaction tx(m_db, error);
    if (!tx.open()) return false;
    for (const JournalFinish& f : finished)
        if (!recordOutcome(*m_statements, f.id, f.outcome, f.matched, f.error, f.after)) return tx.fail();
    if (!unsent.empty()) {
        for (const char* sql : {"DELETE FROM image WHERE entry=?", "DELETE FROM entry WHERE id=?"}) {
            Statement remove(m_statements->get(sql));
            if (!remove.ok()) return tx.fail();
            for (int64_t id : unsent) {
                remove.reset();
                remove.bind(1, id);
                if (!remove.run()) return tx.fail();
            }
        }
    }
    return tx.commit();
}

int64_t Journal::beginBackup(const JournalPlace& place, std::string_view backupDatabase, std::string& error) {
    JournalEntry e;
    e.place = place;
    e.kind = JournalKind::Backup;
    e.key = std::string(backupDatabase);
    e.statement = "CREATE DATABASE `" + std::string(backupDatabase) + "`";
    return begin(e, error);
}

int64_t Journal::recordBackup(const JournalPlace& place, std::string_view backupDatabase, std::string& error) {
    int64_t id = beginBackup(place, backupDatabase, error);
    if (id && !finish(id, JournalOutcome::Done, 0, {}, {}, error)) return 0;
    return id;
}

namespace {
std::string keyCacheName(const JournalPlace& place, std::string_view table) {
    std::string name = place.server;
    name.append(1, '\0').append(place.database).append(1, '\0').append(table);
    return name;
}
} // namespace

std::optional<std::vector<std::string>> Journal::knownKey(const JournalPlace& place, std::string_view table) {
    std::lock_guard lock(m_mutex);
    auto it = m_keys.find(keyCacheName(place, table));
    if (it == m_keys.end()) return std::nullopt;
    return it->second;
}

void Journal::rememberKey(const JournalPlace& place, std::string_view table, std::vector<std::string> columns) {
    std::lock_guard lock(m_mutex);
    m_keys[keyCacheName(place, table)] = std::move(columns);
}

std::optional<JournalEntry> Journal::entry(int64_t id, std::string& error) {
    std::lock_guard lock(m_mutex);
    if (!open(error)) return std::nullopt;
    Statement select(m_statements->get(std::string(kEntryColumns) + "WHERE id=?"));
    if (!select.ok()) {
        error = sqliteError(m_db);
        return std::nullopt;
    }
    select.bind(1, id);
    int rc = select.step();
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) error = sqliteError(m_db);
        return std::nullopt;
    }
    JournalEntry e = readEntry(select);
    if (!readImages(*m_statements, e)) {
        error = sqliteError(m_db);
        return std::nullopt;
    }
    return e;
}

std::vector<JournalEntry> Journal::entries(const JournalFilter& filter, std::size_t limit, std::string& error) {
    std::vector<JournalEntry> out;
    std::lock_guard lock(m_mutex);
    // An empty page for a journal nobody has written yet, without creating it.
    if (!m_db && !std::filesystem::exists(m_file)) return out;
    if (!open(error)) return out;
    std::string sql = kEntryColumns;
    if (!filter.table.empty()) sql += "WHERE tbl=? ";
    sql += "ORDER BY id DESC";
    Statement select(m_statements->get(sql));
    if (!select.ok()) {
        error = sqliteError(m_db);
        return out;
    }
    if (!filter.table.empty()) select.bind(1, std::string_view(filter.table));
    int rc;
    while (out.size() < limit && (rc = select.step()) == SQLITE_ROW) {
        JournalEntry e = readEntry(select);
        if (!readImages(*m_statements, e)) {
            error = sqliteError(m_db);
            return out;
        }
        if (!filter.text.empty()) {
            // GBK-aware: an ASCII letter typed as the filter never matches the trail byte of a character.
            auto has = [&](std::string_view text) { return gbkFind(text, filter.text) != std::string_view::npos; };
            if (!has(e.table) && !has(e.key) && !has(e.statement) && !has(describeChanges(e))) continue;
        }
        out.push_back(std::move(e));
    }
    if (out.size() < limit && rc != SQLITE_DONE) error = sqliteError(m_db);
    return out;
}

std::vector<std::string> Journal::tables(std::string& error) {
    std::vector<std::string> names;
    std::lock_guard lock(m_mutex);
    if (!m_db && !std::filesystem::exists(m_file)) return names;
    if (!open(error)) return names;
    // Backups name no table.
    Statement select(m_statements->get("SELECT DISTINCT tbl FROM entry WHERE length(tbl)>0 ORDER BY tbl"));
    if (!select.ok()) {
        error = sqliteError(m_db);
        return names;
    }
    while (select.step() == SQLITE_ROW) names.push_back(select.bytes(0));
    return names;
}

std::vector<int64_t> Journal::undoneBy(int64_t id, std::string& error) {
    std::vector<int64_t> ids;
    std::lock_guard lock(m_mutex);
    if (!open(error)) return ids;
    Statement select(m_statements->get("SELECT id FROM entry WHERE undoes=? ORDER BY id DESC"));
    if (!select.ok()) {
        error = sqliteError(m_db);
        return ids;
    }
    select.bind(1, id);
    while (select.step() == SQLITE_ROW) ids.push_back(select.integer(0));
    return ids;
}

int64_t Journal::prune(std::string& error) {
    std::lock_guard lock(m_mutex);
    if (!m_db && !std::filesystem::exists(m_file)) return 0;
    if (!open(error)) return 0;
    // An entry goes only when it is both too old and not among the newest keepEntries; with fewer
    // entries than that the subquery is NULL and nothing goes. Its images go first, in the same write.
    const std::string pruned = "at < ?1 AND id <= (SELECT id FROM entry ORDER BY id DESC LIMIT 1 OFFSET ?2)";
    Transaction tx(m_db, error);
    if (!tx.open()) return 0;
    int64_t removed = 0;
    for (const std::string& sql : {"DELETE FROM image WHERE entry IN (SELECT id FROM entry WHERE " + pruned + ")",
                                   "DELETE FROM entry WHERE " + pruned}) {
        Statement remove(m_statements->get(sql));
        if (!remove.ok()) return tx.fail();
        remove.bind(1, static_cast<int64_t>(now()) - static_cast<int64_t>(m_settings.keepDays) * 86400);
        remove.bind(2, m_settings.keepEntries);
        if (!remove.run()) return tx.fail();
        removed = sqlite3_changes(m_db);
    }
    return tx.commit() ? removed : 0;
}

std::unique_ptr<Journal> startJournal(const std::filesystem::path& programDir, std::string& error) {
    auto journal =
        std::make_unique<Journal>(programDir / kJournalFileName, readJournalSettings(programDir / kSettingsFileName));
    journal->prune(error);
    return journal;
}

} // namespace orvane
