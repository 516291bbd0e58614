/*
 * Tests for ItemTableStore, which holds the item table as a shared const pointer: replace
 * publishes a whole table, snapshot hands out the current one, and edit changes the table under
 * the store. A snapshot taken before an edit keeps its old contents, readers running alongside
 * edits and replacements only ever see tables whose count, index and records agree, and concurrent
 * edits all land. loadFromClientDirectory builds the file path from a GBK folder text and
 * publishes a new table only when the file was read to the end.
 */
#include "ItemFileBytes.h"
#include "TestFiles.h"
#include "clientfiles/ItemTable.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "core/NativePath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvane;
using orvane::test::itemFile;
using orvane::test::itemRecord;

namespace {

// Builds a file of the given number of records, ids counting up from 1000, each named "item".
std::string fileOf(int records) {
    std::vector<int32_t> ids;
    std::vector<std::string> bytes;
    for (int i = 0; i < records; ++i) {
        ids.push_back(1000 + i);
        bytes.push_back(itemRecord(1000 + i, "item"));
    }
    return itemFile(records, ids, bytes);
}

// The percent is set after loading, so it stands for the panel's own value rather than the load's;
// the later test checks that it survives a directory load.
std::shared_ptr<const ItemTable> loaded(const std::string& bytes, int percent = 0) {
    ItemTable table;
    table.loadItemBytes(bytes, kItemRecordSize);
    table.setLoadedPercent(percent);
    return std::make_shared<const ItemTable>(std::move(table));
}

} // namespace

TEST(ItemTableStore, ASnapshotNeverChangesUnderItsHolder) {
    ItemTableStore store;
    store.replace(loaded(fileOf(2)));
    auto before = store.snapshot();
    const auto bytesBefore = before->saveItemBytes();

    // edit answers what the lambda answers: the first removal finds the record, and the second
    // finds nothing.
    EXPECT_TRUE(store.edit([](ItemTable& t) { return t.removeRecord(1000, "item"); }));
    EXPECT_FALSE(store.edit([](ItemTable& t) { return t.removeRecord(1000, "item"); }));
    EXPECT_EQ(before->saveItemBytes(), bytesBefore);
    EXPECT_EQ(store.snapshot()->recordCount(), 1u);
}

// The screens read while the background load publishes and while other edits run: every snapshot is
// a whole table, and no edit is lost.
TEST(ItemTableStore, ConcurrentReadersSeeWholeTablesAndNoEditIsLost) {
    ItemTableStore store;
    std::atomic<bool> done{false};
    std::atomic<int> badSnapshots{0};
    std::thread reader([&] {
        while (!done) {
            auto table = store.snapshot();
            const auto records = table->recordCount();
            // count() is signed and may be negative in a damaged file, so it is clamped at 0
            // before it is compared with the record count.
            if (static_cast<std::size_t>(std::max(table->count(), 0)) != records || table->index().size() != records)
                ++badSnapshots;
        }
    });
    // Each writer appends 200 ids from its own range (1 to 200 and 100001 to 100200), so a lost
    // edit shows as a total below 400.
    auto appender = [&](int32_t firstId) {
        for (int32_t id = firstId; id < firstId + 200; ++id)
            store.edit([&](ItemTable& t) { t.appendRecord(itemRecord(id, "x"), id); });
    };
    std::thread writerA(appender, 1);
    std::thread writerB(appender, 100001);
    writerA.join();
    writerB.join();
    EXPECT_EQ(store.snapshot()->recordCount(), 400u);

    std::thread loader([&] {
        // Rounds alternate between an empty table and one of 300 records, so readers meet both
        // shapes.
        for (int round = 0; round < 20; ++round) store.replace(loaded(fileOf(round % 2 ? 300 : 0)));
    });
    loader.join();
    done = true;
    reader.join();
    EXPECT_EQ(badSnapshots, 0);
}

TEST(ItemTableStore, ClientDirectoryLoad) {
    test::TempDir dir;
    // A client folder with a Chinese name, as operators have them; the field text is GBK and ends in "\".
    const auto client = dir.path() / u8"客户端";
    std::filesystem::create_directories(client / "ini");
    const std::string clientText = gbkPathText(client) + "\\";
    // The field text already ends in "\", so the joined path carries a doubled backslash.
    EXPECT_EQ(clientItemFileText(clientText), clientText + "\\ini\\itemtype.dat");

    ItemTableStore store;
    store.replace(loaded(fileOf(1), 42));
    const auto original = store.snapshot();

    // No file: nothing published.
    EXPECT_EQ(loadFromClientDirectory(store, clientText), ClientLoadOutcome::FileMissing);
    // A directory standing at the file's path counts as missing, like no entry at all.
    std::filesystem::create_directory(client / "ini" / "itemtype.dat");
    EXPECT_EQ(loadFromClientDirectory(store, clientText), ClientLoadOutcome::FileMissing);
    std::filesystem::remove(client / "ini" / "itemtype.dat");
    EXPECT_EQ(store.snapshot(), original);

    ASSERT_TRUE(writeFileAtomically(client / "ini" / "itemtype.dat", fileOf(250)));
    std::stop_source stopped;
    // Stop is requested before the call, so the load stops without publishing.
    stopped.request_stop();
    EXPECT_EQ(loadFromClientDirectory(store, clientText, {}, stopped.get_token()), ClientLoadOutcome::Stopped);
    EXPECT_EQ(store.snapshot(), original);

    std::vector<int> percents;
    EXPECT_EQ(loadFromClientDirectory(store, clientText, [&](int p) { percents.push_back(p); }),
              ClientLoadOutcome::Loaded);
    auto table = store.snapshot();
    EXPECT_EQ(table->recordCount(), 250u);
    // Ids start at 1000, so id 1249 sits at position 249.
    EXPECT_EQ(table->findById(1249), 249u);
    // The item panel's percentage belongs to its own loads.
    EXPECT_EQ(table->loadedPercent(), 42);
    // Each value once, rising to 100.
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end());
    EXPECT_EQ(percents.front(), 0); // 1 * 100 / 250
    EXPECT_EQ(percents.back(), 100);
}
