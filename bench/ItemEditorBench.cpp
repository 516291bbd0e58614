// A 60,000-record itemtype.dat: the codec's load and decode of every record alone, against the item
// editor's "打开文件" (offscreen, through the real main window) until the item list holds every row,
// with the longest stretch the UI thread did not get to its event loop. Also the refresh of the list
// from the table, and the shop editor's look-up pattern: findById for 2,000 ids.
//
// EditorFirstOpen is the open an operator pays once per session: the first one of the process, with
// the codec timed afterwards in the same process for its ratio. It is registered first; for a clean
// figure run it alone in a fresh process (--benchmark_filter=EditorFirstOpen), a few times.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/item_editor_bench

#include "PanelBenchMain.h"
#include "UiHarness.h"
#include "UiStall.h"
#include "clientfiles/ItemEditing.h"
#include "clientfiles/ItemEditorPanel.h"
#include "clientfiles/ItemTable.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "ui/ListView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <sys/resource.h>

using namespace orvane;

namespace {

constexpr int kRecords = 60000;

// Every field varies with the record number, so that decoding does real work.
std::string largeItemFile() {
    ItemTable table;
    for (int n = 1; n <= kRecords; ++n) {
        ItemValues values;
        for (std::size_t k = 0; k < kItemFieldCount; ++k) {
            const auto field = fieldAt(k);
            if (isTextField(field)) continue;
            values.set(field, static_cast<int64_t>((n * (k + 7)) % 60000));
        }
        values.set(ItemField::Id, 1000000 + n);
        values.set(ItemField::Name, gbk("物品") + std::to_string(n));
        values.set(ItemField::Description, gbk("第") + std::to_string(n) + gbk("件测试物品的说明"));
        table.appendRecord(*table.buildRecord(values), 1000000 + n);
    }
    return table.saveItemBytes();
}

struct Fixture {
    test::TempDir dir;
    std::filesystem::path file = dir / "itemtype.dat";
    Fixture() { writeFileAtomically(file, largeItemFile()); }
};
Fixture& fixture() {
    static Fixture f;
    return f;
}

// The file read, cut into records and every record decoded into its 37 texts, which are looked at
// and dropped: what the codec alone costs for a full load.
void CodecLoadAndDecode(benchmark::State& state) {
    const auto path = fixture().file;
    for (auto _ : state) {
        ItemTable table;
        std::size_t bytes = 0;
        table.loadItemFile(path, kItemRecordSize, [&](std::size_t, std::size_t, std::string_view record) {
            const auto texts = decodeRecord(record);
            bytes += texts[fieldNumber(ItemField::Name)].size();
        });
        if (table.recordCount() != kRecords) state.SkipWithError("records missing");
        benchmark::DoNotOptimize(bytes);
    }
}

// The same, keeping every record as the list row the editor shows (its number and 37 texts in one
// block): the least the editor's worker has to do before the list can hold the file.
void CodecLoadAndDecodeKeepingRows(benchmark::State& state) {
    const auto path = fixture().file;
    std::vector<PackedRow> rows;
    for (auto _ : state) {
        rows.clear();
        ItemTable table;
        table.loadItemFile(path, kItemRecordSize, [&](std::size_t i, std::size_t, std::string_view record) {
            rows.push_back(decodeRecordRow(i, record));
        });
        if (rows.size() != kRecords) state.SkipWithError("records missing");
        benchmark::DoNotOptimize(rows.data());
    }
}

// One "打开文件" through the window: true when list and table hold the whole file afterwards.
bool openThroughWindow(test::UiHarness& h, const std::filesystem::path& path, double& stall) {
    h.prompter.expectOpenFile(path);
    h.prompter.expectYesNo("选择是读取英文版商店\r\n选择否读取中文版商店", "中英文版商店", false);
    stall = std::max(
        stall, bench::longestStall([&] { QTest::mouseClick(h.find<QPushButton>("OpenFileButton"), Qt::LeftButton); }));
    return h.find<ListView>("ItemList")->rowCount() == kRecords &&
           h.state.itemTable.snapshot()->recordCount() == kRecords;
}

// The codec's load and decode, the fastest of a few runs.
double codecMilliseconds(const std::filesystem::path& path) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        ItemTable table;
        std::size_t bytes = 0;
        table.loadItemFile(path, kItemRecordSize, [&](std::size_t, std::size_t, std::string_view record) {
            bytes += decodeRecord(record)[fieldNumber(ItemField::Name)].size();
        });
        benchmark::DoNotOptimize(bytes);
        best = std::min(best, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

// CPU time of every thread of the process so far.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void EditorFirstOpen(benchmark::State& state) {
    const auto path = fixture().file;
    test::UiHarness h;
    if (!h.start()) state.SkipWithError("window did not start");
    h.window->showNavigationItem(11);
    QCoreApplication::processEvents();
    double stall = 0;
    double first = 0;
    double cpu = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = processCpuMs();
        if (!openThroughWindow(h, path, stall)) state.SkipWithError("list or table incomplete");
        first = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        cpu = processCpuMs() - cpuBefore;
        state.SetIterationTime(first / 1e3);
    }
    state.counters["process_cpu_ms"] = cpu;
    {
        const double cpuBefore = processCpuMs();
        if (!openThroughWindow(h, path, stall)) state.SkipWithError("list or table incomplete");
        state.counters["second_open_cpu_ms"] = processCpuMs() - cpuBefore;
    }
    {
        const double cpuBefore = processCpuMs();
        codecMilliseconds(path);
        state.counters["codec_cpu_ms"] = (processCpuMs() - cpuBefore) / 5;
    }
    const double codec = codecMilliseconds(path);
    state.counters["codec_ms"] = codec;
    state.counters["ratio_to_codec"] = first / codec;
    state.counters["longest_ui_stall_ms"] = stall;
}

