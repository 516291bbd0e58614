// The list as a grid over 200,000 rows of 16 columns (about 4 bytes of text per cell, as the item
// types have): a heading click on an integer column and on a text column, and one filter keystroke,
// through the real ListView offscreen (the view is told and the selection kept), against sorting and
// scanning the same cells in a plain std::vector of rows. Needs no database.

#include "PanelBenchMain.h"
#include "core/Gbk.h"
#include "ui/ListView.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <charconv>
#include <random>

using namespace orvane;

namespace {

constexpr int kRows = 200000;
constexpr int kColumns = 16;
constexpr int kIntegerColumn = 4; // price-like: random values
constexpr int kTextColumn = 1;    // names

const std::vector<std::vector<std::string>>& cells() {
    static const std::vector<std::vector<std::string>> rows = [] {
        std::mt19937 random(20);
        const std::string syllables[] = {gbk("剑"), gbk("盾"), gbk("龙"), gbk("王"), "A", "b", gbk("之"), gbk("魂")};
        std::vector<std::vector<std::string>> out(kRows);
        for (int r = 0; r < kRows; ++r) {
            auto& row = out[static_cast<std::size_t>(r)];
            row.resize(kColumns);
            row[0] = std::to_string(r + 1);
            for (int s = 0; s < 3; ++s) row[kTextColumn] += syllables[random() % 8];
            for (int c = 2; c < kColumns; ++c)
                row[static_cast<std::size_t>(c)] =
                    std::to_string(c == kIntegerColumn ? random() % 1000000 : random() % 1000);
        }
        return out;
    }();
    return rows;
}

struct ShownList {
    ListView list{"BenchGrid", {}};
    ShownList() {
        std::vector<ColumnSpec> columns;
        for (int c = 0; c < kColumns; ++c) columns.push_back({QString("c%1").arg(c)});
        list.setColumns(columns);
        RowArena arena;
        std::vector<PackedRow> rows;
        for (const auto& row : cells()) rows.emplace_back(row, arena);
        list.appendBatch(std::move(rows));
        list.resize(800, 600);
        list.show();
        list.setSelectedRow(kRows / 2);
        QApplication::processEvents();
    }
};

void sortThroughList(benchmark::State& state, int column) {
    ShownList shown;
    bool descending = false;
    for (auto _ : state) {
        shown.list.sortBy(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
    }
    if (shown.list.selectedRow() != kRows / 2) state.SkipWithError("selection lost");
}

void ListSortIntegerColumn(benchmark::State& state) { sortThroughList(state, kIntegerColumn); }
void ListSortTextColumn(benchmark::State& state) { sortThroughList(state, kTextColumn); }

// A keystroke that changes the filter text: every row is looked at again.
void ListFilterKeystroke(benchmark::State& state) {
    ShownList shown;
    const std::string texts[] = {"7", "3"};
    std::size_t i = 0;
    for (auto _ : state) shown.list.filterBy(texts[i++ % 2]);
    state.counters["shown_rows"] = shown.list.shownRowCount();
}

std::int64_t number(const std::string& text) {
    std::int64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

void plainSort(benchmark::State& state, int column, bool integers) {
    auto rows = cells();
    const auto c = static_cast<std::size_t>(column);
    bool descending = false;
    for (auto _ : state) {
        if (integers)
            std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
                return descending ? number(a[c]) > number(b[c]) : number(a[c]) < number(b[c]);
            });
        else
            std::stable_sort(rows.begin(), rows.end(),
                             [&](const auto& a, const auto& b) { return descending ? a[c] > b[c] : a[c] < b[c]; });
        descending = !descending;
        benchmark::DoNotOptimize(rows.data());
    }
}

void PlainVectorSortIntegerColumn(benchmark::State& state) { plainSort(state, kIntegerColumn, true); }
void PlainVectorSortTextColumn(benchmark::State& state) { plainSort(state, kTextColumn, false); }

// The same scan with a plain byte search (neither case-blind nor aware of double-byte characters).
void PlainVectorContains(benchmark::State& state) {
    const auto& rows = cells();
    const std::string texts[] = {"7", "3"};
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& text = texts[i++ % 2];
        std::vector<std::uint32_t> kept;
        for (std::uint32_t r = 0; r < rows.size(); ++r)
            if (std::any_of(rows[r].begin(), rows[r].end(),
                            [&](const std::string& cell) { return cell.find(text) != std::string::npos; }))
                kept.push_back(r);
        benchmark::DoNotOptimize(kept.data());
    }
}

} // namespace

BENCHMARK(ListSortIntegerColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainVectorSortIntegerColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(ListSortTextColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainVectorSortTextColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(ListFilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainVectorContains)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return orvane::bench::runPanelBenchmarks(argc, argv); }
