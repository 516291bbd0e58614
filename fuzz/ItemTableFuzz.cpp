// Any bytes as an itemtype.dat, read with both record sizes: nothing may read or write past a buffer,
// every record must decode, every decoded record must pass back through the dialog's rules unchanged,
// the file must save back byte for byte, and edits must leave a table that reads back as expected.
#include "FuzzCheck.h"
#include "clientfiles/ItemTable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

using namespace orvane;
using orvane::fuzz::check;

namespace {

void exercise(std::string_view bytes, std::size_t recordSize) {
    ItemTable table;
    std::size_t calls = 0;
    table.loadItemBytes(bytes, recordSize, [&](std::size_t i, std::size_t n, std::string_view record) {
        check(i == ++calls && i <= n, "records reported in order");
        check(!record.empty() && record.size() <= recordSize, "record size");
        const auto texts = decodeRecord(record);
        auto parsed = itemValuesFromTexts(texts, recordSize);
        check(parsed.accepted(), "decoded values fit their fields again");
        auto rewritten = rewriteItemRecord(record, parsed.values, recordSize);
        check(rewritten && rewritten->size() == recordSize, "rewrite gives a whole record");
        check(decodeRecord(*rewritten) == texts, "rewrite with the decoded values changes no value");
    });
    check(calls == table.recordCount(), "every record reported");
    check(table.saveItemBytes() == bytes, "saved unchanged gives the same bytes");

    // The id lookup answers the first record in file order.
    std::unordered_map<int32_t, std::size_t> first;
    for (std::size_t i = 0; i < table.recordCount(); ++i) {
        const int32_t id = recordId(table.recordAt(i));
        first.try_emplace(id, i);
        check(table.findById(id) == first[id], "findById gives the first record");
        check(table.findByKey(ItemKey::ofRecord(table.recordAt(i))).value_or(i + 1) <= i, "findByKey");
    }

    // Edits: prices and removal of the first record, then an append that must read back as the last
    // record when the file's count agrees with its records.
    if (table.recordCount() > 0) {
        const auto key = ItemKey::ofRecord(table.recordAt(0));
        check(table.setPrices(key, -1, 7), "setPrices finds the first record");
        const auto texts = decodeRecord(table.recordAt(0));
        check(texts[fieldNumber(ItemField::Price)] == "-1", "price written");
        table.removeRecord(recordId(table.recordAt(0)), texts[fieldNumber(ItemField::Name)]);
    }
    ItemValues values;
    values.set(ItemField::Id, 77).set(ItemField::Name, std::string("fuzz")).set(ItemField::ReqLevel, 65535);
    const auto record = table.buildRecord(values);
    check(record && record->size() == recordSize, "build");
    const bool appended = table.appendRecord(*record, 77);
    const auto saved = table.saveItemBytes();
    if (appended && table.count() >= 0 && static_cast<std::size_t>(table.count()) == table.recordCount()) {
        ItemTable reread;
        reread.loadItemBytes(saved, recordSize);
        check(reread.recordCount() == table.recordCount(), "appended table reads back whole");
        check(reread.recordAt(reread.recordCount() - 1) == *record, "appended record is the last");
        check(reread.saveItemBytes() == saved, "appended table saves back unchanged");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    exercise(bytes, kItemRecordSize);
    exercise(bytes, kEnglishItemRecordSize);
    return 0;
}
