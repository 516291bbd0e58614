#include "clientfiles/ItemEditing.h"
#include "ItemFileBytes.h"

#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::itemFile;
using orvane::test::itemRecord;
using orvane::test::le32;

namespace {

std::shared_ptr<const ItemTable> loaded(const std::string& bytes, std::size_t recordSize = kItemRecordSize) {
    auto table = std::make_shared<ItemTable>();
    table->loadItemBytes(bytes, recordSize);
    return table;
}

ItemTexts textsOf(const std::string& record) { return decodeRecord(record); }

} // namespace

// An edit that is refused or finds nothing must not publish anything: the table the screens and the
// shop editor hold stays the very same one.
TEST(ItemEditing, RefusedAndUnfoundEditsPublishNothing) {
    ItemTableStore store;
    store.replace(loaded(itemFile(2, {1001, 1002}, {itemRecord(1001, "a"), itemRecord(1002, "b")})));
    const auto before = store.snapshot();

    auto tooHigh = textsOf(itemRecord(1001, "a"));
    tooHigh[fieldNumber(ItemField::ReqLevel)] = "65536";
    struct Case {
        const char* what;
        ItemEditOutcome outcome;
        ItemEditStatus status;
    };
    const Case cases[] = {
        {"add, level too high", addItem(store, tooHigh), ItemEditStatus::Refused},
        {"modify, level too high", modifyItem(store, "1001", "a", tooHigh), ItemEditStatus::Refused},
        {"modify, name of another id", modifyItem(store, "1001", "b", textsOf(itemRecord(1001, "b"))),
         ItemEditStatus::NotFound},
        {"modify, name longer than the field",
         modifyItem(store, "1001", std::string(17, 'a'), textsOf(itemRecord(1001, "a"))), ItemEditStatus::NotFound},
        {"delete, unknown id", deleteItem(store, "1003", "a"), ItemEditStatus::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.outcome.status, c.status);
        EXPECT_EQ(store.snapshot(), before);
    }
    EXPECT_EQ(cases[0].outcome.refused, ItemField::ReqLevel);
}

TEST(ItemEditing, EditsFindTheRowsItemAndKeepTheTablesRecordSize) {
    ItemTableStore store;
    store.replace(loaded(itemFile(2, {2001, 2002}, {itemRecord(2001, "a", 216), itemRecord(2002, "b", 216)}),
                         kEnglishItemRecordSize));

    // The row's id text is read as the operator types numbers (" 2002" finds 2002).
    auto texts = textsOf(itemRecord(2002, "b", 216));
    texts[fieldNumber(ItemField::Price)] = "77";
    texts[fieldNumber(ItemField::Description)] = std::string(101, 'd');
    EXPECT_EQ(modifyItem(store, " 2002", "b", texts).refused, ItemField::Description);
    texts[fieldNumber(ItemField::Description)] = std::string(100, 'd');
    ASSERT_TRUE(modifyItem(store, " 2002", "b", texts).done());

    texts[fieldNumber(ItemField::Id)] = "2003";
    ASSERT_TRUE(addItem(store, texts).done());
    ASSERT_TRUE(deleteItem(store, "2001", "a").done());

    auto table = store.snapshot();
    ASSERT_EQ(table->recordCount(), 2u);
    EXPECT_EQ(table->recordAt(0).size(), 216u);
    EXPECT_EQ(table->recordAt(1).size(), 216u);
    EXPECT_EQ(decodeRecord(table->recordAt(0))[fieldNumber(ItemField::Price)], "77");
    EXPECT_EQ(table->index(), (std::vector<int32_t>{2002, 2003}));
}

TEST(ItemEditing, ATableWhoseCountCannotGrowRefusesTheAdd) {
    ItemTableStore store;
    // A count at the largest value over a file cut short (its index entry names no record it holds):
    // a further record cannot count.
    store.replace(loaded(le32(0x7FFFFFFF) + le32(9) + itemRecord(1, "a")));
    const auto before = store.snapshot();
    EXPECT_EQ(addItem(store, textsOf(itemRecord(2, "b"))).status, ItemEditStatus::TableFull);
    EXPECT_EQ(store.snapshot(), before);

    // The same count over an index and a record that agree is a wrong count: the add counts the record
    // the file holds.
    store.replace(loaded(le32(0x7FFFFFFF) + le32(1) + itemRecord(1, "a")));
    EXPECT_EQ(addItem(store, textsOf(itemRecord(2, "b"))).status, ItemEditStatus::Done);
    EXPECT_EQ(store.snapshot()->count(), 2);
    EXPECT_EQ(store.snapshot()->recordCount(), 2u);
}
