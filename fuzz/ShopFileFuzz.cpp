// Any bytes as a shop.dat: nothing may read or write past the image, every listed shop and entry must
// lie inside it, the file must save back byte for byte, resolution must agree with a plain search of
// the item table, and every edit must change exactly the bytes it is about (an edit and its inverse
// give back the file as it was).
#include "FuzzCheck.h"
#include "clientfiles/FixedLayout.h"
#include "clientfiles/ShopFile.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

using namespace orvane;
using orvane::fuzz::check;

namespace {

// Shops whose edits are tried; the walk itself covers every shop.
constexpr std::size_t kEditedShops = 4;

// An item table holding every other goods id of the file, one of them twice.
ItemTable itemsFor(const ShopFile& file, const ShopList& list) {
    // Builds the table from the goods in file order, taking the entries counted 0, 2, 4 and so on
    // until 64 records are held. Tracing the first three entries: entry 0 is taken and named "1",
    // entry 1 is skipped, and entry 2 is taken and named "3" and appended twice. So some id has
    // two identical records, and the resolution must pick the first.
    ItemTable items;
    std::size_t seen = 0;
    for (const auto& shop : list.shops) {
        for (const auto& entry : file.readGoods(shop)) {
            if (seen++ % 2 != 0 || items.recordCount() >= 64) continue;
            ItemValues values;
            values.set(ItemField::Id, entry.itemId).set(ItemField::Name, std::to_string(seen));
            items.appendRecord(*items.buildRecord(values), entry.itemId);
            // Here `seen` has already been raised, so 3 means the third entry of the file.
            if (seen == 3) items.appendRecord(*items.buildRecord(values), entry.itemId);
        }
    }
    return items;
}

// The shop at the same place in an edited file.
std::optional<ShopRecord> sameShop(const ShopFile& file, const ShopRecord& shop) {
    // The edits tried here add or remove bytes only from the shop's goods onward, so the shop
    // keeps its offset; matching on offset and id picks it out even when ids repeat.
    for (auto& walked : file.listShops().shops)
        if (walked.offset == shop.offset && walked.id == shop.id) return walked;
    return std::nullopt;
}

// The plain search that the indexed resolution is measured against: the first record in file order
// with the id.
std::optional<std::size_t> firstWithId(const ItemTable& items, int32_t id) {
    for (std::size_t i = 0; i < items.recordCount(); ++i)
        if (recordId(items.recordAt(i)) == id) return i;
    return std::nullopt;
}

void checkWalk(const ShopFile& file, const ShopList& list) {
    const std::size_t size = file.image().size();
    // The first shop starts 4 bytes into the image. Each later shop must start where the previous
    // shop's last entry ended, so the walk leaves neither a gap nor an overlap.
    std::size_t previousEnd = 4;
    for (const auto& shop : list.shops) {
        check(shop.offset == previousEnd, "shops back to back");
        check(shop.goodsOffset() <= size && shop.address(shop.entryCount) <= size, "shop inside the image");
        check(shop.entrySize == goodsEntrySize(shop.id), "entry size by id");
        check(shop.goodsCount >= 0 || shop.entryCount == 0, "no entries under a negative count");
        previousEnd = shop.address(shop.entryCount);
        const auto goods = file.readGoods(shop);
        check(goods.size() == shop.entryCount, "every entry read");
        for (std::size_t i = 0; i < goods.size(); ++i) check(goods[i].address == shop.address(i), "entry address");
        const auto found = file.findShop(shop.id);
        // `findShop` answers the first shop with the id, so with repeated ids it may land on an
        // earlier shop, never a later one.
        check(found && found->offset <= shop.offset && found->id == shop.id, "findShop answers the first");
        const auto named = file.findShop(shop.id, shop.name);
        check(named && named->offset <= shop.offset, "findShop with the name finds it or an earlier one");
        // The row text shown for a shop must parse back to the same id and name.
        const auto key = shopOfRowText(shopRowText(shop));
        check(key && key->id == shop.id && key->name == shop.name, "the shop row names its shop");
    }
}

void checkResolution(const ShopFile& file, const ShopRecord& shop, const ItemTable& items) {
    const auto resolution = file.resolveGoods(shop, items);
    check(resolution.invalid.vip == shop.isVip(), "invalid goods know their shop");
    std::vector<int32_t> invalid;
    for (const auto& resolved : resolution.goods) {
        const auto expected = items.recordCount() > 0 ? firstWithId(items, resolved.entry.itemId) : std::nullopt;
        check(resolved.item == expected, "resolution finds the first record with the id");
        const auto cells = goodsRowCells(resolved, items, shop.isVip());
        check(cells.has_value() == resolved.item.has_value(), "a row for each entry that found its item");
        // Only VIP rows carry the entry's address in a cell, and it must lead back to the entry
        // itself.
        if (cells && shop.isVip())
            check(goodsAddressOfCell((*cells)[kGoodsAddressCell]) == resolved.entry.address,
                  "the row keeps its address");
        if (items.recordCount() > 0 && !expected) invalid.push_back(resolved.entry.itemId);
    }
    check(resolution.invalid.itemIds == invalid, "invalid goods in file order");
}

void checkEdits(const ShopFile& original, const ShopRecord& shop, const ItemTable& items, std::string_view extra) {
    const std::string& before = original.image();

    // Insert, then remove the first entry of the inserted id: the file as it was.
    {
        // Each block works on its own copy, so every edit is judged against the untouched image.
        ShopFile file = original;
        // A VIP entry is built for id -7 with up to 256 bytes of the input as its description.
        // Other shops get a raw four-byte entry, which the removal below also finds under -7.
        std::string entry = shop.isVip() ? buildVipEntry(-7, "item", "hot", "null", extra.substr(0, 256)).value()
                                         : std::string("\xF9\xFF\xFF\xFF", 4);
        if (file.insertGoodsFirst(shop, entry)) {
            check(file.image().size() == before.size() + shop.entrySize, "insert adds one entry");
            const auto grown = sameShop(file, shop);
            check(grown && grown->goodsCount == shop.goodsCount + 1, "insert raises the count");
            check(file.image().compare(shop.goodsOffset(), entry.size(), entry) == 0, "insert puts it first");
            check(file.listShops().shops.size() >= original.listShops().shops.size(), "insert loses no shop");
            // `grown` is passed rather than `shop`, because the listing now carries the raised
            // count.
            check(file.removeFirstGoods(*grown, -7), "the inserted entry is found");
            check(file.image() == before, "insert and remove give the file back");
        } else {
            check(file.image() == before, "a refused insert changes nothing");
        }
    }

    if (shop.entryCount > 0) {
        // Exchanging twice gives the file back; once changes only the two entries.
        ShopFile file = original;
        const std::size_t address = shop.address(0);
        // This may be refused, for example when the shop has one entry and nothing lies below it.
        if (file.swapWithNeighbour(shop, address, Neighbour::Down)) {
            check(file.image().size() == before.size(), "swap moves nothing else");
            check(file.image().compare(0, address, before, 0, address) == 0, "swap leaves what is before");
            // The swapped region is the first two entries; each entry is `entrySize` bytes.
            const std::size_t end = address + 2 * shop.entrySize;
            check(file.image().compare(end, std::string::npos, before, end) == 0, "swap leaves what is after");
            check(file.swapWithNeighbour(shop, address + shop.entrySize, Neighbour::Up), "swap back");
            check(file.image() == before, "two swaps give the file back");
        }
        // This is reached after a swap and swap back, or after a refused swap; either way the
        // image equals the original.
        check(!file.swapWithNeighbour(shop, address, Neighbour::Up), "nothing above the first entry");
    }

    if (shop.isVip() && shop.entryCount > 0) {
        ShopFile file = original;
        const std::size_t address = shop.address(0);
        // Copies the first entry's bytes so that it can be written in place and later reinserted
        // unchanged.
        const std::string entry = before.substr(address, kVipEntrySize);
        check(file.writeVipEntryAt(address, entry) && file.image() == before, "rewriting an entry as it is");
        check(file.removeVipEntryAt(address), "remove at an entry's address");
        check(file.image().size() == before.size() - kVipEntrySize, "remove takes one entry");
        // The removed entry was the first, so putting it first again restores the original order.
        check(file.insertGoodsFirst(shop, entry), "put it back");
        check(file.image() == before, "remove and insert give the file back");
    }

    {
        // Removing the invalid goods leaves none.
        ShopFile file = original;
        const auto invalid = file.resolveGoods(shop, items).invalid;
        // The count returned must equal the invalid ids found, and the image must shrink by
        // exactly that many entries.
        const std::size_t removed = file.removeInvalidGoods(shop, invalid);
        check(removed == invalid.itemIds.size(), "every invalid entry removed");
        check(file.image().size() == before.size() - removed * shop.entrySize, "exactly their bytes");
        const auto after = sameShop(file, shop);
        // The shop is listed again because its count changed; a second resolution must find
        // nothing invalid.
        check(after && file.resolveGoods(*after, items).invalid.itemIds.empty(), "no invalid goods remain");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Copied into a string, so the image can be compared byte for byte with what was read.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ShopFile file;
    const auto list = file.loadShopBytes(bytes);
    check(file.image() == bytes, "the image is the file as read");
    checkWalk(file, list);
    check(file.listShops().shops.size() == list.shops.size(), "walks agree");

    const auto items = itemsFor(file, list);
    // Resolution and edits run only on the first `kEditedShops` shops. Resolution is checked
    // against the built table and also against an empty one.
    for (std::size_t k = 0; k < list.shops.size() && k < kEditedShops; ++k) {
        checkResolution(file, list.shops[k], items);
        checkResolution(file, list.shops[k], ItemTable());
        checkEdits(file, list.shops[k], items, bytes);
    }

    // Addresses taken from the input itself: refused or exact, never outside the image.
    for (std::size_t at = 0; at + 4 <= size && at < 64; at += 4) {
        // The address is a 4-byte word of the input, taken modulo size + 8, so it can fall up to 7
        // bytes past the end. For example, with size 20 and word 100: 100 % 28 = 16.
        const std::size_t address = static_cast<uint32_t>(readI32(bytes, at)) % (size + 8);
        ShopFile removed = file;
        if (removed.removeVipEntryAt(address))
            check(removed.image().size() == size - kVipEntrySize, "remove by address takes one entry");
        else
            check(removed.image() == bytes, "a refused remove changes nothing");
        ShopFile written = file;
        // A recognisable filler, so that a write in place can be checked at its address.
        const std::string entry(kVipEntrySize, 'w');
        if (written.writeVipEntryAt(address, entry))
            check(written.image().size() == size && written.image().compare(address, kVipEntrySize, entry) == 0,
                  "write in place");
        else
            check(written.image() == bytes, "a refused write changes nothing");
    }

    // Entries built from any texts are whole entries or refused.
    const std::string_view text(bytes);
    // The id and name texts are prefixes of the input (12 and 70 bytes), and the whole input is
    // the description, so over-long and odd texts are tried.
    const auto built = vipEntryFromTexts(text.substr(0, 12), text.substr(0, 70), "hot", "new", text);
    check(!built.entry || built.entry->size() == kVipEntrySize, "a VIP entry is 452 bytes");
    // Exactly one of the two holds: either an entry was accepted or a reason for refusal is given.
    check(built.accepted() != built.refused.has_value(), "accepted or refused, never both");
    return 0;
}
