#include "clientfiles/ItemTable.h"

#include "clientfiles/FixedLayout.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "core/NativePath.h"
#include "core/TextNumbers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace orvane {
namespace {

using Kind = FieldKind;

// A field's place in a 244-byte record, with the names the screens and the synchronisation use for it.
struct FieldLayout : FixedField {
    ItemField field;
    std::string_view column;  // the paired cq_itemtype column
    std::string_view heading; // the item list's heading, UTF-8 (turned into GBK on use)
};

// Every field of a record, in decode order. This is the only place that knows where a field lives.
// Bytes 26-27, 62-67, 78-79, 82-83 and 110-115 belong to no field: nothing here touches them, so they
// survive every rewrite of a record read from a file.
constexpr std::array<FieldLayout, kItemFieldCount> kLayout{{
    {{0, 4, Kind::I32}, ItemField::Id, "id", "ID"},
    {{4, 16, Kind::Text}, ItemField::Name, "name", "名称"},
    {{20, 2, Kind::U16}, ItemField::ReqProfession, "req_profession", "职业"},
    {{22, 2, Kind::U16}, ItemField::ReqLevel, "req_level", "等级"},
    {{36, 4, Kind::I32}, ItemField::Price, "price", "金币"},
    {{84, 4, Kind::I32}, ItemField::Emoney, "emoney", "魔石"},
    {{40, 4, Kind::I32}, ItemField::IdAction, "id_action", "脚本ID"},
    {{46, 2, Kind::U16}, ItemField::AttackMin, "attack_min", "攻击L"},
    {{44, 2, Kind::U16}, ItemField::AttackMax, "attack_max", "攻击H"},
    {{58, 2, Kind::U16}, ItemField::Amount, "amount", "持久L"},
    {{60, 2, Kind::U16}, ItemField::AmountLimit, "amount_limit", "持久H"},
    {{50, 2, Kind::U16}, ItemField::MagicAtkMin, "magic_atk_min", "魔攻L"},
    {{68, 2, Kind::U16}, ItemField::MagicAtkMax, "magic_atk_max", "魔攻H"},
    {{48, 2, Kind::U16}, ItemField::Defense, "defense", "防御"},
    {{52, 2, Kind::U16}, ItemField::Dodge, "dodge", "躲避"},
    {{70, 2, Kind::U16}, ItemField::MagicDef, "magic_def", "魔防"},
    {{76, 2, Kind::U16}, ItemField::Hitrate, "hitrate", "命中"},
    {{32, 4, Kind::I32}, ItemField::Monopoly, "monopoly", "类"},
    {{74, 2, Kind::U16}, ItemField::AtkSpeed, "atk_speed", "攻击速度"},
    {{72, 2, Kind::U16}, ItemField::AtkRange, "atk_range", "攻击范围"},
    {{54, 4, Kind::I32}, ItemField::Life, "life", "加生命"},
    {{80, 2, Kind::U16}, ItemField::Target, "target", "目标"},
    {{24, 2, Kind::U16}, ItemField::AbleMask, "able_mask", "力量"},
    {{30, 2, Kind::U16}, ItemField::SoulValue, "soul_value", "精神"},
    {{28, 2, Kind::U16}, ItemField::Weight, "weight", "体质"},
    {{98, 2, Kind::U16}, ItemField::Official1, "official1", "守护骑士"},
    {{100, 2, Kind::U16}, ItemField::Official2, "official2", "载决骑士"},
    {{102, 2, Kind::U16}, ItemField::Official3, "official3", "永恒骑士"},
    {{104, 2, Kind::U16}, ItemField::Official4, "official4", "圣光骑士"},
    {{106, 2, Kind::U16}, ItemField::Official5, "official5", "神耀骑士"},
    {{108, 2, Kind::U16}, ItemField::Official6, "official6", "末日骑士"},
    {{92, 2, Kind::U16}, ItemField::Official7, "official7", "斗魂骑士"},
    {{94, 2, Kind::U16}, ItemField::Official8, "official8", "圣战骑士"},
    {{96, 2, Kind::U16}, ItemField::Official9, "official9", "光辉骑士"},
    {{88, 2, Kind::U16}, ItemField::Official10, "official10", "智慧骑士"},
    {{90, 2, Kind::U16}, ItemField::Official11, "official11", "雷霆骑士"},
    {{116, 128, Kind::Text}, ItemField::Description, "description", "物品描述"},
}};

constexpr bool layoutInFieldOrder() {
    for (std::size_t i = 0; i < kLayout.size(); ++i)
        if (fieldNumber(kLayout[i].field) != i) return false;
    return true;
}
static_assert(layoutInFieldOrder(), "kLayout must list the fields in ItemField order");

const FieldLayout& layoutOf(ItemField field) { return kLayout[fieldNumber(field)]; }

bool fits(const FieldLayout& layout, const std::variant<std::monostate, int64_t, std::string>& value,
          std::size_t recordSize) {
    if (layout.kind == Kind::Text)
        return std::holds_alternative<std::string>(value) &&
               std::get<std::string>(value).size() <= itemFieldSize(layout.field, recordSize);
    return std::holds_alternative<int64_t>(value) && numberFits(layout.kind, std::get<int64_t>(value));
}

// Writes every set field into a record of full size. The values have been checked to fit.
void writeFields(std::string& record, const ItemValues& values) {
    for (const auto& layout : kLayout) {
        if (!values.has(layout.field)) continue;
        if (layout.kind == Kind::Text) {
            writeTextField(record, layout, values.text(layout.field));
        } else {
            writeLe(record, layout.offset, layout.size, static_cast<uint32_t>(values.number(layout.field)));
        }
    }
}

} // namespace

