// Filling a list through the progress window from the database: 200,000 rows of 16 columns of
// cq_itemtype, offscreen, until the window is gone, against reading the same rows into cells through
// the session alone. While the list fills, a 1 ms timer on the UI thread records the longest stretch
// in which no event was processed, and the CPU time the UI thread spent per fill. Needs the throwaway
// server (scripts/testdb start).

#include "BenchDatabase.h"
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

using namespace orvane;

namespace {

// CPU time of the calling thread, in milliseconds.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

const char* const kSelect = "select * from cq_itemtype order by id limit 200000";

const std::vector<CellColumn>& columns() {
    static const std::vector<CellColumn> c = {{"id", CellKind::Integer},
                                              {"name", CellKind::Text},
                                              {"req_profession", CellKind::Integer},
                                              {"req_level", CellKind::Integer},
                                              {"price", CellKind::Integer},
                                              {"emoney", CellKind::Integer},
                                              {"id_action", CellKind::Integer},
                                              {"attack_min", CellKind::Integer},
                                              {"attack_max", CellKind::Integer},
                                              {"amount", CellKind::Integer},
                                              {"amount_limit", CellKind::Integer},
                                              {"magic_atk_min", CellKind::Integer},
                                              {"defense", CellKind::Integer},
                                              {"dodge", CellKind::Integer},
                                              {"magic_def", CellKind::Integer},
                                              {"hitrate", CellKind::Integer}};
    return c;
}

LoadResult produceRows(DatabaseSession& session, const std::function<bool(uint64_t, uint64_t, Cells&&)>& onRow,
                       const std::atomic<bool>* cancel) {
    return loadRows(session, bench::benchSettings(), SettingKey::MsgSQLDA, SettingKey::MsgSQLDB, kSelect, columns(),
                    onRow, cancel);
}

void SessionRowsAlone(benchmark::State& state) {
    bench::prepareBenchDatabase("large_itemtype.sql");
    DatabaseSession session;
    for (auto _ : state) {
        uint64_t bytes = 0;
        auto r = produceRows(
            session,
            [&](uint64_t, uint64_t, Cells&& cells) {
                bytes += cells[1].size();
                return true;
            },
            nullptr);
        benchmark::DoNotOptimize(bytes);
        state.counters["rows"] = static_cast<double>(r.delivered);
    }
}

void ListFillThroughProgressWindow(benchmark::State& state) {
    bench::prepareBenchDatabase("large_itemtype.sql");
    auto session = std::make_shared<DatabaseSession>();
    WorkerPool workers;
    QStringList headings;
    for (const auto& c : columns()) headings << QString::fromStdString(c.column);
    ListView list("BenchList", headings);
    list.resize(800, 600);
    list.show();

    double longestGapMs = 0;
    double uiCpuMs = 0;
    for (auto _ : state) {
        ProgressLoad load;
        load.title = QString::fromUtf8("正在读取..");
        load.produce = [session](RowSink& sink, const std::atomic<bool>& cancel) {
            return produceRows(
                *session, [&](uint64_t i, uint64_t n, Cells&& cells) { return sink.push(i, n, std::move(cells)); },
                &cancel);
        };
        LoadResult r;
        const double cpuBefore = threadCpuMs();
        longestGapMs =
            std::max(longestGapMs, bench::longestStall([&] { r = runProgressLoad(&list, workers, &list, load); }));
        uiCpuMs += threadCpuMs() - cpuBefore;
        if (list.rowCount() != 200000 || r.delivered != 200000) state.SkipWithError("list not filled");
        state.counters["rows"] = static_cast<double>(list.rowCount());
    }
    state.counters["longest_ui_gap_ms"] = longestGapMs;
    state.counters["ui_thread_cpu_ms_per_fill"] = uiCpuMs / static_cast<double>(state.iterations());
    workers.shutdown(std::chrono::milliseconds(2000));
}

} // namespace

BENCHMARK(SessionRowsAlone)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ListFillThroughProgressWindow)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) { return orvane::bench::runPanelBenchmarks(argc, argv); }
