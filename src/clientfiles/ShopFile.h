#pragma once
// The client's shop file, shop.dat: the NPC shops and the goods each one sells. The file is kept as one
// image of bytes, exactly as read; every operation walks the image afresh, so nothing derived from it
// outlives an edit, and an edit changes only the bytes it is about. No screen code lives here; the shop
// editor drives it through a ShopFileStore, so that its goods pass always reads one whole image.
//
// File layout, all integers signed 32-bit little-endian:
//   0         4         N, the shop count
//   4         ...       N shop records back to back; bytes after the last one are kept as they are
// Shop record:
//   0         4         shop id
//   4         16        the name of the NPC that runs the shop (text, no terminator when 16 bytes long)
//   20        4         not ours: kept as they are through every edit
//   24        4         G, the goods count
//   28        G x size  the goods entries, in the order the shop shows them
// The shop with id 1207 is the VIP shop: its entries are 452 bytes,
//   0 item id, 4 category word (64), 68 hot word (64), 132 new word (64), 196 description (256);
// every other shop lists bare 4-byte item ids.
//
// Typical use by the shop editor:
//   ShopFile file;
//   auto shops = file.loadShopFile(programDir);          // nothing when the file cannot be read
//   if (shops->incomplete) /* tell the operator: shopFileIncompleteText() */;
//   store.replace(std::make_shared<const ShopFile>(std::move(file)));
//   auto image = store.snapshot();                        // a worker's pass keeps this image
//   auto goods = image->resolveGoods(*image->findShop(id), *items.snapshot());
//   store.edit([&](ShopFile& f) { auto shop = f.findShop(id, name); return shop && f.insertGoodsFirst(*shop, entry);
//   });

#include "clientfiles/ItemTable.h"
#include "clientfiles/SnapshotStore.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

inline constexpr int32_t kVipShopId = 1207;
inline constexpr std::size_t kShopHeaderSize = 28;
inline constexpr std::size_t kShopNameSize = 16;
inline constexpr std::size_t kGoodsEntrySize = 4;
inline constexpr std::size_t kVipEntrySize = 452;
inline constexpr std::size_t kVipWordSize = 64;
inline constexpr std::size_t kVipDescriptionSize = 256;

// Whether a shop is the VIP shop is decided by its id alone.
constexpr std::size_t goodsEntrySize(int32_t shopId) { return shopId == kVipShopId ? kVipEntrySize : kGoodsEntrySize; }

// One shop as a walk of the image found it. Valid for the image it was found in; the edits below check
// it against their own image and refuse a shop that is not there (any more).
struct ShopRecord {
    std::size_t ordinal = 0; // 1-based position in the file
    std::size_t offset = 0;  // of its header in the image
    int32_t id = 0;
    std::string name;           // up to the first zero byte of the 16-byte field
    int32_t goodsCount = 0;     // G as the file states it
    std::size_t entrySize = 0;  // 452 in the VIP shop, else 4
    std::size_t entryCount = 0; // entries the image holds: G, or fewer when the file ends inside the shop

    bool isVip() const { return id == kVipShopId; }
    std::size_t goodsOffset() const { return offset + kShopHeaderSize; }
    // The address of entry i (0-based): the offset of its first byte in the image.
    std::size_t address(std::size_t i) const { return goodsOffset() + i * entrySize; }
};

struct ShopList {
    std::vector<ShopRecord> shops;
    // The counts promise more than the bytes hold (or a goods count is negative, so that nothing after
    // it can be found): the list goes as far as the file does, and the operator should be told.
    bool incomplete = false;
};

// A goods entry. The words and the description belong to VIP entries and are empty in an ordinary shop.
struct GoodsEntry {
    std::size_t address = 0;
    int32_t itemId = 0;
    std::string category;
    std::string hot;
    std::string newWord;
    std::string description;
};

