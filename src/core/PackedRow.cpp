#include "core/PackedRow.h"

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {

std::shared_ptr<char> ownBlock(std::size_t bytes) {
    std::shared_ptr<char[]> block = std::make_shared_for_overwrite<char[]>(bytes);
    return std::shared_ptr<char>(block, block.get());
}

template <class Range> std::size_t packedSize(const Range& cells) {
    std::size_t bytes = sizeof(std::uint32_t) * (1 + cells.size());
    for (const auto& c : cells) bytes += c.size();
    return bytes;
}

template <class Range> std::shared_ptr<const char> packCells(const Range& cells, RowArena* arena) {
    const std::size_t size = packedSize(cells);
    std::shared_ptr<char> block = arena ? arena->take(size) : ownBlock(size);
    const auto count = static_cast<std::uint32_t>(cells.size());
    char* ends = block.get() + sizeof count;
    char* text = ends + sizeof(std::uint32_t) * cells.size();
    std::memcpy(block.get(), &count, sizeof count);
    std::uint32_t offset = 0;
    for (const auto& c : cells) {
        if (!c.empty()) std::memcpy(text + offset, c.data(), c.size());
        offset += static_cast<std::uint32_t>(c.size());
        std::memcpy(ends, &offset, sizeof offset);
        ends += sizeof offset;
    }
    return block;
}

} // namespace

std::shared_ptr<char> RowArena::take(std::size_t bytes) {
    // A row too large for a block's share gets a block of its own, so that it neither wastes the
    // rest of the current block nor keeps a whole block alive for one row.
    if (bytes > m_blockSize / 4) return ownBlock(bytes);
    if (!m_block || m_blockSize - m_used < bytes) {
        m_block = std::make_shared_for_overwrite<char[]>(m_blockSize);
        m_used = 0;
    }
    std::shared_ptr<char> room(m_block, m_block.get() + m_used);
    m_used += bytes;
    return room;
}

PackedRow::PackedRow(std::span<const std::string_view> cells) : m_block(packCells(cells, nullptr)) {}
PackedRow::PackedRow(const std::vector<std::string>& cells) : m_block(packCells(cells, nullptr)) {}
PackedRow::PackedRow(std::span<const std::string_view> cells, RowArena& arena) : m_block(packCells(cells, &arena)) {}
PackedRow::PackedRow(const std::vector<std::string>& cells, RowArena& arena) : m_block(packCells(cells, &arena)) {}

std::size_t PackedRow::size() const {
    if (!m_block) return 0;
    std::uint32_t count = 0;
    std::memcpy(&count, m_block.get(), sizeof count);
    return count;
}

std::uint32_t PackedRow::end(std::size_t i) const {
    std::uint32_t e = 0;
    std::memcpy(&e, m_block.get() + sizeof(std::uint32_t) * (1 + i), sizeof e);
    return e;
}

std::string_view PackedRow::cell(std::size_t column) const {
    const std::size_t count = size();
    if (column >= count) return {};
    const char* text = m_block.get() + sizeof(std::uint32_t) * (1 + count);
    const std::uint32_t begin = column == 0 ? 0 : end(column - 1);
    return std::string_view(text + begin, end(column) - begin);
}

std::vector<std::string> PackedRow::cells(std::size_t columns) const {
    std::vector<std::string> out(columns);
    for (std::size_t c = 0; c < columns; ++c) out[c] = std::string(cell(c));
    return out;
}

void PackedRow::setCell(std::size_t column, std::string_view text) {
    auto all = cells(std::max(size(), column + 1));
    all[column] = std::string(text);
    *this = PackedRow(all);
}

} // namespace orvane
