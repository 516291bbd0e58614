// Picking a drop rule with 200,000 item types: from the rule row to its fifteen slot rows and the
// monster's drop settings (own connection, one select for the fifteen ids, one for the monster).
// Target: under 20 ms. Needs the throwaway server (scripts/testdb start).

#include "BenchDatabase.h"
#include "gamedata/DropRules.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

void ShowRule(benchmark::State& state) {
    bench::prepareBenchDatabase("large_itemtype.sql");
    const auto settings = bench::benchSettings();
    DatabaseSession session;
    auto c = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    if (!DatabaseSession::execute(c, "replace into cq_monstertype (id,name,drop_money_min,drop_egg_coe) "
                                     "values (1,'bench',10,2)")) {
        state.SkipWithError("no monster");
        return;
    }
    // Fifteen item types spread over the table.
    Cells rule(kRuleCellCount);
    rule[kRuleGroupId] = "1";
    rule[kRuleChance] = "500";
    rule[kRuleId] = "1";
    for (int k = 0; k < kDropSlotCount; ++k)
        rule[static_cast<std::size_t>(kRuleFirstSlot + k)] = std::to_string(1000001 + k * 13331);
    for (auto _ : state) {
        DropRuleView view = showDropRule(session, settings, rule);
        if (view.problem || !view.drop || view.slotRows[14][kSlotItemName].empty()) state.SkipWithError("not shown");
        benchmark::DoNotOptimize(view);
    }
}

} // namespace

BENCHMARK(ShowRule)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
