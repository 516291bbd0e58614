#pragma once
// Helpers of the tests that need nothing but files: they build for every system the core builds for.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// The names in a folder as UTF-8, sorted: what the operator sees in a file manager.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

// The bytes as upper-case hex digits, as the server's HEX() writes them.
std::string hex(std::string_view bytes);

} // namespace orvane::test
