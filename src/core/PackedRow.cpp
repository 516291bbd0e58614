#include "core/PackedRow.h"

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {

template <class Range> std::string packCells(const Range& cells) {
    std::size_t bytes = 0;
    for (const auto& c : cells) bytes += c.size();
    const auto count = static_cast<std::uint32_t>(cells.size());
    std::string block(sizeof(std::uint32_t) * (1 + cells.size()) + bytes, '\0');
    char* ends = block.data() + sizeof count;
    char* text = ends + sizeof(std::uint32_t) * cells.size();
    std::memcpy(block.data(), &count, sizeof count);
    std::uint32_t offset = 0;
    for (const auto& c : cells) {
        std::memcpy(text + offset, c.data(), c.size());
        offset += static_cast<std::uint32_t>(c.size());
        std::memcpy(ends, &offset, sizeof offset);
        ends += sizeof offset;
    }
    return block;
}

} // namespace

PackedRow::PackedRow(std::span<const std::string_view> cells) : m_block(packCells(cells)) {}
PackedRow::PackedRow(const std::vector<std::string>& cells) : m_block(packCells(cells)) {}

std::size_t PackedRow::size() const {
    if (m_block.empty()) return 0;
    std::uint32_t count = 0;
    std::memcpy(&count, m_block.data(), sizeof count);
    return count;
}

std::uint32_t PackedRow::end(std::size_t i) const {
    std::uint32_t e = 0;
    std::memcpy(&e, m_block.data() + sizeof(std::uint32_t) * (1 + i), sizeof e);
    return e;
}

std::string_view PackedRow::cell(std::size_t column) const {
    const std::size_t count = size();
    if (column >= count) return {};
    const char* text = m_block.data() + sizeof(std::uint32_t) * (1 + count);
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
