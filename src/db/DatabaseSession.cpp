/*
 * Wraps the MySQL client library. DatabaseSession opens connections, runs statements on them and
 * turns result cells into typed fields, keeping the latest opened connection and the latest stored
 * result under one mutex. After execute, a caller either takes storeResult, which fetches every
 * row into a Result read with nextRow and readField, or RowStream::open, which pulls rows from the
 * server one next() at a time. Each connection remembers how it was opened, so reopen and
 * killQuery can open another like it. A thread-local stack of ConnectionWatch objects hears of
 * each connection opened on its thread.
 */
#include "db/DatabaseSession.h"

#include "db/SqlEscape.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <cstring>

namespace orvane {

// openConnection calls this on every open; call_once runs the library start-up a single time even
// when threads race.
void initDatabaseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// Codes meaning the connection itself is gone, not that the statement was refused.
bool connectionLostError(unsigned code) {
    switch (code) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case ER_CONNECTION_KILLED:
    case ER_SERVER_SHUTDOWN: return true;
    default: return false;
    }
}

// The lost-connection codes, plus a statement interrupted (as KILL QUERY does) or stopped by the
// server's statement time limit.
bool outcomeUnknownError(unsigned code) {
    return connectionLostError(code) || code == ER_QUERY_INTERRUPTED || code == ER_STATEMENT_TIMEOUT;
}

Connection::~Connection() {
    if (m_handle) mysql_close(m_handle);
}

// The library needs room for every byte escaped plus a terminator: "a'b" gets a 7-byte buffer and
// comes back as 4 bytes. On the library's error answer the connection-free sqlEscape is used
// instead.
std::string Connection::escape(std::string_view text) const {
    std::string out(text.size() * 2 + 1, '\0');
    auto n = mysql_real_escape_string(m_handle, out.data(), text.data(), static_cast<unsigned long>(text.size()));
    if (n == static_cast<unsigned long>(-1)) return sqlEscape(text);
    out.resize(n);
    return out;
}

uint64_t Connection::threadId() const { return m_handle ? mysql_thread_id(m_handle) : 0; }

namespace {
thread_local ConnectionWatch* t_watch = nullptr;
} // namespace

// Watches nest like a stack: each constructor saves the outer watch and each destructor restores
// it, so they must end in reverse order on the thread that made them.
ConnectionWatch::ConnectionWatch(Observer observer) : m_observer(std::move(observer)), m_outer(t_watch) {
    t_watch = this;
}

ConnectionWatch::~ConnectionWatch() { t_watch = m_outer; }

std::string Connection::lastError() const { return m_handle ? mysql_error(m_handle) : std::string(); }

unsigned Connection::lastErrorCode() const { return m_handle ? mysql_errno(m_handle) : 0; }

// Reads the column names and SQL types once, so that lookups by name and date conversions need no
// further library calls.
Result::Result(MYSQL_RES* res) : m_res(res) {
    m_rowCount = mysql_num_rows(res);
    m_fieldCount = mysql_num_fields(res);
    MYSQL_FIELD* fields = mysql_fetch_fields(res);
    m_fieldNames.reserve(m_fieldCount);
    m_timeKinds.reserve(m_fieldCount);
    for (unsigned i = 0; i < m_fieldCount; ++i) {
        m_fieldNames.emplace_back(fields[i].name, fields[i].name_length);
        // try_emplace keeps the first column of a name: the first equal name wins.
        m_columnByName.try_emplace(m_fieldNames.back(), static_cast<int>(i));
        SqlTimeKind kind = SqlTimeKind::Other;
        switch (fields[i].type) {
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE: kind = SqlTimeKind::Date; break;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP: kind = SqlTimeKind::DateTime; break;
        case MYSQL_TYPE_TIME: kind = SqlTimeKind::Time; break;
        default: break;
        }
        m_timeKinds.push_back(kind);
    }
}

Result::~Result() { mysql_free_result(m_res); }

// Moves the row that cell reads. The cursor stops at the row count, and each call from then on
// answers false.
bool Result::nextRow() {
    if (m_cursor >= m_rowCount) return false;
    ++m_cursor;
    return true;
}

int Result::columnIndex(std::string_view name) const {
    // A small cache keyed by the address of the name's text, so a caller passing the same string
    // again skips the map. A hit needs the same address and length and a stored name still equal
    // to the text, so a buffer reused for another name misses. A name not found is never a hit,
    // since index -1 fails the test.
    auto& slot = m_nameCache[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % m_nameCache.size()];
    if (slot.data == name.data() && slot.size == name.size() && slot.index >= 0 &&
        m_fieldNames[static_cast<std::size_t>(slot.index)] == name)
        return slot.index;
    auto it = m_columnByName.find(name);
    int index = it == m_columnByName.end() ? -1 : it->second;
    slot = {name.data(), name.size(), index};
    return index;
}

