#include "db/RowLoader.h"

namespace orvane {

Cells readCells(const ResultPtr& result, const std::vector<CellColumn>& columns) {
    Cells cells;
    cells.reserve(columns.size());
    for (const auto& c : columns) {
        switch (c.kind) {
        case CellKind::Text: {
            std::string text;
            DatabaseSession::readField(result, c.column, text);
            cells.push_back(std::move(text));
            break;
        }
        case CellKind::Integer: {
            int32_t value = 0;
            DatabaseSession::readField(result, c.column, value);
            cells.push_back(std::to_string(value));
            break;
        }
        case CellKind::Integer64: {
            int64_t value = 0;
            DatabaseSession::readField(result, c.column, value);
            cells.push_back(std::to_string(value));
            break;
        }
        }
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
    LoadResult out;
    ConnectionPtr connection = session.openConnection(settings, hostKey, dbKey);
    if (!DatabaseSession::execute(connection, select)) return out;
    ResultPtr result = session.storeResult(connection);
    if (!result) return out;
    out.statementOk = true;
    out.rowCount = DatabaseSession::rowCount(result);
    for (uint64_t i = 1; i <= out.rowCount; ++i) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            out.cancelled = true;
            break;
        }
        Cells cells = readCells(result, columns);
        ++out.delivered;
        if (!onRow(i, out.rowCount, std::move(cells))) {
            out.cancelled = true;
            break;
        }
        DatabaseSession::nextRow(result);
    }
    session.freeResult(result);
    return out;
}

} // namespace orvane