// The entries of one shop whose item id no record of the item table has, in file order.
struct InvalidGoods {
    std::vector<int32_t> itemIds;
    bool vip = false;
};

struct ResolvedGoods {
    GoodsEntry entry;
    // The first item record, in file order, with the entry's id; nothing for an invalid entry.
    std::optional<std::size_t> item;
};

struct GoodsResolution {
    std::vector<ResolvedGoods> goods;
    InvalidGoods invalid;
};

enum class Neighbour { Up, Down };

class ShopFile {
public:
    // Reads the directory's shop.dat whole and answers its shops. A file that cannot be read answers
    // nothing and leaves the image as it was.
    std::optional<ShopList> loadShopFile(const std::filesystem::path& directory);
    ShopList loadShopBytes(std::string bytes);

    // A file has been loaded (even an empty one).
    bool isLoaded() const { return m_loaded; }
    const std::string& image() const { return m_image; }

    // Every shop in file order, as far as the bytes go.
    ShopList listShops() const;
    // The first shop with the id and, when a name is given, whose name field begins with its bytes.
    std::optional<ShopRecord> findShop(int32_t id, std::optional<std::string_view> namePrefix = std::nullopt) const;
    // The shop's entries in file order; nothing for a shop that is not in this image.
    std::vector<GoodsEntry> readGoods(const ShopRecord& shop) const;
    // Every entry with the first item record of its id, found through the table's id index. With a
    // table that holds no record nothing is searched: no entry has an item and none is listed invalid.
    GoodsResolution resolveGoods(const ShopRecord& shop, const ItemTable& items) const;

    // The edits answer false, and change nothing, when the shop or the address is not one of this
    // image, when the bytes do not have the shop's entry size, or when the count would leave 32 bits.
    //
    // Puts the entry in front of the shop's first entry and raises its count.
    bool insertGoodsFirst(const ShopRecord& shop, std::string_view entry);
    // Removes the shop's first entry with the item id and lowers its count.
    bool removeFirstGoods(const ShopRecord& shop, int32_t itemId);
    // Removes the VIP entry that starts at the address and lowers its shop's count.
    bool removeVipEntryAt(std::size_t address);
    // Exchanges the entry at the address with the one before (Up) or after (Down) it in the same shop.
    bool swapWithNeighbour(const ShopRecord& shop, std::size_t address, Neighbour direction);
    // Overwrites the VIP entry that starts at the address; nothing moves.
    bool writeVipEntryAt(std::size_t address, std::string_view entry);
    // Adds a shop without goods after the last shop (in front of any bytes that follow it) and raises
    // the shop count; a file with nothing loaded becomes one. The shop editor never adds shops: this
    // makes files (the demo's). False, and nothing changed, for a name longer than its field, a file
    // whose shops do not all fit in it, or a shop count that cannot grow.
    bool appendShop(int32_t id, std::string_view name);
    // Removes, for each listed id in turn, the shop's first entry with that id (an id listed twice
    // removes two entries). Answers how many were removed. The shop count never changes.
    std::size_t removeInvalidGoods(const ShopRecord& shop, const InvalidGoods& invalid);

    // Writes the image through a temporary file beside the target; a failed save answers false and
    // leaves the old file whole. False, and nothing written, when no file was loaded.
    bool saveShopFile(const std::filesystem::path& path) const;

private:
    // The shop as this image has it: same header offset and id.
    std::optional<ShopRecord> current(const ShopRecord& shop) const;
    // The VIP shop and entry number of an entry that starts at the address.
    std::optional<std::pair<ShopRecord, std::size_t>> vipEntryAt(std::size_t address) const;
    void setGoodsCount(const ShopRecord& shop, int64_t count);
    void eraseEntry(const ShopRecord& shop, std::size_t i);

    std::string m_image;
    bool m_loaded = false;
};

// The program-wide shop file image, shared between the shop editor and its goods pass.
class ShopFileStore : public SnapshotStore<ShopFile> {};

