// A list's sort, filter and delimited text, without a screen: the orders an operator expects from a
// heading click, a filter that never takes half a Chinese character for a letter, and CSV bytes a
// spreadsheet program reads back into the same cells.
#include "core/GridRows.h"
#include "core/Gbk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;

namespace {

std::vector<PackedRow> rowsOf(const std::vector<std::vector<std::string>>& cells) {
    std::vector<PackedRow> rows;
    for (const auto& c : cells) rows.emplace_back(c);
    return rows;
}

// The column's cells in the order given.
std::vector<std::string> column(const std::vector<PackedRow>& rows, const RowOrder& order, std::size_t c) {
    std::vector<std::string> out;
    for (auto r : order) out.emplace_back(rows[r].cell(c));
    return out;
}

} // namespace

TEST(GridSort, OrdersIntegersByValueAndTextsByGbkBytes) {
    const std::string jian = gbk("剑"); // lead byte 0xBD: after every ASCII text
    struct Case {
        const char* what;
        std::vector<std::string> cells;
        std::vector<std::string> ascending;
    };
    const std::vector<Case> cases = {
        {"numbers by value, negatives first", {"10", "9", "-3", "100", "0"}, {"-3", "0", "9", "10", "100"}},
        {"empty cells before every number", {"5", "", "-1"}, {"", "-1", "5"}},
        {"one text makes the column text", {"10", "9", "x"}, {"10", "9", "x"}},
        {"a number past 64 bits is text", {"99999999999999999999", "2"}, {"2", "99999999999999999999"}},
        {"GBK bytes compare unsigned", {jian, "z", "Z", "a"}, {"Z", "a", "z", jian}},
        {"decimal points are text", {"1.5", "10", "2"}, {"1.5", "10", "2"}},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> cells;
        for (const auto& text : c.cells) cells.push_back({"id", text});
        const auto rows = rowsOf(cells);
        EXPECT_EQ(column(rows, sortedRows(rows, 1, false), 1), c.ascending) << c.what;
        auto descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(column(rows, sortedRows(rows, 1, true), 1), descending) << c.what;
    }
}

TEST(GridSort, EqualCellsKeepLoadOrderBothWays) {
    const auto rows = rowsOf({{"a", "2"}, {"b", "1"}, {"c", "2"}, {"d", "1"}, {"e", "2"}});
    EXPECT_EQ(column(rows, sortedRows(rows, 1, false), 0), (std::vector<std::string>{"b", "d", "a", "c", "e"}));
    EXPECT_EQ(column(rows, sortedRows(rows, 1, true), 0), (std::vector<std::string>{"a", "c", "e", "b", "d"}));
    // A short row reads empty past its last cell and sorts first; a list of no rows has no order.
    const auto ragged = rowsOf({{"x", "3"}, {"y"}});
    EXPECT_EQ(column(ragged, sortedRows(ragged, 1, false), 0), (std::vector<std::string>{"y", "x"}));
    EXPECT_TRUE(sortedRows({}, 0, false).empty());
}

