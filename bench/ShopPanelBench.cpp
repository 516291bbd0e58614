// The shop editor with a VIP shop of 2,000 entries and an item table of 60,000 records, offscreen
// through the real main window: picking the shop until the goods list holds every row (the pass on its
// worker and the rows reaching the list in batches), with the longest stretch the UI thread did not get
// to its event loop, against filling the same list with the same 2,000 rows already in memory. The
// resolution alone, through the id index and by a plain search, is shop_resolve_bench.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/shop_panel_bench

#include "PanelBenchMain.h"
#include "UiHarness.h"
#include "UiStall.h"
#include "clientfiles/ItemTable.h"
#include "clientfiles/ShopFile.h"
#include "clientfiles/ShopPanel.h"
#include "core/FileIO.h"
#include "ui/ListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace orvane;

namespace {

constexpr int kRecords = 60000;
constexpr int kEntries = 2000;

struct Fixture {
    test::TempDir dir;
    std::shared_ptr<ItemTable> items = std::make_shared<ItemTable>();

    Fixture() {
        for (int n = 1; n <= kRecords; ++n) {
            ItemValues values;
            values.set(ItemField::Id, 1000000 + n).set(ItemField::Name, "item" + std::to_string(n));
            values.set(ItemField::Price, n).set(ItemField::Emoney, n % 500);
            values.set(ItemField::Description, "description of item " + std::to_string(n));
            items->appendRecord(*items->buildRecord(values), 1000000 + n);
        }
        ShopFile shops;
        shops.appendShop(10001, "ordinary");
        shops.appendShop(kVipShopId, "vip");
        for (int i = kEntries - 1; i >= 0; --i) {
            const int32_t item = 1000001 + static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % kRecords);
            shops.insertGoodsFirst(*shops.findShop(kVipShopId),
                                   *buildVipEntry(item, i % 3 == 0 ? "item" : "equipment", "hot", "null", "d"));
        }
        shops.saveShopFile(dir / "shop.dat");
        writeFileAtomically(dir / "itemtype.dat", items->saveItemBytes());
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

struct Window {
    test::UiHarness h;
    ShopPanel* panel = nullptr;
    ListView* shops = nullptr;
    ListView* goods = nullptr;

    bool start() {
        std::filesystem::copy_file(fixture().dir / "shop.dat", h.dir / "shop.dat");
        std::filesystem::copy_file(fixture().dir / "itemtype.dat", h.dir / "itemtype.dat");
        if (!h.start()) return false;
        h.state.itemTable.replace(fixture().items);
        h.window->loadPercentLabel()->setText("100%");
        h.window->showNavigationItem(10);
        panel = h.find<ShopPanel>("ShopPanel");
        shops = h.find<ListView>("ShopList");
        goods = h.find<ListView>("GoodsList");
        panel->loadShopFile();
        return shops->rowCount() == 2;
    }
    // Picks the VIP shop and answers once its goods are all in the list.
    bool pickVipShop() {
        shops->setSelectedRow(1);
        while (panel->goodsPassRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return goods->rowCount() == kEntries;
    }
};

void SelectVipShop(benchmark::State& state) {
    Window w;
    if (!w.start()) state.SkipWithError("window did not start");
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.shops->setSelectedRow(0);
        while (w.panel->goodsPassRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        bool whole = false;
        stall = std::max(stall, bench::longestStall([&] { whole = w.pickVipShop(); }));
        if (!whole) state.SkipWithError("goods list incomplete");
    }
    state.counters["longest_ui_stall_ms"] = stall;
}

// The same rows, already built, put into the same list in one batch.
void FillGoodsFromMemory(benchmark::State& state) {
    Window w;
    if (!w.start() || !w.pickVipShop()) state.SkipWithError("window did not start");
    std::vector<Cells> rows;
    for (int r = 0; r < kEntries; ++r) rows.push_back(w.goods->rowCells(r));
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = rows;
        state.ResumeTiming();
        w.goods->clear();
        w.goods->appendBatch(std::move(copy));
        QCoreApplication::processEvents();
        if (w.goods->rowCount() != kEntries) state.SkipWithError("goods list incomplete");
    }
}

} // namespace

BENCHMARK(SelectVipShop)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(FillGoodsFromMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv) { return orvane::bench::runPanelBenchmarks(argc, argv); }
