#pragma once
// One list row kept as a single block: the cell count, the end offset of each cell, then the cells'
// bytes. Offsets take two bytes each while the row's text fits in 64 KiB (four otherwise), so a row of
// sixteen short cells costs little more than its text instead of a string per cell: a list holds a few
// hundred thousand rows without the memory churn slowing a load down.
//
// Rows made through a RowArena lie one after another in large shared blocks: a load of many rows
// costs one allocation per block instead of one per row, and the list frees a block with its last
// row. The blocks are pages taken straight from the system and given back to it whole, so the memory
// of a list that is emptied comes back at once instead of staying with the allocator. A row is never
// changed in place (setCell repacks it on its own), so copies may share a block.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Hands out room for rows from blocks of its block size. Used by one thread at a time (the thread
// that makes the rows); the rows may then go anywhere, and each keeps its block alive.
class RowArena {
public:
    static constexpr std::size_t kDefaultBlockSize = 256 * 1024;
    explicit RowArena(std::size_t blockSize = kDefaultBlockSize) : m_blockSize(blockSize) {}

    // Room for `bytes` bytes that lives as long as the answer does.
    std::shared_ptr<char> take(std::size_t bytes);

private:
    std::size_t m_blockSize;
    std::shared_ptr<char> m_block;
    std::size_t m_used = 0;
};

class PackedRow {
public:
    // A row keeps at most this many cells; cells past it read as empty.
    static constexpr std::size_t kMaxCells = 0x7FFF;

    PackedRow() = default;
    explicit PackedRow(std::span<const std::string_view> cells);
    explicit PackedRow(const std::vector<std::string>& cells);
    PackedRow(std::span<const std::string_view> cells, RowArena& arena);
    PackedRow(const std::vector<std::string>& cells, RowArena& arena);

    std::size_t size() const;
    // The cell's bytes; empty past the last cell.
    std::string_view cell(std::size_t column) const;
    // The first `columns` cells as texts (missing ones empty).
    std::vector<std::string> cells(std::size_t columns) const;
    void setCell(std::size_t column, std::string_view text);

private:
    std::uint32_t end(std::size_t i, bool wide) const;
    // uint16 count (its top bit set: the offsets take four bytes), count end offsets, then the bytes;
    // null for a row of no cells.
    std::shared_ptr<const char> m_block;
};

} // namespace orvane
