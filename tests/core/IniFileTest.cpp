#include "core/IniFile.h"
#include "TestFiles.h"
#include "core/FileIO.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(IniFile, ProfileStringRules) {
    test::TempDir dir;
    auto file = dir / "GetDataBase.ini";
    // Missing file: default, then writing creates file and section.
    EXPECT_EQ(readProfileString(file, "DataBase", "AccSQLHost", "dflt"), "dflt");
    ASSERT_TRUE(writeProfileString(file, "DataBase", "AccSQLHost", "127.0.0.1"));
    EXPECT_EQ(readWholeFile(file).value(), "[DataBase]\r\nAccSQLHost=127.0.0.1\r\n");
    // Names without regard to case.
    EXPECT_EQ(readProfileString(file, "database", "ACCSQLHOST"), "127.0.0.1");
    // Replacing in place keeps the other lines and their order.
    ASSERT_TRUE(writeProfileString(file, "DataBase", "AccSQLPort", "3306"));
    ASSERT_TRUE(writeProfileString(file, "DATABASE", "accsqlhost", "10.0.0.1"));
    EXPECT_EQ(readWholeFile(file).value(), "[DataBase]\r\nAccSQLHost=10.0.0.1\r\nAccSQLPort=3306\r\n");
    // A new section goes to the end; a key of another section is not confused.
    ASSERT_TRUE(writeProfileString(file, "Other", "AccSQLPort", "1"));
    EXPECT_EQ(readProfileString(file, "DataBase", "AccSQLPort"), "3306");
    EXPECT_EQ(readProfileString(file, "Other", "AccSQLPort"), "1");
    EXPECT_EQ(readProfileString(file, "Other", "Missing", "x"), "x");
}

TEST(IniFile, HandMadeFiles) {
    test::TempDir dir;
    auto file = dir / "a.ini";
    ASSERT_TRUE(writeFileAtomically(
        file, "; comment\n[DataBase]\n  MsgSQLDB = my db \n\nName=\"\xC4\xE3\xBA\xC3\"\n[x]\nk=v\n"));
    EXPECT_EQ(readProfileString(file, "DataBase", "MsgSQLDB"), "my db");
    EXPECT_EQ(readProfileString(file, "DataBase", "Name"), "\xC4\xE3\xBA\xC3");
    ASSERT_TRUE(writeProfileString(file, "DataBase", "New", "1"));
    // Added after the section's last line, before the blank line that separates sections? After its
    // last non-blank line, and the file keeps its own line ends.
    EXPECT_EQ(readWholeFile(file).value(),
              "; comment\n[DataBase]\n  MsgSQLDB = my db \n\nName=\"\xC4\xE3\xBA\xC3\"\nNew=1\n[x]\nk=v\n");
}

TEST(IniFile, JunkReadsAsMissingKeysAndNeverCrashes) {
    test::TempDir dir;
    auto file = dir / "junk.ini";
    std::string junk;
    for (int i = 0; i < 70000; ++i) junk.push_back(static_cast<char>((i * 7919) % 256));
    junk += "\n[DataBase]\n" + std::string(200000, 'k') + "=v\n";
    ASSERT_TRUE(writeFileAtomically(file, junk));
    EXPECT_EQ(readProfileString(file, "DataBase", "AccSQLHost", "d"), "d");
    EXPECT_EQ(readProfileString(file, "DataBase", std::string(200000, 'k'), "d"), "d");
    EXPECT_TRUE(writeProfileString(file, "DataBase", "AccSQLHost", "h"));
    EXPECT_EQ(readProfileString(file, "DataBase", "AccSQLHost"), "h");
}
