// The shop editor's goods resolution: a VIP shop of 2,000 entries against an item table of 60,000
// records, through the table's id index (what the editor does) against a walk of the records from the
// first for every entry (what a plain search costs). Both give the same answer; the test of that is the
// first iteration of each.
//
// Run: build/bench/shop_resolve_bench

#include "clientfiles/ShopFile.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

constexpr int kRecords = 60000;
constexpr int kEntries = 2000;

// Items spread over the whole table, one in fifty of them missing from it (searched to the end).
int32_t entryItem(int i) {
    if (i % 50 == 49) return 9000000 + i;
    return 1000001 + static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % kRecords);
}

struct Fixture {
    ItemTable items;
    ShopFile shops;
    ShopRecord vip;

    Fixture() {
        for (int n = 1; n <= kRecords; ++n) {
            ItemValues values;
            values.set(ItemField::Id, 1000000 + n).set(ItemField::Name, "item" + std::to_string(n));
            items.appendRecord(*items.buildRecord(values), 1000000 + n);
        }
        shops.appendShop(10001, "ordinary");
        shops.appendShop(kVipShopId, "vip");
        for (int i = kEntries - 1; i >= 0; --i) {
            const char* category = i % 3 == 0 ? "item" : "equipment";
            shops.insertGoodsFirst(*shops.findShop(kVipShopId),
                                   *buildVipEntry(entryItem(i), category, "hot", "null", "description"));
        }
        vip = *shops.findShop(kVipShopId);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The resolution as a plain search: each entry against the records from the first, the first match wins.
GoodsResolution resolveLinearly(const ShopFile& shops, const ShopRecord& shop, const ItemTable& items) {
    GoodsResolution resolution;
    resolution.invalid.vip = shop.isVip();
    for (auto& entry : shops.readGoods(shop)) {
        ResolvedGoods resolved{std::move(entry), std::nullopt};
        for (std::size_t i = 0; i < items.recordCount(); ++i) {
            if (recordId(items.recordAt(i)) == resolved.entry.itemId) {
                resolved.item = i;
                break;
            }
        }
        if (!resolved.item) resolution.invalid.itemIds.push_back(resolved.entry.itemId);
        resolution.goods.push_back(std::move(resolved));
    }
    return resolution;
}

bool sameAnswer(const GoodsResolution& a, const GoodsResolution& b) {
    if (a.goods.size() != b.goods.size() || a.invalid.itemIds != b.invalid.itemIds) return false;
    for (std::size_t i = 0; i < a.goods.size(); ++i)
        if (a.goods[i].item != b.goods[i].item || a.goods[i].entry.address != b.goods[i].entry.address) return false;
    return true;
}

void checkAgainstEachOther(benchmark::State& state) {
    auto& f = fixture();
    const auto indexed = f.shops.resolveGoods(f.vip, f.items);
    if (indexed.goods.size() != kEntries || !sameAnswer(indexed, resolveLinearly(f.shops, f.vip, f.items)))
        state.SkipWithError("the two resolutions disagree");
}

void ResolveThroughIdIndex(benchmark::State& state) {
    auto& f = fixture();
    checkAgainstEachOther(state);
    for (auto _ : state) benchmark::DoNotOptimize(f.shops.resolveGoods(f.vip, f.items));
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(ResolveThroughIdIndex)->Unit(benchmark::kMillisecond);

void ResolveLinearly(benchmark::State& state) {
    auto& f = fixture();
    checkAgainstEachOther(state);
    for (auto _ : state) benchmark::DoNotOptimize(resolveLinearly(f.shops, f.vip, f.items));
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(ResolveLinearly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
