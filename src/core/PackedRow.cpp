/*
 * Packs a row's cells into one block: a uint16 header holding the cell count and a flag for
 * four-byte offsets, the running end offset of each cell, then all cell bytes back to back, so a
 * cell starts where the previous one ends. A block is either its own heap allocation of exactly
 * the row's size or room that a RowArena cuts from a page block. The row's shared_ptr aliases that
 * room, so the whole allocation lives as long as any row in it does. setCell builds a new block
 * instead of changing one.
 */
#include "core/PackedRow.h"

#include <algorithm>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace orvane {

namespace {

constexpr std::uint16_t kWide = 0x8000;

// The block is left uninitialized because packCells writes every byte. The returned char pointer
// aliases the array and shares its ownership.
std::shared_ptr<char> ownBlock(std::size_t bytes) {
    std::shared_ptr<char[]> block = std::make_shared_for_overwrite<char[]>(bytes);
    return std::shared_ptr<char>(block, block.get());
}

// A block of whole pages from the system; its last owner gives it back.
std::shared_ptr<char> pageBlock(std::size_t bytes) {
#ifdef _WIN32
    void* pages = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!pages) throw std::bad_alloc();
    return std::shared_ptr<char>(static_cast<char*>(pages), [](char* p) { VirtualFree(p, 0, MEM_RELEASE); });
#else
    // munmap needs the block's length, so the deleter captures it.
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    return std::shared_ptr<char>(static_cast<char*>(pages), [bytes](char* p) { munmap(p, bytes); });
#endif
}

template <class Range> std::size_t textSize(const Range& cells, std::size_t count) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i) bytes += cells[i].size();
    return bytes;
}

// Cells past kMaxCells are dropped, and a row of no cells gives a null block. Offsets take two
// bytes when the whole text is at most 0xFFFF bytes, since every end offset then fits. Example:
// "ab", "", "cde" give header 3, ends 2, 2, 5 and 2+2*3+5 = 13 bytes.
template <class Range> std::shared_ptr<const char> packCells(const Range& cells, RowArena* arena) {
    const std::size_t count = std::min<std::size_t>(cells.size(), PackedRow::kMaxCells);
    if (count == 0) return nullptr;
    const std::size_t text = textSize(cells, count);
    const bool wide = text > 0xFFFF;
    const std::size_t endSize = wide ? sizeof(std::uint32_t) : sizeof(std::uint16_t);
    const std::size_t size = sizeof(std::uint16_t) + endSize * count + text;
    std::shared_ptr<char> block = arena ? arena->take(size) : ownBlock(size);
    const auto header = static_cast<std::uint16_t>(count | (wide ? kWide : 0));
    std::memcpy(block.get(), &header, sizeof header);
    char* ends = block.get() + sizeof header;
    char* bytes = ends + endSize * count;
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& c = cells[i];
        // An empty cell's data pointer may be null, and memcpy must not be given a null pointer
        // even with a zero length.
        if (!c.empty()) std::memcpy(bytes + offset, c.data(), c.size());
        offset += static_cast<std::uint32_t>(c.size());
        if (wide) {
            std::memcpy(ends, &offset, sizeof offset);
        } else {
            const auto narrow = static_cast<std::uint16_t>(offset);
            std::memcpy(ends, &narrow, sizeof narrow);
        }
        ends += endSize;
    }
    return block;
}

// Rows lie unpadded in arena blocks, so the header and offsets are read through memcpy rather than
// by a cast.
std::uint16_t header(const char* block) {
    std::uint16_t h = 0;
    std::memcpy(&h, block, sizeof h);
    return h;
}

} // namespace

std::shared_ptr<char> RowArena::take(std::size_t bytes) {
    // A row too large for a block's share gets a block of its own, so that it neither wastes the
    // rest of the current block nor keeps a whole block alive for one row.
    if (bytes > m_blockSize / 4) return ownBlock(bytes);
    if (!m_block || m_blockSize - m_used < bytes) {
        m_block = pageBlock(m_blockSize);
        m_used = 0;
    }
    // The room aliases the block, so the block is freed only when the arena and every row in it
    // have let go.
    std::shared_ptr<char> room(m_block, m_block.get() + m_used);
    m_used += bytes;
    return room;
}

PackedRow::PackedRow(std::span<const std::string_view> cells) : m_block(packCells(cells, nullptr)) {}
PackedRow::PackedRow(const std::vector<std::string>& cells) : m_block(packCells(cells, nullptr)) {}
PackedRow::PackedRow(std::span<const std::string_view> cells, RowArena& arena) : m_block(packCells(cells, &arena)) {}
PackedRow::PackedRow(const std::vector<std::string>& cells, RowArena& arena) : m_block(packCells(cells, &arena)) {}

std::size_t PackedRow::size() const { return m_block ? (header(m_block.get()) & ~kWide) : 0; }

std::uint32_t PackedRow::end(std::size_t i, bool wide) const {
    const char* at = m_block.get() + sizeof(std::uint16_t);
    if (wide) {
        std::uint32_t e = 0;
        std::memcpy(&e, at + sizeof e * i, sizeof e);
        return e;
    }
    std::uint16_t e = 0;
    std::memcpy(&e, at + sizeof e * i, sizeof e);
    return e;
}

// Example: with ends 2, 2, 5, cell 1 spans 2 to 2 and is empty, and cell 2 spans 2 to 5.
std::string_view PackedRow::cell(std::size_t column) const {
    if (!m_block) return {};
    const std::uint16_t h = header(m_block.get());
    const std::size_t count = h & ~kWide;
    if (column >= count) return {};
    const bool wide = (h & kWide) != 0;
    const char* text = m_block.get() + sizeof h + (wide ? sizeof(std::uint32_t) : sizeof(std::uint16_t)) * count;
    const std::uint32_t begin = column == 0 ? 0 : end(column - 1, wide);
    return std::string_view(text + begin, end(column, wide) - begin);
}

std::vector<std::string> PackedRow::cells(std::size_t columns) const {
    std::vector<std::string> out(columns);
    for (std::size_t c = 0; c < columns; ++c) out[c] = std::string(cell(c));
    return out;
}

// Repacks all cells into a fresh heap block, growing the row to column + 1 cells when needed.
// Copies that share the old block keep their old text.
void PackedRow::setCell(std::size_t column, std::string_view text) {
    auto all = cells(std::max(size(), column + 1));
    all[column] = std::string(text);
    *this = PackedRow(all);
}

} // namespace orvane