std::string_view itemFieldColumn(ItemField field) { return layoutOf(field).column; }

std::optional<ItemField> itemFieldByColumn(std::string_view column) {
    for (const auto& layout : kLayout)
        if (layout.column == column) return layout.field;
    return std::nullopt;
}

const std::string& itemFieldHeading(ItemField field) { return gbk(layoutOf(field).heading); }

bool isTextField(ItemField field) { return layoutOf(field).kind == Kind::Text; }

std::size_t itemFieldSize(ItemField field, std::size_t recordSize) { return textRoom(layoutOf(field), recordSize); }

namespace {

// A number field's value: u16 unsigned (65535 stays 65535), i32 signed (FF FF FF FF is -1).
int64_t numberAt(std::string_view record, const FieldLayout& layout) {
    const uint32_t raw = readLe(record, layout.offset, layout.kind == Kind::U16 ? 2 : 4);
    return layout.kind == Kind::U16 ? static_cast<int64_t>(raw) : static_cast<int64_t>(static_cast<int32_t>(raw));
}

// Room for the decimal text of any field value.
using NumberText = std::array<char, 12>;

// The text of each field: numbers written into the field's slot of `numbers`, texts viewed in place in
// the record. Every view lives as long as the record and `numbers`.
std::array<std::string_view, kItemFieldCount> fieldTexts(std::string_view record,
                                                         std::array<NumberText, kItemFieldCount>& numbers) {
    std::array<std::string_view, kItemFieldCount> texts;
    for (const auto& layout : kLayout) {
        const std::size_t k = fieldNumber(layout.field);
        if (layout.kind == Kind::Text) {
            texts[k] = fieldText(record, layout);
            continue;
        }
        char* first = numbers[k].data();
        auto done = std::to_chars(first, first + numbers[k].size(), numberAt(record, layout));
        texts[k] = std::string_view(first, static_cast<std::size_t>(done.ptr - first));
    }
    return texts;
}

} // namespace

ItemTexts decodeRecord(std::string_view record) {
    std::array<NumberText, kItemFieldCount> numbers;
    const auto views = fieldTexts(record, numbers);
    ItemTexts texts;
    for (std::size_t k = 0; k < kItemFieldCount; ++k) texts[k] = std::string(views[k]);
    return texts;
}

PackedRow decodeRecordRow(std::size_t number, std::string_view record, RowArena* arena) {
    std::array<NumberText, kItemFieldCount> numbers;
    const auto views = fieldTexts(record, numbers);
    NumberText numberText;
    auto done = std::to_chars(numberText.data(), numberText.data() + numberText.size(), number);
    std::array<std::string_view, kItemFieldCount + 1> cells;
    cells[0] = std::string_view(numberText.data(), static_cast<std::size_t>(done.ptr - numberText.data()));
    std::copy(views.begin(), views.end(), cells.begin() + 1);
    return arena ? PackedRow(cells, *arena) : PackedRow(cells);
}

