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

TEST(PackedRow, SettingACellKeepsTheOthers) {
    PackedRow row(std::vector<std::string>{"10", "name", "x"});
    row.setCell(1, "a longer name than before");
    row.setCell(0, "");
    EXPECT_EQ(row.cells(3), (std::vector<std::string>{"", "a longer name than before", "x"}));
    row.setCell(4, "past the end");
    EXPECT_EQ(row.cells(5), (std::vector<std::string>{"", "a longer name than before", "x", "", "past the end"}));
}
