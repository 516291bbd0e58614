#include "clientfiles/ItemTable.h"
#include "ItemFileBytes.h"
#include "TestFiles.h"
#include "core/FileIO.h"
#include "core/Gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <tuple>

using namespace orvane;
using orvane::test::itemFile;
using orvane::test::itemRecord;
using orvane::test::le16;
using orvane::test::le32;
using orvane::test::put;

namespace {

std::string withBytes(std::string record, std::size_t offset, std::string_view bytes) {
    put(record, offset, bytes);
    return record;
}

ItemTable tableOf(const std::string& bytes, std::size_t recordSize = kItemRecordSize) {
    ItemTable table;
    table.loadItemBytes(bytes, recordSize);
    return table;
}

int32_t priceOf(std::string_view record) { return std::stoi(decodeRecord(record)[fieldNumber(ItemField::Price)]); }

} // namespace

// Every kind of file the tool may meet, well-formed or not: what it decodes to, and that saving it back
// unchanged gives the same bytes.
TEST(ItemTableFile, SmallFilesDecodeAndSaveBackUnchanged) {
    using Text = std::tuple<std::size_t, ItemField, std::string>;
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t recordSize;
        std::size_t records;
        int32_t count;
        bool loaded;
        std::vector<Text> texts;
        std::string trailer;
    };
    const std::string sixteen = "ABCDEFGHIJKLMNOP";
    const std::string description100(100, 'd');
    const std::vector<Case> cases = {
        {"empty file", "", 244, 0, 0, false, {}, ""},
        {"count 0", le32(0), 244, 0, 0, false, {}, ""},
        {"three bytes, no whole count", "\x01\x02\x03", 244, 0, 0, false, {}, ""},
        {"two records",
         itemFile(2, {1001, 1002}, {itemRecord(1001, gbk("剑")), itemRecord(1002, gbk("盾"))}),
         244,
         2,
         2,
         true,
         {{0, ItemField::Id, "1001"},
          {0, ItemField::Name, gbk("剑")},
          {1, ItemField::Id, "1002"},
          {1, ItemField::Name, gbk("盾")},
          {1, ItemField::Description, ""}},
         ""},
        {"FF FF in req_level, FF FF FF FF as id",
         itemFile(1, {-1}, {withBytes(itemRecord(-1, "x"), 22, "\xFF\xFF")}),
         244,
         1,
         1,
         true,
         {{0, ItemField::Id, "-1"}, {0, ItemField::ReqLevel, "65535"}, {0, ItemField::ReqProfession, "0"}},
         ""},
        {"16-byte name without terminator",
         itemFile(1, {7}, {withBytes(itemRecord(7, sixteen), 20, le16(10))}),
         244,
         1,
         1,
         true,
         {{0, ItemField::Name, sixteen}, {0, ItemField::ReqProfession, "10"}},
         ""},
        {"bytes behind the name's terminator",
         itemFile(1, {8}, {itemRecord(8, std::string("ABC\0XYZ", 7))}),
         244,
         1,
         1,
         true,
         {{0, ItemField::Name, "ABC"}},
         ""},
        {"216-byte records",
         itemFile(2, {2001, 2002},
                  {withBytes(itemRecord(2001, "en", 216), 116, description100), itemRecord(2002, "en2", 216)}),
         216,
         2,
         2,
         true,
         {{0, ItemField::Description, description100}, {1, ItemField::Id, "2002"}, {1, ItemField::Name, "en2"}},
         ""},
        {"trailer behind the records",
         itemFile(1, {5}, {itemRecord(5, "t")}, "TAIL"),
         244,
         1,
         1,
         true,
         {{0, ItemField::Id, "5"}},
         "TAIL"},
        {"short last record",
         itemFile(2, {1001, 1002}, {itemRecord(1001, "a"), le32(1002) + "ABCDEF"}),
         244,
         2,
         2,
         true,
         {{1, ItemField::Id, "1002"},
          {1, ItemField::Name, "ABCDEF"},
          {1, ItemField::Price, "0"},
          {1, ItemField::Description, ""}},
         ""},
        {"negative count", le32(-1) + std::string(300, '\x7F'), 244, 0, -1, true, {}, std::string(300, '\x7F')},
        {"count beyond the records",
         itemFile(5, {1, 2, 3, 4, 5}, {itemRecord(1, "one")}),
         244,
         1,
         5,
         true,
         {{0, ItemField::Name, "one"}},
         ""},
        {"count beyond the index", le32(0x7FFFFFFF) + le32(9) + "\x01\x02", 244, 0, 0x7FFFFFFF, false, {}, ""},
    };

    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto source = dir / "itemtype.dat";
        const auto target = dir / "_itemtype.dat";
        ASSERT_TRUE(writeFileAtomically(source, c.bytes));
        ItemTable table;
        ASSERT_TRUE(table.loadItemFile(source, c.recordSize));
        EXPECT_EQ(table.recordCount(), c.records);
        EXPECT_EQ(table.count(), c.count);
        EXPECT_EQ(table.isLoaded(), c.loaded);
        EXPECT_EQ(table.trailer(), c.trailer);
        for (const auto& [position, field, text] : c.texts)
            EXPECT_EQ(decodeRecord(table.recordAt(position))[fieldNumber(field)], text)
                << "record " << position << " " << itemFieldColumn(field);
        // The list row of each record is its number followed by the same 37 texts.
        for (std::size_t i = 0; i < table.recordCount(); ++i) {
            const auto texts = decodeRecord(table.recordAt(i));
            std::vector<std::string> expected{std::to_string(i + 1)};
            expected.insert(expected.end(), texts.begin(), texts.end());
            EXPECT_EQ(decodeRecordRow(i + 1, table.recordAt(i)).cells(kItemFieldCount + 1), expected) << "row " << i;
        }
        ASSERT_TRUE(table.saveItemFile(target));
        EXPECT_EQ(readWholeFile(target).value(), c.bytes);
        // Read with the other record size, the file still comes back byte for byte.
        auto other = tableOf(c.bytes, c.recordSize == 244 ? 216 : 244);
        EXPECT_EQ(other.saveItemBytes(), c.bytes);
    }
}

