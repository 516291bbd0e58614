#pragma once
// One list row kept as a single block: the end offset of each cell, then the cells' bytes. A row of
// many short cells costs one allocation of about its text size instead of a string per cell, which is
// what lets a list hold a few hundred thousand rows without the memory churn slowing a load down.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class PackedRow {
public:
    PackedRow() = default;
    explicit PackedRow(std::span<const std::string_view> cells);
    explicit PackedRow(const std::vector<std::string>& cells);

    std::size_t size() const;
    // The cell's bytes; empty past the last cell.
    std::string_view cell(std::size_t column) const;
    // The first `columns` cells as texts (missing ones empty).
    std::vector<std::string> cells(std::size_t columns) const;
    void setCell(std::size_t column, std::string_view text);

private:
    std::uint32_t end(std::size_t i) const;
    std::string m_block; // uint32 count, count uint32 end offsets, then the bytes
};

} // namespace orvane
