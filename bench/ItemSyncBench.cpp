// Item synchronisation: 60,000 client records against a cq_itemtype of 60,000 rows of which 1% differ,
// in both directions, against one plain session fetch of the same 60,000 rows (the 34 paired columns,
// id and name, each read by name). The item-by-item way (a look-up per item) runs once for comparison.
// Where the test harness is built, the window "同步数据" runs over the same data too, offscreen through
// the real main window, from "开始同步" to the closed window, with the longest stretch the UI thread did
// not get to its event loop. Needs the throwaway server (scripts/testdb start).
//
// Run: build/bench/item_sync_bench

#include "BenchDatabase.h"
#include "ItemSyncFixture.h"
#include "clientfiles/ItemSync.h"
#include "db/DatabaseSession.h"

#include <benchmark/benchmark.h>

#ifdef ORVANE_WINDOW_BENCH
#include "EditorFetch.h"
#include "PanelBenchMain.h"
#include "UiHarness.h"
#include "UiStall.h"
#include "clientfiles/SyncWindow.h"

#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#endif

#include <memory>
#include <string>

using namespace orvane;

namespace {

using bench::fixture;
using bench::kDiffering;
using bench::kItems;
using bench::restoreDifferences;

// This is the baseline for the sync runs. Each iteration opens a connection, stores the whole
// result of syncSelect() and reads every kSyncFields column by name, plus id and name.
void SessionFetch(benchmark::State& state) {
    auto& f = fixture();
    // If the shared fixture reports an error, the benchmark skips before opening any connection.
    if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
    DatabaseSession session;
    const std::string select = syncSelect();
    for (auto _ : state) {
        auto c = session.openConnection(f.settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
        if (!DatabaseSession::execute(c, select)) state.SkipWithError("select failed");
        auto r = session.storeResult(c);
        const uint64_t n = DatabaseSession::rowCount(r);
        int64_t sum = 0;
        std::string name;
        // The header advances the result cursor together with i, so each row is read exactly once
        // before moving on.
        for (uint64_t i = 0; i < n; ++i, DatabaseSession::nextRow(r)) {
            for (ItemField field : kSyncFields) {
                int32_t v = 0;
                DatabaseSession::readField(r, itemFieldColumn(field), v);
                sum += v;
            }
            int32_t id = 0;
            DatabaseSession::readField(r, "id", id);
            DatabaseSession::readField(r, "name", name);
            // Every value read is folded into sum so that DoNotOptimize keeps the reads from being
            // dropped.
            sum += id + static_cast<int64_t>(name.size());
        }
        session.freeResult(r);
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = static_cast<double>(n);
    }
}

// Run is a function pointer with the shared sync signature, so the bulk and item-by-item
// synchronisers go through the same timed loop and the same checks.
template <SyncReport (*Run)(ItemTableStore&, DatabaseSession&, const ConnectionSettings&, SyncDirection,
                            const SyncProgress&, const std::atomic<bool>*)>
void Synchronise(benchmark::State& state, SyncDirection direction) {
    auto& f = fixture();
    if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
    DatabaseSession session;
    for (auto _ : state) {
        // Building the store is left out of the timing. Each iteration starts from a fresh store
        // holding the fixture's table, so every run sees the same unsynchronised client data.
        state.PauseTiming();
        ItemTableStore store;
        store.replace(f.table);
        state.ResumeTiming();
        // The empty progress callback and null cancel flag mean nothing reports progress and
        // nothing can stop the run early.
        const SyncReport report = Run(store, session, f.settings, direction, {}, nullptr);
        state.PauseTiming();
        // The message assumes the fixture's counts. A run is accepted only if it ends Done, writes
        // kDiffering items and synchronises kItems.
        if (report.end != SyncEnd::Done || report.written != kDiffering || report.synchronised != kItems)
            state.SkipWithError("the run did not synchronise 60,000 items with 600 changes");
        state.counters["written"] = static_cast<double>(report.written);
        // Only the database direction changes shared data. Restoring it keeps the next iteration
        // at kDiffering changes, while the client side is rebuilt anyway at the top of the loop.
        if (direction == SyncDirection::ToDatabase) restoreDifferences(f.settings);
        state.ResumeTiming();
    }
}

void SyncToClient(benchmark::State& state) { Synchronise<&synchroniseItems>(state, SyncDirection::ToClient); }
void SyncToDatabase(benchmark::State& state) { Synchronise<&synchroniseItems>(state, SyncDirection::ToDatabase); }
void ItemByItemToClient(benchmark::State& state) {
    Synchronise<&synchroniseItemByItem>(state, SyncDirection::ToClient);
}
void ItemByItemToDatabase(benchmark::State& state) {
    Synchronise<&synchroniseItemByItem>(state, SyncDirection::ToDatabase);
}

#ifdef ORVANE_WINDOW_BENCH
// This drives the real main window. Timing covers only the stretch from the click on
// StartSyncButton until the SyncWindow is no longer visible.
void WindowSync(benchmark::State& state, SyncDirection direction) {
    auto& f = fixture();
    if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
    test::UiHarness h;
    if (!h.start()) return state.SkipWithError("window did not start");
    h.setText("MsgSQLDB", "bench_my");
    if (!h.connect()) return state.SkipWithError("not connected");
    h.window->showNavigationItem(11);
    const bool toClient = direction == SyncDirection::ToClient;
    // The expected question and closing message spell out 60000 and 600 literally, so they match
    // only the fixture's counts.
    const std::string question = "共有60000个物品在数据库中有ID和名称都相同的记录，其中600个的数值将" +
                                 std::string(toClient ? "改写到客户端。" : "写入数据库。") + "\n\n是否开始同步？";
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        h.state.itemTable.replace(f.table);
        h.prompter.expectYesNo(question.c_str(), "同步数据", true);
        h.prompter.expectMessage("同步完成,请及时保存数据!\n已同步60000个物品（其中600个有改动），"
                                 "0个物品在数据库中没有ID和名称都相同的记录，未同步。",
                                 "完成", MessageIcon::Information);
        // The zero-delay callback is queued before the SyncButton click, so it runs from the event
        // loop after that click has begun and can find the SyncWindow. If no window is found it
        // returns, and nothing in that iteration is timed.
        QTimer::singleShot(0, h.window.get(), [&] {
            auto* window = h.window->findChild<SyncWindow*>("SyncWindow");
            if (!window) return;
            window->findChild<QRadioButton*>(toClient ? "SyncToClientOption" : "SyncToDatabaseOption")
                ->setChecked(true);
            state.ResumeTiming();
            stall = std::max(stall, bench::longestStall([&] {
                                 QTest::mouseClick(window->findChild<QPushButton*>("StartSyncButton"), Qt::LeftButton);
                                 // The wait gives the window up to 120 seconds to close before the
                                 // iteration is marked as failed.
                                 if (!QTest::qWaitFor([&] { return !window->isVisible(); }, 120000))
                                     state.SkipWithError("the window did not close");
                             }));
            // Pausing here keeps the prompter check and the database restore out of the measured
            // time.
            state.PauseTiming();
        });
        QTest::mouseClick(h.find<QPushButton>("SyncButton"), Qt::LeftButton);
        if (!h.prompter.verify()) state.SkipWithError(qPrintable(h.verifyReport()));
        if (!toClient) restoreDifferences(f.settings);
        // This pairs with the PauseTiming at the top of the loop, so the timer is running again
        // when the iteration ends.
        state.ResumeTiming();
    }
    state.counters["longest_ui_stall_ms"] = stall;
}

void WindowSyncToClient(benchmark::State& state) { WindowSync(state, SyncDirection::ToClient); }
void WindowSyncToDatabase(benchmark::State& state) { WindowSync(state, SyncDirection::ToDatabase); }
#endif

} // namespace

BENCHMARK(SessionFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SyncToClient)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SyncToDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The item-by-item way does one look-up per item, so it runs once, only for comparison.
BENCHMARK(ItemByItemToClient)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ItemByItemToDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);
#ifdef ORVANE_WINDOW_BENCH
// Real time is used because the work spans the event loop and whatever the window runs outside the
// benchmark thread's CPU time.
BENCHMARK(WindowSyncToClient)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(WindowSyncToDatabase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// With the window benchmarks built, the panel main replaces the library's default main.
int main(int argc, char** argv) { return bench::runPanelBenchmarks(argc, argv); }
#else
BENCHMARK_MAIN();
#endif
