// The item-type panel's Read over 200,000 item types, offscreen, from the click until the list holds
// every row (progress window, worker, batches and list included), against the session fetch of the
// same rows: one select, every row's columns read by name. Reports the longest time the UI thread went
// without processing an event during a Read. Needs the throwaway server (scripts/testdb start).

#include "BenchDatabase.h"
#include "EditorFetch.h"
#include "PanelBenchMain.h"
#include "UiHarness.h"
#include "UiStall.h"
#include "gamedata/ItemTypePanels.h"
#include "gamedata/ItemTypes.h"
#include "ui/ListView.h"

#include <QPushButton>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace orvane;

namespace {

constexpr int kRows = 200000;
const char* const kBenchDatabase = "bench_my";

// The bench database holds exactly the large item types.
void prepare() { bench::prepareBenchDatabase("large_itemtype.sql"); }

void PanelRead(benchmark::State& state) {
    prepare();
    // Nothing may be said during a Read: the scripted prompter expects no message at all.
    test::UiHarness h;
    if (!h.start()) {
        state.SkipWithError("window did not start");
        return;
    }
    h.window->settingField(SettingKey::MsgSQLDB)->setText(kBenchDatabase);
    h.window->showNavigationItem(3);
    auto* panel = h.find<ItemTypePanel>("ItemTypePanel");
    auto* read = h.find<QPushButton>("ItemTypeReadButton");
    if (!h.connect() || !panel || !read || !h.prompter.verify()) {
        state.SkipWithError("no connected item-type panel");
        return;
    }
    double longest = 0;
    for (auto _ : state) {
        longest = std::max(longest, bench::longestStall([&] { read->click(); }));
        if (panel->list()->rowCount() != kRows || !h.prompter.verify()) state.SkipWithError("the list is not full");
    }
    state.counters["rows"] = panel->list()->rowCount();
    state.counters["longest_stall_ms"] = longest;
}

void SessionFetch(benchmark::State& state) {
    prepare();
    bench::fetchEditorRows(state, itemTypeTable(), kRows);
}

} // namespace

BENCHMARK(SessionFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PanelRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) { return bench::runPanelBenchmarks(argc, argv); }
