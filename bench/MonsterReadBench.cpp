// The monster panel's Read over 50,000 monster types, offscreen, from the click until the list holds
// every row (progress window, worker, batches and list included), against the session fetch of the
// same rows: one select, every row's 18 columns read by name, and against the editor's own load of them
// keeping every row packed as the list does. Needs the throwaway server
// (scripts/testdb start).

#include "BenchDatabase.h"
#include "EditorFetch.h"
#include "PanelBenchMain.h"
#include "UiHarness.h"
#include "gamedata/MonsterPanel.h"
#include "gamedata/MonsterTypes.h"
#include "ui/ListView.h"

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

constexpr int kRows = 50000;
const char* const kBenchDatabase = "bench_my";

void PanelRead(benchmark::State& state) {
    bench::prepareBenchDatabase("large_monstertype.sql");
    // Nothing may be said during a Read: the scripted prompter expects no message at all.
    test::UiHarness h;
    if (!h.start()) {
        state.SkipWithError("window did not start");
        return;
    }
    h.window->settingField(SettingKey::MsgSQLDB)->setText(kBenchDatabase);
    h.window->showNavigationItem(2);
    auto* panel = h.find<MonsterPanel>("MonsterPanel");
    auto* read = h.find<QPushButton>("MonsterReadButton");
    if (!h.connect() || !panel || !read || !h.prompter.verify()) {
        state.SkipWithError("no connected monster panel");
        return;
    }
    for (auto _ : state) {
        read->click(); // returns when the progress window is gone
        if (panel->list()->rowCount() != kRows || !h.prompter.verify()) state.SkipWithError("the list is not full");
    }
    state.counters["rows"] = panel->list()->rowCount();
}

void SessionFetch(benchmark::State& state) {
    bench::prepareBenchDatabase("large_monstertype.sql");
    bench::fetchEditorRows(state, monsterTypeTable(), kRows);
}

void SessionRowsKept(benchmark::State& state) {
    bench::prepareBenchDatabase("large_monstertype.sql");
    bench::keepEditorRows(state, monsterTypeTable(), kRows);
}

} // namespace

BENCHMARK(SessionFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SessionRowsKept)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PanelRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The first of each in a fresh process: run one of them alone, e.g. --benchmark_filter=Cold/PanelRead.
BENCHMARK(SessionRowsKept)->Name("Cold/SessionRowsKept")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PanelRead)->Name("Cold/PanelRead")->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return bench::runPanelBenchmarks(argc, argv); }
