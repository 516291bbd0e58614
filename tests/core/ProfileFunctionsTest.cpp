// On Windows: the INI rules read files as the system's own profile functions do, for which
// GetDataBase.ini and the servers' config.ini files are written.
#include "TestFiles.h"
#include "core/FileIO.h"
#include "core/IniFile.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace orvane;

namespace {

// Widens each byte to one wchar_t, which names the same characters only for ASCII text; every
// section and key passed in below is ASCII.
std::wstring wide(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Asks Windows through GetPrivateProfileStringW, giving it the same "(default)" text the test
// gives readProfileString, so a missing section or key yields identical strings from both readers.
// The returned length counts the characters copied without the terminator.
std::string systemRead(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    wchar_t buffer[256] = {};
    const DWORD length =
        GetPrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), L"(default)", buffer, 256, file.c_str());
    return std::string(buffer, buffer + length);
}

} // namespace

TEST(ProfileFunctions, NamesAndValuesReadAsTheSystemReadsThem) {
    test::TempDir dir;
    const auto file = dir / "config.ini";
    // The file mixes letter cases, spaces around a key and value, an empty value, a quoted value
    // and a second section whose name differs from the first only in case. Comparing against the
    // system shows which of the two same-named sections answers, without the test stating it.
    ASSERT_TRUE(writeFileAtomically(file, "; zone settings\r\n"
                                          "[DataBase]\r\n"
                                          "AccSQLHost=10.0.0.1\r\n"
                                          "  accsqlport = 3306 \r\n"
                                          "AccSQLUser=\r\n"
                                          "[Zone 1]\r\n"
                                          "POINTLISTENPORT=5816\r\n"
                                          "Name=\"quoted\"\r\n"
                                          "[database]\r\n"
                                          "AccSQLHost=later section\r\n"));
    // Pairs such as {"Zone 1", "AccSQLHost"} check that a key from another section is not found.
    const std::pair<std::string, std::string> lookups[] = {
        {"DataBase", "AccSQLHost"}, {"DATABASE", "accsqlhost"},    {"database", "ACCSQLPORT"},
        {"DataBase", "AccSQLUser"}, {"zone 1", "pointlistenport"}, {"Zone 1", "Name"},
        {"Zone 1", "AccSQLHost"},   {"Zone 1", "Missing"},         {"Missing", "AccSQLHost"},
    };
    for (const auto& [section, key] : lookups)
        EXPECT_EQ(readProfileString(file, section, key, "(default)"), systemRead(file, section, key))
            << "[" << section << "] " << key;
}
