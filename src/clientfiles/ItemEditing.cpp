/*
 * Applies add, modify and delete to the shared item table through its store, and converts between
 * item texts and item-list rows. Each edit parses the texts against the table's record size and
 * checks its target; only then is the store's edit run, where the check is repeated on the copy.
 * itemRowCells puts the row number before the texts, and itemRowTexts drops it. The remaining
 * functions give the texts shown for file faults, the save question and a field's limits.
 */
#include "clientfiles/ItemEditing.h"

#include "core/Gbk.h"
#include "core/TextNumbers.h"

#include <iterator>

namespace orvane {
namespace {

// Each operation first checks against the current table, so that a refused value or a key that finds
// nothing costs neither a copy of the table nor a publish; the check runs again on the copy, because
// another thread may have published a different table in between.
template <class Check, class Apply> ItemEditOutcome checkedEdit(ItemTableStore& store, Check check, Apply apply) {
    if (auto outcome = check(*store.snapshot()); !outcome.done()) return outcome;
    return store.edit([&](ItemTable& table) {
        // The const cast makes the check see the copy read-only, just as it saw the snapshot.
        auto outcome = check(static_cast<const ItemTable&>(table));
        // The table is changed only when the check on this copy passes; otherwise the copy returns
        // untouched with the check's outcome.
        if (outcome.done()) apply(table);
        return outcome;
    });
}

ItemEditOutcome refusedOrDone(const ItemValuesResult& parsed) {
    if (parsed.accepted()) return {};
    return {ItemEditStatus::Refused, parsed.refused};
}

} // namespace

const CodeTable& itemClassChoices() {
    static const CodeTable table({{"0", "0"}, {"1", "1"}, {"3", "3"}, {"4", "4"}});
    return table;
}

std::vector<std::string> itemRowCells(std::size_t number, const ItemTexts& texts) {
    std::vector<std::string> cells;
    cells.reserve(kItemListColumns);
    cells.push_back(decimalText(static_cast<int64_t>(number)));
    cells.insert(cells.end(), texts.begin(), texts.end());
    return cells;
}

std::vector<std::string> itemRowCells(std::size_t number, ItemTexts&& texts) {
    std::vector<std::string> cells;
    cells.reserve(kItemListColumns);
    cells.push_back(decimalText(static_cast<int64_t>(number)));
    cells.insert(cells.end(), std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
    return cells;
}

ItemTexts itemRowTexts(const std::vector<std::string>& cells) {
    ItemTexts texts;
    // Cell 0, the row number, is dropped. A short row leaves the later texts empty, and extra
    // cells are ignored.
    for (std::size_t k = 0; k < texts.size() && k + 1 < cells.size(); ++k) texts[k] = cells[k + 1];
    return texts;
}

ItemEditOutcome addItem(ItemTableStore& store, const ItemTexts& texts) {
    auto check = [&](const ItemTable& table) {
        auto outcome = refusedOrDone(itemValuesFromTexts(texts, table.recordSize()));
        // A refused value is reported ahead of a full table: TableFull is set only once the values
        // parse.
        if (outcome.done() && table.isFull()) outcome.status = ItemEditStatus::TableFull;
        return outcome;
    };
    return checkedEdit(store, check, [&](ItemTable& table) {
        // The texts are parsed again because the check's parse is not kept; this is the same
        // input, so the result is also accepted.
        const auto parsed = itemValuesFromTexts(texts, table.recordSize());
        // The values fit (checked), so the record builds; the typed id names it in the index.
        table.appendRecord(*table.buildRecord(parsed.values),
                           static_cast<int32_t>(parsed.values.number(ItemField::Id)));
    });
}

ItemEditOutcome modifyItem(ItemTableStore& store, std::string_view rowId, std::string_view rowName,
                           const ItemTexts& texts) {
    // The record is found by rowId and rowName, not by the id and name in texts, so the new texts
    // may change either.
    const ItemKey key(parseIntText(rowId), rowName);
    auto check = [&](const ItemTable& table) {
        auto outcome = refusedOrDone(itemValuesFromTexts(texts, table.recordSize()));
        if (outcome.done() && !table.findByKey(key)) outcome.status = ItemEditStatus::NotFound;
        return outcome;
    };
    return checkedEdit(store, check, [&](ItemTable& table) {
        const auto parsed = itemValuesFromTexts(texts, table.recordSize());
        // The dereference holds because the check just found this key in the same copy.
        const auto position = *table.findByKey(key);
        table.replaceRecordAt(position, *table.rewriteRecord(table.recordAt(position), parsed.values));
    });
}

ItemEditOutcome deleteItem(ItemTableStore& store, std::string_view rowId, std::string_view rowName) {
    const int32_t id = parseIntText(rowId);
    const ItemKey key(id, rowName);
    auto check = [&](const ItemTable& table) {
        return table.findByKey(key) ? ItemEditOutcome{} : ItemEditOutcome{ItemEditStatus::NotFound, {}};
    };
    return checkedEdit(store, check, [&](ItemTable& table) { table.removeRecord(id, rowName); });
}

std::optional<std::string> itemFileFaultText(ItemFileFault fault) {
    switch (fault) {
    case ItemFileFault::None: return std::nullopt;
    case ItemFileFault::Incomplete: return gbk("itemtype.dat文件不完整,只列出了文件中实有的物品");
    case ItemFileFault::CountDisagrees: return gbk("itemtype.dat文件的物品数与文件大小不符,只列出了文件中实有的物品");
    }
    return std::nullopt;
}

std::string itemFileSaveQuestion() {
    return gbk("这个物品表读自不完整的itemtype.dat文件,保存的文件只含列出的物品,是否保存?");
}

std::string itemFieldLimitText(ItemField field, std::size_t recordSize) {
    const std::size_t size = itemFieldSize(field, recordSize);
    if (isTextField(field)) return gbk("不超过") + decimalText(static_cast<int64_t>(size)) + gbk("个字节的文字");
    // A 2-byte number field is unsigned 16-bit; every other number field gets the signed 32-bit
    // range.
    if (size == 2) return gbk("0到65535之间的整数");
    return gbk("-2147483648到2147483647之间的整数");
}

} // namespace orvane