// A file whose bytes disagree with its count: the table holds the records the file really holds, says
// what was wrong, and still saves back unchanged. A count too large for the file is taken as wrong
// when the file's size holds index entries and records whose ids agree; otherwise the file was cut.
TEST(ItemTableFile, DamagedFilesHoldTheRecordsTheyHaveAndSaySo) {
    const auto a = itemRecord(1001, "a"), b = itemRecord(1002, "b"), c = itemRecord(1003, "c");
    const std::string three = itemFile(3, {1001, 1002, 1003}, {a, b, c});
    const std::string tenWithThree =
        itemFile(10, {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010}, {a, b, c}) + std::string(100, 'x');
    using Fault = ItemFileFault;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int32_t> ids; // of the records held, in order
        Fault fault;
    };
    const Case cases[] = {
        {"whole", three, {1001, 1002, 1003}, Fault::None},
        {"whole, with a trailer", three + "TAIL", {1001, 1002, 1003}, Fault::None},
        {"empty file", "", {}, Fault::None},
        {"count 0", le32(0), {}, Fault::None},
        {"cut to 1 byte", three.substr(0, 1), {}, Fault::Incomplete},
        {"cut to 243 bytes", three.substr(0, 243), {1001}, Fault::Incomplete}, // one record, cut short
        {"cut inside the index", three.substr(0, 10), {}, Fault::Incomplete},
        {"cut to 3 records and 100 bytes", tenWithThree, {1001, 1002, 1003, 0x78787878}, Fault::Incomplete},
        {"count 100,000,000 over 3 records",
         itemFile(100000000, {1001, 1002, 1003}, {a, b, c}),
         {1001, 1002, 1003},
         Fault::CountDisagrees},
        {"count 0x7FFFFFFF over 3 records",
         itemFile(0x7FFFFFFF, {1001, 1002, 1003}, {a, b, c}),
         {1001, 1002, 1003},
         Fault::CountDisagrees},
        {"count 4 over 3 records",
         itemFile(4, {1001, 1002, 1003}, {a, b, c}),
         {1001, 1002, 1003},
         Fault::CountDisagrees},
        // Ids that do not agree: read by the count, as a cut file, whose records start after nine ids.
        {"count 9 over 3 records with another index",
         itemFile(9, {1001, 7, 1003}, {a, b, c}),
         {0, 0, 0},
         Fault::Incomplete},
        {"negative count", le32(-1) + "junk", {}, Fault::CountDisagrees},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const auto table = tableOf(k.bytes);
        EXPECT_EQ(table.fileFault(), k.fault);
        std::vector<int32_t> ids;
        for (std::size_t i = 0; i < table.recordCount(); ++i) ids.push_back(recordId(table.recordAt(i)));
        EXPECT_EQ(ids, k.ids);
        EXPECT_EQ(table.saveItemBytes(), k.bytes);
    }

    // Edits of a table whose count was wrong count the records held, so the saved file agrees again;
    // the table still says where it came from.
    auto table = tableOf(itemFile(0x7FFFFFFF, {1001, 1002, 1003}, {a, b, c}));
    EXPECT_FALSE(table.isFull());
    ASSERT_TRUE(table.removeRecord(1002, "b"));
    EXPECT_EQ(table.saveItemBytes(), itemFile(2, {1001, 1003}, {a, c}));
    EXPECT_EQ(table.fileFault(), ItemFileFault::CountDisagrees);
    EXPECT_EQ(tableOf(table.saveItemBytes()).fileFault(), ItemFileFault::None);
}

