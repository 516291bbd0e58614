/*
 * Checks ShopFile against shop.dat images assembled byte by byte with the ShopFileBytes builders,
 * so every expected layout is independent of the codec under test. Each test loads an image, then
 * compares what the codec reports (shop list, goods, addresses, labels) or the image it holds
 * after an edit with bytes built the same way. Images are compared through hex() so a failure
 * points at the differing byte. Shop and entry records returned by one load are only used against
 * the image they came from, and the edit test checks that a record from before an edit is refused
 * after it.
 */
#include "clientfiles/ShopFile.h"
#include "ShopFileBytes.h"
#include "TestFiles.h"
#include "core/FileIO.h"
#include "core/Gbk.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvane;
using namespace orvane::test;

namespace {

// Loads bytes into a fresh ShopFile and discards the returned list; tests that only need the
// loaded image use this.
ShopFile loaded(const std::string& bytes) {
    ShopFile file;
    file.loadShopBytes(bytes);
    return file;
}

// What a walk found of one shop.
struct Seen {
    // Byte offset of the shop's 28-byte header within the image; the first shop is at 4, right
    // after the shop count.
    std::size_t offset;
    int32_t id;
    std::string name;
    // The count the header states, which may exceed the entries actually present or be negative.
    int32_t goodsCount;
    // Whole entries present in the image; a trailing partial entry is not counted.
    std::size_t entryCount;
    // 452 for the VIP shop (id 1207), 4 for every other shop.
    std::size_t entrySize;
    bool operator==(const Seen&) const = default;
};

// Projects a ShopList onto Seen values so a whole walk compares with one EXPECT_EQ through the
// defaulted ==.
std::vector<Seen> seen(const ShopList& list) {
    std::vector<Seen> shops;
    for (const auto& s : list.shops) shops.push_back({s.offset, s.id, s.name, s.goodsCount, s.entryCount, s.entrySize});
    return shops;
}

// GoogleTest's printing hook for Seen; the name goes through hex() so non-ASCII and unterminated
// name bytes stay readable in failure output.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{@" << s.offset << " [" << s.id << "]" << hex(s.name) << " G=" << s.goodsCount << " entries "
        << s.entryCount << "x" << s.entrySize << "}";
}

// A shop as appendShop writes it: no goods, and zeros where nobody reads.
std::string newShop(int32_t id, std::string_view name) {
    auto header = shopHeader(id, name, 0);
    // put returns the edited header, so this yields the header with the four unknown bytes zeroed
    // and a goods count of 0.
    return put(header, 20, std::string(4, '\0'));
}

// Shared VIP entry for item 100; its 452 bytes put the shop that holds it 28 + 452 = 480 bytes
// long.
const std::string kEggEntry = vipEntry(100, "egg", "hot", "null", "desc");

} // namespace