TEST(GridFilter, ContainsWholeCharactersWithAsciiCaseBlind) {
    // 0x81 0x41 is one double-byte character whose trail byte is the letter 'A'.
    const std::string trailA = "\x81\x41";
    const std::string trailLowA = "\x81\x61";
    const std::string jian = gbk("剑");
    struct Case {
        std::string text;
        std::string cell;
        bool match;
    };
    const std::vector<Case> cases = {
        {"abc", "xxABCxx", true},
        {"ABC", "abc", true},
        {"a", trailA, false},        // the trail byte is no letter
        {"A", trailA, false},        // not even the same byte
        {"AB", trailA + "B", false}, // a match may not start inside a character
        {trailA, "x" + trailA + "y", true},
        {trailA, trailLowA, false}, // the text's own trail byte is not folded
        {trailLowA, trailA, false},
        {jian, gbk("宝剑一把"), true},
        {gbk("剑A"), gbk("剑a"), true},
        {"", "anything", true},
        {"long text", "long", false},
        {"1", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellFilter(c.text).matches(c.cell), c.match) << gbkToUtf8(c.text) << " in " << gbkToUtf8(c.cell);
}

TEST(GridFilter, KeepsMatchingRowsInTheOrderGivenOverTheGivenColumns) {
    const auto rows = rowsOf({{"1", "Sword", "hidden-x"}, {"2", "shield", "x"}, {"3", "bow", "x"}, {"4", "sword"}});
    const std::vector<std::size_t> shown = {0, 1};
    EXPECT_EQ(filterRows(rows, {}, shown, CellFilter("SWORD")), (RowOrder{0, 3}));
    EXPECT_EQ(filterRows(rows, {3, 2, 1, 0}, shown, CellFilter("s")), (RowOrder{3, 1, 0}));
    // A column the list hides is not searched.
    EXPECT_TRUE(filterRows(rows, {}, shown, CellFilter("hidden")).empty());
    EXPECT_EQ(filterRows(rows, {}, shown, CellFilter("3")), (RowOrder{2}));
}

TEST(GridText, CsvQuotesCommasQuotesAndLineBreaksInBothEncodings) {
    const std::string jian = gbk("剑");
    const auto rows = rowsOf({{"1", "secret", "a,b"},
                              {"2", "secret", "say \"hi\""},
                              {"3", "secret", "two\r\nlines"},
                              {"-4", "secret", jian},
                              {"5", "secret", ""}});
    const std::vector<std::size_t> shown = {0, 2}; // the middle column is hidden
    const RowOrder order = {3, 0, 1, 2, 4};
    const std::vector<std::string> headings = {"ID", "hidden", gbk("名字")};

    const std::string body = "-4,@\r\n"
                             "1,\"a,b\"\r\n"
                             "2,\"say \"\"hi\"\"\"\r\n"
                             "3,\"two\r\nlines\"\r\n"
                             "5,\r\n";
    auto with = [&](const std::string& name, const std::string& cell) {
        std::string text = "ID," + name + "\r\n" + body;
        text.replace(text.find('@'), 1, cell);
        return text;
    };
    EXPECT_EQ(csvFile(rows, order, shown, headings, CsvEncoding::Gbk), with(gbk("名字"), jian));
    EXPECT_EQ(csvFile(rows, order, shown, headings, CsvEncoding::Utf8WithBom), "\xEF\xBB\xBF" + with("名字", "剑"));
    // No rows left by a filter: the headings alone.
    EXPECT_EQ(csvFile(rows, {}, shown, headings, CsvEncoding::Gbk), "ID," + gbk("名字") + "\r\n");
}

// Player names in an exported file: whatever a spreadsheet would run as a formula opens as text, with a
// leading apostrophe; numbers, and every other cell, keep their bytes.
TEST(GridText, CsvDefusesCellsASpreadsheetWouldRunAsFormulas) {
    const std::string jian = gbk("剑");
    const struct {
        std::string cell;
        std::string field; // as the GBK file holds it
    } cases[] = {
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"@A1", "'@A1"},
        {"+1+1", "'+1+1"},
        {"-A1", "'-A1"},
        {"=", "'="},
        {"-", "'-"},
        {"-5.", "'-5."},
        {"- 5", "'- 5"},
        {"\tcmd", "'\tcmd"},
        {"\r=1", "\"'\r=1\""},
        {"=" + jian, "'=" + jian},
        {"-5", "-5"},
        {"+5", "+5"},
        {"-1.5", "-1.5"},
        {"-.5", "-.5"},
        {"0", "0"},
        {"a=b", "a=b"},
        {" =1", " =1"},
        {jian, jian},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const auto rows = rowsOf({{c.cell, "x"}});
        const std::vector<std::size_t> shown = {0, 1};
        EXPECT_EQ(csvFile(rows, {0}, shown, {"A", "B"}, CsvEncoding::Gbk), "A,B\r\n" + c.field + ",x\r\n");
        const std::string bom = "\xEF\xBB\xBF";
        EXPECT_EQ(csvFile(rows, {0}, shown, {"A", "B"}, CsvEncoding::Utf8WithBom),
                  bom + "A,B\r\n" + gbkToUtf8(c.field) + ",x\r\n");
        // A copy for the clipboard is no file a spreadsheet opens: it keeps the cell as it is.
        if (c.cell.find_first_of("\t\r\"") == std::string::npos) {
            EXPECT_EQ(delimitedText(rows, {0}, std::vector<std::size_t>{0}, {}, '\t', "\n"), c.cell + "\n");
        }
    }
}

TEST(GridText, TabSeparatedQuotesOnlyWhatTheTabFormNeeds) {
    const auto rows = rowsOf({{"1", "a,b", "x\ty"}, {"2", "plain", "q\""}});
    EXPECT_EQ(delimitedText(rows, {0, 1}, std::vector<std::size_t>{0, 1, 2}, {}, '\t', "\n"),
              "1\ta,b\t\"x\ty\"\n2\tplain\t\"q\"\"\"\n");
    EXPECT_EQ(delimitedText(rows, {1}, std::vector<std::size_t>{1}, {"A", "B"}, '\t', "\n"), "B\nplain\n");
}
