#pragma once
// Reading a select into rows of cell texts: what every list loader does, without a screen.

#include "core/PackedRow.h"
#include "db/DatabaseSession.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvane {

// How a column's value becomes its cell text.
enum class CellKind {
    Text,    // the bytes up to the first zero byte; NULL gives ""
    Integer, // the 32-bit field conversion, as decimal text ("12abc" shows 12, NULL shows 0)
    Integer64,
};

struct CellColumn {
    std::string column; // the result column's name
    CellKind kind = CellKind::Text;
};

using Cells = std::vector<std::string>;

struct LoadResult {
    bool statementOk = false; // false: the connection or the select failed
    uint64_t rowCount = 0;    // N
    uint64_t delivered = 0;   // rows handed to onRow
    bool cancelled = false;
};

// Opens its own connection with (hostKey, dbKey), runs the select, and hands each row's cells to onRow
// in result order together with its 1-based number and N. onRow answers false to stop early; so does
// a raised cancel flag. The connection and result stay in this call's hands for its whole run.
LoadResult loadRows(DatabaseSession& session, const ConnectionSettings& settings, SettingKey hostKey, SettingKey dbKey,
                    const std::string& select, const std::vector<CellColumn>& columns,
                    const std::function<bool(uint64_t i, uint64_t n, Cells&& cells)>& onRow,
                    const std::atomic<bool>* cancel = nullptr);

// The same, each row handed on packed as it was read: for a list, which keeps its rows packed, the
// least work there is.
LoadResult loadPackedRows(DatabaseSession& session, const ConnectionSettings& settings, SettingKey hostKey,
                          SettingKey dbKey, const std::string& select, const std::vector<CellColumn>& columns,
                          const std::function<bool(uint64_t i, uint64_t n, PackedRow&& row)>& onRow,
                          const std::atomic<bool>* cancel = nullptr);

// The cells of the row at the result's cursor.
Cells readCells(const ResultPtr& result, const std::vector<CellColumn>& columns);

// Progress of row i of n as the progress windows show it: i × 100 / n, truncated (3 of 7 gives 42).
int progressPercent(uint64_t i, uint64_t n);

} // namespace orvane