bool Result::loadRow(uint64_t index) {
    if (static_cast<int64_t>(index) == m_loadedIndex) return true;
    // Walking forward one row at a time is the common case and costs nothing; anything else seeks.
    if (index != m_nextFetch) mysql_data_seek(m_res, index);
    m_row = mysql_fetch_row(m_res);
    m_lengths = m_row ? mysql_fetch_lengths(m_res) : nullptr;
    m_nextFetch = index + 1;
    // A failed fetch leaves no row loaded, so the next request for that index fetches again.
    m_loadedIndex = m_row ? static_cast<int64_t>(index) : -1;
    return m_row != nullptr;
}

bool Result::cell(int column, std::string_view& bytes, bool& isNull) {
    // An empty result or a column outside the result answers false, leaving the caller's bytes and
    // flag as they were.
    if (m_rowCount == 0 || column < 0 || static_cast<unsigned>(column) >= m_fieldCount) return false;
    uint64_t index = m_cursor < m_rowCount ? m_cursor : m_rowCount - 1; // past the end: the last row
    if (!loadRow(index)) return false;
    const char* value = m_row[column];
    isNull = value == nullptr;
    // The length comes from the library, so bytes after a zero byte are kept; NULL gives an empty
    // view with isNull set.
    bytes = isNull ? std::string_view() : std::string_view(value, m_lengths[column]);
    return true;
}

// Streams the rows of the statement just executed instead of fetching them all. The connection
// takes no other statement until the rows are read or the stream is freed, and the stream holds
// the connection meanwhile.
std::unique_ptr<RowStream> RowStream::open(const ConnectionPtr& connection) {
    if (!connection) return nullptr;
    MYSQL_RES* res = mysql_use_result(connection->handle());
    if (!res) return nullptr;
    return std::unique_ptr<RowStream>(new RowStream(connection, res));
}

RowStream::RowStream(ConnectionPtr connection, MYSQL_RES* res) : m_connection(std::move(connection)), m_res(res) {
    m_fieldCount = mysql_num_fields(res);
    MYSQL_FIELD* fields = mysql_fetch_fields(res);
    m_fieldNames.reserve(m_fieldCount);
    for (unsigned i = 0; i < m_fieldCount; ++i) m_fieldNames.emplace_back(fields[i].name, fields[i].name_length);
}

RowStream::~RowStream() { mysql_free_result(m_res); }

int RowStream::columnIndex(std::string_view name) const {
    for (unsigned i = 0; i < m_fieldCount; ++i)
        if (m_fieldNames[i] == name) return static_cast<int>(i);
    return -1;
}

bool RowStream::next() {
    m_row = mysql_fetch_row(m_res);
    // A missing row means either the end or a failure; the connection's error code tells which,
    // and m_failed keeps the answer.
    if (!m_row) {
        m_lengths = nullptr;
        m_failed = mysql_errno(m_connection->handle()) != 0;
        return false;
    }
    m_lengths = mysql_fetch_lengths(m_res);
    return true;
}

std::string_view RowStream::cell(int column, bool& isNull) const {
    // isNull stays true whenever there is no cell, so a bad column reads as NULL with empty text.
    isNull = true;
    if (!m_row || column < 0 || static_cast<unsigned>(column) >= m_fieldCount) return {};
    const char* value = m_row[column];
    isNull = value == nullptr;
    return isNull ? std::string_view() : std::string_view(value, m_lengths[column]);
}