int32_t recordId(std::string_view record) { return readI32(record, 0); }

int64_t recordNumber(std::string_view record, ItemField field) {
    const auto& layout = layoutOf(field);
    return layout.kind == Kind::Text ? 0 : numberAt(record, layout);
}

std::string_view recordName(std::string_view record) { return fieldText(record, layoutOf(ItemField::Name)); }

ItemValues& ItemValues::set(ItemField field, int64_t number) {
    m_slots[fieldNumber(field)] = number;
    return *this;
}

ItemValues& ItemValues::set(ItemField field, std::string text) {
    m_slots[fieldNumber(field)] = std::move(text);
    return *this;
}

void ItemValues::unset(ItemField field) { m_slots[fieldNumber(field)] = std::monostate{}; }

bool ItemValues::has(ItemField field) const {
    return !std::holds_alternative<std::monostate>(m_slots[fieldNumber(field)]);
}

int64_t ItemValues::number(ItemField field) const {
    const auto* number = std::get_if<int64_t>(&m_slots[fieldNumber(field)]);
    return number ? *number : 0;
}

std::string_view ItemValues::text(ItemField field) const {
    const auto* text = std::get_if<std::string>(&m_slots[fieldNumber(field)]);
    return text ? std::string_view(*text) : std::string_view();
}

std::optional<ItemField> firstUnfitField(const ItemValues& values, std::size_t recordSize) {
    for (const auto& layout : kLayout) {
        const auto& slot = values.m_slots[fieldNumber(layout.field)];
        if (std::holds_alternative<std::monostate>(slot)) continue;
        if (!fits(layout, slot, recordSize)) return layout.field;
    }
    return std::nullopt;
}

ItemValuesResult itemValuesFromTexts(const ItemTexts& texts, std::size_t recordSize) {
    ItemValuesResult result;
    for (const auto& layout : kLayout) {
        const auto& text = texts[fieldNumber(layout.field)];
        if (layout.kind == Kind::Text)
            result.values.set(layout.field, text);
        else
            // The 64-bit reading, so that "70000" or "4294967296" is refused instead of cut to 16 or
            // 32 bits and stored as some other number.
            result.values.set(layout.field, parseInt64Text(text));
    }
    result.refused = firstUnfitField(result.values, recordSize);
    return result;
}

std::optional<ItemRecord> buildItemRecord(const ItemValues& values, std::size_t recordSize) {
    return rewriteItemRecord({}, values, recordSize);
}

std::optional<ItemRecord> rewriteItemRecord(std::string_view record, const ItemValues& values, std::size_t recordSize) {
    if (!isItemRecordSize(recordSize) || record.size() > recordSize) return std::nullopt;
    if (firstUnfitField(values, recordSize)) return std::nullopt;
    ItemRecord rewritten(record);
    rewritten.resize(recordSize, '\0');
    writeFields(rewritten, values);
    return rewritten;
}

ItemKey::ItemKey(int32_t id, std::string_view name) {
    const auto& nameField = layoutOf(ItemField::Name);
    if (name.size() > nameField.size) {
        // Cutting the name to the field would find another item whose name starts the same way.
        m_valid = false;
        return;
    }
    std::string bytes = le32(id);
    bytes.append(name);
    bytes.resize(kSize, '\0');
    std::memcpy(m_bytes.data(), bytes.data(), kSize);
}

ItemKey ItemKey::ofRecord(std::string_view record) {
    ItemKey key;
    std::size_t present = std::min(record.size(), kSize);
    std::memcpy(key.m_bytes.data(), record.data(), present);
    return key;
}

int32_t ItemKey::id() const { return recordId(bytes()); }

bool ItemKey::matches(std::string_view record) const {
    if (!m_valid) return false;
    if (record.size() >= kSize) return std::memcmp(record.data(), m_bytes.data(), kSize) == 0;
    // A record cut short: its missing bytes read as zero.
    for (std::size_t k = 0; k < kSize; ++k)
        if ((k < record.size() ? record[k] : '\0') != m_bytes[k]) return false;
    return true;
}

bool ItemTable::loadItemFile(const std::filesystem::path& path, std::size_t recordSize,
                             const RecordCallback& onRecord) {
    if (!isItemRecordSize(recordSize)) throw std::invalid_argument("item record size must be 244 or 216");
    auto bytes = readWholeFile(path);
    loadItemBytes(bytes ? std::move(*bytes) : std::string(), recordSize, onRecord, std::stop_token());
    return bytes.has_value();
}

