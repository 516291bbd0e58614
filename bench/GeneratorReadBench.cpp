// The spawn panel's Read over 100,000 generators (the three-table join), offscreen, from the click
// until the list holds every row, against the session fetch of the same rows: one select, every row's
// twelve cells read by name. The longest time the UI thread went without an event during the Read is
// reported as stall_ms. Needs the throwaway server (scripts/testdb start).

#include "BenchDatabase.h"
#include "EditorFetch.h"
#include "PanelBenchMain.h"
#include "UiHarness.h"
#include "UiStall.h"
#include "gamedata/GeneratorPanel.h"
#include "gamedata/MonsterGenerators.h"
#include "ui/ListView.h"

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace orvane;

namespace {

constexpr int kRows = 100000;
const char* const kBenchDatabase = "bench_my";
const char* const kFixture = "large_generator.sql";

void PanelRead(benchmark::State& state) {
    bench::prepareBenchDatabase(kFixture);
    test::UiHarness h;
    if (!h.start()) {
        state.SkipWithError("window did not start");
        return;
    }
    h.window->settingField(SettingKey::MsgSQLDB)->setText(kBenchDatabase);
    h.window->showNavigationItem(6);
    auto* panel = h.find<GeneratorPanel>("GeneratorPanel");
    auto* read = h.find<QPushButton>("GeneratorReadButton");
    if (!h.connect() || !panel || !read || !h.prompter.verify()) {
        state.SkipWithError("no connected spawn panel");
        return;
    }
    double stall = 0;
    for (auto _ : state) {
        stall = std::max(stall, bench::longestStall([&] { read->click(); }));
        if (panel->list()->rowCount() != kRows || !h.prompter.verify()) state.SkipWithError("the list is not full");
    }
    state.counters["rows"] = panel->list()->rowCount();
    state.counters["stall_ms"] = stall;
}

void SessionFetch(benchmark::State& state) {
    bench::prepareBenchDatabase(kFixture);
    bench::fetchEditorRows(state, generatorTable(), kRows);
}

} // namespace

BENCHMARK(SessionFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PanelRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) { return bench::runPanelBenchmarks(argc, argv); }
