// Filling a list through the progress window from the database: 200,000 rows of 16 columns of
// cq_itemtype, offscreen, until the window is gone, against reading the same rows into cells through
// the session alone, and against reading them and keeping them packed as the list does. While the list fills, a 1 ms
// timer on the UI thread records the longest stretch in which no event was processed, and the CPU time the UI thread
// spent per fill. Needs the throwaway server (scripts/testdb start).

#include "BenchDatabase.h"
#include "ItemTypeList.h"
#include "PanelBenchMain.h"
#include "UiStall.h"
#include "db/RowLoader.h"
#include "ui/ListView.h"
#include "ui/ProgressWindow.h"
#include "ui/Workers.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace orvane;

namespace {

void SessionRowsAlone(benchmark::State& state) {
    bench::prepareBenchDatabase("large_itemtype.sql");
    DatabaseSession session;
    for (auto _ : state) {
        uint64_t bytes = 0;
        auto r = bench::loadItemTypeRows(session, [&](uint64_t, uint64_t, Cells&& cells) {
            bytes += cells[1].size();
            return true;
        });
        benchmark::DoNotOptimize(bytes);
        state.counters["rows"] = static_cast<double>(r.delivered);
    }
}

// The least a worker must do for a list: the same rows packed as the list keeps them, held until the
// last one is read.
void SessionRowsKept(benchmark::State& state) {
    bench::prepareBenchDatabase("large_itemtype.sql");
    DatabaseSession session;
    for (auto _ : state) {
        std::vector<PackedRow> rows;
        auto r = loadPackedRows(session, bench::benchSettings(), SettingKey::MsgSQLDA, SettingKey::MsgSQLDB,
                                bench::kItemTypeSelect, bench::itemTypeColumns(),
                                [&](uint64_t, uint64_t n, PackedRow&& row) {
                                    if (rows.empty()) rows.reserve(n);
                                    rows.push_back(std::move(row));
                                    return true;
                                });
        state.counters["rows"] = static_cast<double>(r.delivered);
    }
}

void ListFillThroughProgressWindow(benchmark::State& state) {
    bench::prepareBenchDatabase("large_itemtype.sql");
    auto session = std::make_shared<DatabaseSession>();
    WorkerPool workers;
    auto shown = bench::itemTypeList();
    ListView& list = *shown;

    std::vector<double> gaps; // the longest stall of each fill
    double uiCpuMs = 0;
    for (auto _ : state) {
        const ProgressLoad load = bench::itemTypeLoad(session);
        LoadResult r;
        const double cpuBefore = bench::threadCpuMs();
        gaps.push_back(bench::longestStall([&] { r = runProgressLoad(&list, workers, &list, load); }));
        uiCpuMs += bench::threadCpuMs() - cpuBefore;
        if (list.rowCount() != 200000 || r.delivered != 200000) state.SkipWithError("list not filled");
        state.counters["rows"] = static_cast<double>(list.rowCount());
    }
    // The longest stall of all fills, and of the fill in the middle and at nine tenths when ordered by it:
    // a stall that comes back with every fill shows in all three, one the machine caused once only in the
    // first.
    std::sort(gaps.begin(), gaps.end());
    state.counters["longest_ui_gap_ms"] = gaps.back();
    state.counters["median_fill_gap_ms"] = gaps[gaps.size() / 2];
    state.counters["p90_fill_gap_ms"] = gaps[gaps.size() * 9 / 10];
    state.counters["ui_thread_cpu_ms_per_fill"] = uiCpuMs / static_cast<double>(state.iterations());
    workers.shutdown(std::chrono::milliseconds(2000));
}

} // namespace

BENCHMARK(SessionRowsAlone)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(SessionRowsKept)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ListFillThroughProgressWindow)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// The first of each in a fresh process: run one of them alone, e.g. --benchmark_filter=Cold/ListFill.
BENCHMARK(SessionRowsKept)->Name("Cold/SessionRowsKept")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ListFillThroughProgressWindow)->Name("Cold/ListFill")->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return orvane::bench::runPanelBenchmarks(argc, argv); }
