#pragma once
// Helpers shared by the tests.

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::test {

// The folder of the fixture files.
std::filesystem::path fixturesDir();

// A fresh, empty folder that is removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace orvane::test

#include "db/DatabaseSession.h"

namespace orvane::test {

// The settings that reach the throwaway server (the tool's defaults).
ConnectionSettings serverSettings();

// A connection to the game database (or the account database) of the throwaway server; fails the
// calling test when there is none.
ConnectionPtr connectGame(DatabaseSession& session);
ConnectionPtr connectAccount(DatabaseSession& session);

// The bytes as upper-case hex digits, as the server's HEX() writes them.
std::string hex(std::string_view bytes);

// Runs a statement and answers the first column of the first row ("" when none).
std::string queryValue(const ConnectionPtr& connection, const std::string& sql);

// Reloads a fixture file (UTF-8 text, sent as GBK) into the named database, so a test starts from the
// demo data whatever earlier tests changed.
void loadFixture(const std::string& database, const std::string& fileName);
void reloadDemoData();

} // namespace orvane::test
