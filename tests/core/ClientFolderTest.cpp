// A client folder with Chinese characters, kept in a settings file as the operator's Windows path text
// in GBK, opens through the path rules, and what lands on disk carries the names the operator sees.
#include "TestFiles.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "core/NativePath.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(ClientFolder, ChineseNamesFromTheSettingsFile) {
    test::TempDir dir;
    const auto settings = dir / "GetDataBase.ini";
    // 錦 is E5 5C: its trail byte is a backslash and must not split the folder name.
    const std::string folder = gbkPathText(dir.path()) + gbk("\\錦衣客户端\\");
    ASSERT_TRUE(writeProfileString(settings, "Client", "Folder", folder));
    ASSERT_NE(gbkFind(readWholeFile(settings).value(), gbk("錦衣客户端")), std::string_view::npos);
    const std::string stored = readProfileString(settings, "CLIENT", "folder");
    ASSERT_EQ(stored, folder);

    std::filesystem::create_directories(nativePath(stored + "ini"));
    const auto file = nativePath(stored + gbk("ini\\道具表.dat"));
    ASSERT_TRUE(writeFileAtomically(file, "item bytes"));
    EXPECT_EQ(readWholeFile(file), "item bytes");
    EXPECT_EQ(test::namesIn(dir.path()), (std::vector<std::string>{"GetDataBase.ini", "錦衣客户端"}));
    EXPECT_EQ(test::namesIn(dir.path() / u8"錦衣客户端" / "ini"), std::vector<std::string>{"道具表.dat"});
}
