/*
 * Supplies file helpers for tests: the fixture folder (an environment variable overrides the
 * built-in path), temporary folders that live as long as their object, sorted UTF-8 folder
 * listings, and upper-case hex of bytes.
 */
#include "TestFiles.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace orvane::test {

std::filesystem::path fixturesDir() {
    if (const char* env = std::getenv("ORVANE_FIXTURES_DIR")) return env;
    return ORVANE_FIXTURES_DIR;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart, and the shared counter gives each folder
    // within one process its own name.
    m_path = std::filesystem::temp_directory_path() /
             ("orvane-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Clears a leftover folder of the same name before it is created afresh.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(m_path, ec);
}
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        // High nibble first: the byte 0x4A gives "4A".
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

} // namespace orvane::test
