#include "core/Gbk.h"
#include "core/NativePath.h"
#include "core/TextNumbers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvane;

TEST(ParseIntText, OperatorNumbers) {
    struct Case {
        std::string text;
        int32_t value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"  -17xyz", -17},
        {"+8", 8},
        {"12abc", 12},
        {"1 2", 1},
        {"\xA3\xB1\xA3\xB2", 12}, // full-width "12"
        {"\xA3\xAD\xA3\xB5", -5}, // full-width minus, five
        {"\xA1\xA1\xA3\xB7", 7},  // ideographic space, full-width 7
        {"\xD6\xD0"
         "12",
         0}, // a Chinese character before the digits
        {"99999999999", std::numeric_limits<int32_t>::max()},
        {"-99999999999", std::numeric_limits<int32_t>::min()},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(parseIntText(c.text), c.value) << c.text;
}

TEST(FieldConversions, FromDatabaseText) {
    EXPECT_EQ(fieldToInt32("12abc"), 12);
    EXPECT_EQ(fieldToInt32(" -3"), -3);
    EXPECT_EQ(fieldToInt32("x"), 0);
    EXPECT_EQ(fieldToInt16("65537"), 1);
    EXPECT_EQ(fieldToInt16("40000"), static_cast<int16_t>(40000));
    EXPECT_EQ(fieldToInt64("8589934592"), 8589934592LL);
    EXPECT_DOUBLE_EQ(fieldToDouble("2.5e2kg"), 250.0);
    EXPECT_DOUBLE_EQ(fieldToDouble("-0.125"), -0.125);
    EXPECT_DOUBLE_EQ(fieldToDouble("abc"), 0.0);
    EXPECT_TRUE(fieldToBool(""));
    EXPECT_TRUE(fieldToBool("1"));
    EXPECT_FALSE(fieldToBool("0"));
    EXPECT_FALSE(fieldToBool("05"));
    EXPECT_EQ(fieldToText(std::string("AB\0CD", 5)), "AB");
}

TEST(FieldConversions, DateTimeByColumnKind) {
    auto d = fieldToDateTime("2024-03-05", SqlTimeKind::Date);
    EXPECT_TRUE(d.valid);
    EXPECT_EQ((DateTime{2024, 3, 5, 0, 0, 0, true}), d);
    EXPECT_EQ((DateTime{2024, 3, 5, 6, 7, 8, true}), fieldToDateTime("2024-03-05 06:07:08", SqlTimeKind::DateTime));
    EXPECT_EQ((DateTime{2000, 1, 1, 12, 30, 0, true}), fieldToDateTime("12:30:00", SqlTimeKind::Time));
    EXPECT_FALSE(fieldToDateTime("yesterday", SqlTimeKind::DateTime).valid);
    EXPECT_FALSE(fieldToDateTime("2024-13-01", SqlTimeKind::Date).valid);
}

TEST(GbkText, FindNeverStartsInsideADoubleByteCharacter) {
    // D5 5C is one character whose trail byte is a backslash; 5B is '['.
    std::string text = "\xD5\x5C"
                       "a\\b";
    EXPECT_EQ(gbkFind(text, "\\"), 3u);
    std::string bracket = "\xB0\x5B"
                          "[x"; // B0 5B: trail byte '['
    EXPECT_EQ(gbkFind(bracket, "["), 2u);
    EXPECT_EQ(gbkFind("abc", "d"), std::string_view::npos);
    EXPECT_EQ(gbkReplaceAll("\xB0\x5BPM][PM]x[PM]", "[PM]", ""), "\xB0\x5BPM]x");
    EXPECT_EQ(trimSpaces("  a b  "), "a b");
    EXPECT_EQ(trimSpaces("   "), "");
}

TEST(GbkText, ProgramTextsAndScreenEdge) {
    EXPECT_EQ(gbk("请先连接数据库"), "\xC7\xEB\xCF\xC8\xC1\xAC\xBD\xD3\xCA\xFD\xBE\xDD\xBF\xE2");
    EXPECT_EQ(gbkToUtf8(gbk("怪物设置")), "怪物设置");
    EXPECT_FALSE(utf8ToGbk("\xF0\x9F\x98\x80").has_value()); // an emoji has no GBK form
    EXPECT_EQ(gbkToUtf8("\xFF"), "\xEF\xBF\xBD");            // not GBK: shown as a replacement mark
}

// The path must name the characters the GBK text names, whatever the running system does with narrow
// strings; generic_u8string reads the path back as Unicode on every system.
TEST(NativePath, WindowsTextsBecomeLocalPaths) {
    const auto utf8Of = [](const std::filesystem::path& path) {
        const auto text = path.generic_u8string();
        return std::string(text.begin(), text.end());
    };
    const struct {
        std::string text;
        std::string utf8;
    } cases[] = {
        {"D:\\Game\\ini\\itemtype.dat", "D:/Game/ini/itemtype.dat"},
        {gbk("D:\\客户端\\ini\\道具.dat"), "D:/客户端/ini/道具.dat"},
        // The trail byte 5C of D5 5C is no separator.
        {"\xD5\x5C\\x", "誠/x"},
        // A folder name in UTF-8 ("道具") is still read as GBK, never passed through as other bytes.
        {"\xE9\x81\x93\xE5\x85\xB7\\x", "閬撳叿/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8Of(nativePath(c.text)), c.utf8) << c.text;

    const auto folder = nativePath(gbk("客户端\\ini"));
    EXPECT_EQ(nativePath(gbkPathText(folder)), folder);
    EXPECT_EQ(gbkPathText(nativePath(gbk("客户端"))), gbk("客户端"));
}