ConnectionPtr DatabaseSession::openConnection(const ConnectionSettings& settings, SettingKey hostKey,
                                              SettingKey dbKey) {
    initDatabaseLibrary();
    // An empty text is passed as null, which lets the client library use its own default for that
    // parameter.
    auto orNull = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    const std::string& host = settings[hostKey];
    const std::string& user = settings[SettingKey::AccSQLUser];
    const std::string& password = settings[SettingKey::AccSQLPass];
    const std::string& database = settings[dbKey];
    // A port that is no number in range, or a field with no GBK text, connects nowhere rather than
    // somewhere the operator did not name.
    const auto port = portNumber(settings[SettingKey::AccSQLPort]);

    ConnectionPtr connection;
    // With no handle nothing is opened: the answer is null, and the session's current connection
    // is cleared below.
    MYSQL* handle = port && !settings.unreadable ? mysql_init(nullptr) : nullptr;
    if (handle) {
        const std::string charset = settings.sqlCharset.empty() ? "binary" : settings.sqlCharset;
        mysql_options(handle, MYSQL_SET_CHARSET_NAME, charset.c_str());
        unsigned timeout = 10; // a host that does not answer must not freeze the tool
        mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        // Nor a server that stops answering half-way through a statement.
        mysql_options(handle, MYSQL_OPT_READ_TIMEOUT, &settings.readTimeout);
        mysql_options(handle, MYSQL_OPT_WRITE_TIMEOUT, &settings.writeTimeout);
        // With found rows, an UPDATE answers how many rows its condition matched, not how many it
        // changed: writing a row back unchanged still counts, and a key that names no row counts 0.
        if (mysql_real_connect(handle, orNull(host), orNull(user), orNull(password), orNull(database), *port, nullptr,
                               CLIENT_FOUND_ROWS))
            connection = std::make_shared<Connection>(
                handle, OpenedConnection{mysql_thread_id(handle), settings, hostKey, dbKey});
        else
            mysql_close(handle);
    }
    // The watch is told outside the lock, and only of connections that opened.
    if (connection && t_watch) t_watch->m_observer(connection->origin());
    std::lock_guard lock(m_mutex);
    // Every call replaces the current connection, and a failed open replaces it with null.
    m_connection = connection;
    return connection;
}

// A throwaway session opens the copy, so this session's current connection stays as it was; the
// thread's watch still hears of it.
ConnectionPtr DatabaseSession::reopen(const Connection& connection) {
    const OpenedConnection& origin = connection.origin();
    DatabaseSession fresh;
    return fresh.openConnection(origin.settings, origin.host, origin.database);
}

bool DatabaseSession::killQuery(const OpenedConnection& target, std::string* error) {
    // The kill's own connection is nobody's to watch or to keep: it closes when this returns.
    ConnectionWatch unwatched([](const OpenedConnection&) {});
    DatabaseSession fresh;
    ConnectionPtr connection = fresh.openConnection(target.settings, target.host, target.database);
    if (!connection) {
        if (error) *error = "no connection";
        return false;
    }
    // The thread id recorded when the target opened picks the server thread whose running
    // statement is stopped. The target connection itself stays open.
    if (execute(connection, "KILL QUERY " + std::to_string(target.threadId))) return true;
    if (error) *error = connection->lastError();
    return false;
}

void DatabaseSession::closeConnection() {
    ConnectionPtr old;
    {
        std::lock_guard lock(m_mutex);
        // Swapping under the lock and releasing old after it keeps mysql_close out of the locked
        // region.
        old.swap(m_connection);
    }
    // The handle closes here unless an operation still holds it; it closes when that one lets go.
}

ConnectionPtr DatabaseSession::currentConnection() const {
    std::lock_guard lock(m_mutex);
    return m_connection;
}

ResultPtr DatabaseSession::currentResult() const {
    std::lock_guard lock(m_mutex);
    return m_result;
}

uint64_t DatabaseSession::matchedRows(const ConnectionPtr& connection) {
    if (!connection) return 0;
    my_ulonglong n = mysql_affected_rows(connection->handle());
    // The library's -1 answer reads as 0 rows.
    return n == static_cast<my_ulonglong>(-1) ? 0 : static_cast<uint64_t>(n);
}

bool DatabaseSession::execute(const ConnectionPtr& connection, std::string_view statement) {
    if (!connection) return false;
    // The statement goes up to its terminating zero, as a C string would.
    auto zero = statement.find('\0');
    if (zero != std::string_view::npos) statement = statement.substr(0, zero);
    MYSQL* handle = connection->handle();
    // A result the caller did not collect would put the connection out of step; drop it first.
    if (mysql_field_count(handle) > 0) {
        while (MYSQL_RES* pending = mysql_store_result(handle)) mysql_free_result(pending);
    }
    return mysql_real_query(handle, statement.data(), static_cast<unsigned long>(statement.size())) == 0;
}

// A statement with no result set, or no connection, gives null, and the session's current result
// becomes null as well.
ResultPtr DatabaseSession::storeResult(const ConnectionPtr& connection) {
    ResultPtr result;
    if (connection) {
        if (MYSQL_RES* res = mysql_store_result(connection->handle())) result = std::make_shared<Result>(res);
    }
    std::lock_guard lock(m_mutex);
    m_result = result;
    return result;
}