// The timed opens follow one untimed open in the same window, as the codec's figure is taken over many
// warm runs: the very first open of a process also pays for what happens once (the first progress
// window, fonts, the first fresh memory).
void EditorOpenFile(benchmark::State& state) {
    const auto path = fixture().file;
    test::UiHarness h;
    if (!h.start()) state.SkipWithError("window did not start");
    h.window->showNavigationItem(11);
    double stall = 0;
    if (!openThroughWindow(h, path, stall)) state.SkipWithError("list or table incomplete");
    for (auto _ : state)
        if (!openThroughWindow(h, path, stall)) state.SkipWithError("list or table incomplete");
    state.counters["longest_ui_stall_ms"] = stall;
}

void EditorRefresh(benchmark::State& state) {
    test::UiHarness h;
    if (!h.start()) state.SkipWithError("window did not start");
    h.window->showNavigationItem(11);
    auto table = std::make_shared<ItemTable>();
    table->loadItemFile(fixture().file, kItemRecordSize);
    h.state.itemTable.replace(table);
    auto* refresh = h.find<QPushButton>("RefreshButton");
    auto* list = h.find<ListView>("ItemList");
    double stall = 0;
    for (auto _ : state) {
        stall = std::max(stall, bench::longestStall([&] { QTest::mouseClick(refresh, Qt::LeftButton); }));
        if (list->rowCount() != kRecords) state.SkipWithError("list incomplete");
    }
    state.counters["longest_ui_stall_ms"] = stall;
}

// The shop editor resolves each of its goods by id: 2,000 ids spread over the table, some missing.
std::vector<int32_t> lookedUpIds() {
    std::vector<int32_t> ids;
    for (int k = 0; k < 2000; ++k) ids.push_back(1000000 + (k * 7919) % (kRecords + 500));
    return ids;
}

void FindById2000(benchmark::State& state) {
    ItemTable table;
    table.loadItemFile(fixture().file, kItemRecordSize);
    const auto ids = lookedUpIds();
    for (auto _ : state)
        for (int32_t id : ids) benchmark::DoNotOptimize(table.findById(id));
}

// The same look-ups as a walk over the records from the first, for comparison with the id index.
void FindById2000ByScan(benchmark::State& state) {
    ItemTable table;
    table.loadItemFile(fixture().file, kItemRecordSize);
    const auto ids = lookedUpIds();
    for (auto _ : state)
        for (int32_t id : ids) {
            std::optional<std::size_t> found;
            for (std::size_t i = 0; i < table.recordCount() && !found; ++i)
                if (recordId(table.recordAt(i)) == id) found = i;
            benchmark::DoNotOptimize(found);
        }
}

} // namespace

BENCHMARK(EditorFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(CodecLoadAndDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(CodecLoadAndDecodeKeepingRows)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(EditorOpenFile)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(EditorRefresh)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(FindById2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindById2000ByScan)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return orvane::bench::runPanelBenchmarks(argc, argv); }
