#pragma once
// Helpers shared by the tests: those of TestFiles.h, and the throwaway database server.

#include "TestFiles.h"
#include "db/DatabaseSession.h"

#include <string>
#include <vector>

namespace orvane::test {

// The settings that reach the throwaway server (the tool's defaults).
ConnectionSettings serverSettings();

// A connection to the game database (or the account database) of the throwaway server; fails the
// calling test when there is none.
ConnectionPtr connectGame(DatabaseSession& session);
ConnectionPtr connectAccount(DatabaseSession& session);

// Runs a statement and answers the first column of the first row ("" when none).
std::string queryValue(const ConnectionPtr& connection, const std::string& sql);

// On a connection of its own to the game database: runs the statements in order (false, after a
// warning naming the failing one, at the first that fails), or answers one value as queryValue does.
bool execGame(const std::vector<std::string>& statements);
std::string gameValue(const std::string& sql);

// Copies of game tables that a test changes: keepTables makes them (as "<prefix><table>"),
// restoreTables puts each table's rows back from its copy, and drops the copies when asked. False, after
// a warning naming the statement, when a statement fails.
bool keepTables(const std::vector<std::string>& tables, const std::string& prefix);
bool restoreTables(const std::vector<std::string>& tables, const std::string& prefix, bool dropCopies);

// Reloads a fixture file (UTF-8 text, sent as GBK) into the named database, so a test starts from the
// demo data whatever earlier tests changed.
void loadFixture(const std::string& database, const std::string& fileName);
void reloadDemoData();

} // namespace orvane::test