// Every file is listed as far as its bytes go, says whether it ends early, and saves back unchanged.
TEST(ShopFile, WalksEveryFileAsFarAsItsBytesGo) {
    // Exactly fills the 16-byte name field, leaving no room for a terminator.
    const std::string name16 = "0123456789ABCDEF";
    // Each case gives the input bytes, the shops the walk must report, and whether the walk must
    // flag the file as ending early. Offsets follow from the sizes, e.g. 4 + 28 + 2*4 = 40 for the
    // VIP shop after shop 12070, then 40 + 28 + 452 = 520.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Seen> shops;
        bool incomplete;
    } cases[] = {
        {"a 4-byte file holding 0", le32(0), {}, false},
        {"an empty file", "", {}, true},
        {"3 bytes: the count read from the bytes present", std::string("\x01\x00\x00", 3), {}, true},
        {"a negative shop count", shopFile(-3, {}, "junk"), {}, false},
        {"1207 among 12070 and 207",
         shopFile(3, {ordinaryShop(12070, "A", {1, 2}), vipShop("V", {kEggEntry}), ordinaryShop(207, "B", {3})}),
         {{4, 12070, "A", 2, 2, 4}, {40, 1207, "V", 1, 1, 452}, {520, 207, "B", 1, 1, 4}},
         false},
        {"a 16-byte name has no terminator; bytes after a terminator are not part of the name",
         shopFile(2, {ordinaryShop(1, name16, {}), ordinaryShop(2, std::string("ABC\0xyz", 7), {})}),
         {{4, 1, name16, 0, 0, 4}, {32, 2, "ABC", 0, 0, 4}},
         false},
        {"bytes after the last shop are no shop",
         shopFile(1, {ordinaryShop(1, "a", {7})}, "tail"),
         {{4, 1, "a", 1, 1, 4}},
         false},
        {"a shop count beyond the bytes",
         shopFile(5, {ordinaryShop(1, "a", {}), ordinaryShop(2, "b", {7})}),
         {{4, 1, "a", 0, 0, 4}, {32, 2, "b", 1, 1, 4}},
         true},
        {"a header cut short",
         shopFile(2, {ordinaryShop(1, "a", {7}), shopHeader(2, "b", 0).substr(0, 27)}),
         {{4, 1, "a", 1, 1, 4}},
         true},
        {"a goods count beyond the bytes: only whole entries",
         shopFile(1, {shopHeader(9, "s", 10) + le32(1) + le32(2) + le32(3) + "\x07\x07"}),
         {{4, 9, "s", 10, 3, 4}},
         true},
        {"a VIP entry cut short",
         shopFile(1, {shopHeader(1207, "v", 2) + kEggEntry + std::string(451, 'x')}),
         {{4, 1207, "v", 2, 1, 452}},
         true},
        {"the largest goods count",
         shopFile(1, {shopHeader(1207, "v", 0x7FFFFFFF) + kEggEntry}),
         {{4, 1207, "v", 0x7FFFFFFF, 1, 452}},
         true},
        // Nothing says where the next shop would start.
        {"a negative goods count ends the walk",
         shopFile(2, {shopHeader(1, "a", -1), ordinaryShop(2, "b", {})}),
         {{4, 1, "a", -1, 0, 4}},
         true},
    };
    // Every case is checked four ways: the list from loading, the list asked for again, the held
    // image, and the goods of each listed shop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShopFile file;
        const auto list = file.loadShopBytes(c.bytes);
        EXPECT_EQ(seen(list), c.shops);
        EXPECT_EQ(list.incomplete, c.incomplete);
        EXPECT_EQ(seen(file.listShops()), c.shops);
        // Loading must keep the input byte for byte, including junk after the last shop and
        // partial shops.
        EXPECT_EQ(hex(file.image()), hex(c.bytes));
        // The goods of every listed shop read from inside the image only.
        for (const auto& shop : list.shops) {
            // readGoods must return exactly the whole entries counted by the walk, each at the
            // address ShopList::address(i) computes, even when the stated count is far larger.
            const auto goods = file.readGoods(shop);
            ASSERT_EQ(goods.size(), shop.entryCount);
            for (std::size_t i = 0; i < goods.size(); ++i) EXPECT_EQ(goods[i].address, shop.address(i));
        }
    }
}

