// Where the settings live: beside the program when its GetDataBase.ini is there, else in the
// operator's configuration folder.
#include "core/SettingsFolder.h"
#include "TestFiles.h"
#include "core/FileIO.h"

#include <gtest/gtest.h>

using namespace orvane;

#ifndef _WIN32
// pickSettingsFolder takes the configuration folder and home as arguments, so these cases need no
// changes to the environment.
TEST(SettingsFolder, ProgramFolderWithItsFileElseTheUsersConfigurationFolder) {
    test::TempDir dir;
    const auto program = dir / "bin";
    std::filesystem::create_directories(program);
    const std::string home = (dir / "home").string();
    struct Case {
        const char* what;
        bool fileBesideProgram;
        std::string xdg;
        std::string home;
        std::filesystem::path expected;
    };
    // The last case has no file and no home folder to build a path from, so the answer falls back
    // to the program folder.
    const Case cases[] = {
        {"portable: the file is beside the program", true, "/xdg", home, program},
        {"installed: XDG_CONFIG_HOME", false, "/xdg", home, std::filesystem::path("/xdg") / "orvane-gm"},
        {"installed: no XDG_CONFIG_HOME", false, "", home, std::filesystem::path(home) / ".config" / "orvane-gm"},
        {"installed: a relative XDG_CONFIG_HOME is ignored", false, "conf", home,
         std::filesystem::path(home) / ".config" / "orvane-gm"},
        {"no home at all", false, "", "", program},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before every case so that a file written by an earlier case cannot turn a later
        // one into the portable case. Removing a file that is not there is not an error.
        std::filesystem::remove(program / "GetDataBase.ini");
        if (c.fileBesideProgram) {
            ASSERT_TRUE(writeFileAtomically(program / "GetDataBase.ini", "[DataBase]\r\n"));
        }
        EXPECT_EQ(pickSettingsFolder(program, c.xdg, c.home), c.expected);
    }
}

TEST(SettingsFolder, TheUsersFolderIsMadeAndAFolderThatCannotBeMadeSaysWhy) {
    test::TempDir dir;
    const auto program = dir / "bin";
    std::filesystem::create_directories(program);
    // XDG_CONFIG_HOME belongs to the whole process, so both its value and whether it was set at
    // all are kept for the restore at the end.
    const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const bool had = std::getenv("XDG_CONFIG_HOME") != nullptr;

    // prepareSettingsFolder reads XDG_CONFIG_HOME itself, and it is given an absolute folder
    // inside the temporary folder.
    setenv("XDG_CONFIG_HOME", (dir / "conf").c_str(), 1);
    const SettingsFolder made = prepareSettingsFolder(program);
    EXPECT_EQ(made.folder, dir / "conf" / "orvane-gm");
    EXPECT_TRUE(made.error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(made.folder));

    // A plain file where the configuration folder should be: the folder cannot be made.
    ASSERT_TRUE(writeFileAtomically(dir / "blocked", "x"));
    // With a plain file at this place, the folder under it cannot be made. The folder is still
    // reported, together with a non-empty error.
    setenv("XDG_CONFIG_HOME", (dir / "blocked").c_str(), 1);
    const SettingsFolder blocked = prepareSettingsFolder(program);
    EXPECT_EQ(blocked.folder, dir / "blocked" / "orvane-gm");
    EXPECT_FALSE(blocked.error.empty());

    if (had)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
#endif
