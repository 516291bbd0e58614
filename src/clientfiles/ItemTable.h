#pragma once
// The client's item table, itemtype.dat: its byte layout, the in-memory table and every rule about
// finding, building and changing its records. No screen code lives here; the item editor, the shop
// editor and the synchronisation drive it, and they only ever see whole tables (ItemTableStore).
//
// File layout, all integers little-endian:
//   0          4 bytes   N, signed 32-bit record count
//   4          4 x N     the index: N signed 32-bit item ids
//   4 + 4N     ...       the records region: N records of the record size, then possibly a trailer
// The file carries no marker of its record size: Chinese-version clients use 244-byte records,
// English-version clients 216 (their description is 28 bytes shorter). The operator says which.
//
// Typical use by the item editor:
//   ItemTable table;                                     // or a copy of the published one
//   table.loadItemFile(path, kItemRecordSize, [&](std::size_t i, std::size_t n, std::string_view rec) {
//       list.append(decodeRecord(rec)); /* progress: table.loadedPercent() */ });
//   auto parsed = itemValuesFromTexts(dialogTexts, table.recordSize());
//   if (!parsed.accepted()) { /* name itemFieldHeading(*parsed.refused) in a message */ }
//   auto record = table.buildRecord(parsed.values);      // add
//   table.appendRecord(*record, parseIntText(idText));
//   table.saveItemFile(target);

#include "clientfiles/SnapshotStore.h"
#include "core/PackedRow.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvane {

// Record sizes. New tables (nothing loaded) use the Chinese size.
inline constexpr std::size_t kItemRecordSize = 244;
inline constexpr std::size_t kEnglishItemRecordSize = 216;
constexpr bool isItemRecordSize(std::size_t size) { return size == kItemRecordSize || size == kEnglishItemRecordSize; }

// The 37 fields of a record, in the order decodeRecord answers them (the order of the item list's
// columns 1 to 37). The unused byte ranges of a record are not fields: nothing reads or writes them.
enum class ItemField : std::uint8_t {
    Id,
    Name,
    ReqProfession,
    ReqLevel,
    Price,
    Emoney,
    IdAction,
    AttackMin,
    AttackMax,
    Amount,
    AmountLimit,
    MagicAtkMin,
    MagicAtkMax,
    Defense,
    Dodge,
    MagicDef,
    Hitrate,
    Monopoly,
    AtkSpeed,
    AtkRange,
    Life,
    Target,
    AbleMask,
    SoulValue,
    Weight,
    Official1,
    Official2,
    Official3,
    Official4,
    Official5,
    Official6,
    Official7,
    Official8,
    Official9,
    Official10,
    Official11,
    Description
};
inline constexpr std::size_t kItemFieldCount = 37;
constexpr std::size_t fieldNumber(ItemField field) { return static_cast<std::size_t>(field); }
constexpr ItemField fieldAt(std::size_t number) { return static_cast<ItemField>(number); }

// The cq_itemtype column paired with the field ("req_level"); the synchronisation pairs by this name.
std::string_view itemFieldColumn(ItemField field);
std::optional<ItemField> itemFieldByColumn(std::string_view column);
// The item list's heading of the field, as GBK ("等级"), for messages that name a field.
const std::string& itemFieldHeading(ItemField field);
// True for name and description; every other field is a number.
bool isTextField(ItemField field);
// Bytes a field holds in a record of the given size (the description is 128 bytes in 244-byte records
// and 100 in 216-byte ones).
std::size_t itemFieldSize(ItemField field, std::size_t recordSize);

// One record's bytes. A record read from a file that ends inside it is shorter; its missing bytes read
// as zero. Records built or rewritten here always have the full size of their table.
using ItemRecord = std::string;

// The 37 texts of a record, in ItemField order.
using ItemTexts = std::array<std::string, kItemFieldCount>;

// Decodes a record: numbers as decimal text (u16 unsigned, i32 signed), texts up to their first zero
// byte or the whole field when it has none.
ItemTexts decodeRecord(std::string_view record);
// The same texts as one list row: the row's number, then the 37 texts; packed into the arena's
// blocks when one is given.
PackedRow decodeRecordRow(std::size_t number, std::string_view record, RowArena* arena = nullptr);
// The record's id (bytes 0-3), zero for missing bytes.
int32_t recordId(std::string_view record);
// A number field's value as decodeRecord reads it, without the text (0 for name and description).
int64_t recordNumber(std::string_view record, ItemField field);
// The record's name as decodeRecord reads it, viewed in place in the record.
std::string_view recordName(std::string_view record);