TEST(ItemTableFile, LoadReportsEveryRecordWithItsPercentage) {
    const auto bytes = itemFile(3, {1, 2, 3}, {itemRecord(1, "a"), itemRecord(2, "b"), itemRecord(3, "c")});
    ItemTable table;
    std::vector<std::tuple<std::size_t, std::size_t, int32_t, int>> seen;
    table.loadItemBytes(bytes, kItemRecordSize, [&](std::size_t i, std::size_t n, std::string_view record) {
        seen.emplace_back(i, n, recordId(record), table.loadedPercent());
    });
    using Seen = std::tuple<std::size_t, std::size_t, int32_t, int>;
    EXPECT_EQ(seen, (std::vector<Seen>{{1, 3, 1, 33}, {2, 3, 2, 66}, {3, 3, 3, 100}}));

    // A load that reads no record keeps the last percentage; nothing else of the old table survives.
    test::TempDir dir;
    EXPECT_FALSE(table.loadItemFile(dir / "missing.dat", kItemRecordSize));
    EXPECT_EQ(table.loadedPercent(), 100);
    EXPECT_FALSE(table.isLoaded());
    EXPECT_EQ(table.recordCount(), 0u);
    EXPECT_THROW(table.loadItemBytes(bytes, 240), std::invalid_argument);
}

// The documented position and type of every field, written out independently of the codec.
TEST(ItemRecordLayout, EveryFieldSitsAtItsDocumentedOffset) {
    struct Doc {
        ItemField field;
        std::size_t offset;
        int size; // 2: u16, 4: i32
    };
    const Doc numbers[] = {
        {ItemField::Id, 0, 4},           {ItemField::ReqProfession, 20, 2}, {ItemField::ReqLevel, 22, 2},
        {ItemField::AbleMask, 24, 2},    {ItemField::Weight, 28, 2},        {ItemField::SoulValue, 30, 2},
        {ItemField::Monopoly, 32, 4},    {ItemField::Price, 36, 4},         {ItemField::IdAction, 40, 4},
        {ItemField::AttackMax, 44, 2},   {ItemField::AttackMin, 46, 2},     {ItemField::Defense, 48, 2},
        {ItemField::MagicAtkMin, 50, 2}, {ItemField::Dodge, 52, 2},         {ItemField::Life, 54, 4},
        {ItemField::Amount, 58, 2},      {ItemField::AmountLimit, 60, 2},   {ItemField::MagicAtkMax, 68, 2},
        {ItemField::MagicDef, 70, 2},    {ItemField::AtkRange, 72, 2},      {ItemField::AtkSpeed, 74, 2},
        {ItemField::Hitrate, 76, 2},     {ItemField::Target, 80, 2},        {ItemField::Emoney, 84, 4},
        {ItemField::Official10, 88, 2},  {ItemField::Official11, 90, 2},    {ItemField::Official7, 92, 2},
        {ItemField::Official8, 94, 2},   {ItemField::Official9, 96, 2},     {ItemField::Official1, 98, 2},
        {ItemField::Official2, 100, 2},  {ItemField::Official3, 102, 2},    {ItemField::Official4, 104, 2},
        {ItemField::Official5, 106, 2},  {ItemField::Official6, 108, 2},
    };
    std::string record = itemRecord(0, std::string("Sword\0", 6));
    put(record, 116, "Desc");
    ItemTexts expected;
    expected[fieldNumber(ItemField::Name)] = "Sword";
    expected[fieldNumber(ItemField::Description)] = "Desc";
    for (const auto& doc : numbers) {
        // u16 values above 32767 and negative i32 values, so that a wrong signedness shows too.
        if (doc.size == 2) {
            put(record, doc.offset, le16(static_cast<uint16_t>(40000 + doc.offset)));
            expected[fieldNumber(doc.field)] = std::to_string(40000 + doc.offset);
        } else {
            put(record, doc.offset, le32(-static_cast<int32_t>(1000000 + doc.offset)));
            expected[fieldNumber(doc.field)] = "-" + std::to_string(1000000 + doc.offset);
        }
    }
    EXPECT_EQ(decodeRecord(record), expected);

    // The dialog's texts of a record build the same record again (the unused ranges are zero here).
    auto parsed = itemValuesFromTexts(expected, kItemRecordSize);
    ASSERT_TRUE(parsed.accepted()) << itemFieldColumn(*parsed.refused);
    EXPECT_EQ(buildItemRecord(parsed.values, kItemRecordSize), record);
}

