#pragma once
// What the editor-panel benchmarks compare their Read against: the session fetch of the editor's own
// select, every list column read by name as the loader reads it.

#include "BenchDatabase.h"
#include "core/PackedRow.h"
#include "gamedata/EditorTable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::bench {

inline void fetchEditorRows(benchmark::State& state, const EditorTable& table, uint64_t expectedRows) {
    DatabaseSession session;
    const auto settings = benchSettings();
    for (auto _ : state) {
        auto c = session.openConnection(settings, table.load.host, table.load.database);
        if (!DatabaseSession::execute(c, table.select)) state.SkipWithError("select failed");
        auto r = session.storeResult(c);
        const uint64_t n = DatabaseSession::rowCount(r);
        int64_t sum = 0;
        std::string text;
        for (uint64_t i = 0; i < n; ++i) {
            for (const auto& column : table.columns) {
                if (column.source.kind == CellKind::Text) {
                    DatabaseSession::readField(r, column.source.column, text);
                    sum += static_cast<int64_t>(text.size());
                } else {
                    int64_t v = 0;
                    DatabaseSession::readField(r, column.source.column, v);
                    sum += v;
                }
            }
            DatabaseSession::nextRow(r);
        }
        session.freeResult(r);
        benchmark::DoNotOptimize(sum);
        if (n != expectedRows) state.SkipWithError("not every row");
        state.counters["rows"] = static_cast<double>(n);
    }
}

// The least a Read's worker must do: the editor's own load of the same rows, each packed and kept as
// the list keeps it until the last one is read.
inline void keepEditorRows(benchmark::State& state, const EditorTable& table, uint64_t expectedRows) {
    DatabaseSession session;
    const auto settings = benchSettings();
    for (auto _ : state) {
        std::vector<PackedRow> rows;
        loadEditorPackedRows(table, session, settings, [&](PackedRow&& row, const RowProgress& progress) {
            if (rows.empty()) rows.reserve(progress.count);
            rows.push_back(std::move(row));
            return true;
        });
        if (rows.size() != expectedRows) state.SkipWithError("not every row");
        state.counters["rows"] = static_cast<double>(rows.size());
    }
}

} // namespace orvane::bench