void ItemTable::loadItemBytes(std::string_view bytes, std::size_t recordSize, const RecordCallback& onRecord) {
    loadItemBytes(bytes, recordSize, onRecord, std::stop_token());
}

// How a file is cut into parts, so that whatever it holds is kept and written back as it was:
// - A file of fewer than 4 bytes has no count: N is 0 and the bytes are kept as the count bytes.
// - N > 0: the index is the next 4 x N bytes. A file that ends inside the index keeps its complete ids,
//   keeps the bytes of a cut last id apart (written right after the index), and has no records region.
// - N <= 0: there is no index and no record; everything after the count is the records region, and since
//   it holds no record it is all trailer. A negative N is written back as it was; the first record
//   appended counts from 0, so the table then states 1 record.
// - The region holds records up to N x recordSize bytes; a last record cut short by the end of the file
//   is kept with the bytes it has. Records that the count claims but the file does not hold at all are
//   not made up: they have no bytes to show, and a forged count must not make the tool build billions
//   of empty records. The count is still written back as read.
// - Whatever the region holds after N records is the trailer.
// - A count larger than the file holds is either a file cut short (its index is whole, its records end
//   early) or a count that is wrong (100,000,000 over three records: read by it, the whole file would
//   be index and no record would show). The size tells them apart: when M = (size - 4) / (4 + record
//   size) pairs of index entry and record fit the file and the M ids of the index are the ids of the M
//   records behind them, the file holds those M records and is read as if its count said M. Otherwise
//   it is read by its count, as a cut file. Either way the count bytes are kept as read, and fileFault
//   says what was found, so that the screens can say so and ask before such a table is saved.
bool ItemTable::loadItemBytes(std::string_view bytes, std::size_t recordSize, const RecordCallback& onRecord,
                              std::stop_token stop) {
    return loadItemBytes(std::string(bytes), recordSize, onRecord, std::move(stop));
}

bool ItemTable::loadItemBytes(std::string&& file, std::size_t recordSize, const RecordCallback& onRecord,
                              std::stop_token stop) {
    if (!isItemRecordSize(recordSize)) throw std::invalid_argument("item record size must be 244 or 216");
    // Taken before the table is reset, in case the bytes belong to this table.
    std::string owned = std::move(file);
    const std::string_view bytes = owned;
    const int previousPercent = m_loadedPercent;
    *this = ItemTable();
    m_loadedPercent = previousPercent;
    m_recordSize = recordSize;

    m_header = std::string(bytes.substr(0, 4));
    std::string_view rest = bytes.substr(m_header.size());
    int64_t n = count(); // the count the file is read with
    if (n < 0) {
        m_fault = ItemFileFault::CountDisagrees;
    } else if (m_header.size() < 4) {
        if (!m_header.empty()) m_fault = ItemFileFault::Incomplete;
    } else if (static_cast<uint64_t>(n) * (4 + recordSize) > rest.size()) {
        m_fault = ItemFileFault::Incomplete;
        const std::size_t held = rest.size() / (4 + recordSize);
        auto idsAgree = [&] {
            for (std::size_t k = 0; k < held; ++k)
                if (readI32(rest, k * 4) != readI32(rest, held * 4 + k * recordSize)) return false;
            return true;
        };
        if (held > 0 && idsAgree()) {
            n = static_cast<int64_t>(held);
            m_fault = ItemFileFault::CountDisagrees;
            m_countFromSize = true;
        }
    }
    std::string_view region = rest;
    if (n > 0) {
        const uint64_t indexSize = static_cast<uint64_t>(n) * 4;
        std::size_t ids = static_cast<std::size_t>(n);
        if (rest.size() < indexSize) {
            ids = rest.size() / 4;
            m_indexTail = std::string(rest.substr(ids * 4));
            region = rest.substr(rest.size()); // empty, at the end of the file
        } else {
            region = rest.substr(static_cast<std::size_t>(indexSize));
        }
        m_index.reserve(ids);
        for (std::size_t k = 0; k < ids; ++k) m_index.push_back(readI32(rest, k * 4));
    }
    const uint64_t recordsSize = n > 0 ? static_cast<uint64_t>(n) * recordSize : 0;
    const std::size_t present = static_cast<std::size_t>(std::min<uint64_t>(region.size(), recordsSize));
    m_trailer = std::string(region.substr(present));
    // The records stay in the file's buffer; what follows them is dropped from it (the trailer is kept
    // apart, as appends go between the records and the trailer).
    m_recordsBegin = static_cast<std::size_t>(region.data() - bytes.data());
    m_bytes = std::move(owned);
    m_bytes.resize(m_recordsBegin + present);
    rebuildIdIndex();

    const std::size_t total = recordCount();
    for (std::size_t i = 0; i < total; ++i) {
        if (stop.stop_requested()) return false;
        // Set before the callback, so that a screen showing the percentage shows "100%" after the last.
        m_loadedPercent = static_cast<int>((i + 1) * 100 / total);
        if (onRecord) onRecord(i + 1, total, recordAt(i));
    }
    return true;
}

