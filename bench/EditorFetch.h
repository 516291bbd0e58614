#pragma once
// What the editor-panel benchmarks compare their Read against: the session fetch of the editor's own
// select, every list column read by name as the loader reads it.

#include "BenchDatabase.h"
#include "gamedata/EditorTable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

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

} // namespace orvane::bench
