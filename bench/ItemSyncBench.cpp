// Item synchronisation: 60,000 client records against a cq_itemtype of 60,000 rows of which 1% differ,
// in both directions, against one plain session fetch of the same 60,000 rows (the 34 paired columns,
// id and name, each read by name). The item-by-item way (a look-up per item) runs once for comparison.
// Needs the throwaway server (scripts/testdb start).
//
// Run: build/bench/item_sync_bench

#include "BenchDatabase.h"
#include "ItemSyncFixture.h"
#include "clientfiles/ItemSync.h"
#include "db/DatabaseSession.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace orvane;

namespace {

using bench::fixture;
using bench::kDiffering;
using bench::kItems;
using bench::restoreDifferences;

void SessionFetch(benchmark::State& state) {
    auto& f = fixture();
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
        for (uint64_t i = 0; i < n; ++i, DatabaseSession::nextRow(r)) {
            for (ItemField field : kSyncFields) {
                int32_t v = 0;
                DatabaseSession::readField(r, itemFieldColumn(field), v);
                sum += v;
            }
            int32_t id = 0;
            DatabaseSession::readField(r, "id", id);
            DatabaseSession::readField(r, "name", name);
            sum += id + static_cast<int64_t>(name.size());
        }
        session.freeResult(r);
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = static_cast<double>(n);
    }
}

template <SyncReport (*Run)(ItemTableStore&, DatabaseSession&, const ConnectionSettings&, SyncDirection,
                            const SyncProgress&, const std::atomic<bool>*)>
void Synchronise(benchmark::State& state, SyncDirection direction) {
    auto& f = fixture();
    if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
    DatabaseSession session;
    for (auto _ : state) {
        state.PauseTiming();
        ItemTableStore store;
        store.replace(f.table);
        state.ResumeTiming();
        const SyncReport report = Run(store, session, f.settings, direction, {}, nullptr);
        state.PauseTiming();
        if (report.end != SyncEnd::Done || report.written != kDiffering || report.synchronised != kItems)
            state.SkipWithError("the run did not synchronise 60,000 items with 600 changes");
        state.counters["written"] = static_cast<double>(report.written);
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

} // namespace

BENCHMARK(SessionFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SyncToClient)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SyncToDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ItemByItemToClient)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ItemByItemToDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
