// A packed list row gives back exactly the cells it was made of, whatever bytes they hold.
#include "core/PackedRow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;

TEST(PackedRow, CellsComeBackByteForByte) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"", "", ""},
        {"1", "\xD5\x5C\xB1\xA6", "", std::string("a\0b", 3), std::string(70000, 'x')},
        // Offsets of two bytes up to a text of 65,535 bytes, of four past it.
        {std::string(65534, 'y'), "z"},
        {std::string(65535, 'y'), "z", ""},
        {"", std::string(65536, 'w')},
    };
    for (const auto& cells : cases) {
        const PackedRow row(cells);
        ASSERT_EQ(row.size(), cells.size());
        for (std::size_t c = 0; c < cells.size(); ++c) EXPECT_EQ(row.cell(c), cells[c]) << c;
        EXPECT_EQ(row.cell(cells.size()), "");
        EXPECT_EQ(row.cells(cells.size()), cells);
    }
    EXPECT_EQ(PackedRow().cell(0), "");
}

// Rows packed one after another into shared blocks: small blocks, so that rows fill them, start new
// ones and (the long row) go past a block's share. Every row must come back whole after the arena is
// gone and the rows have been moved about, and a row changed later must not touch its neighbours.
TEST(PackedRow, ArenaRowsStayWholeAcrossBlocksAndOutliveTheArena) {
    const std::vector<std::vector<std::string>> cases = {
        {"1", "first", ""},
        {},
        {std::string(40, 'a'), "b"},
        {"2", std::string("\0\xFF", 2), "c"},
        {std::string(300, 'L')},
        {"3", "after the long one"},
        {"4", "fills", "the", "block", "again", "and", "again"},
    };
    std::vector<PackedRow> rows;
    {
        RowArena arena(128);
        for (int round = 0; round < 3; ++round)
            for (const auto& cells : cases) rows.push_back(PackedRow(cells, arena));
    }
    std::vector<PackedRow> moved(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    rows.clear();
    const PackedRow kept = moved[0];
    moved[0].setCell(1, "a name much longer than the one it had before");
    EXPECT_EQ(kept.cells(3), cases[0]);
    for (std::size_t r = 1; r < moved.size(); ++r) {
        const auto& cells = cases[r % cases.size()];
        ASSERT_EQ(moved[r].size(), cells.size()) << r;
        EXPECT_EQ(moved[r].cells(cells.size()), cells) << r;
    }
    EXPECT_EQ(moved[0].cells(3), (std::vector<std::string>{"1", "a name much longer than the one it had before", ""}));
}

TEST(PackedRow, SettingACellKeepsTheOthers) {
    PackedRow row(std::vector<std::string>{"10", "name", "x"});
    row.setCell(1, "a longer name than before");
    row.setCell(0, "");
    EXPECT_EQ(row.cells(3), (std::vector<std::string>{"", "a longer name than before", "x"}));
    row.setCell(4, "past the end");
    EXPECT_EQ(row.cells(5), (std::vector<std::string>{"", "a longer name than before", "x", "", "past the end"}));
}