// A set of (field, value) pairs: integers for the number fields, GBK texts for name and description.
// Fields that are not set are left alone by rewriteRecord and written as zero by buildRecord.
class ItemValues {
public:
    ItemValues& set(ItemField field, int64_t number);
    ItemValues& set(ItemField field, std::string text);
    void unset(ItemField field);
    bool has(ItemField field) const;
    // The value as set; 0 or "" when the field is not set or holds the other kind.
    int64_t number(ItemField field) const;
    std::string_view text(ItemField field) const;

private:
    friend std::optional<ItemField> firstUnfitField(const ItemValues&, std::size_t);
    std::array<std::variant<std::monostate, int64_t, std::string>, kItemFieldCount> m_slots;
};

// The first set field (in ItemField order) whose value does not fit its bytes in a record of the given
// size: a u16 outside 0..65535, an i32 outside the signed 32-bit range, a text longer than its field,
// or a value of the wrong kind. Nothing when every set value fits.
std::optional<ItemField> firstUnfitField(const ItemValues& values, std::size_t recordSize);

// The item dialog's 37 texts turned into values: numbers by the typed-number rule (full-width digits
// count, no digits give 0), texts as typed. Values that would not fit are refused rather than cut to
// size, and `refused` names the first such field so that the screen can say which one.
struct ItemValuesResult {
    ItemValues values;                // every field set, when accepted
    std::optional<ItemField> refused; // the first field that does not fit
    bool accepted() const { return !refused; }
};
ItemValuesResult itemValuesFromTexts(const ItemTexts& texts, std::size_t recordSize);

// A new record of the given size: zeros with every set field written. Nothing when a value does not fit.
std::optional<ItemRecord> buildItemRecord(const ItemValues& values, std::size_t recordSize);
// A copy of the record with every set field written over the old bytes; unset fields, the bytes of the
// unused ranges and everything else keep the old bytes. A short record is completed with zeros to the
// given size first. Nothing when a value does not fit or the record is longer than the given size.
std::optional<ItemRecord> rewriteItemRecord(std::string_view record, const ItemValues& values, std::size_t recordSize);

// The first 20 bytes of a record: the id as i32 followed by the 16 bytes of the name field. Bytes after
// a name's terminator are part of the key, so "ABC" does not find a record whose name field holds
// "ABC\0xy...". A name longer than the name field gives a key that finds nothing.
class ItemKey {
public:
    static constexpr std::size_t kSize = 20;
    ItemKey(int32_t id, std::string_view name);
    static ItemKey ofRecord(std::string_view record);

    int32_t id() const;
    bool matches(std::string_view record) const;
    std::string_view bytes() const { return {m_bytes.data(), m_bytes.size()}; }
    bool operator==(const ItemKey&) const = default;

private:
    ItemKey() = default;
    std::array<char, kSize> m_bytes{};
    bool m_valid = true;
};

// How a file's bytes agree with the count it states (see loadItemBytes).
enum class ItemFileFault : std::uint8_t {
    None,           // count, index and records are all there (a trailer may follow them)
    Incomplete,     // the file ends before the count, index or records it states: it was cut short
    CountDisagrees, // the count cannot be the file's: negative, or more records than its size holds
};

// The in-memory item table. Everything a file holds is kept, so a file loaded and saved unchanged gives
// the same bytes, however malformed; see loadItemBytes for how such files are read.
class ItemTable {
public:
    // Called after each record of a load: i counts from 1 to n, the number of records loaded.
    using RecordCallback = std::function<void(std::size_t i, std::size_t n, std::string_view record)>;

    // Replaces the table with the file's contents. A file that cannot be read gives an empty table and
    // false. recordSize must be kItemRecordSize or kEnglishItemRecordSize (std::invalid_argument
    // otherwise, before anything changes).
    bool loadItemFile(const std::filesystem::path& path, std::size_t recordSize, const RecordCallback& onRecord = {});
    void loadItemBytes(std::string_view bytes, std::size_t recordSize, const RecordCallback& onRecord = {});
    // As loadItemBytes, but stops between records once `stop` is requested; answers false then, and
    // the table holds what was read so far (callers throw such a table away).
    bool loadItemBytes(std::string_view bytes, std::size_t recordSize, const RecordCallback& onRecord,
                       std::stop_token stop);
    // The same, keeping the bytes themselves: the records are used where they lie instead of copied,
    // so a large file costs its memory once.
    bool loadItemBytes(std::string&& bytes, std::size_t recordSize, const RecordCallback& onRecord,
                       std::stop_token stop);

    // Writes count, index, records and trailer through a temporary file beside the target; a failed
    // save answers false and leaves the old file whole. The table is not changed.
    bool saveItemFile(const std::filesystem::path& path) const;
    std::string saveItemBytes() const;

