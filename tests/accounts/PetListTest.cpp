#include "accounts/PetList.h"
#include "TestSupport.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "core/NativePath.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace orvane;

namespace {

std::optional<std::vector<std::string>> fieldsOf(std::string_view line) {
    auto row = parsePetLine(line);
    if (!row) return std::nullopt;
    return std::vector<std::string>(row->begin(), row->end());
}

std::vector<std::string> column(const std::vector<PetPreviewRow>& rows, std::size_t c) {
    std::vector<std::string> cells;
    for (const auto& row : rows) cells.push_back(row[c]);
    return cells;
}

} // namespace

TEST(PetList, LinesOfExactlyEightFields) {
    using Fields = std::vector<std::string>;
    struct Case {
        std::string line;
        std::optional<Fields> fields;
    } cases[] = {
        {"1072010=3001 1 500 40 20 0 Dragon", Fields{"1072010", "3001", "1", "500", "40", "20", "0", "Dragon"}},
        {"1072010=3001 1 500 40 20 0 " + gbk("小火龙"),
         Fields{"1072010", "3001", "1", "500", "40", "20", "0", gbk("小火龙")}},
        // A trailing space gives no field; two of them give one empty field.
        {"1072010=3001 1 500 40 20 0 Dragon ", Fields{"1072010", "3001", "1", "500", "40", "20", "0", "Dragon"}},
        {"1072010=3001 1 500 40 20 Dragon  ", Fields{"1072010", "3001", "1", "500", "40", "20", "Dragon", ""}},
        // Two adjacent spaces and a leading space each give an empty field.
        {"1072010=3001  1 500 40 20 0 Dragon", std::nullopt},
        {"1072010=3001  500 40 20 0 Dragon", Fields{"1072010", "3001", "", "500", "40", "20", "0", "Dragon"}},
        {" 3001 1 500 40 20 0 Dragon", Fields{"", "3001", "1", "500", "40", "20", "0", "Dragon"}},
        {"1072010==1 500 40 20 0 Dragon", Fields{"1072010", "", "1", "500", "40", "20", "0", "Dragon"}},
        // Seven and nine fields.
        {"1072010=3001 1 500 40 20 Dragon", std::nullopt},
        {"1072010=3001 1 500 40 20 0 0 Dragon", std::nullopt},
        {"", std::nullopt},
        {"[SynTotemPillar]", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(fieldsOf(c.line), c.fields) << gbkToUtf8(c.line);
}

TEST(PetList, FileListsPetsAndCountsEveryLine) {
    const std::string bytes = "[SynTotemPillar]\r\n"
                              ";ITEMTYPE=MONSTER LEVEL LIFE ATTACK DEFENCE SKILL NAME\r\n"
                              "1072010=3001 1 500 40 20 0 " +
                              gbk("小火龙") +
                              "\r\n"
                              "\r\n"
                              "1072020=3002 1 500 40 20 " +
                              gbk("残缺") +
                              "\r\n"
                              "1081030=3003 5 900 60 30 0 " +
                              gbk("雪狐") +
                              "\n" // a bare LF ends a line as well
                              "1071040=3004 9 1500 80 40 1 Golem";
    const PetFile file = parsePetFile(bytes);
    EXPECT_FALSE(file.failure);
    EXPECT_EQ(file.lineCount, 7u);
    ASSERT_EQ(file.pets.size(), 3u);
    EXPECT_EQ(file.pets[0][0], "1072010");
    EXPECT_EQ(file.pets[0][7], gbk("小火龙"));
    EXPECT_EQ(file.pets[1][7], gbk("雪狐"));
    EXPECT_EQ(file.pets[2][7], "Golem");
    EXPECT_EQ(petCountText(file.lineCount), gbk("7个"));

    // The last line break ends the last line; it does not start another.
    EXPECT_EQ(parsePetFile("a\r\nb\r\n").lineCount, 2u);
    EXPECT_EQ(parsePetFile("").lineCount, 0u);
}

TEST(PetList, LoadsFromTheClientFolderOrSaysWhy) {
    test::TempDir dir;
    const auto client = dir.path() / std::filesystem::path(u8"官方客户端");
    std::filesystem::create_directories(client / "ini");
    const std::string folder = gbkPathText(client);

    const PetFile missing = loadPetList(folder);
    ASSERT_TRUE(missing.failure);
    EXPECT_EQ(*missing.failure,
              (AccountMessage{gbk("找不到指定文件SynTotemPillar.ini"), gbk("信息："), AccountMessage::Icon::Error}));
    EXPECT_TRUE(missing.pets.empty());

    // A folder, not a file, under the name: it cannot be read, and that is said as well.
    std::filesystem::create_directories(client / "ini" / "SynTotemPillar.ini");
    const PetFile unreadable = loadPetList(folder);
    ASSERT_TRUE(unreadable.failure);
    EXPECT_EQ(unreadable.failure->text, gbk("无法读取文件SynTotemPillar.ini"));
    std::filesystem::remove(client / "ini" / "SynTotemPillar.ini");

    ASSERT_TRUE(writeFileAtomically(client / "ini" / "SynTotemPillar.ini", "1072010=3001 1 500 40 20 0 Dragon\r\n"));
    // A folder text ending in a backslash gives a doubled separator, which still finds the file.
    for (const std::string& text : {folder, folder + "\\"}) {
        const PetFile file = loadPetList(text);
        EXPECT_FALSE(file.failure) << text;
        EXPECT_EQ(file.pets.size(), 1u) << text;
    }
}

TEST(PetList, PreviewRows) {
    struct Case {
        std::string id;
        std::vector<std::string> ids;
    } cases[] = {
        {"1072010", {"1072010", "1072011", "1072012", "1079010", "1079011", "1079012"}},
        {"1071345", {"1071345", "1071341", "1071342", "1079345", "1079341", "1079342"}},
        {"1081030", {"1081030", "1081031", "1081032"}},
        // "1072" further in is no match.
        {"2107201", {"2107201", "2107201", "2107202"}},
        // Characters, not bytes: five double-byte characters are fewer than six, and none is cut in half.
        {gbk("火龙宝宝甲"), {gbk("火龙宝宝甲"), gbk("火龙宝宝甲1"), gbk("火龙宝宝甲2")}},
    };
    for (const auto& c : cases) {
        PetRow pet{c.id, "3001", "1", "500", "40", "20", "0", gbk("小火龙")};
        const auto rows = buildPetPreview(pet);
        EXPECT_EQ(column(rows, 0), c.ids) << gbkToUtf8(c.id);
        for (const auto& row : rows) {
            EXPECT_EQ(row[1], gbk("小火龙"));
            for (std::size_t col = 2; col < kPetPreviewColumns; ++col)
                EXPECT_EQ(row[col], (col == 12 || col == 13) ? "1" : "0") << c.id << " column " << col;
        }
    }
    // The preview list's durability columns are the ones that get "1".
    EXPECT_STREQ(kPetPreviewHeadings[12], "持久L");
    EXPECT_STREQ(kPetPreviewHeadings[13], "持久H");
}
