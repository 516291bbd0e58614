// Fetching 100,000 rows of cq_itemtype through the session (16 columns read by name) against the
// bare client library loop over the same result. Needs the throwaway server (scripts/testdb start).

#include "BenchDatabase.h"
#include "db/DatabaseSession.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdlib>
#include <cstring>

using namespace orvane;

namespace {

// The sixteen columns read from each row by name; index 1, "name", is read as text and the other
// fifteen as 32-bit integers.
const char* const kColumns[16] = {
    "id",         "name",   "req_profession", "req_level",     "price",   "emoney", "id_action", "attack_min",
    "attack_max", "amount", "amount_limit",   "magic_atk_min", "defense", "dodge",  "magic_def", "hitrate"};
// Both benchmarks send this same statement, so their times differ only in how the 100,000 stored
// rows are walked.
const char* const kSelect = "select * from cq_itemtype order by id limit 100000";

void SessionFetch(benchmark::State& state) {
    bench::prepareBenchDatabase("large_itemtype.sql");
    DatabaseSession session;
    auto settings = bench::benchSettings();
    for (auto _ : state) {
        // The connection is opened inside the timed loop, so each iteration's time includes
        // connecting, as in BareFetch.
        auto c = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
        if (!DatabaseSession::execute(c, kSelect)) state.SkipWithError("select failed");
        auto r = session.storeResult(c);
        uint64_t n = DatabaseSession::rowCount(r);
        int64_t sum = 0;
        std::string text;
        // Every one of a row's 16 fields is read before nextRow advances to the next row.
        for (uint64_t i = 0; i < n; ++i) {
            for (int k = 0; k < 16; ++k) {
                // Text length and integer values are summed, and the sum goes to DoNotOptimize so
                // the reads cannot be dropped as unused.
                if (k == 1) {
                    DatabaseSession::readField(r, kColumns[k], text);
                    sum += static_cast<int64_t>(text.size());
                } else {
                    int32_t v = 0;
                    DatabaseSession::readField(r, kColumns[k], v);
                    sum += v;
                }
            }
            DatabaseSession::nextRow(r);
        }
        session.freeResult(r);
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = static_cast<double>(n);
    }
}

void BareFetch(benchmark::State& state) {
    bench::prepareBenchDatabase("large_itemtype.sql");
    initDatabaseLibrary();
    for (auto _ : state) {
        MYSQL* m = mysql_init(nullptr);
        mysql_options(m, MYSQL_SET_CHARSET_NAME, "binary");
        if (!mysql_real_connect(m, "127.0.0.1", "pw9z", "pw9z", "bench_my", 3306, nullptr, 0))
            state.SkipWithError("connect failed");
        mysql_real_query(m, kSelect, static_cast<unsigned long>(strlen(kSelect)));
        MYSQL_RES* res = mysql_store_result(m);
        uint64_t n = 0;
        // mysql_fetch_row returns null after the last row, which ends the loop. Rows are only
        // counted, with no field converted, so this loop is the floor under the session's
        // per-column reads.
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            benchmark::DoNotOptimize(row);
            ++n;
        }
        mysql_free_result(res);
        mysql_close(m);
        state.counters["rows"] = static_cast<double>(n);
    }
}

} // namespace

BENCHMARK(SessionFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BareFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