TEST(ItemRecordLayout, RewritingKeepsUnusedRangesAndUnsuppliedFields) {
    const std::string old(244, '\xAB');
    ItemValues price;
    price.set(ItemField::Price, -1).set(ItemField::ReqLevel, 300);
    auto rewritten = rewriteItemRecord(old, price, kItemRecordSize);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(*rewritten, withBytes(withBytes(old, 36, "\xFF\xFF\xFF\xFF"), 22, "\x2C\x01"));

    // Every field supplied: the record equals one built from nothing, except the unused ranges.
    std::string source = itemRecord(1002, "Shield");
    put(source, 116, "long text");
    put(source, 46, le16(7));
    auto all = itemValuesFromTexts(decodeRecord(source), kItemRecordSize);
    ASSERT_TRUE(all.accepted());
    rewritten = rewriteItemRecord(old, all.values, kItemRecordSize);
    ASSERT_TRUE(rewritten);
    std::string expected = source;
    for (auto [from, to] :
         std::initializer_list<std::pair<int, int>>{{26, 28}, {62, 68}, {78, 80}, {82, 84}, {110, 116}})
        std::fill(expected.begin() + from, expected.begin() + to, '\xAB');
    EXPECT_EQ(*rewritten, expected);

    // A record cut short is completed with zeros; a record longer than its table's size is refused.
    rewritten = rewriteItemRecord(le32(9) + "ab", price, kItemRecordSize);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->size(), 244u);
    EXPECT_EQ(decodeRecord(*rewritten)[fieldNumber(ItemField::Name)], "ab");
    EXPECT_FALSE(rewriteItemRecord(std::string(244, '\0'), price, kEnglishItemRecordSize));
}