TEST(ShopFile, FindShopByIdAndNamePrefix) {
    // Two shops share id 7 so that only the name prefix tells them apart.
    const auto smith = gbk("武器商人"), herbalist = gbk("药剂师");
    const auto file = loaded(shopFile(
        3, {ordinaryShop(7, smith, {1}), ordinaryShop(7, herbalist, {2}), ordinaryShop(8, "0123456789ABCDEF", {})}));
    // offset is where the found shop's header starts: 4, then 4 + 28 + 4 = 36 for the second shop,
    // then 36 + 32 = 68 for the third.
    struct Case {
        int32_t id;
        std::optional<std::string> name;
        std::optional<std::size_t> offset;
    } cases[] = {
        {7, std::nullopt, 4},
        {7, gbk("药剂"), 36},
        {7, herbalist, 36},
        {7, std::string(), 4},
        {7, gbk("商人"), std::nullopt},         // the name must begin with it
        {8, "0123456789ABCDEF", 68},            // a whole 16-byte name
        {8, "0123456789ABCDEFG", std::nullopt}, // longer than the field
        {9, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Without a name the first shop with the id is found; with one, the stored name must begin
        // with it, so an empty name matches the first and a 17-byte name can never match a 16-byte
        // field.
        const auto shop = c.name ? file.findShop(c.id, *c.name) : file.findShop(c.id);
        EXPECT_EQ(shop ? std::optional(shop->offset) : std::nullopt, c.offset);
    }
}

// The shop list's row names its shop by id and name, whatever bytes the name holds.
TEST(ShopFile, ShopRowTextNamesItsShop) {
    // "\xB0\x5D" is one double-byte character whose trail byte is "]".
    const std::string trail = "\xB0\x5D" + gbk("商");
    // The VIP name's first character has "]" as its trail byte, and the third name starts with
    // "]", so a parser that splits at a later "]" would cut these names wrongly.
    const auto file = loaded(shopFile(3, {vipShop(trail, {}), ordinaryShop(-5, "", {}), ordinaryShop(7, "]x", {})}));
    const auto shops = file.listShops().shops;
    ASSERT_EQ(shops.size(), 3u);
    // Row text is the id in square brackets followed directly by the raw name bytes.
    EXPECT_EQ(shopRowText(shops[0]), "[1207]" + trail);
    for (const auto& shop : shops) {
        SCOPED_TRACE(shopRowText(shop));
        // Parsing the row text back must give the same id and name, even for a negative id and an
        // empty name.
        const auto key = shopOfRowText(shopRowText(shop));
        ASSERT_TRUE(key);
        EXPECT_EQ(key->id, shop.id);
        EXPECT_EQ(key->name, shop.name);
        // The key finds the shop it came from.
        EXPECT_EQ(file.findShop(key->id, key->name)->offset, shop.offset);
    }
    // Refused: empty text, no opening bracket, an empty id, a non-digit id, no closing bracket, an
    // id past INT32_MAX, and an explicit plus sign.
    for (const char* text : {"", "1207]a", "[]a", "[x]a", "[12", "[2147483648]a", "[+7]a"})
        EXPECT_FALSE(shopOfRowText(text)) << text;
}

TEST(ShopFile, ReadsVipEntriesAndTheirLabels) {
    const auto file = loaded(shopFile(1, {vipShop("v", {vipEntry(100, "egg", "HOT", "NEW", gbk("宠物蛋")),
                                                        vipEntry(-1, "weird", "hot", "New", "")})}));
    // The VIP shop is the first shop, so its first entry starts at 4 + 28 = 32 and the next at 32
    // + 452 = 484.
    const auto goods = file.readGoods(*file.findShop(1207));
    ASSERT_EQ(goods.size(), 2u);
    EXPECT_EQ(goods[0].address, 32u);
    EXPECT_EQ(goods[0].itemId, 100);
    EXPECT_EQ(goods[0].description, gbk("宠物蛋"));
    EXPECT_EQ(goods[1].address, 32u + 452);
    EXPECT_EQ(goods[1].itemId, -1);

    // Shows which stored words map to a display label: categories only in lowercase, "hot" only in
    // lowercase, "new" in any of its three spellings; any other word maps to an empty label.
    struct Case {
        std::string_view word;
        std::string category, hot, fresh;
    } cases[] = {
        {"item", gbk("物品栏"), "", ""},
        {"egg", gbk("幻兽栏"), "", ""},
        {"equipment", gbk("装备栏"), "", ""},
        {"recommend", gbk("精品栏"), "", ""},
        {"Item", "", "", ""},
        {"hot", "", gbk("热卖"), ""},
        {"HOT", "", "", ""},
        {"new", "", "", gbk("新品")},
        {"New", "", "", gbk("新品")},
        {"NEW", "", "", gbk("新品")},
        {"null", "", "", ""},
        {"news", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(categoryLabel(c.word), c.category);
        EXPECT_EQ(hotLabel(c.word), c.hot);
        EXPECT_EQ(newLabel(c.word), c.fresh);
    }
}

// Each edit gives exactly the bytes of the file as it should then be; a refused edit changes nothing.
TEST(ShopFile, EditsGiveTheBytesOfTheEditedFile) {
    // Shop 10 has no goods, so anything inserted into it goes right after its header and moves
    // shop 20 along.
    const auto ordinaryPair = shopFile(2, {ordinaryShop(10, "A", {}), ordinaryShop(20, "B", {5})});
    const auto e1 = vipEntry(100, "item", "null", "new", "one");
    const auto e2 = vipEntry(200, "equipment", "hot", "null", "two");
    const auto e3 = vipEntry(300, "recommend", "null", "null", "null");
    const auto vipThenOrdinary = shopFile(2, {vipShop("V", {e1, e2}), ordinaryShop(30, "C", {1, 2, 3})});
    // 4 + 28 = 32 for the first VIP entry and 32 + 452 = 484 for the second.
    const std::size_t first = 32, second = 32 + 452; // VIP entry addresses
    // Start of shop 30's goods: 32 + 2*452 places the header at 936, so its first 4-byte entry is
    // at 964.
    const std::size_t ordinaryGoods = 32 + 2 * 452 + 28;
    // Two VIP entries for the same item 100, so only the address can choose which one an edit
    // affects.
    const auto sameIdTwice = shopFile(1, {vipShop("V", {kEggEntry, vipEntry(100, "item", "null", "null", "x")})});
    const auto repeated = shopFile(1, {ordinaryShop(40, "D", {9, 8, 9, 9})});
    // States 5 goods but holds only 2, so the walk marks this file incomplete.
    const auto cutShort = shopFile(1, {shopHeader(50, "E", 5) + le32(1) + le32(2)});
    // Looks the shop up in the file's current image each time it is called, so edits in a case
    // never act on an outdated record unless the case keeps one on purpose.
    auto shop = [](const ShopFile& f, int32_t id) { return *f.findShop(id); };

    struct Case {
        const char* what;
        std::string before;
        // Returns whether the edit took effect; several cases chain refused edits with || so that
        // any one succeeding fails the case.
        std::function<bool(ShopFile&)> edit;
        bool done;
        std::string after; // empty: unchanged
    } cases[] = {
        {"insert into a shop without goods: right behind its header; the next shop moves", ordinaryPair,
         [&](ShopFile& f) { return f.insertGoodsFirst(shop(f, 10), le32(77)); }, true,
         shopFile(2, {ordinaryShop(10, "A", {77}), ordinaryShop(20, "B", {5})})},
        {"insert in front of the first entry", ordinaryPair,
         [&](ShopFile& f) { return f.insertGoodsFirst(shop(f, 20), le32(77)); }, true,
         shopFile(2, {ordinaryShop(10, "A", {}), ordinaryShop(20, "B", {77, 5})})},
        {"insert a VIP entry", vipThenOrdinary, [&](ShopFile& f) { return f.insertGoodsFirst(shop(f, 1207), e3); },
         true, shopFile(2, {vipShop("V", {e3, e1, e2}), ordinaryShop(30, "C", {1, 2, 3})})},
        {"insert bytes of the other entry size", vipThenOrdinary,
         [&](ShopFile& f) { return f.insertGoodsFirst(shop(f, 30), e3) || f.insertGoodsFirst(shop(f, 1207), le32(1)); },
         false, ""},
        {"remove the last VIP entry: exactly its bytes; the next shop follows the rest", vipThenOrdinary,
         [&](ShopFile& f) { return f.removeVipEntryAt(second); }, true,
         shopFile(2, {vipShop("V", {e1}), ordinaryShop(30, "C", {1, 2, 3})})},
        {"two VIP entries of one item: the one at the address goes", sameIdTwice,
         [&](ShopFile& f) { return f.removeVipEntryAt(second); }, true, shopFile(1, {vipShop("V", {kEggEntry})})},
        {"the other one", sameIdTwice, [&](ShopFile& f) { return f.removeVipEntryAt(first); }, true,
         shopFile(1, {vipShop("V", {vipEntry(100, "item", "null", "null", "x")})})},
        {"an address that starts no VIP entry", vipThenOrdinary,
         [&](ShopFile& f) {
             // Rejected addresses: one byte into the first entry, the first goods of an ordinary
             // shop, the shop count, far past the image end, four bytes into the second entry, and
             // an ordinary shop's goods for a rewrite.
             return f.removeVipEntryAt(first + 1) || f.removeVipEntryAt(ordinaryGoods) || f.removeVipEntryAt(4) ||
                    f.removeVipEntryAt(1u << 30) || f.writeVipEntryAt(second + 4, e3) ||
                    f.writeVipEntryAt(ordinaryGoods, e3);
         },
         false, ""},
        {"rewrite a VIP entry in place", vipThenOrdinary, [&](ShopFile& f) { return f.writeVipEntryAt(first, e3); },
         true, shopFile(2, {vipShop("V", {e3, e2}), ordinaryShop(30, "C", {1, 2, 3})})},
        {"rewrite with bytes that are no VIP entry", vipThenOrdinary,
         [&](ShopFile& f) { return f.writeVipEntryAt(first, e3 + "x") || f.writeVipEntryAt(first, le32(1)); }, false,
         ""},
        {"up on the third entry exchanges the second and third of that shop only", vipThenOrdinary,
         [&](ShopFile& f) { return f.swapWithNeighbour(shop(f, 30), ordinaryGoods + 8, Neighbour::Up); }, true,
         shopFile(2, {vipShop("V", {e1, e2}), ordinaryShop(30, "C", {1, 3, 2})})},
        {"down on a VIP entry", vipThenOrdinary,
         [&](ShopFile& f) { return f.swapWithNeighbour(shop(f, 1207), first, Neighbour::Down); }, true,
         shopFile(2, {vipShop("V", {e2, e1}), ordinaryShop(30, "C", {1, 2, 3})})},
        {"up on the first, down on the last, an address of another shop or inside an entry", vipThenOrdinary,
         [&](ShopFile& f) {
             // The first entry has no upper neighbour and the third (last) has no lower one; the
             // third call gives a VIP address to ordinary shop 30, and the fourth an address
             // inside a VIP entry.
             return f.swapWithNeighbour(shop(f, 30), ordinaryGoods, Neighbour::Up) ||
                    f.swapWithNeighbour(shop(f, 30), ordinaryGoods + 8, Neighbour::Down) ||
                    f.swapWithNeighbour(shop(f, 30), second, Neighbour::Up) ||
                    f.swapWithNeighbour(shop(f, 1207), first + 2, Neighbour::Down);
         },
         false, ""},
        {"remove the first entry of an item", repeated,
         [&](ShopFile& f) { return f.removeFirstGoods(shop(f, 40), 9); }, true,
         shopFile(1, {ordinaryShop(40, "D", {8, 9, 9})})},
        {"remove an item the shop does not list", repeated,
         [&](ShopFile& f) { return f.removeFirstGoods(shop(f, 40), 7); }, false, ""},
        {"invalid goods listed twice remove two entries", repeated,
         [&](ShopFile& f) { return f.removeInvalidGoods(shop(f, 40), {{9, 7, 9}, false}) == 2; }, true,
         shopFile(1, {ordinaryShop(40, "D", {8, 9})})},
        {"invalid VIP goods: the first entry of each id", sameIdTwice,
         [&](ShopFile& f) { return f.removeInvalidGoods(shop(f, 1207), {{100}, true}) == 1; }, true,
         shopFile(1, {vipShop("V", {vipEntry(100, "item", "null", "null", "x")})})},
        // An edit in front of a shop moves it; a record found before must not be used to edit the new image.
        {"a shop found before an edit that moved it", ordinaryPair,
         [&](ShopFile& f) {
             // Taken before the insert shifts shop 20 by four bytes; every edit through this stale
             // record must be refused, and the image must keep only the insert.
             const auto stale = shop(f, 20);
             f.insertGoodsFirst(shop(f, 10), le32(77));
             return f.removeFirstGoods(stale, 5) || f.insertGoodsFirst(stale, le32(1)) ||
                    f.swapWithNeighbour(stale, stale.address(0), Neighbour::Up);
         },
         false, shopFile(2, {ordinaryShop(10, "A", {77}), ordinaryShop(20, "B", {5})})},
        {"a shop whose goods the file cuts short: edits work on the entries present", cutShort,
         [&](ShopFile& f) { return f.removeFirstGoods(shop(f, 50), 2) && f.insertGoodsFirst(shop(f, 50), le32(3)); },
         true, shopFile(1, {shopHeader(50, "E", 5) + le32(3) + le32(1)})},
        {"append a shop: after the last one, before the bytes that follow", shopFile(1, {ordinaryShop(1, "a", {5})}, "tail"),
         [&](ShopFile& f) { return f.appendShop(-2, "0123456789ABCDEF"); }, true,
         shopFile(2, {ordinaryShop(1, "a", {5}), newShop(-2, "0123456789ABCDEF")}, "tail")},
        {"append to a file whose shops are not all there, or with a name longer than 16 bytes", cutShort,
         [&](ShopFile& f) {
             // cutShort is incomplete, so no shop can be appended after it; the second call fails
             // only on the 17-byte name.
             return f.appendShop(2, "b") || loaded(ordinaryPair).appendShop(2, "0123456789ABCDEFG");
         },
         false, ""},
        {"a shop whose count cannot grow", shopFile(1, {shopHeader(60, "F", 0x7FFFFFFF)}),
         [&](ShopFile& f) { return f.insertGoodsFirst(shop(f, 60), le32(1)); }, false, ""},
    };
    // Each case edits a fresh load of its bytes, so a refused edit in one case cannot affect the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = loaded(c.before);
        EXPECT_EQ(c.edit(file), c.done);
        EXPECT_EQ(hex(file.image()), hex(c.after.empty() ? c.before : c.after));
    }
}

TEST(ShopFile, BuildsVipEntriesAndRefusesWhatDoesNotFit) {
    // The built entry must match the byte layout written out by vipEntry, including GBK
    // description bytes.
    EXPECT_EQ(hex(*buildVipEntry(-2, "equipment", "hot", "null", gbk("好剑"))),
              hex(vipEntry(-2, "equipment", "hot", "null", gbk("好剑"))));
    // Blank descriptions are stored as "null"; anything else as typed, blanks included.
    EXPECT_EQ(*buildVipEntry(1, "egg", "null", "new", " \r\n\t "), vipEntry(1, "egg", "null", "new", "null"));
    // An empty description is stored as "null", the same as an all-blank one.
    EXPECT_EQ(*buildVipEntry(1, "egg", "null", "new", ""), vipEntry(1, "egg", "null", "new", "null"));
    // Text with non-blank characters is stored unchanged, surrounding spaces included.
    EXPECT_EQ(*buildVipEntry(1, "egg", "null", "new", " a "), vipEntry(1, "egg", "null", "new", " a "));

    // 256 bytes fills the description field exactly; one byte more is refused.
    const std::string full(256, 'd');
    struct Case {
        std::string id, category, description;
        // The field whose text was refused, or empty when the entry was accepted.
        std::optional<VipField> refused;
    } cases[] = {
        {"2147483647", "item", full, std::nullopt},
        {"\xA3\xAD\xA3\xB1\xA3\xB2", "item", "", std::nullopt}, // full-width "-12"
        {"-2147483648", "item", "x", std::nullopt},
        {"2147483648", "item", "x", VipField::ItemId},
        {"-2147483649", "item", "x", VipField::ItemId},
        {"99999999999999999999999", "item", "x", VipField::ItemId},
        {"abc", "item", "x", VipField::ItemId}, // no number is no item 0
        {"1", "item", full + "d", VipField::Description},
        {"1", "item", std::string(300, ' '), std::nullopt}, // blank: stored as "null"
        {"1", std::string(65, 'c'), "", VipField::Category},
    };
    // Besides the stated refusal, each case checks that accepted() agrees with it, that an
    // accepted entry is 452 bytes, and that every refusal has display text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " / " + std::to_string(c.description.size()));
        // Hot and new words are fixed at "null" so only the id, category and description decide
        // the outcome.
        const auto result = vipEntryFromTexts(c.id, c.category, "null", "null", c.description);
        EXPECT_EQ(result.refused, c.refused);
        EXPECT_EQ(result.accepted(), !c.refused);
        EXPECT_EQ(result.entry ? result.entry->size() : 452u, 452u);
        EXPECT_TRUE(!c.refused || !vipFieldRefusalText(*c.refused).empty());
    }
    EXPECT_EQ(vipFieldRefusalText(VipField::Description), gbk("〖物品描述〗只能填写不超过256个字节的文字"));
    // buildVipEntry gives no entry when a field does not fit, here a 257-byte description.
    EXPECT_FALSE(buildVipEntry(1, "item", "null", "null", full + "d"));
}