bool ItemTable::saveItemFile(const std::filesystem::path& path) const {
    return writeFileAtomically(path, saveItemBytes());
}

std::string ItemTable::saveItemBytes() const {
    std::string bytes;
    bytes.reserve(m_header.size() + 4 * m_index.size() + m_indexTail.size() + records().size() + m_trailer.size());
    bytes += m_header;
    for (int32_t id : m_index) bytes += le32(id);
    bytes += m_indexTail;
    bytes += records();
    bytes += m_trailer;
    return bytes;
}

int32_t ItemTable::count() const { return m_header.size() == 4 ? readI32(m_header, 0) : 0; }

int64_t ItemTable::countForEdits() const {
    // A count that disagreed with the file names no record; the records held are what an edit counts.
    return m_countFromSize ? static_cast<int64_t>(recordCount()) : std::max<int64_t>(count(), 0);
}

bool ItemTable::isFull() const { return countForEdits() >= std::numeric_limits<int32_t>::max(); }

void ItemTable::setCount(int64_t count) { m_header = le32(count); }

std::size_t ItemTable::recordCount() const { return (records().size() + m_recordSize - 1) / m_recordSize; }

std::string_view ItemTable::recordAt(std::size_t position) const {
    if (position >= recordCount()) return {};
    const std::size_t offset = position * m_recordSize;
    const auto all = records();
    return all.substr(offset, std::min(m_recordSize, all.size() - offset));
}

void ItemTable::rebuildIdIndex() {
    const std::size_t total = recordCount();
    m_byId.clear();
    m_byId.reserve(total);
    for (std::size_t i = 0; i < total; ++i) m_byId.emplace_back(recordId(recordAt(i)), i);
    std::sort(m_byId.begin(), m_byId.end());
}

std::optional<std::size_t> ItemTable::findById(int32_t id) const {
    auto it = std::lower_bound(m_byId.begin(), m_byId.end(), std::pair<int32_t, std::size_t>(id, 0));
    if (it == m_byId.end() || it->first != id) return std::nullopt;
    return it->second;
}

std::optional<std::size_t> ItemTable::findByKey(const ItemKey& key) const {
    // The key starts with the id, so only the records with that id can match; they are in file order.
    const int32_t id = key.id();
    auto it = std::lower_bound(m_byId.begin(), m_byId.end(), std::pair<int32_t, std::size_t>(id, 0));
    for (; it != m_byId.end() && it->first == id; ++it)
        if (key.matches(recordAt(it->second))) return it->second;
    return std::nullopt;
}

std::optional<ItemRecord> ItemTable::buildRecord(const ItemValues& values) const {
    return buildItemRecord(values, m_recordSize);
}

std::optional<ItemRecord> ItemTable::rewriteRecord(std::string_view record, const ItemValues& values) const {
    return rewriteItemRecord(record, values, m_recordSize);
}

bool ItemTable::appendRecord(std::string_view record, int32_t indexId) {
    if (record.size() != m_recordSize || isFull()) return false;
    const int64_t stated = countForEdits();
    // Complete a short last record, so that the new one starts at a record boundary in the saved file.
    m_bytes.resize(m_recordsBegin + recordCount() * m_recordSize, '\0');
    const std::size_t position = recordCount();
    m_bytes.append(record);
    m_index.push_back(indexId);
    setCount(stated + 1);
    m_countFromSize = false;
    const std::pair<int32_t, std::size_t> entry(recordId(record), position);
    m_byId.insert(std::lower_bound(m_byId.begin(), m_byId.end(), entry), entry);
    return true;
}