void DatabaseSession::freeResult(ResultPtr& result) {
    if (!result) return;
    {
        std::lock_guard lock(m_mutex);
        // The session forgets the result only if it is this one, so freeing an older result leaves
        // a newer current one alone.
        if (m_result == result) m_result.reset();
    }
    result.reset();
}

namespace {

// Finds the cell for a column; false leaves the target alone.
bool locateCell(const ResultPtr& result, const Column& column, std::string_view& bytes, bool& isNull,
                int* indexOut = nullptr) {
    if (!result) return false;
    // A name that no column has gives -1, which cell refuses, so the target keeps its value.
    int index = column.byIndex ? column.index : result->columnIndex(column.name);
    if (indexOut) *indexOut = index;
    return result->cell(index, bytes, isNull);
}

template <typename T, typename Convert>
bool readConverted(const ResultPtr& result, const Column& column, T& target, Convert convert) {
    std::string_view bytes;
    bool isNull = false;
    if (!locateCell(result, column, bytes, isNull)) return false;
    // NULL gives the value-initialised type: 0, 0.0, false or an empty block.
    target = isNull ? T{} : convert(bytes);
    return true;
}

} // namespace

bool DatabaseSession::readField(const ResultPtr& result, Column column, int32_t& target) {
    return readConverted(result, column, target, fieldToInt32);
}
bool DatabaseSession::readField(const ResultPtr& result, Column column, int16_t& target) {
    return readConverted(result, column, target, fieldToInt16);
}
bool DatabaseSession::readField(const ResultPtr& result, Column column, int64_t& target) {
    return readConverted(result, column, target, fieldToInt64);
}
bool DatabaseSession::readField(const ResultPtr& result, Column column, float& target) {
    return readConverted(result, column, target,
                         [](std::string_view b) { return static_cast<float>(fieldToDouble(b)); });
}
bool DatabaseSession::readField(const ResultPtr& result, Column column, double& target) {
    return readConverted(result, column, target, fieldToDouble);
}
bool DatabaseSession::readField(const ResultPtr& result, Column column, bool& target) {
    return readConverted(result, column, target, fieldToBool);
}
bool DatabaseSession::readField(const ResultPtr& result, Column column, std::string& target) {
    std::string_view bytes;
    bool isNull = false;
    if (!locateCell(result, column, bytes, isNull)) return false;
    if (isNull) {
        target.clear();
    } else {
        auto zero = bytes.find('\0');
        // Text stops at the first zero byte: "ab\0c" gives "ab". The ByteBlock overload below
        // keeps every byte.
        target.assign(zero == std::string_view::npos ? bytes : bytes.substr(0, zero));
    }
    return true;
}
bool DatabaseSession::readField(const ResultPtr& result, Column column, ByteBlock& target) {
    return readConverted(result, column, target, [](std::string_view b) { return ByteBlock{std::string(b)}; });
}
bool DatabaseSession::readField(const ResultPtr& result, Column column, DateTime& target) {
    std::string_view bytes;
    bool isNull = false;
    int index = -1;
    if (!locateCell(result, column, bytes, isNull, &index)) return false;
    // The column's SQL type chooses the conversion: a DATE column gets midnight, a TIME column the
    // fixed date.
    target = isNull ? DateTime{} : fieldToDateTime(bytes, result->timeKind(index));
    return true;
}

bool DatabaseSession::insertRecord(const ConnectionPtr& connection, std::string_view table,
                                   std::string_view assignments) {
    std::string sql = "insert into ";
    // The assignments go in as given, so any text inside them must already be escaped. Table t
    // with "a=1" gives "insert into t set a=1".
    sql.append(table).append(" set ").append(assignments);
    return execute(connection, sql);
}

bool DatabaseSession::updateRecords(const ConnectionPtr& connection, std::string_view table,
                                    std::string_view assignments, std::string_view condition) {
    std::string sql = "update ";
    sql.append(table).append(" set ").append(assignments);
    // An empty condition leaves out the where clause, so the update reaches every row of the
    // table.
    if (!condition.empty()) sql.append(" where ").append(condition);
    return execute(connection, sql);
}

std::string DatabaseSession::escape(const ConnectionPtr& connection, std::string_view text) {
    return connection ? connection->escape(text) : sqlEscape(text);
}

void DatabaseSession::setJournal(std::shared_ptr<Journal> journal) {
    std::lock_guard lock(m_mutex);
    m_journal = std::move(journal);
}

std::shared_ptr<Journal> DatabaseSession::journal() const {
    std::lock_guard lock(m_mutex);
    return m_journal;
}

} // namespace orvane
