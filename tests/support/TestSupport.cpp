/*
 * Connects tests to the throwaway database server and reloads its fixture data. Game and account
 * connections go through DatabaseSession with the default settings and throw when none opens, and
 * queryValue reads the first field of the stored result. loadFixture works beside the session: it
 * reads a UTF-8 fixture, converts it to GBK, and sends the whole file as one multi-statement query
 * over a raw client connection that uses the binary character set.
 */
#include "TestSupport.h"

#include "core/FileIO.h"
#include "core/Gbk.h"

#include <iostream>
#include <mysql.h>
#include <stdexcept>

namespace orvane::test {

ConnectionSettings serverSettings() { return ConnectionSettings::defaults(); }

namespace {
ConnectionPtr connectOrThrow(DatabaseSession& session, SettingKey db) {
    // Both databases use the AccSQLHost host setting; only the database key differs.
    auto c = session.openConnection(serverSettings(), SettingKey::AccSQLHost, db);
    if (!c) throw std::runtime_error("no connection to the test server on 127.0.0.1:3306 (scripts/testdb start)");
    return c;
}
} // namespace

ConnectionPtr connectGame(DatabaseSession& session) { return connectOrThrow(session, SettingKey::MsgSQLDB); }
ConnectionPtr connectAccount(DatabaseSession& session) { return connectOrThrow(session, SettingKey::MsgSQLDC); }

std::string queryValue(const ConnectionPtr& connection, const std::string& sql) {
    // storeResult is a member call, so a local session serves it; execute and readField are
    // static.
    DatabaseSession scratch;
    if (!DatabaseSession::execute(connection, sql)) throw std::runtime_error("query failed: " + sql);
    auto result = scratch.storeResult(connection);
    std::string value;
    DatabaseSession::readField(result, 0, value);
    return value;
}

bool runOnGame(const std::string& sql) {
    DatabaseSession session;
    ConnectionPtr connection = connectGame(session);
    if (DatabaseSession::execute(connection, sql)) return true;
    std::cerr << sql << ": " << connection->lastError() << "\n";
    return false;
}

std::string gameValue(const std::string& sql) {
    DatabaseSession session;
    return queryValue(connectGame(session), sql);
}

void loadFixture(const std::string& database, const std::string& fileName) {
    auto text = readWholeFile(fixturesDir() / fileName);
    if (!text) throw std::runtime_error("missing fixture " + fileName);
    auto bytes = utf8ToGbk(*text);
    if (!bytes) throw std::runtime_error("fixture is not GBK-clean: " + fileName);
    initDatabaseLibrary();
    MYSQL* handle = mysql_init(nullptr);
    mysql_options(handle, MYSQL_SET_CHARSET_NAME, "binary");
    if (!mysql_real_connect(handle, "127.0.0.1", "pw9z", "pw9z", database.c_str(), 3306, nullptr,
                            CLIENT_MULTI_STATEMENTS)) {
        std::string error = mysql_error(handle);
        mysql_close(handle);
        throw std::runtime_error("cannot connect for fixtures: " + error);
    }
    std::string error;
    if (mysql_real_query(handle, bytes->data(), static_cast<unsigned long>(bytes->size())) != 0)
        error = mysql_error(handle);
    // Walk every statement's result so that a failure in the middle is seen.
    while (error.empty()) {
        // Each statement's result is stored and freed before the next one can be fetched.
        if (MYSQL_RES* r = mysql_store_result(handle)) mysql_free_result(r);
        // Zero means another result follows, -1 means none is left, and a positive value is an
        // error in a later statement; either of the last two ends the loop.
        int next = mysql_next_result(handle);
        if (next > 0) error = mysql_error(handle);
        if (next != 0) break;
    }
    // The handle is closed before any throw, so a failed load does not leak it.
    mysql_close(handle);
    if (!error.empty()) throw std::runtime_error(fileName + ": " + error);
}

void reloadDemoData() {
    // Account database first, then the game database, each with its schema file before its demo
    // file.
    loadFixture("account", "account_schema.sql");
    loadFixture("account", "account_demo.sql");
    loadFixture("my", "game_schema.sql");
    loadFixture("my", "game_demo.sql");
}

} // namespace orvane::test
