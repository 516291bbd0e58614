#include "TestSupport.h"
#include "db/DatabaseSession.h"
#include "db/SqlEscape.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace orvane;
using orvane::test::hex;
using orvane::test::queryValue;

namespace {

class SessionDb : public ::testing::Test {
protected:
    void SetUp() override {
        game = test::connectGame(session);
        ASSERT_TRUE(DatabaseSession::execute(game, "drop table if exists t_latin1, t_gbk, t_values"));
        ASSERT_TRUE(DatabaseSession::execute(
            game, "create table t_latin1 (id int primary key, name varchar(32)) default charset=latin1"));
        ASSERT_TRUE(DatabaseSession::execute(
            game, "create table t_gbk (id int primary key, name varchar(32)) default charset=gbk"));
    }
    void TearDown() override { DatabaseSession::execute(game, "drop table if exists t_latin1, t_gbk, t_values"); }

    DatabaseSession session;
    ConnectionPtr game;
};

} // namespace

// GBK text must reach the server and come back byte for byte, whatever the table's character set and
// whatever the bytes look like to a single-byte reader (a trail byte 5C is a backslash, 27 a quote).
// A gbk table refuses byte sequences that are no GBK (BF 27, a lone 80): the statement then fails and
// the row keeps its old value, it is never stored altered.
TEST_F(SessionDb, GbkBytesRoundTripThroughLatin1AndGbkTables) {
    struct Sample {
        std::string bytes;
        bool validGbk;
    } samples[] = {{"\xD5\x5C", true}, {"\xBF\x27", false}, {"\x80", false},
                   {"\xD1\xA1", true}, {"\xBD\xA3", true},  {"plain", true}};
    for (const char* table : {"t_latin1", "t_gbk"}) {
        const bool gbkTable = std::string(table) == "t_gbk";
        int id = 0;
        for (const auto& sample : samples) {
            const std::string where = "id=" + std::to_string(++id);
            SCOPED_TRACE(std::string(table) + " " + hex(sample.bytes));
            ASSERT_TRUE(DatabaseSession::insertRecord(game, table, where + ",name='old'"));
            bool stored = DatabaseSession::updateRecords(
                game, table, "name='" + DatabaseSession::escape(game, sample.bytes) + "'", where);
            const std::string expected = (stored ? sample.bytes : "old");
            EXPECT_EQ(stored, sample.validGbk || !gbkTable) << game->lastError();
            EXPECT_EQ(queryValue(game, std::string("select hex(name) from ") + table + " where " + where),
                      hex(expected));
            ASSERT_TRUE(DatabaseSession::execute(game, std::string("select name from ") + table + " where " + where));
            auto result = session.storeResult(game);
            std::string back;
            ASSERT_TRUE(DatabaseSession::readField(result, "name", back));
            EXPECT_EQ(back, expected);
            if (!stored) continue;
            // And through insertRecord as well.
            ASSERT_TRUE(DatabaseSession::insertRecord(game, table,
                                                      "id=" + std::to_string(100 + id) + ",name='" +
                                                          DatabaseSession::escape(game, sample.bytes) + "'"));
            EXPECT_EQ(queryValue(game, std::string("select hex(name) from ") + table +
                                           " where id=" + std::to_string(100 + id)),
                      hex(sample.bytes));
        }
    }
}

TEST_F(SessionDb, HostileTextsChangeNoOtherRow) {
    for (int id = 1; id <= 3; ++id)
        ASSERT_TRUE(DatabaseSession::insertRecord(game, "t_latin1", "id=" + std::to_string(id) + ",name='keep'"));
    const std::string hostile[] = {"it's", "back\\slash", "1 or 1=1", "x' or '1'='1", "\xBF\x27 or 1=1 -- "};
    for (const auto& text : hostile) {
        ASSERT_TRUE(DatabaseSession::updateRecords(game, "t_latin1",
                                                   "name='" + DatabaseSession::escape(game, text) + "'", "id=2"));
        EXPECT_EQ(queryValue(game, "select name from t_latin1 where id=2"), text);
        EXPECT_EQ(queryValue(game, "select count(*) from t_latin1 where name='keep'"), "2") << text;
    }
    // The pure escaper gives the same statement text the connection's escaper gives for "binary".
    for (const auto& text : hostile) EXPECT_EQ(sqlEscape(text), DatabaseSession::escape(game, text));
}

