// The drop-rule page over 200,000 item types, offscreen:
// - EquipmentList: from the click on "装备列表" until the picker holds every equipment row (150,000;
//   worker, batches and list included), against the session fetch of the same select, every row's four
//   columns read by name. The longest time the UI thread went without an event is reported as stall_ms.
// - PickRule: from picking a rule until its fifteen slots and the monster's settings are shown.
// Needs the throwaway server (scripts/testdb start).

#include "BenchDatabase.h"
#include "EditorFetch.h"
#include "PanelBenchMain.h"
#include "UiHarness.h"
#include "UiStall.h"
#include "gamedata/DropRulePanel.h"
#include "ui/ListView.h"

#include <QCoreApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace orvane;

namespace {

constexpr int kEquipmentRows = 150000; // every item type but the quarter without a profession
const char* const kBenchDatabase = "bench_my";
const char* const kFixture = "large_itemtype.sql";

// The window on the drop-rule page, connected to the benchmark database; nullptr after reporting why not.
DropRulePanel* startPage(test::UiHarness& h, benchmark::State& state) {
    bench::prepareBenchDatabase(kFixture);
    if (!h.start()) {
        state.SkipWithError("window did not start");
        return nullptr;
    }
    h.window->settingField(SettingKey::MsgSQLDB)->setText(kBenchDatabase);
    h.window->showNavigationItem(1);
    auto* panel = h.find<DropRulePanel>("DropRulePanel");
    if (!h.connect() || !panel || !h.prompter.verify()) {
        state.SkipWithError("no connected drop-rule page");
        return nullptr;
    }
    return panel;
}

bool settle(DropRulePanel* panel) {
    return QTest::qWaitFor([panel] { return !panel->busy(); }, 60000);
}

void EquipmentList(benchmark::State& state) {
    test::UiHarness h;
    DropRulePanel* panel = startPage(h, state);
    if (!panel) return;
    auto* button = panel->findChild<QPushButton*>("DropEquipmentListButton");
    double stall = 0;
    for (auto _ : state) {
        stall = std::max(stall, bench::longestStall([&] {
                             button->click();
                             settle(panel);
                         }));
        if (panel->itemPicker()->rowCount() != kEquipmentRows || !h.prompter.verify())
            state.SkipWithError("the picker is not full");
    }
    state.counters["rows"] = panel->itemPicker()->rowCount();
    state.counters["stall_ms"] = stall;
}

void SessionFetch(benchmark::State& state) {
    bench::prepareBenchDatabase(kFixture);
    EditorTable table;
    table.select = kEquipmentPickerSelect;
    table.columns = {{"", {"id", CellKind::Integer64}},
                     {"", {"name", CellKind::Text}},
                     {"", {"level", CellKind::Integer64}},
                     {"", {"req_profession", CellKind::Text}}};
    bench::fetchEditorRows(state, table, 200000);
}

void PickRule(benchmark::State& state) {
    test::UiHarness h;
    DropRulePanel* panel = startPage(h, state);
    if (!panel) return;
    // One monster and its rule, fifteen item types spread over the table.
    DatabaseSession session;
    auto c = session.openConnection(bench::benchSettings(), SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    std::string rule = "replace into cq_dropitemrule (id,group_id,chance";
    std::string values = ") values (1,1,500";
    for (int k = 0; k < kDropSlotCount; ++k) {
        rule += ",item" + std::to_string(k);
        values += "," + std::to_string(1000001 + k * 13331);
    }
    if (!DatabaseSession::execute(c, "replace into cq_monstertype (id,name,drop_money_min) values (1,'bench',10)") ||
        !DatabaseSession::execute(c, rule + values + ")")) {
        state.SkipWithError("no rule");
        return;
    }
    panel->findChild<QPushButton*>("DropReadButton")->click();
    if (!settle(panel) || panel->ruleList()->rowCount() != 1) {
        state.SkipWithError("no rule listed");
        return;
    }
    for (auto _ : state) {
        panel->showRule(0);
        // Woken by the look-up's answer itself: a polling wait would add its own interval.
        while (panel->busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (panel->slotList()->rowCount() != kDropSlotCount || panel->slotList()->cell(14, kSlotItemName).empty())
            state.SkipWithError("not shown");
    }
}

} // namespace

BENCHMARK(SessionFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(EquipmentList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PickRule)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) { return bench::runPanelBenchmarks(argc, argv); }
