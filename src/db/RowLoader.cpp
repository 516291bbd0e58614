#include "db/RowLoader.h"

#include "core/PackedRow.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <string_view>

namespace orvane {

namespace {

// A cell's text by its column's kind; integer texts are written into `buffer`.
std::string_view cellText(CellKind kind, std::string_view bytes, bool isNull, std::array<char, 24>& buffer) {
    if (kind == CellKind::Text) {
        if (isNull) return {};
        return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
    }
    const int64_t value = isNull ? 0 : kind == CellKind::Integer ? fieldToInt32(bytes) : fieldToInt64(bytes);
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

} // namespace

Cells readCells(const ResultPtr& result, const std::vector<CellColumn>& columns) {
    Cells cells;
    cells.reserve(columns.size());
    std::array<char, 24> buffer{};
    for (const auto& c : columns) {
        std::string_view bytes;
        bool isNull = true;
        if (result) result->cell(result->columnIndex(c.column), bytes, isNull);
        cells.emplace_back(cellText(c.kind, bytes, isNull, buffer));
    }
    return cells;
}

int progressPercent(uint64_t i, uint64_t n) {
    if (n == 0) return 0;
    return static_cast<int>(static_cast<double>(i) * 100.0 / static_cast<double>(n));
}

LoadResult loadRows(DatabaseSession& session, const ConnectionSettings& settings, SettingKey hostKey, SettingKey dbKey,
                    const std::string& select, const std::vector<CellColumn>& columns,
                    const std::function<bool(uint64_t, uint64_t, Cells&&)>& onRow, const std::atomic<bool>* cancel) {
    return loadPackedRows(
        session, settings, hostKey, dbKey, select, columns,
        [&](uint64_t i, uint64_t n, PackedRow&& row) {
            const PackedRow gone = std::move(row);
            return onRow(i, n, gone.cells(columns.size()));
        },
        cancel);
}

LoadResult loadPackedRows(DatabaseSession& session, const ConnectionSettings& settings, SettingKey hostKey,
                          SettingKey dbKey, const std::string& select, const std::vector<CellColumn>& columns,
                          const std::function<bool(uint64_t, uint64_t, PackedRow&&)>& onRow,
                          const std::atomic<bool>* cancel) {
    LoadResult out;
    auto stopped = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    ConnectionPtr connection = session.openConnection(settings, hostKey, dbKey);
    if (!DatabaseSession::execute(connection, select)) return out;

    // The rows are taken off the connection as the server sends them and packed at once: what is held
    // while the rest arrives is about the size of the rows' text, not a buffered result several times
    // that, and the table is not kept waiting on the reader. Only then is N known for the progress.
    // In chunks of a fixed size: a growing single vector would copy itself over and over and leave
    // its old copies to the allocator.
    constexpr std::size_t kChunk = 8192;
    std::vector<std::vector<PackedRow>> held;
    uint64_t count = 0;
    {
        auto stream = RowStream::open(connection);
        if (!stream) return out;
        std::vector<int> at;
        at.reserve(columns.size());
        for (const auto& c : columns) at.push_back(stream->columnIndex(c.column));
        std::vector<std::array<char, 24>> buffers(columns.size());
        std::vector<std::string_view> texts(columns.size());
        RowArena arena;
        while (stream->next()) {
            if (stopped()) {
                out.statementOk = true;
                out.cancelled = true;
                return out;
            }
            for (std::size_t c = 0; c < columns.size(); ++c) {
                bool isNull = true;
                const std::string_view bytes = stream->cell(at[c], isNull);
                texts[c] = cellText(columns[c].kind, bytes, isNull, buffers[c]);
            }
            if (held.empty() || held.back().size() == kChunk) held.emplace_back().reserve(kChunk);
            held.back().emplace_back(std::span<const std::string_view>(texts), arena);
            ++count;
        }
        if (stream->failed()) return out;
    }
    out.statementOk = true;
    out.rowCount = count;
    for (uint64_t i = 1; i <= out.rowCount; ++i) {
        if (stopped()) {
            out.cancelled = true;
            break;
        }
        // Each row is handed on, not kept: a block goes back once the receiver lets go of its rows.
        auto& chunk = held[(i - 1) / kChunk];
        PackedRow row = std::move(chunk[(i - 1) % kChunk]);
        if (i % kChunk == 0) chunk = {};
        ++out.delivered;
        if (!onRow(i, out.rowCount, std::move(row))) {
            out.cancelled = true;
            break;
        }
    }
    return out;
}

} // namespace orvane