// A goods id is a whole number in the 32-bit range and nothing else; the typed-number rule's
// leniencies (full-width digits, blanks, a sign) stay.
TEST(ShopFile, GoodsIdIsAWholeNumberOrNothing) {
    const struct {
        const char* text;
        std::optional<int32_t> id;
    } cases[] = {
        {"-7", -7},
        {"+12", 12},
        {" 1001 ", 1001},
        {"\xA3\xB1\xA3\xB0\xA3\xB0\xA3\xB3", 1003}, // full-width "1003"
        {"\xA1\xA1"
         "42",
         42}, // behind an ideographic space
        {"2147483647", 2147483647},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"1 2", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"0x10", std::nullopt},
        {"4294967297", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    // Accepted: a sign, surrounding blanks including an ideographic space, and full-width digits.
    // Refused: any other character, inner blanks, a decimal point, hex, an empty or sign-only
    // text, and values outside int32.
    for (const auto& c : cases) EXPECT_EQ(goodsIdFromText(c.text), c.id) << c.text;
}

// Each entry finds the first item record with its id; the rest are invalid, in file order.
TEST(ShopFile, ResolvesGoodsAgainstTheItemTable) {
    // Item 100 appears twice, at records 0 and 2, so the result shows which record the lookup
    // picks.
    ItemTable items;
    items.loadItemBytes(
        itemFile(3, {100, 200, 100}, {itemRecord(100, "first"), itemRecord(200, "other"), itemRecord(100, "second")}),
        kItemRecordSize);
    const auto file = loaded(shopFile(2, {ordinaryShop(1, "a", {200, 999, 100, 999}), vipShop("v", {kEggEntry})}));

    const auto ordinary = file.resolveGoods(*file.findShop(1), items);
    ASSERT_EQ(ordinary.goods.size(), 4u);
    // Indices into the item table: 200 is record 1, and 100 resolves to record 0, the first with
    // that id, not record 2.
    EXPECT_EQ(ordinary.goods[0].item, 1u);
    EXPECT_EQ(ordinary.goods[1].item, std::nullopt);
    EXPECT_EQ(ordinary.goods[2].item, 0u);
    // Unresolved ids are listed in entry order, and a repeated id is listed each time it occurs.
    EXPECT_EQ(ordinary.invalid.itemIds, (std::vector<int32_t>{999, 999}));
    EXPECT_FALSE(ordinary.invalid.vip);

    const auto vip = file.resolveGoods(*file.findShop(1207), items);
    ASSERT_EQ(vip.goods.size(), 1u);
    EXPECT_EQ(vip.goods[0].item, 0u);
    EXPECT_EQ(vip.goods[0].entry.category, "egg");
    EXPECT_TRUE(vip.invalid.itemIds.empty());
    // The vip flag records the shop kind, so it is set even though this shop has no invalid ids.
    EXPECT_TRUE(vip.invalid.vip);

    // Without item records nothing is searched, so nothing can be called invalid.
    const auto unloaded = file.resolveGoods(*file.findShop(1), ItemTable());
    EXPECT_EQ(unloaded.goods.size(), 4u);
    EXPECT_TRUE(unloaded.invalid.itemIds.empty());
}

TEST(ShopFile, LoadsAndSavesWholeFiles) {
    TempDir dir;
    ShopFile file;
    // saveShopFile on a ShopFile that never loaded refuses and must not create the file.
    EXPECT_FALSE(file.saveShopFile(dir / "nothing.dat")); // nothing loaded: nothing written
    EXPECT_FALSE(std::filesystem::exists(dir / "nothing.dat"));
    // loadShopFile takes a folder and reads shop.dat inside it; here none exists.
    EXPECT_EQ(file.loadShopFile(dir.path()), std::nullopt);

    const auto bytes = shopFile(2, {vipShop(gbk("神秘商人"), {kEggEntry}), ordinaryShop(10001, gbk("武器商人"), {1})},
                                "after the last shop");
    ASSERT_TRUE(writeFileAtomically(dir / "shop.dat", bytes));
    const auto list = file.loadShopFile(dir.path());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->shops.size(), 2u);
    EXPECT_TRUE(file.saveShopFile(dir / "copy.dat"));
    EXPECT_EQ(readWholeFile(dir / "copy.dat"), bytes);

    // An unreadable file keeps the image; a failed save keeps the old file.
    std::filesystem::remove(dir / "shop.dat");
    // A folder at the file's path makes the read fail while the name exists.
    std::filesystem::create_directory(dir / "shop.dat");
    EXPECT_EQ(file.loadShopFile(dir.path()), std::nullopt);
    // The failed load leaves the previously loaded image in place.
    EXPECT_EQ(file.image(), bytes);
    // Writing into a folder that does not exist fails.
    EXPECT_FALSE(file.saveShopFile(dir / "missing-folder" / "shop.dat"));
    ASSERT_TRUE(file.removeFirstGoods(*file.findShop(10001), 1));
    // The destination is now a folder, so saving the edited image fails; copy.dat still holds the
    // earlier saved bytes.
    EXPECT_FALSE(file.saveShopFile(dir / "shop.dat"));
    EXPECT_EQ(readWholeFile(dir / "copy.dat"), bytes);

    // A new file made shop by shop.
    ShopFile made;
    // appendShop works on a ShopFile that never loaded anything, each call raising the leading
    // shop count.
    ASSERT_TRUE(made.appendShop(1207, gbk("神秘商人")) && made.appendShop(10001, gbk("武器商人")));
    ASSERT_TRUE(made.insertGoodsFirst(*made.findShop(10001), le32(410010)));
    auto merchant = newShop(10001, gbk("武器商人"));
    // Expected second shop after the insert: goods count 1 at header offset 24, then the inserted
    // 4-byte id.
    put(merchant, 24, le32(1)) += le32(410010);
    EXPECT_EQ(hex(made.image()), hex(shopFile(2, {newShop(1207, gbk("神秘商人")), merchant})));

    // An empty file is a loaded file and saves as one.
    std::filesystem::create_directory(dir / "empty");
    // A zero-byte shop.dat, which the walk reports as incomplete.
    ASSERT_TRUE(writeFileAtomically(dir / "empty" / "shop.dat", ""));
    ShopFile empty;
    // Even so, the load succeeds and the file counts as loaded, so it can be saved back as zero
    // bytes.
    ASSERT_TRUE(empty.loadShopFile(dir / "empty"));
    EXPECT_TRUE(empty.isLoaded());
    EXPECT_TRUE(empty.saveShopFile(dir / "empty-copy.dat"));
    EXPECT_EQ(readWholeFile(dir / "empty-copy.dat"), "");
}

// A pass keeps the image it started with while edits publish new ones.
TEST(ShopFile, StorePublishesEachEditWhole) {
    ShopFileStore store;
    store.replace(std::make_shared<const ShopFile>(loaded(shopFile(1, {ordinaryShop(1, "a", {5, 6})}))));
    // A snapshot shares an image that the store's later edits must not alter.
    const auto pass = store.snapshot();
    // edit runs the change and reports whether it took effect.
    EXPECT_TRUE(store.edit([](ShopFile& f) { return f.removeFirstGoods(*f.findShop(1), 5); }));
    // The snapshot taken before the edit still lists both goods, while a new snapshot lists only
    // the remaining one.
    EXPECT_EQ(pass->readGoods(*pass->findShop(1)).size(), 2u);
    EXPECT_EQ(store.snapshot()->readGoods(*store.snapshot()->findShop(1)).size(), 1u);
}