TEST(ItemValues, ValuesThatDoNotFitAreRefusedByName) {
    struct Case {
        ItemField field;
        std::string text;
        std::size_t recordSize;
        bool accepted;
    };
    const std::string name16 = gbk("一二三四五六七八");
    const Case cases[] = {
        {ItemField::ReqLevel, "65535", 244, true},
        {ItemField::ReqLevel, "65536", 244, false},
        {ItemField::ReqLevel, "-1", 244, false},
        {ItemField::Official8, "70000", 244, false},
        {ItemField::ReqLevel, gbk("３００"), 244, true}, // full-width digits count
        {ItemField::ReqLevel, "", 244, true},            // no digits give 0
        {ItemField::Price, "-2147483648", 244, true},
        {ItemField::Price, "2147483648", 244, false},
        {ItemField::Id, "4294967295", 244, false},
        {ItemField::Name, name16, 244, true},
        {ItemField::Name, name16 + "x", 244, false},
        {ItemField::Description, std::string(128, 'd'), 244, true},
        {ItemField::Description, std::string(129, 'd'), 244, false},
        {ItemField::Description, std::string(100, 'd'), 216, true},
        {ItemField::Description, std::string(101, 'd'), 216, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(itemFieldColumn(c.field)) + " = " + c.text);
        ItemTexts texts;
        texts[fieldNumber(ItemField::Id)] = "1001";
        texts[fieldNumber(ItemField::Name)] = "x";
        texts[fieldNumber(c.field)] = c.text;
        auto parsed = itemValuesFromTexts(texts, c.recordSize);
        EXPECT_EQ(parsed.accepted(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(parsed.refused, c.field);
            // The record is not built or rewritten either, so nothing can reach the table.
            EXPECT_FALSE(buildItemRecord(parsed.values, c.recordSize));
            EXPECT_FALSE(rewriteItemRecord(std::string(c.recordSize, '\0'), parsed.values, c.recordSize));
        }
    }
    EXPECT_EQ(itemFieldHeading(ItemField::ReqLevel), gbk("等级"));

    // A value of the wrong kind never fits.
    ItemValues wrongKind;
    wrongKind.set(ItemField::Name, 5);
    EXPECT_EQ(firstUnfitField(wrongKind, kItemRecordSize), ItemField::Name);
}

TEST(ItemKey, BytesBehindTheTerminatorArePartOfTheKey) {
    const std::string abcName("ABC\0XYZ", 7);
    auto table = tableOf(itemFile(2, {8, 8}, {itemRecord(8, abcName), itemRecord(8, "ABCDEFGHIJKLMNOP")}));
    const auto before = table.saveItemBytes();
    EXPECT_FALSE(table.findByKey(ItemKey(8, "ABC")));
    EXPECT_EQ(table.findByKey(ItemKey::ofRecord(table.recordAt(0))), 0u);
    EXPECT_FALSE(table.removeRecord(8, "ABC"));
    // A name longer than the field is not cut to find another item.
    EXPECT_EQ(table.findByKey(ItemKey(8, "ABCDEFGHIJKLMNOP")), 1u);
    EXPECT_FALSE(table.findByKey(ItemKey(8, "ABCDEFGHIJKLMNOPQ")));
    EXPECT_FALSE(table.setPrices(ItemKey(8, "ABCDEFGHIJKLMNOPQ"), 1, 1));
    EXPECT_EQ(table.saveItemBytes(), before);
}

TEST(ItemTableEdit, RemovingTheSecondOfThree) {
    // The index is not in record order, so "the first entry equal to the id" is visible.
    const auto a = itemRecord(1001, "a"), b = itemRecord(1002, "b"), c = itemRecord(1003, "c");
    auto table = tableOf(itemFile(3, {1002, 1003, 1002}, {a, b, c}, "TR"));
    ASSERT_TRUE(table.removeRecord(1002, "b"));
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(table.recordAt(1), c);
    EXPECT_EQ(table.findById(1003), 1u);
    EXPECT_FALSE(table.findById(1002));
    EXPECT_EQ(table.saveItemBytes(), itemFile(2, {1003, 1002}, {a, c}, "TR"));

    // An index that does not name the record still loses one entry (the one at the record's position),
    // so that the saved records stay where count and index say they start.
    table = tableOf(itemFile(3, {7, 8, 9}, {a, b, c}));
    ASSERT_TRUE(table.removeRecord(1002, "b"));
    EXPECT_EQ(table.saveItemBytes(), itemFile(2, {7, 9}, {a, c}));
}

TEST(ItemTableEdit, TwoRecordsWithOneKeyActOnTheEarlier) {
    auto first = withBytes(itemRecord(1001, "dup"), 36, le32(1));
    auto second = withBytes(itemRecord(1001, "dup"), 36, le32(2));
    auto table = tableOf(itemFile(2, {1001, 1001}, {first, second}));
    const ItemKey key(1001, "dup");
    EXPECT_EQ(table.findByKey(key), 0u);
    EXPECT_EQ(table.findById(1001), 0u);

    ASSERT_TRUE(table.setPrices(key, 500, 7));
    EXPECT_EQ(table.recordAt(0), withBytes(withBytes(first, 36, le32(500)), 84, le32(7)));
    EXPECT_EQ(table.recordAt(1), second);

    ASSERT_TRUE(table.replaceRecord(key, withBytes(first, 36, le32(3))));
    EXPECT_EQ(priceOf(table.recordAt(0)), 3);

    ASSERT_TRUE(table.removeRecord(1001, "dup"));
    ASSERT_EQ(table.recordCount(), 1u);
    EXPECT_EQ(table.recordAt(0), second);
    EXPECT_EQ(table.index(), std::vector<int32_t>{1001});
}

TEST(ItemTableEdit, AKeyThatFindsNothingChangesNothing) {
    auto table = tableOf(itemFile(2, {1001, 1002}, {itemRecord(1001, "a"), itemRecord(1002, "b")}, "T"));
    const auto before = table.saveItemBytes();
    const ItemKey missing(1001, "b");
    EXPECT_FALSE(table.replaceRecord(missing, itemRecord(1001, "b")));
    EXPECT_FALSE(table.removeRecord(1001, "b"));
    EXPECT_FALSE(table.setPrices(missing, 1, 2));
    // Records of another size never enter the table.
    EXPECT_FALSE(table.replaceRecord(ItemKey(1001, "a"), itemRecord(1001, "a", 216)));
    EXPECT_FALSE(table.appendRecord(itemRecord(1003, "c", 216), 1003));
    EXPECT_FALSE(table.replaceRecordAt(2, itemRecord(1003, "c")));
    EXPECT_EQ(table.saveItemBytes(), before);
    EXPECT_EQ(table.count(), 2);
}

TEST(ItemTableEdit, ChangingAnIdRenamesItsIndexEntry) {
    const auto a = itemRecord(1001, "a"), b = itemRecord(1002, "b");
    auto table = tableOf(itemFile(2, {1001, 1002}, {a, b}));
    ItemValues newId;
    newId.set(ItemField::Id, 2001);
    auto changed = table.rewriteRecord(a, newId);
    ASSERT_TRUE(changed);
    ASSERT_TRUE(table.replaceRecord(ItemKey(1001, "a"), *changed));
    EXPECT_EQ(table.index(), (std::vector<int32_t>{2001, 1002}));
    EXPECT_EQ(table.findById(2001), 0u);
    EXPECT_FALSE(table.findById(1001));
    EXPECT_EQ(table.saveItemBytes(), itemFile(2, {2001, 1002}, {*changed, b}));
}

TEST(ItemTableEdit, AppendedRecordsGoBeforeTheTrailerAtARecordBoundary) {
    const auto a = itemRecord(1001, "a"), n = itemRecord(3001, "new");
    struct Case {
        const char* what;
        std::string file;
        std::string saved; // after appending n with index id 3001
    };
    const std::string shortRecord = le32(1002) + "xy";
    const Case cases[] = {
        {"trailer", itemFile(1, {1001}, {a}, "TAIL"), itemFile(2, {1001, 3001}, {a, n}, "TAIL")},
        {"short last record", itemFile(2, {1001, 1002}, {a, shortRecord}),
         itemFile(3, {1001, 1002, 3001}, {a, itemRecord(1002, "xy"), n})},
        {"negative count", le32(-5) + "junk", itemFile(1, {3001}, {n}, "junk")},
        {"count 100,000,000 over one record", itemFile(100000000, {1001}, {a}), itemFile(2, {1001, 3001}, {a, n})},
        {"count 0x7FFFFFFF over one record", itemFile(0x7FFFFFFF, {1001}, {a}), itemFile(2, {1001, 3001}, {a, n})},
        {"nothing loaded", "", itemFile(1, {3001}, {n})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = tableOf(c.file);
        ASSERT_TRUE(table.appendRecord(n, 3001));
        EXPECT_EQ(table.saveItemBytes(), c.saved);
        // The saved file reads back with the new record where the table had it.
        auto reread = tableOf(c.saved);
        EXPECT_EQ(reread.recordAt(reread.recordCount() - 1), n);
        EXPECT_EQ(reread.findById(3001), table.findById(3001));
    }

    // A table that has loaded nothing builds 244-byte records.
    ItemTable fresh;
    ItemValues values;
    values.set(ItemField::Id, 1).set(ItemField::Name, std::string("n"));
    EXPECT_EQ(fresh.recordSize(), kItemRecordSize);
    EXPECT_EQ(fresh.buildRecord(values), itemRecord(1, "n"));
}

// English-version tables are found, built, rewritten, removed and saved with their own record size, so
// they never turn into a file of mixed record sizes.
TEST(ItemTableEdit, EnglishTablesAreEditedWithTheirOwnRecordSize) {
    const auto a = itemRecord(2001, "a", 216), b = itemRecord(2002, "b", 216);
    auto table = tableOf(itemFile(2, {2001, 2002}, {a, b}, "TR"), kEnglishItemRecordSize);
    EXPECT_EQ(table.findByKey(ItemKey(2002, "b")), 1u);

    ItemTexts texts;
    texts[fieldNumber(ItemField::Id)] = "2003";
    texts[fieldNumber(ItemField::Name)] = "c";
    texts[fieldNumber(ItemField::Description)] = std::string(101, 'd');
    EXPECT_EQ(itemValuesFromTexts(texts, table.recordSize()).refused, ItemField::Description);
    texts[fieldNumber(ItemField::Description)] = std::string(100, 'd');
    auto parsed = itemValuesFromTexts(texts, table.recordSize());
    ASSERT_TRUE(parsed.accepted());
    auto c = table.buildRecord(parsed.values);
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, withBytes(itemRecord(2003, "c", 216), 116, std::string(100, 'd')));
    ASSERT_TRUE(table.appendRecord(*c, 2003));

    ASSERT_TRUE(table.setPrices(ItemKey(2002, "b"), 99, 1));
    const auto b2 = withBytes(withBytes(b, 36, le32(99)), 84, le32(1));
    ASSERT_TRUE(table.removeRecord(2001, "a"));
    EXPECT_EQ(table.saveItemBytes(), itemFile(2, {2002, 2003}, {b2, *c}, "TR"));

    auto reread = tableOf(table.saveItemBytes(), kEnglishItemRecordSize);
    ASSERT_EQ(reread.recordCount(), 2u);
    EXPECT_EQ(decodeRecord(reread.recordAt(1))[fieldNumber(ItemField::Description)], std::string(100, 'd'));
    EXPECT_EQ(reread.trailer(), "TR");
}

// The id lookup keeps its own index; after any mix of edits it must answer exactly what a scan of the
// records from the first answers.
TEST(ItemTableEdit, FindByIdAgreesWithAScanAfterAnyEdits) {
    std::mt19937 random(20240611);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    ItemTable table;
    for (int step = 0; step < 3000; ++step) {
        const int32_t id = 1000 + pick(40); // few ids, so that duplicates are common
        const std::string name(1, static_cast<char>('a' + pick(3)));
        switch (pick(4)) {
        case 0:
        case 1: ASSERT_TRUE(table.appendRecord(itemRecord(id, name), id)); break;
        case 2: table.removeRecord(id, name); break;
        case 3:
            if (table.recordCount() > 0) {
                const auto position = static_cast<std::size_t>(pick(static_cast<int>(table.recordCount())));
                ASSERT_TRUE(table.replaceRecordAt(position, itemRecord(id, name)));
            }
            break;
        }
        for (int32_t probe = 1000; probe < 1040; ++probe) {
            std::optional<std::size_t> scanned;
            for (std::size_t i = 0; i < table.recordCount() && !scanned; ++i)
                if (recordId(table.recordAt(i)) == probe) scanned = i;
            ASSERT_EQ(table.findById(probe), scanned) << "step " << step << " id " << probe;
        }
    }
    EXPECT_EQ(static_cast<std::size_t>(table.count()), table.recordCount());
}

TEST(ItemTableFile, AFailedSaveAnswersFalseAndKeepsTheOldFile) {
    test::TempDir dir;
    auto table = tableOf(itemFile(1, {1001}, {itemRecord(1001, "a")}));

    EXPECT_FALSE(table.saveItemFile(dir / "no-such-folder" / "itemtype.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));

    std::filesystem::create_directory(dir / "folder.dat");
    EXPECT_FALSE(table.saveItemFile(dir / "folder.dat"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.dat"));

    // A name so long that the temporary file beside it cannot be created (works as root too).
    const auto old = dir / (std::string(250, 'n') + ".dat");
    { std::ofstream(old, std::ios::binary) << "old contents"; }
    ASSERT_EQ(readWholeFile(old).value(), "old contents");
    EXPECT_FALSE(table.saveItemFile(old));
    EXPECT_EQ(readWholeFile(old).value(), "old contents");
}
