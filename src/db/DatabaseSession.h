#pragma once
// The database session: the current connection and the current stored result, and the operations
// every feature runs its statements through.
//
// Connections and results are held in shared ownership. An operation keeps what it obtained for its
// whole run; the session's two slots only tell the next operation which is the latest. A connection
// that is no longer current closes as soon as nobody holds it.

#include "core/TextNumbers.h"
#include "db/ConnectionSettings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct st_mysql;
struct st_mysql_res;

namespace orvane {

class Journal;

// Initialise the client library once for the process (before any thread uses it).
void initDatabaseLibrary();

// After these errors the connection is gone: whatever it had sent may or may not have been carried out,
// and a transaction it had open has ended on the server.
bool connectionLostError(unsigned code);
// After these a statement that was sent may have changed rows before it stopped: the connection was
// lost, or the statement was interrupted (KILL QUERY, a statement time limit).
bool outcomeUnknownError(unsigned code);

// Where a connection went and with what: enough to open a second connection to the same server, to
// stop what the first one runs or to find out what it left.
struct OpenedConnection {
    uint64_t threadId = 0;
    ConnectionSettings settings;
    SettingKey host = SettingKey::AccSQLHost;
    SettingKey database = SettingKey::MsgSQLDB;
};

class Connection {
public:
    explicit Connection(st_mysql* handle, OpenedConnection origin = {})
        : m_handle(handle), m_origin(std::move(origin)) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    st_mysql* handle() const { return m_handle; }
    // The server's id of this connection, as KILL and the process list name it.
    uint64_t threadId() const;
    // Escapes a text for a quoted literal with the connection's character set.
    std::string escape(std::string_view text) const;
    std::string lastError() const;
    // The client library's number of the last error (0: none).
    unsigned lastErrorCode() const;
    // How it was opened (its thread id as it was then).
    const OpenedConnection& origin() const { return m_origin; }

private:
    st_mysql* m_handle;
    OpenedConnection m_origin;
};
using ConnectionPtr = std::shared_ptr<Connection>;

// A byte block read from a field: the value's bytes with their length.
struct ByteBlock {
    std::string bytes;
};

// A column by name (the first equal name wins, byte for byte) or by 0-based index.
struct Column {
    Column(const char* n) : name(n) {}
    Column(std::string_view n) : name(n) {}
    Column(const std::string& n) : name(n) {}
    Column(int i) : index(i), byIndex(true) {}
    std::string_view name;
    int index = -1;
    bool byIndex = false;
};

class Result {
public:
    explicit Result(st_mysql_res* res);
    ~Result();
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    uint64_t rowCount() const { return m_rowCount; }
    unsigned fieldCount() const { return m_fieldCount; }
    const std::string& fieldName(unsigned i) const { return m_fieldNames[i]; }
    // Fetches the row at the cursor and moves past it; false when there was no row.
    bool nextRow();
    void firstRow() { m_cursor = 0; }
    uint64_t cursor() const { return m_cursor; }

    // Column index by name, -1 when none.
    int columnIndex(std::string_view name) const;
    // The bytes of a cell of the row at the cursor (the last row when past the end). False when the
    // result has no rows or the column is out of range.
    bool cell(int column, std::string_view& bytes, bool& isNull);
    SqlTimeKind timeKind(int column) const { return m_timeKinds[static_cast<std::size_t>(column)]; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    bool loadRow(uint64_t index);

    // Loaders read the same names row after row, usually from the same literals: a small cache keyed by
    // the name's address skips hashing. A hit is confirmed against the field's own name, so a reused
    // buffer holding another name never gets the wrong column.
    struct CachedName {
        const char* data = nullptr;
        std::size_t size = 0;
        int index = -1;
    };
    mutable std::array<CachedName, 64> m_nameCache{};

    st_mysql_res* m_res;
    uint64_t m_rowCount = 0;
    unsigned m_fieldCount = 0;
    std::vector<std::string> m_fieldNames;
    std::vector<SqlTimeKind> m_timeKinds;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> m_columnByName;
    uint64_t m_cursor = 0;
    uint64_t m_nextFetch = 0;   // the row mysql_fetch_row hands out next
    int64_t m_loadedIndex = -1; // the row held in m_row
    char** m_row = nullptr;
    unsigned long* m_lengths = nullptr;
};
using ResultPtr = std::shared_ptr<Result>;

// The rows of the last statement read one at a time as the server sends them, nothing buffered: for
// reading a large result once, front to back. The connection carries nothing else until the stream is
// gone; a stream closed before its end reads the rest of the rows off the connection first.
class RowStream {
public:
    // The stream of the connection's last statement; nullptr when it has no result.
    static std::unique_ptr<RowStream> open(const ConnectionPtr& connection);
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    unsigned fieldCount() const { return m_fieldCount; }
    // Column index by name (the first equal name wins), -1 when none.
    int columnIndex(std::string_view name) const;
    // Moves to the next row; false at the end of the rows or when the read failed (see failed()).
    bool next();
    bool failed() const { return m_failed; }
    // A cell of the current row: its bytes, or isNull.
    std::string_view cell(int column, bool& isNull) const;

private:
    RowStream(ConnectionPtr connection, st_mysql_res* res);
    ConnectionPtr m_connection;
    st_mysql_res* m_res;
    unsigned m_fieldCount = 0;
    std::vector<std::string> m_fieldNames;
    char** m_row = nullptr;
    unsigned long* m_lengths = nullptr;
    bool m_failed = false;
};

// While it lives, every connection that DatabaseSession::openConnection opens on this thread is told to
// the observer (on this thread). Watches nest: the innermost one is told.
class ConnectionWatch {
public:
    using Observer = std::function<void(const OpenedConnection&)>;
    explicit ConnectionWatch(Observer observer);
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

private:
    friend class DatabaseSession;
    Observer m_observer;
    ConnectionWatch* m_outer;
};

class DatabaseSession {
public:
    DatabaseSession() = default;
    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;

