#pragma once
// Helpers shared by the tests: those of TestFiles.h, and the throwaway database server.

#include "TestFiles.h"
#include "db/DatabaseSession.h"

namespace orvane::test {

// The settings that reach the throwaway server (the tool's defaults).
ConnectionSettings serverSettings();

// A connection to the game database (or the account database) of the throwaway server; fails the
// calling test when there is none.
ConnectionPtr connectGame(DatabaseSession& session);
ConnectionPtr connectAccount(DatabaseSession& session);

// Runs a statement and answers the first column of the first row ("" when none).
std::string queryValue(const ConnectionPtr& connection, const std::string& sql);

// One statement, or one value, on a game-database connection of its own: for screen tests that set up
// and check rows beside the window. A failed statement prints the server's error.
bool runOnGame(const std::string& sql);
std::string gameValue(const std::string& sql);

// Reloads a fixture file (UTF-8 text, sent as GBK) into the named database, so a test starts from the
// demo data whatever earlier tests changed.
void loadFixture(const std::string& database, const std::string& fileName);
void reloadDemoData();

} // namespace orvane::test
