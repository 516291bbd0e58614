/*
 * Parses and edits the shop file, held as one byte image, using the fixed field layouts below.
 * Every shop lookup goes through walkShops, which rebuilds each shop's header offset, counts and
 * entry size from the current bytes. A ShopRecord from an earlier walk is therefore only a key:
 * current() matches it by offset and id before anything is read or written. Edits insert, erase,
 * swap or overwrite whole entries and patch the matching count, so bytes the code does not
 * interpret stay as read. The free functions at the end build and decode entries and turn them
 * into the GBK texts the shop editor shows and parses back.
 */
#include "clientfiles/ShopFile.h"

#include "clientfiles/FixedLayout.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "core/TextNumbers.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <tuple>
#include <utility>

namespace orvane {
namespace {

// The shop header.
constexpr FixedField kShopId{0, 4, FieldKind::I32};
constexpr FixedField kShopName{4, kShopNameSize, FieldKind::Text};
constexpr FixedField kGoodsCount{24, 4, FieldKind::I32};

// A VIP entry. Every entry starts with its item id.
constexpr FixedField kItemId{0, 4, FieldKind::I32};
constexpr FixedField kCategory{4, kVipWordSize, FieldKind::Text};
// Each word field is 64 bytes, so the fields follow one another: 4 + 64 = 68, 68 + 64 = 132, 132 +
// 64 = 196.
constexpr FixedField kHot{68, kVipWordSize, FieldKind::Text};
constexpr FixedField kNew{132, kVipWordSize, FieldKind::Text};
constexpr FixedField kDescription{196, kVipDescriptionSize, FieldKind::Text};
// Stops the build if the field offsets and sizes stop adding up to the 452-byte VIP entry that
// goodsEntrySize and the walk step by.
static_assert(kDescription.offset + kDescription.size == kVipEntrySize);

// Walks the shops of an image in file order, handing each to `visit` until it answers false. Nothing is
// read past the image: a header cut short ends the walk, and a shop's entries are those the image holds
// whole. Answers whether the walk found less than the counts promise.
template <class Visit> bool walkShops(std::string_view image, Visit&& visit) {
    const int32_t count = readI32(image, 0);
    // An image too short for the count field is flagged even when the walk then visits nothing.
    bool incomplete = image.size() < 4;
    std::size_t offset = 4;
    // The counter is 64-bit so a count of INT32_MAX cannot overflow it on the last step; a zero or
    // negative count runs no iterations.
    for (int64_t k = 1; k <= count; ++k) {
        // Tested in two steps so the subtraction never wraps when offset already lies past the
        // end; a header that does not fit whole ends the walk as incomplete.
        if (image.size() < offset || image.size() - offset < kShopHeaderSize) return true;
        const auto header = image.substr(offset, kShopHeaderSize);
        ShopRecord shop;
        shop.ordinal = static_cast<std::size_t>(k);
        shop.offset = offset;
        shop.id = readI32(header, kShopId.offset);
        shop.name = std::string(fieldText(header, kShopName));
        shop.goodsCount = readI32(header, kGoodsCount.offset);
        shop.entrySize = goodsEntrySize(shop.id);
        // The header fit whole, so goodsOffset is at most the image size. room counts the entries
        // the remaining bytes hold whole: with 10 bytes after a plain shop's header, room = 10 / 4
        // = 2, and a stated count of 5 gives entryCount 2 and a cut shop.
        const std::size_t room = (image.size() - shop.goodsOffset()) / shop.entrySize;
        shop.entryCount = shop.goodsCount > 0 ? std::min(room, static_cast<std::size_t>(shop.goodsCount)) : 0;
        // A negative count leaves no way to find where the next shop starts.
        const bool cut = shop.goodsCount < 0 || shop.entryCount < static_cast<std::size_t>(shop.goodsCount);
        // The next shop starts right after the last whole entry; this is computed before the
        // record is moved into the visitor.
        const std::size_t next = shop.address(shop.entryCount);
        // A visitor that stops early gets only the short-count-field flag, not whether this shop
        // or a later one was cut.
        if (!visit(std::move(shop))) return incomplete;
        // After a cut shop the position of any further shop is unknown, so the walk ends and
        // reports itself incomplete.
        if (cut) return true;
        offset = next;
    }
    return incomplete;
}

// The six characters std::isspace accepts in the C locale, tested directly so the answer depends
// neither on the locale nor on the sign of char for GBK bytes.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The four-iterator std::equal answers false for texts of different lengths; only ASCII
    // letters are folded, so every other byte must match exactly.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// A static empty string lets the label functions return a reference that stays valid after they
// return.
const std::string& noLabel() {
    static const std::string empty;
    return empty;
}

} // namespace

std::optional<ShopList> ShopFile::loadShopFile(const std::filesystem::path& directory) {
    auto bytes = readWholeFile(directory / "shop.dat");
    if (!bytes) return std::nullopt;
    return loadShopBytes(std::move(*bytes));
}

ShopList ShopFile::loadShopBytes(std::string bytes) {
    m_image = std::move(bytes);
    // Set even for zero bytes: saveShopFile then writes the image back, and appendShop does not
    // replace it.
    m_loaded = true;
    return listShops();
}

ShopList ShopFile::listShops() const {
    ShopList list;
    // The visitor never stops the walk, so incomplete covers both a short count field and any cut
    // shop.
    list.incomplete = walkShops(m_image, [&](ShopRecord&& shop) {
        list.shops.push_back(std::move(shop));
        return true;
    });
    return list;
}

std::optional<ShopRecord> ShopFile::findShop(int32_t id, std::optional<std::string_view> namePrefix) const {
    std::optional<ShopRecord> found;
    walkShops(m_image, [&](ShopRecord&& shop) {
        if (shop.id != id) return true;
        if (namePrefix) {
            // The prefix is matched against the raw 16-byte field, padding included, not against
            // shop.name, which stops at the first zero byte; callers use it to tell two shops with
            // one id apart by name.
            const auto nameField = fieldBytes(std::string_view(m_image).substr(shop.offset), kShopName);
            if (!nameField.starts_with(*namePrefix)) return true;
        }
        // The first match ends the walk; a later shop with the same id and prefix is never found.
        found = std::move(shop);
        return false;
    });
    return found;
}

std::optional<ShopRecord> ShopFile::current(const ShopRecord& shop) const {
    std::optional<ShopRecord> found;
    walkShops(m_image, [&](ShopRecord&& walked) {
        // Shops before the record's header offset are skipped, and the first one at or past it
        // ends the walk. Only an exact offset and id match counts, so a record whose header moved,
        // or whose slot now holds another shop, finds nothing.
        if (walked.offset < shop.offset) return true;
        if (walked.offset == shop.offset && walked.id == shop.id) found = std::move(walked);
        return false;
    });
    return found;
}

std::vector<GoodsEntry> ShopFile::readGoods(const ShopRecord& shop) const {
    std::vector<GoodsEntry> goods;
    // The caller's record may be stale; counts and entry size come from the shop as this image has
    // it.
    const auto found = current(shop);
    if (!found) return goods;
    goods.reserve(found->entryCount);
    const std::string_view image(m_image);
    for (std::size_t i = 0; i < found->entryCount; ++i) {
        const std::size_t address = found->address(i);
        if (found->isVip()) {
            // entryCount covers only entries the image holds whole, so this substring is always
            // the full 452 bytes.
            goods.push_back(decodeVipEntry(address, image.substr(address, kVipEntrySize)));
        } else {
            GoodsEntry entry;
            entry.address = address;
            // A plain entry is only the item id; the word and description fields stay empty.
            entry.itemId = readI32(image, address);
            goods.push_back(std::move(entry));
        }
    }
    return goods;
}

GoodsResolution ShopFile::resolveGoods(const ShopRecord& shop, const ItemTable& items) const {
    GoodsResolution resolution;
    // Taken from the caller's record; readGoods below checks the shop against the image again.
    resolution.invalid.vip = shop.isVip();
    // A table without records is not searched, so no entry is listed invalid merely because the
    // table is empty.
    const bool searched = items.recordCount() > 0;
    for (auto& entry : readGoods(shop)) {
        ResolvedGoods resolved{std::move(entry), std::nullopt};
        if (searched) {
            resolved.item = items.findById(resolved.entry.itemId);
            // An id is listed once per failing entry, so an unknown id held twice appears twice
            // and removeInvalidGoods removes both.
            if (!resolved.item) resolution.invalid.itemIds.push_back(resolved.entry.itemId);
        }
        resolution.goods.push_back(std::move(resolved));
    }
    return resolution;
}

void ShopFile::setGoodsCount(const ShopRecord& shop, int64_t count) {
    // The 64-bit count is stored as its low 32 bits; the callers keep it between 0 and INT32_MAX,
    // so the stored value is the count itself.
    writeLe(m_image, shop.offset + kGoodsCount.offset, kGoodsCount.size, static_cast<uint32_t>(count));
}

void ShopFile::eraseEntry(const ShopRecord& shop, std::size_t i) {
    // Lowers the stated count, not entryCount, so a cut shop still claims one entry fewer than
    // before. The header lies in front of the erased bytes, so its offset stays valid.
    setGoodsCount(shop, static_cast<int64_t>(shop.goodsCount) - 1);
    m_image.erase(shop.address(i), shop.entrySize);
}

bool ShopFile::insertGoodsFirst(const ShopRecord& shop, std::string_view entry) {
    const auto found = current(shop);
    // A VIP entry offered to a plain shop, or the reverse, is refused by its size.
    if (!found || entry.size() != found->entrySize) return false;
    // A negative count leaves the shop's extent unknown, and INT32_MAX cannot grow; both are
    // refused before anything changes.
    if (found->goodsCount < 0 || found->goodsCount == std::numeric_limits<int32_t>::max()) return false;
    // The entry goes at goodsOffset, ahead of all present ones; every later shop and trailing byte
    // shifts by one entry size, which the next walk picks up.
    m_image.insert(found->goodsOffset(), entry);
    setGoodsCount(*found, static_cast<int64_t>(found->goodsCount) + 1);
    return true;
}

bool ShopFile::removeFirstGoods(const ShopRecord& shop, int32_t itemId) {
    const auto found = current(shop);
    if (!found) return false;
    for (std::size_t i = 0; i < found->entryCount; ++i) {
        // The item id is the first four bytes of both entry kinds, so one test serves plain and
        // VIP shops.
        if (readI32(m_image, found->address(i)) != itemId) continue;
        eraseEntry(*found, i);
        return true;
    }
    return false;
}

std::optional<std::pair<ShopRecord, std::size_t>> ShopFile::vipEntryAt(std::size_t address) const {
    std::optional<std::pair<ShopRecord, std::size_t>> found;
    walkShops(m_image, [&](ShopRecord&& shop) {
        // Skips plain shops and VIP shops whose whole entries do not span the address; the first
        // shop whose entries do span it ends the walk, aligned or not.
        if (!shop.isVip() || address < shop.goodsOffset() || address >= shop.address(shop.entryCount)) return true;
        // An address inside an entry names no entry: writing or removing there would tear two apart.
        if ((address - shop.goodsOffset()) % kVipEntrySize == 0) {
            // For example, goods starting at 1000 and an address of 1904 give 904 = 2 x 452, entry
            // 2; 1905 lies inside entry 2 and names nothing.
            const std::size_t i = (address - shop.goodsOffset()) / kVipEntrySize;
            found.emplace(std::move(shop), i);
        }
        return false;
    });
    return found;
}

bool ShopFile::removeVipEntryAt(std::size_t address) {
    const auto found = vipEntryAt(address);
    if (!found) return false;
    eraseEntry(found->first, found->second);
    return true;
}

bool ShopFile::writeVipEntryAt(std::size_t address, std::string_view entry) {
    // The size check and the lookup both come before the write, so a refused call leaves the image
    // as it was.
    if (entry.size() != kVipEntrySize || !vipEntryAt(address)) return false;
    // The same number of bytes goes in as comes out, so no offset in the image moves.
    m_image.replace(address, kVipEntrySize, entry);
    return true;
}

bool ShopFile::swapWithNeighbour(const ShopRecord& shop, std::size_t address, Neighbour direction) {
    const auto found = current(shop);
    // Addresses in front of the goods are refused before the subtraction below could wrap.
    if (!found || address < found->goodsOffset()) return false;
    const std::size_t distance = address - found->goodsOffset();
    if (distance % found->entrySize != 0) return false;
    const std::size_t i = distance / found->entrySize;
    if (i >= found->entryCount) return false;
    // Up from the first entry or Down from the last has no neighbour.
    if (direction == Neighbour::Up ? i == 0 : i + 1 >= found->entryCount) return false;
    // Example: plain shop, goods at 60, address 68 gives distance 8 and i = 2; Up swaps with
    // address(1) = 64. The two ranges lie one entry apart and never overlap.
    const std::size_t other = direction == Neighbour::Up ? found->address(i - 1) : found->address(i + 1);
    std::swap_ranges(m_image.begin() + static_cast<std::ptrdiff_t>(address),
                     m_image.begin() + static_cast<std::ptrdiff_t>(address + found->entrySize),
                     m_image.begin() + static_cast<std::ptrdiff_t>(other));
    return true;
}

std::size_t ShopFile::removeInvalidGoods(const ShopRecord& shop, const InvalidGoods& invalid) {
    std::size_t removed = 0;
    // Each removeFirstGoods looks the shop up afresh; erasing inside the shop leaves its header
    // offset unchanged, so the same record keeps matching.
    for (int32_t itemId : invalid.itemIds)
        if (removeFirstGoods(shop, itemId)) ++removed;
    return removed;
}

bool ShopFile::appendShop(int32_t id, std::string_view name) {
    if (name.size() > kShopName.size) return false;
    // With nothing loaded the image starts as a four-byte shop count of zero.
    if (!m_loaded) loadShopBytes(le32(0));
    const auto list = listShops();
    const int32_t count = readI32(m_image, 0);
    // A cut shop leaves the end of the shops unknown, so there is no place for the new header.
    if (list.incomplete || count < 0 || count == std::numeric_limits<int32_t>::max()) return false;
    // The header starts as zeros: the goods count is 0 and the four bytes at 20 are zero.
    std::string header(kShopHeaderSize, '\0');
    writeLe(header, kShopId.offset, kShopId.size, static_cast<uint32_t>(id));
    writeTextField(header, kShopName, name);
    // The header goes right after the last shop's entries, or after the count field when there are
    // no shops, and so ahead of any trailing bytes.
    const std::size_t end = list.shops.empty() ? 4 : list.shops.back().address(list.shops.back().entryCount);
    m_image.insert(end, header);
    writeLe(m_image, 0, 4, static_cast<uint32_t>(count + 1));
    return true;
}

bool ShopFile::saveShopFile(const std::filesystem::path& path) const {
    return m_loaded && writeFileAtomically(path, m_image);
}

namespace {

// The description a VIP entry stores for what the operator typed.
std::string_view storedDescription(std::string_view typed) {
    // std::all_of also holds for an empty text, so an empty description is stored as the no-mark
    // word.
    return std::all_of(typed.begin(), typed.end(), isBlank) ? kNoMarkWord : typed;
}

// The first text that does not fit its field.
std::optional<VipField> unfitVipText(std::string_view category, std::string_view hot, std::string_view newWord,
                                     std::string_view description) {
    // Checked in field order, so a text too long in both category and description is reported as
    // Category. The description is measured as it would be stored, so a long run of blanks passes.
    const std::tuple<std::string_view, const FixedField&, VipField> texts[] = {
        {category, kCategory, VipField::Category},
        {hot, kHot, VipField::Hot},
        {newWord, kNew, VipField::New},
        {storedDescription(description), kDescription, VipField::Description}};
    for (const auto& [text, place, field] : texts)
        if (text.size() > place.size) return field;
    return std::nullopt;
}

} // namespace

std::string goodsEntry(int32_t itemId) { return le32(itemId); }

std::optional<std::string> buildVipEntry(int32_t itemId, std::string_view category, std::string_view hot,
                                         std::string_view newWord, std::string_view description) {
    // Refused before any byte is written; vipEntryFromTexts runs the same check first so its
    // callers learn which field failed.
    if (unfitVipText(category, hot, newWord, description)) return std::nullopt;
    std::string entry(kVipEntrySize, '\0');
    writeLe(entry, kItemId.offset, kItemId.size, static_cast<uint32_t>(itemId));
    writeTextField(entry, kCategory, category);
    writeTextField(entry, kHot, hot);
    writeTextField(entry, kNew, newWord);
    writeTextField(entry, kDescription, storedDescription(description));
    return entry;
}

GoodsEntry decodeVipEntry(std::size_t address, std::string_view entry) {
    GoodsEntry decoded;
    decoded.address = address;
    decoded.itemId = readI32(entry, kItemId.offset);
    decoded.category = std::string(fieldText(entry, kCategory));
    decoded.hot = std::string(fieldText(entry, kHot));
    decoded.newWord = std::string(fieldText(entry, kNew));
    decoded.description = std::string(fieldText(entry, kDescription));
    return decoded;
}

std::optional<int32_t> goodsIdFromText(std::string_view idText) {
    // "abc" is no item 0: an entry for it would only come back as invalid goods.
    const auto id = wholeNumberText(idText);
    // numberFits with the item id field's kind limits the id to the signed 32-bit range.
    if (!id || !numberFits(kItemId.kind, *id)) return std::nullopt;
    return static_cast<int32_t>(*id);
}

VipEntryResult vipEntryFromTexts(std::string_view idText, std::string_view category, std::string_view hot,
                                 std::string_view newWord, std::string_view description) {
    VipEntryResult result;
    const auto id = goodsIdFromText(idText);
    // Without an id the texts go unchecked and the id field is named; otherwise the first text
    // that does not fit is named.
    result.refused = id ? unfitVipText(category, hot, newWord, description) : VipField::ItemId;
    // *id is read only when nothing was refused, which requires an id.
    if (!result.refused) result.entry = buildVipEntry(*id, category, hot, newWord, description);
    return result;
}

std::string vipFieldRefusalText(VipField field) {
    switch (field) {
    case VipField::ItemId: return gbk("〖ID〗只能填写-2147483648到2147483647之间的整数");
    case VipField::Category: return gbk("〖所在栏〗只能填写不超过64个字节的文字");
    case VipField::Hot: return gbk("〖热卖〗只能填写不超过64个字节的文字");
    case VipField::New: return gbk("〖新品〗只能填写不超过64个字节的文字");
    case VipField::Description: return gbk("〖物品描述〗只能填写不超过256个字节的文字");
    }
    // Reached only for a value outside the five enumerators.
    return {};
}

std::string shopFileIncompleteText() { return gbk("shop.dat文件不完整,只列出了文件中实有的商店和商品"); }

const std::string& categoryLabel(std::string_view word) {
    for (const auto& category : kGoodsCategories)
        if (category.word == word) return gbk(category.label);
    return noLabel();
}

const std::string& hotLabel(std::string_view word) { return word == kHotWord ? gbk("热卖") : noLabel(); }

const std::string& newLabel(std::string_view word) {
    return equalsIgnoringCase(word, kNewWord) ? gbk("新品") : noLabel();
}

std::string shopRowText(const ShopRecord& shop) { return "[" + decimalText(shop.id) + "]" + shop.name; }

std::optional<ShopRowKey> shopOfRowText(std::string_view text) {
    if (!text.starts_with('[')) return std::nullopt;
    const auto close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const auto idText = text.substr(1, close - 1);
    const int64_t id = parseInt64Text(idText);
    // The id must print back to exactly the text between the brackets: "[007]x" parses to 7,
    // prints as "7" and is refused, as are an empty id, "+7" or padded digits. "[1207]name" gives
    // id 1207 and name "name".
    if (idText.empty() || decimalText(id) != idText || !numberFits(FieldKind::I32, id)) return std::nullopt;
    return ShopRowKey{static_cast<int32_t>(id), std::string(text.substr(close + 1))};
}

std::optional<std::vector<std::string>> goodsRowCells(const ResolvedGoods& goods, const ItemTable& items, bool vip) {
    if (!goods.item) return std::nullopt;
    // goods.item is the index of the item record that resolveGoods found; every cell but the VIP
    // labels and the address is read from that record.
    const auto record = items.recordAt(*goods.item);
    std::vector<std::string> cells(kGoodsColumnCount);
    cells[1] = decimalText(recordId(record));
    cells[2] = std::string(recordName(record));
    cells[3] = decimalText(recordNumber(record, ItemField::Emoney));
    cells[4] = decimalText(recordNumber(record, ItemField::Price));
    if (vip) {
        const auto& entry = goods.entry;
        cells[5] = categoryLabel(entry.category);
        cells[6] = newLabel(entry.newWord);
        cells[7] = hotLabel(entry.hot);
        // The description column comes from the item record, not from the VIP entry's own
        // description field.
        cells[8] = std::move(decodeRecord(record)[fieldNumber(ItemField::Description)]);
        // Only VIP rows carry the entry address, which delete, move and modify use to find the
        // entry; plain rows leave it empty.
        cells[kGoodsAddressCell] = decimalText(static_cast<int64_t>(entry.address));
    }
    return cells;
}

std::optional<std::size_t> goodsAddressOfCell(std::string_view cell) {
    std::size_t address = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), address);
    // from_chars accepts no sign, space or prefix, and the end test refuses trailing text, so only
    // an unbroken run of decimal digits that fits size_t is an address.
    if (cell.empty() || error != std::errc() || end != cell.data() + cell.size()) return std::nullopt;
    return address;
}

} // namespace orvane