// An ordinary shop's entry: the item id's four bytes.
std::string goodsEntry(int32_t itemId);
// A VIP entry: 452 zero bytes with the item id and the texts written in. The description is "null"
// when it holds nothing but blanks, else it is kept as typed. Nothing when a text is longer than its
// field: cutting it would store another text, and an entry never grows beyond 452 bytes.
std::optional<std::string> buildVipEntry(int32_t itemId, std::string_view category, std::string_view hot,
                                         std::string_view newWord, std::string_view description);
// The VIP entry's words and description, as readGoods gives them.
GoodsEntry decodeVipEntry(std::size_t address, std::string_view entry);

// What the operator fills in for a VIP entry, for a message that names the field that does not fit.
enum class VipField { ItemId, Category, Hot, New, Description };
struct VipEntryResult {
    std::optional<std::string> entry;
    std::optional<VipField> refused;
    bool accepted() const { return entry.has_value(); }
};
// The entry from the operator's texts: the id as goodsIdFromText reads it.
VipEntryResult vipEntryFromTexts(std::string_view idText, std::string_view category, std::string_view hot,
                                 std::string_view newWord, std::string_view description);
// A typed goods id: a whole number by the typed-number rule (full-width digits count), or nothing when
// the text is no whole number ("abc", "12abc", "") or does not fit 32 bits.
std::optional<int32_t> goodsIdFromText(std::string_view idText);
// The message naming a refused field, as GBK ("〖物品描述〗只能填写不超过256个字节的文字").
std::string vipFieldRefusalText(VipField field);

// The message for a file whose counts promise more than it holds, as GBK.
std::string shopFileIncompleteText();

// The four categories of the VIP shop: the word in the file and the label the goods list and the
// category radio button show (UTF-8, turned into GBK on use).
struct GoodsCategory {
    std::string_view word;
    std::string_view label;
};
inline constexpr GoodsCategory kGoodsCategories[] = {
    {"item", "物品栏"}, {"egg", "幻兽栏"}, {"equipment", "装备栏"}, {"recommend", "精品栏"}};
inline constexpr std::string_view kHotWord = "hot";
inline constexpr std::string_view kNewWord = "new";
inline constexpr std::string_view kNoMarkWord = "null";

// The goods list's cells for a VIP entry's words, as GBK; empty for a word that is none of the four
// categories, for a hot word other than "hot" (exactly), and for a new word other than "new" in any
// letter case ("NEW" shows as new, "HOT" does not show as hot).
const std::string& categoryLabel(std::string_view word);
const std::string& hotLabel(std::string_view word);
const std::string& newLabel(std::string_view word);

// The shop list's row text, "[" + id + "]" + name, and the shop such a text names: the id between the
// brackets and the name after them. The id is ASCII, so the first "]" is the one behind it even when
// the name holds a double-byte character whose trail byte is "]".
std::string shopRowText(const ShopRecord& shop);
struct ShopRowKey {
    int32_t id = 0;
    std::string name;
};
std::optional<ShopRowKey> shopOfRowText(std::string_view text);

// The goods list: "编号", "ID", "名称", "魔石", "金币", "所在栏", "新品", "热卖", "物品描述" and the
// hidden entry address. The cells of a resolved entry, as GBK: the item's id, name, emoney, price and
// (VIP) description from the item table, the VIP entry's labels and its address. Cell 0, the running
// number, is left empty for the list to count. Nothing for an entry that found no item.
inline constexpr std::size_t kGoodsColumnCount = 10;
inline constexpr int kGoodsAddressCell = 9;
std::optional<std::vector<std::string>> goodsRowCells(const ResolvedGoods& goods, const ItemTable& items, bool vip);
// The address a goods row's hidden cell holds; nothing for a cell that holds no address.
std::optional<std::size_t> goodsAddressOfCell(std::string_view cell);

} // namespace orvane