void ItemTable::placeRecord(std::size_t position, std::string_view record) {
    const std::size_t offset = position * m_recordSize;
    m_bytes.replace(m_recordsBegin + offset, recordAt(position).size(), record);
}

bool ItemTable::replaceRecord(const ItemKey& key, std::string_view record) {
    auto position = findByKey(key);
    return position && replaceRecordAt(*position, record);
}

bool ItemTable::replaceRecordAt(std::size_t position, std::string_view record) {
    if (position >= recordCount() || record.size() != m_recordSize) return false;
    const int32_t oldId = recordId(recordAt(position));
    const int32_t newId = recordId(record);
    placeRecord(position, record);
    if (oldId != newId) {
        // The index names the records by id; an item whose id changed must not leave its old id there.
        auto entry = std::find(m_index.begin(), m_index.end(), oldId);
        if (entry != m_index.end()) *entry = newId;
        const std::pair<int32_t, std::size_t> oldEntry(oldId, position), newEntry(newId, position);
        m_byId.erase(std::lower_bound(m_byId.begin(), m_byId.end(), oldEntry));
        m_byId.insert(std::lower_bound(m_byId.begin(), m_byId.end(), newEntry), newEntry);
    }
    return true;
}

bool ItemTable::removeRecord(int32_t id, std::string_view name) {
    auto position = findByKey(ItemKey(id, name));
    if (!position) return false;
    // The index must lose one entry with the record, or the saved file's records would start four bytes
    // late for every reader that skips count x 4 bytes. Its first entry equal to the id is the removed
    // record's; an index that does not hold the id loses the entry at the record's own position.
    auto entry = std::find(m_index.begin(), m_index.end(), id);
    if (entry == m_index.end() && *position < m_index.size())
        entry = m_index.begin() + static_cast<std::ptrdiff_t>(*position);
    if (entry != m_index.end()) m_index.erase(entry);
    setCount((m_countFromSize ? countForEdits() : static_cast<int64_t>(count())) - 1);
    m_countFromSize = false;
    m_bytes.erase(m_recordsBegin + *position * m_recordSize, recordAt(*position).size());
    m_byId.erase(std::lower_bound(m_byId.begin(), m_byId.end(), std::pair<int32_t, std::size_t>(id, *position)));
    for (auto& byId : m_byId)
        if (byId.second > *position) --byId.second;
    return true;
}

bool ItemTable::setPrices(const ItemKey& key, int32_t price, int32_t emoney) {
    auto position = findByKey(key);
    if (!position) return false;
    ItemValues prices;
    prices.set(ItemField::Price, price).set(ItemField::Emoney, emoney);
    auto record = rewriteRecord(recordAt(*position), prices);
    if (!record) return false;
    placeRecord(*position, *record);
    return true;
}

void ItemTableStore::replaceKeepingLoadedPercent(ItemTable table) {
    replaceFrom([&](const ItemTable& current) {
        table.setLoadedPercent(current.loadedPercent());
        return std::make_shared<const ItemTable>(std::move(table));
    });
}

std::string clientItemFileText(std::string_view clientDirectory) {
    return std::string(clientDirectory) + "\\ini\\itemtype.dat";
}

ClientLoadOutcome loadFromClientDirectory(ItemTableStore& store, std::string_view clientDirectory,
                                          const std::function<void(int percent)>& progress, std::stop_token stop) {
    const auto path = nativePath(clientItemFileText(clientDirectory));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return ClientLoadOutcome::FileMissing;
    auto bytes = readWholeFile(path);
    // A file that is there but cannot be read must not wipe the table the operator is working on.
    if (!bytes) return ClientLoadOutcome::Unreadable;

    ItemTable table;
    int shown = -1;
    const bool complete = table.loadItemBytes(
        std::move(*bytes), kItemRecordSize,
        [&](std::size_t i, std::size_t n, std::string_view) {
            const int percent = static_cast<int>(i * 100 / n);
            if (percent == shown) return;
            shown = percent;
            if (progress) progress(percent);
        },
        stop);
    if (!complete || stop.stop_requested()) return ClientLoadOutcome::Stopped;
    store.replaceKeepingLoadedPercent(std::move(table));
    return ClientLoadOutcome::Loaded;
}

} // namespace orvane