    // Connects with the port, the host named by hostKey, the user, the password and the database named
    // by dbKey. Success makes it the current connection; failure empties the slot and answers nullptr.
    ConnectionPtr openConnection(const ConnectionSettings& settings, SettingKey hostKey, SettingKey dbKey);
    void closeConnection();
    ConnectionPtr currentConnection() const;
    ResultPtr currentResult() const;

    static bool execute(const ConnectionPtr& connection, std::string_view statement);
    // The rows the last UPDATE matched (whether or not it changed them), or the rows the last INSERT
    // or DELETE touched; 0 without a connection.
    static uint64_t matchedRows(const ConnectionPtr& connection);
    // The whole result of the last statement, which becomes the current result; nullptr when none.
    ResultPtr storeResult(const ConnectionPtr& connection);
    void freeResult(ResultPtr& result);

    static uint64_t rowCount(const ResultPtr& result) { return result ? result->rowCount() : 0; }
    static bool nextRow(const ResultPtr& result) { return result && result->nextRow(); }
    static void firstRow(const ResultPtr& result) {
        if (result) result->firstRow();
    }

    // The value of a column of the row at the cursor, converted to the target's type. False, with the
    // target unchanged, when there is no row or no such column; SQL NULL gives the empty value.
    static bool readField(const ResultPtr& result, Column column, int32_t& target);
    static bool readField(const ResultPtr& result, Column column, int16_t& target);
    static bool readField(const ResultPtr& result, Column column, int64_t& target);
    static bool readField(const ResultPtr& result, Column column, float& target);
    static bool readField(const ResultPtr& result, Column column, double& target);
    static bool readField(const ResultPtr& result, Column column, bool& target);
    static bool readField(const ResultPtr& result, Column column, std::string& target);
    static bool readField(const ResultPtr& result, Column column, ByteBlock& target);
    static bool readField(const ResultPtr& result, Column column, DateTime& target);

    // A new connection opened as `connection` was, current in no session. nullptr when it cannot be made.
    static ConnectionPtr reopen(const Connection& connection);

    // Stops the statement the connection runs: KILL QUERY over a fresh connection to the same server
    // (the session's current connection stays as it is). The stopped statement fails with the server's
    // error; the connection itself stays open. False, with the reason, when the kill could not be sent.
    static bool killQuery(const OpenedConnection& target, std::string* error = nullptr);

    // "insert into <table> set <assignments>"
    static bool insertRecord(const ConnectionPtr& connection, std::string_view table, std::string_view assignments);
    // "update <table> set <assignments>" and " where <condition>" when there is one.
    static bool updateRecords(const ConnectionPtr& connection, std::string_view table, std::string_view assignments,
                              std::string_view condition);

    // Escapes with the connection's character set (the byte-wise escaper without a connection).
    static std::string escape(const ConnectionPtr& connection, std::string_view text);

    // The change journal every row-changing write of the editors goes through (see
    // journal/JournaledWrite.h). The program sets it once at start-up; a session without one (a test's,
    // a benchmark's) sends its writes unrecorded.
    void setJournal(std::shared_ptr<Journal> journal);
    std::shared_ptr<Journal> journal() const;

private:
    mutable std::mutex m_mutex;
    ConnectionPtr m_connection;
    ResultPtr m_result;
    std::shared_ptr<Journal> m_journal;
};

} // namespace orvane