    // Something was read: the records region (records plus trailer) is not empty.
    bool isLoaded() const { return m_bytes.size() > m_recordsBegin || !m_trailer.empty(); }
    // What the last load found wrong with its file; edits do not change it, so that the table still
    // says where it came from when it is saved.
    ItemFileFault fileFault() const { return m_fault; }
    std::size_t recordSize() const { return m_recordSize; }
    // N as the file states it; an append raises it, a remove lowers it (from the records held, when the
    // file's count disagreed with them).
    int32_t count() const;
    // No record can be appended: the count would pass the largest 32-bit number.
    bool isFull() const;
    const std::vector<int32_t>& index() const { return m_index; }
    std::string_view trailer() const { return m_trailer; }
    std::size_t recordCount() const;
    // The record's bytes (empty past the end); valid until the table changes.
    std::string_view recordAt(std::size_t position) const;
    // Progress of the last load that read records: i * 100 / n after record i. A load that reads no
    // record keeps the previous value.
    int loadedPercent() const { return m_loadedPercent; }
    void setLoadedPercent(int percent) { m_loadedPercent = percent; }

    // The first record in file order with that id or key. Only whole records are compared.
    std::optional<std::size_t> findById(int32_t id) const;
    std::optional<std::size_t> findByKey(const ItemKey& key) const;

    // buildItemRecord / rewriteItemRecord with this table's record size.
    std::optional<ItemRecord> buildRecord(const ItemValues& values) const;
    std::optional<ItemRecord> rewriteRecord(std::string_view record, const ItemValues& values) const;

    // Adds the record after the last record (before a trailer), appends indexId to the index and raises
    // the count. A short last record is first completed with zeros, so the new one starts where the
    // file's reader expects it. False, and nothing changed, when the record is not of this table's size.
    bool appendRecord(std::string_view record, int32_t indexId);
    // Puts the record in place of the first record with the key, or of the record at a position. When
    // the id changes, the first index entry equal to the old id takes the new one, so the saved index
    // still names the records. False, and nothing changed, when nothing is found or the record is not
    // of this table's size.
    bool replaceRecord(const ItemKey& key, std::string_view record);
    bool replaceRecordAt(std::size_t position, std::string_view record);
    // Removes the first record with the key of (id, name), the first index entry equal to id (or, when
    // the index does not hold the id, its entry at the record's position), and lowers the count. False,
    // and nothing changed, when no record has that key.
    bool removeRecord(int32_t id, std::string_view name);
    // Writes price and emoney into the first record with the key. False, and nothing changed, when no
    // record has it.
    bool setPrices(const ItemKey& key, int32_t price, int32_t emoney);

private:
    // The count an append or a remove starts from.
    int64_t countForEdits() const;
    void setCount(int64_t count);
    void rebuildIdIndex();
    void placeRecord(std::size_t position, std::string_view record);
    std::string_view records() const { return std::string_view(m_bytes).substr(m_recordsBegin); }

    std::size_t m_recordSize = kItemRecordSize;
    std::string m_header = std::string(4, '\0'); // the count bytes as read (fewer than 4 in a cut file)
    std::vector<int32_t> m_index;
    std::string m_indexTail; // the bytes of a last index entry cut short by the end of the file
    // The records, back to back, from m_recordsBegin to the end; only the last may be short. After a
    // load this is the file's own buffer, so the count and index bytes lie before the records.
    std::string m_bytes;
    std::size_t m_recordsBegin = 0;
    std::string m_trailer;
    int m_loadedPercent = 0;
    ItemFileFault m_fault = ItemFileFault::None;
    // The records were found by the file's size, not by its count (see loadItemBytes).
    bool m_countFromSize = false;
    // (id, position) sorted, so that findById answers the first record with an id without a scan.
    std::vector<std::pair<int32_t, std::size_t>> m_byId;
};

// The program-wide item table, shared between the screens and the background load (see SnapshotStore).
class ItemTableStore : public SnapshotStore<ItemTable> {
public:
    // As replace, but the new table takes the current table's loadedPercent: the background load must
    // not move the item panel's progress label.
    void replaceKeepingLoadedPercent(ItemTable table);
};

// The background load of the client's own item table.
enum class ClientLoadOutcome {
    Loaded,      // published
    FileMissing, // no file at the path; table untouched ("找不到指定文件itemtype.dat")
    Unreadable,  // a file is there but cannot be read; table untouched
    Stopped,     // stop was requested; table untouched
};

// The path text of the client's item table: the directory text followed by "\ini\itemtype.dat", joined
// as they stand (a directory ending in "\" gives a doubled separator, which file systems accept).
std::string clientItemFileText(std::string_view clientDirectory);

// Loads the client directory's item table with 244-byte records into a new table and publishes it in
// one step, keeping the current loadedPercent. Runs on a worker thread. `progress` gets the integer
// part of i * 100 / n, once each time it changes (so a long load does not flood the screen with equal
// values); it is called on the loading thread.
ClientLoadOutcome loadFromClientDirectory(ItemTableStore& store, std::string_view clientDirectory,
                                          const std::function<void(int percent)>& progress = {},
                                          std::stop_token stop = {});

} // namespace orvane
