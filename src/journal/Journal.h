#pragma once
// The change journal: every row the tool changes or deletes in a game database is recorded here before
// the statement goes out, together with what the statement left, so that a wrong Modify or Delete can
// be taken back.
//
// The journal is an SQLite database beside GetDataBase.ini, one per installation like the settings,
// created on first use. Every text in it is kept as the exact bytes it came with (GBK names, 0x5C trail
// bytes, NUL bytes in binary columns), and an SQL NULL stays apart from an empty text.
//
// Settings (section DataBase of GetDataBase.ini, read once at start-up, never written by the tool):
//   Journal=0              journaling off; every other value, or none, keeps it on
//   JournalKeepDays=90     entries younger than this are kept ...
//   JournalKeepEntries=... ... and so are the newest this many (100000), whichever keeps more

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace orvane {

struct JournalSettings {
    bool enabled = true;
    int keepDays = 90;
    int64_t keepEntries = 100000;
};

inline constexpr const char* kJournalFileName = "Journal.db";

// The journal settings of the settings file; a missing or unusable number keeps its default.
JournalSettings readJournalSettings(const std::filesystem::path& settingsFile);

// Where a statement went: the server ("host:port" as the connection fields name it) and the database.
struct JournalPlace {
    std::string server;
    std::string database;
    bool operator==(const JournalPlace&) const = default;
};

// One column of a recorded row: its name and its value's bytes, nothing for SQL NULL.
struct ImageCell {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const ImageCell&) const = default;
};
using ImageRow = std::vector<ImageCell>;

enum class JournalKind {
    Update = 1,
    Delete = 2,
    Insert = 3, // only undo writes one: a deleted row put back
    Backup = 4, // a whole database copied before the new-zone wipe; nothing to undo row by row
};

enum class JournalOutcome {
    Pending = 0, // recorded before sending; the outcome never arrived (the tool stopped, the journal failed)
    Done = 1,    // the server took the statement; `matched` rows
    Failed = 2,  // the server refused it, or it was lost with its transaction; `error` says why
    Unknown = 3, // the connection was lost after it went out, and the rows read back did not tell
};

struct JournalEntry {
    int64_t id = 0;
    std::time_t when = 0;
    JournalPlace place;
    std::string table;
    std::string key;       // the changed rows by their primary key ("id=12"), else the condition
    std::string condition; // the statement's condition as sent
    std::string statement;
    JournalKind kind = JournalKind::Update;
    JournalOutcome outcome = JournalOutcome::Pending;
    uint64_t matched = 0;
    std::string error;
    int64_t undoes = 0;                  // the entry this one takes back (0: none)
    std::vector<std::string> keyColumns; // the table's primary key when it was written
    std::vector<ImageRow> before, after; // the rows the condition named, before and after the statement
};

// What came of a begun entry, for finishMany.
struct JournalFinish {
    int64_t id = 0;
    JournalOutcome outcome = JournalOutcome::Pending;
    uint64_t matched = 0;
    std::string error;
    std::vector<ImageRow> after;
};

struct JournalFilter {
    std::string table; // exact table name; empty for every table
    std::string text;  // GBK text found in the table, key, statement or what changed; empty for all
};

// The value of a named column of a recorded row; nullptr when the row has no such column.
const std::optional<std::string>* imageValue(const ImageRow& row, std::string_view name);

// The row of `rows` that records the same table row as `row`: equal values in every key column.
const ImageRow* sameRecord(const std::vector<ImageRow>& rows, const ImageRow& row,
                           const std::vector<std::string>& keyColumns);

// What changed, as the journal page lists it: "column: before → after" for each column an update
// changed (NULL written as NULL), "删除" for a delete, "恢复" for a row put back, "备份到 <database>" for
// a backup. GBK.
std::string describeChanges(const JournalEntry& entry);

class Journal {
public:
    using Clock = std::function<std::time_t()>;

    // Nothing is opened here: the file is created when the first entry is written.
    Journal(std::filesystem::path file, JournalSettings settings, Clock clock = {});
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    const JournalSettings& settings() const { return m_settings; }
    bool enabled() const { return m_settings.enabled; }
    std::time_t now() const;

    // Whether an entry can be written now: the journal opens and takes its write lock. A write asks
    // this before it sends anything to the server. False with the reason in `error`.
    bool ready(std::string& error);
    // Records an entry before its statement is sent: the place, table, key, condition, statement, kind,
    // key columns, the before-image and `undoes` of `entry` are kept, the outcome is Pending. Answers
    // the new entry's id, or 0 with the reason in `error` when the journal cannot be written.
    int64_t begin(const JournalEntry& entry, std::string& error);
    // Records what came of a begun entry: outcome, matched rows or the server's error, and the rows as
    // the statement left them. False, with the reason in `error`, when the journal cannot be written.
    bool finish(int64_t id, JournalOutcome outcome, uint64_t matched, std::string_view serverError,
                const std::vector<ImageRow>& after, std::string& error);
    // begin for a group of entries in one write of the journal: all of them are recorded or none.
    // Answers their ids in order, or nothing with the reason in `error`.
    std::vector<int64_t> beginMany(std::span<const JournalEntry> entries, std::string& error);
    // finish for a group of begun entries in one write of the journal; the begun entries in `unsent`,
    // whose statements never went out, are removed again.
    bool finishMany(std::span<const JournalFinish> finished, std::span<const int64_t> unsent, std::string& error);
    // One entry saying that `database` was copied into `backupDatabase` on `server` before a wipe.
    int64_t recordBackup(const JournalPlace& place, std::string_view backupDatabase, std::string& error);
    // The same entry begun before the wipe's first delete; finish records how the wipe went (Failed,
    // with the statements that failed as its error, when any did).
    int64_t beginBackup(const JournalPlace& place, std::string_view backupDatabase, std::string& error);

    std::optional<JournalEntry> entry(int64_t id, std::string& error);
    // Entries newest first, at most `limit` of them, with their images.
    std::vector<JournalEntry> entries(const JournalFilter& filter, std::size_t limit, std::string& error);
    // The tables entries name, each once, in byte order (for the page's table filter).
    std::vector<std::string> tables(std::string& error);
    // The entries that take back `id`, newest first.
    std::vector<int64_t> undoneBy(int64_t id, std::string& error);

    // Removes entries older than keepDays unless they are among the newest keepEntries. Run at start-up;
    // a journal that does not exist yet is left uncreated. Answers the number of entries removed.
    int64_t prune(std::string& error);

    // The primary key of a table at a place, as the journaled write last looked it up: a Modify then
    // costs no look-up of its own. Nothing when it was never looked up.
    std::optional<std::vector<std::string>> knownKey(const JournalPlace& place, std::string_view table);
    void rememberKey(const JournalPlace& place, std::string_view table, std::vector<std::string> columns);

    class Statements; // prepared once per open journal

private:
    bool open(std::string& error);

    std::filesystem::path m_file;
    JournalSettings m_settings;
    Clock m_clock;
    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::unique_ptr<Statements> m_statements;
    std::map<std::string, std::vector<std::string>> m_keys; // server, database and table, NUL apart
};

// The installation's journal as start-up opens it: beside the settings file in `programDir`, with the
// settings read from it, pruned once. A prune that fails says why in `error`; the journal is handed
// out all the same, and its first write will refuse with the reason if it still cannot be written.
std::unique_ptr<Journal> startJournal(const std::filesystem::path& programDir, std::string& error);

} // namespace orvane