TEST_F(SessionDb, ReadFieldConversionsAndCursor) {
    ASSERT_TRUE(DatabaseSession::execute(
        game, "create table t_values (n varchar(10), i int, b varchar(4), d date, dt datetime, t time, f double)"));
    ASSERT_TRUE(DatabaseSession::execute(
        game, "insert into t_values values ('12abc', NULL, '0', '2024-03-05', '2024-03-05 06:07:08', '12:30:00', 2.5),"
              "('x', 7, '', NULL, NULL, NULL, NULL)"));
    ASSERT_TRUE(
        DatabaseSession::execute(game, "select n, i, b, d, dt, t, f, n as i from t_values order by i is null desc"));
    auto r = session.storeResult(game);
    ASSERT_EQ(DatabaseSession::rowCount(r), 2u);
    EXPECT_EQ(session.currentResult(), r);

    int32_t n = -1, i = -1;
    bool b = true;
    DateTime d, dt, t;
    double f = 0;
    EXPECT_TRUE(DatabaseSession::readField(r, "n", n));
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(DatabaseSession::readField(r, "i", i)); // NULL gives 0, and the first "i" wins
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(DatabaseSession::readField(r, "b", b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(DatabaseSession::readField(r, "d", d));
    EXPECT_EQ(d, (DateTime{2024, 3, 5, 0, 0, 0, true}));
    EXPECT_TRUE(DatabaseSession::readField(r, "dt", dt));
    EXPECT_EQ(dt, (DateTime{2024, 3, 5, 6, 7, 8, true}));
    EXPECT_TRUE(DatabaseSession::readField(r, "t", t));
    EXPECT_EQ(t, (DateTime{2000, 1, 1, 12, 30, 0, true}));
    EXPECT_TRUE(DatabaseSession::readField(r, 6, f));
    EXPECT_DOUBLE_EQ(f, 2.5);

    // Reading leaves the cursor where it was: the same row twice.
    std::string text;
    EXPECT_TRUE(DatabaseSession::readField(r, 0, text));
    EXPECT_EQ(text, "12abc");

    // Missing column, index out of range: false and the target unchanged.
    int32_t untouched = 99;
    EXPECT_FALSE(DatabaseSession::readField(r, "nope", untouched));
    EXPECT_FALSE(DatabaseSession::readField(r, "N", untouched)); // names are case-sensitive
    EXPECT_FALSE(DatabaseSession::readField(r, 8, untouched));
    EXPECT_FALSE(DatabaseSession::readField(r, -1, untouched));
    EXPECT_EQ(untouched, 99);

    EXPECT_TRUE(DatabaseSession::nextRow(r));
    EXPECT_TRUE(DatabaseSession::readField(r, "b", b));
    EXPECT_TRUE(b); // empty text is true
    EXPECT_TRUE(DatabaseSession::readField(r, "d", d));
    EXPECT_FALSE(d.valid); // NULL is the empty date
    // Past the last row: the last row is still read.
    EXPECT_TRUE(DatabaseSession::nextRow(r));
    EXPECT_FALSE(DatabaseSession::nextRow(r));
    EXPECT_TRUE(DatabaseSession::readField(r, "n", text));
    EXPECT_EQ(text, "x");
    DatabaseSession::firstRow(r);
    EXPECT_TRUE(DatabaseSession::readField(r, "n", text));
    EXPECT_EQ(text, "12abc");

    session.freeResult(r);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(session.currentResult(), nullptr);

    // An empty result reads nothing.
    ASSERT_TRUE(DatabaseSession::execute(game, "select n from t_values where 1=0"));
    auto empty = session.storeResult(game);
    EXPECT_FALSE(DatabaseSession::readField(empty, "n", text));
    EXPECT_FALSE(DatabaseSession::nextRow(empty));
}

TEST_F(SessionDb, StatementsOnNoConnectionFail) {
    ConnectionPtr none;
    EXPECT_FALSE(DatabaseSession::execute(none, "select 1"));
    EXPECT_FALSE(DatabaseSession::insertRecord(none, "t_latin1", "id=1"));
    EXPECT_EQ(session.storeResult(none), nullptr);
    EXPECT_FALSE(DatabaseSession::execute(game, "select * from no_such_table"));
    // updateRecords without a condition updates every row.
    ASSERT_TRUE(DatabaseSession::insertRecord(game, "t_latin1", "id=1,name='a'"));
    ASSERT_TRUE(DatabaseSession::insertRecord(game, "t_latin1", "id=2,name='b'"));
    ASSERT_TRUE(DatabaseSession::updateRecords(game, "t_latin1", "name='z'", ""));
    EXPECT_EQ(queryValue(game, "select count(*) from t_latin1 where name='z'"), "2");
}

// Clicking through the tool opens a connection per operation; the ones no longer current must close.
TEST(SessionConnections, ManyOperationsDoNotPileUpConnections) {
    DatabaseSession session;
    for (int i = 0; i < 500; ++i) {
        auto c = session.openConnection(test::serverSettings(), SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
        ASSERT_TRUE(c);
        ASSERT_TRUE(DatabaseSession::execute(c, "select 1"));
        session.storeResult(c);
    }
    DatabaseSession probe;
    auto c = test::connectGame(probe);
    ASSERT_TRUE(DatabaseSession::execute(c, "show status like 'Threads_connected'"));
    auto r = probe.storeResult(c);
    int32_t threads = 0;
    ASSERT_TRUE(DatabaseSession::readField(r, 1, threads));
    EXPECT_LE(threads, 3);
}

// The port is a whole number of 0 to 65535; other texts connect nowhere (and never go through a
// conversion that is undefined for them: "1e20" used to end up as port 0, the default, and connect).
// Empty text is the library's default port. A field without GBK text connects nowhere either.
TEST(SessionConnections, OnlyAPortInRangeAndReadableFieldsConnect) {
    struct Case {
        const char* port;
        bool connects;
    } cases[] = {{"3306", true},  {"", true},         {"-1", false},     {"70000", false},
                 {"1e20", false}, {"3306abc", false}, {"3306.9", false}, {"99999999999999999999", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        DatabaseSession session;
        auto settings = test::serverSettings();
        settings[SettingKey::AccSQLPort] = c.port;
        auto connection = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
        EXPECT_EQ(connection != nullptr, c.connects);
        EXPECT_EQ(session.currentConnection(), connection);

        settings.unreadable = true;
        EXPECT_EQ(session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB), nullptr);
        EXPECT_EQ(session.currentConnection(), nullptr);
    }
}

// The read timeout ends a statement whose answer does not come: the connection is then lost, as the
// client library says, rather than waiting as long as the server takes.
TEST(SessionConnections, AnAnswerIsAwaitedNoLongerThanTheReadTimeout) {
    ConnectionSettings settings = test::serverSettings();
    settings.readTimeout = 1;
    DatabaseSession session;
    auto c = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    ASSERT_TRUE(c);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(DatabaseSession::execute(c, "SELECT SLEEP(10)"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(connectionLostError(c->lastErrorCode())) << c->lastErrorCode() << " " << c->lastError();
}

// A watch sees the connections its thread opens, with the server's own id for each; a kill over a
// second connection stops the statement of the watched one while it waits on a lock. The statement
// fails with the server's error, the row stays, and the connection goes on serving.
TEST_F(SessionDb, KillStopsAStatementWaitingOnALock) {
    ASSERT_TRUE(DatabaseSession::execute(game, "insert into t_latin1 values (1, 'old')"));
    std::vector<OpenedConnection> opened;
    ConnectionPtr writer;
    DatabaseSession writerSession;
    {
        ConnectionWatch watch([&opened](const OpenedConnection& c) { opened.push_back(c); });
        writer = writerSession.openConnection(test::serverSettings(), SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    }
    ASSERT_TRUE(writer);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::to_string(opened[0].threadId), queryValue(writer, "select connection_id()"));
    // Opened after the watch ended: not seen.
    DatabaseSession other;
    other.openConnection(test::serverSettings(), SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    EXPECT_EQ(opened.size(), 1u);

    ASSERT_TRUE(DatabaseSession::execute(game, "lock tables t_latin1 write"));
    std::atomic<bool> updated{true};
    std::string error;
    std::thread waiting([&] {
        updated = DatabaseSession::execute(writer, "update t_latin1 set name='new' where id=1");
        error = writer->lastError();
    });
    // The kill reaches the statement while it waits, however long the lock would have held it.
    const std::string waits =
        "select count(*) from information_schema.processlist where id=" + std::to_string(opened[0].threadId) +
        " and info like 'update t_latin1%'";
    for (int i = 0; i < 200 && queryValue(game, waits) != "1"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string killError;
    EXPECT_TRUE(DatabaseSession::killQuery(opened[0], &killError)) << killError;
    waiting.join();
    EXPECT_FALSE(updated.load());
    EXPECT_NE(error.find("interrupted"), std::string::npos) << error;
    ASSERT_TRUE(DatabaseSession::execute(game, "unlock tables"));
    EXPECT_EQ(queryValue(game, "select name from t_latin1 where id=1"), "old");
    EXPECT_EQ(queryValue(writer, "select name from t_latin1 where id=1"), "old");

    // A kill of a connection that is gone says why it failed.
    OpenedConnection gone = opened[0];
    gone.threadId = 999999999;
    EXPECT_FALSE(DatabaseSession::killQuery(gone, &killError));
    EXPECT_FALSE(killError.empty());
}
