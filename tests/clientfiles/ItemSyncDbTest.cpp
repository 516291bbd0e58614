#include "ItemFileBytes.h"
#include "TestSupport.h"
#include "clientfiles/ItemSync.h"
#include "core/Gbk.h"
#include "core/TextNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

using namespace orvane;
using orvane::test::itemFile;
using orvane::test::le16;
using orvane::test::le32;
using orvane::test::put;
using orvane::test::queryValue;

namespace {

// Every test works on item ids below 100000, which the demo data does not use, and takes them away
// again afterwards.
constexpr const char* kOwnRows = "id < 100000";

const std::string& sword() { return gbk("剑"); }
const std::string& shield() { return gbk("盾"); }

// A record of the given size made by the table's own builder: id, name and the given values, zeros
// elsewhere.
std::string makeRecord(int32_t id, const std::string& name, const std::map<ItemField, int64_t>& numbers,
                       std::size_t size = kItemRecordSize) {
    ItemValues values;
    values.set(ItemField::Id, id).set(ItemField::Name, name);
    for (const auto& [field, number] : numbers) values.set(field, number);
    return *buildItemRecord(values, size);
}

std::shared_ptr<const ItemTable> tableOf(const std::vector<std::string>& records, std::size_t size = kItemRecordSize) {
    std::vector<int32_t> index;
    for (const auto& record : records) index.push_back(recordId(record));
    auto table = std::make_shared<ItemTable>();
    table->loadItemBytes(itemFile(static_cast<int32_t>(records.size()), index, records), size);
    return table;
}

// The rows of our ids with the 34 columns as texts, NULL shown as "NULL".
std::vector<std::vector<std::string>> ownRows(const ConnectionPtr& connection) {
    DatabaseSession scratch;
    std::string sql = "select id,name";
    for (ItemField field : kSyncFields) sql += "," + std::string(itemFieldColumn(field));
    sql += " from cq_itemtype where " + std::string(kOwnRows) + " order by id";
    if (!DatabaseSession::execute(connection, sql)) throw std::runtime_error(connection->lastError());
    auto result = scratch.storeResult(connection);
    std::vector<std::vector<std::string>> rows;
    for (uint64_t r = 0; r < result->rowCount(); ++r, result->nextRow()) {
        rows.emplace_back();
        for (unsigned c = 0; c < result->fieldCount(); ++c) {
            std::string_view bytes;
            bool isNull = false;
            result->cell(static_cast<int>(c), bytes, isNull);
            rows.back().push_back(isNull ? "NULL" : std::string(bytes));
        }
    }
    return rows;
}

// The set-based way and the plain one, for the tests that both must pass.
using SyncRun = SyncReport (*)(ItemTableStore&, DatabaseSession&, const ConnectionSettings&, SyncDirection,
                               const SyncProgress&, const std::atomic<bool>*);
struct Way {
    const char* name;
    SyncRun run;
};
const Way kWays[] = {{"set-based", &synchroniseItems}, {"item by item", &synchroniseItemByItem}};

class ItemSyncDb : public ::testing::Test {
protected:
    void SetUp() override {
        check = test::connectGame(checks);
        clearOwnRows();
    }
    void TearDown() override { clearOwnRows(); }

    void clearOwnRows() {
        exec("drop trigger if exists refuse_some_updates");
        exec(std::string("delete from cq_itemtype where ") + kOwnRows);
    }
    void exec(const std::string& sql) {
        if (!DatabaseSession::execute(check, sql)) throw std::runtime_error(sql + ": " + check->lastError());
    }
    // A row with id and name; `more` sets further columns ("price=500,req_level=300").
    void insertRow(int32_t id, const std::string& name, const std::string& more = "") {
        exec("insert into cq_itemtype set id=" + decimalText(id) + ",name='" + sqlEscape(name) + "'" +
             (more.empty() ? "" : "," + more));
    }
    std::string column(int32_t id, const std::string& name) {
        return queryValue(check, "select " + name + " from cq_itemtype where id=" + decimalText(id));
    }

    DatabaseSession checks;
    ConnectionPtr check;
    DatabaseSession session;
    ConnectionSettings settings = test::serverSettings();
    ItemTableStore store;
};

} // namespace

// Records 1001 "剑" and 1002 "盾", the database with row 1001 "剑" only: the preview shows what will
// change before anything does; then 1001 takes the row's values, 1002 stays as it is, the count stays 2.
// The same for a table read with 216-byte records, which keeps its size and its description bytes.
TEST_F(ItemSyncDb, DatabaseToClientRewritesMatchedRecordsOnly) {
    insertRow(1001, sword(), "price=500,req_level=300,amount=5000,amount_limit=5000");
    for (std::size_t size : {kItemRecordSize, kEnglishItemRecordSize}) {
        SCOPED_TRACE(size);
        std::string first = makeRecord(1001, sword(), {{ItemField::Price, 100}, {ItemField::ReqLevel, 1}}, size);
        put(first, 26, "\x7f\x7f");             // an unused range
        put(first, 116, std::string(100, 'd')); // the description, as long as a 216-byte record holds
        const std::string second = makeRecord(1002, shield(), {{ItemField::Price, 7}}, size);
        const auto before = tableOf({first, second}, size);
        store.replace(before);

        const SyncPlan plan = planSync(session, settings, SyncDirection::ToClient, store.snapshot());
        ASSERT_EQ(plan.end, SyncEnd::Done) << plan.error;
        EXPECT_EQ(plan.matched, 1u);
        EXPECT_EQ(plan.unmatched(), 1u);
        ASSERT_EQ(plan.changes.size(), 1u);
        EXPECT_EQ(gbkToUtf8(syncChangeText(plan.changes[0])),
                  "1001 剑：金币(price) 100→500，等级(req_level) 1→300，持久L(amount) 0→5000，持久H(amount_limit) "
                  "0→5000");
        EXPECT_EQ(gbkToUtf8(syncPreviewSummary(plan)),
                  "共有1个物品在数据库中有ID和名称都相同的记录，其中1个的数值将改写到客户端。\n"
                  "1个物品在数据库中没有ID和名称都相同的记录，不会同步。");
        EXPECT_EQ(store.snapshot(), before) << "the preview changed the table";

        std::vector<int> percents;
        const SyncReport report =
            runSync(plan, store, session, settings, [&](int percent) { percents.push_back(percent); });
        EXPECT_EQ(report.end, SyncEnd::Done);
        EXPECT_EQ(report.synchronised, 1u);
        EXPECT_EQ(report.written, 1u);
        EXPECT_EQ(report.unmatched, 1u);
        EXPECT_EQ(report.failed(), 0u);
        EXPECT_EQ(percents, std::vector<int>{100});

        const auto after = store.snapshot();
        ASSERT_NE(after, before) << "nothing was published";
        EXPECT_EQ(after->count(), 2);
        EXPECT_EQ(after->recordSize(), size);
        EXPECT_EQ(after->saveItemBytes().size(), before->saveItemBytes().size());
        std::string expected = first;
        put(expected, 36, le32(500));
        put(expected, 22, "\x2C\x01");
        put(expected, 58, le16(5000));
        put(expected, 60, le16(5000));
        EXPECT_EQ(test::hex(after->recordAt(0)), test::hex(expected));
        EXPECT_EQ(after->recordAt(1), second);
        EXPECT_EQ(before->recordAt(0), first) << "the table the run started from was changed in place";
    }
}

// Client to database: the matched row takes all 34 values of the record; no row is added for 1002.
TEST_F(ItemSyncDb, ClientToDatabaseWritesEveryPairedColumnOfMatchedItems) {
    insertRow(1001, sword(), "price=500");
    std::map<ItemField, int64_t> values;
    int64_t v = 1;
    for (ItemField field : kSyncFields) values[field] = v++;
    values[ItemField::Life] = -5;
    values[ItemField::AttackMax] = 65535;
    const std::string record = makeRecord(1001, sword(), values);
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.name);
        exec("update cq_itemtype set price=500 where id=1001");
        store.replace(tableOf({record, makeRecord(1002, shield(), {{ItemField::Price, 9}})}));
        const auto before = store.snapshot();

        const SyncReport report = way.run(store, session, settings, SyncDirection::ToDatabase, {}, nullptr);
        EXPECT_EQ(report.end, SyncEnd::Done);
        EXPECT_EQ(report.synchronised, 1u);
        EXPECT_EQ(report.written, 1u);
        EXPECT_EQ(report.unmatched, 1u);
        EXPECT_EQ(report.failed(), 0u);
        for (const auto& [field, number] : values)
            EXPECT_EQ(column(1001, std::string(itemFieldColumn(field))), decimalText(number)) << itemFieldColumn(field);
        EXPECT_EQ(queryValue(check, std::string("select count(*) from cq_itemtype where ") + kOwnRows), "1");
        EXPECT_EQ(store.snapshot(), before) << "the client table changed";
    }
}

// Only a row whose name is the record's byte for byte matches. The server's own comparison would take
// each of these names for the record's (case, trailing blanks), so a match left to it would be wrong.
TEST_F(ItemSyncDb, RowWithTheIdButAnotherNameIsNotMatched) {
    struct Case {
        int32_t id;
        std::string record;
        std::string row;
    };
    const Case cases[] = {
        {2001, shield(), gbk("盾牌")},
        {2002, "Sword", "SWORD"},
        {2003, "Sword", "Sword "},
    };
    std::vector<std::string> records;
    for (const auto& c : cases) {
        insertRow(c.id, c.row, "price=500");
        records.push_back(makeRecord(c.id, c.record, {{ItemField::Price, 1}}));
    }
    const auto rowsBefore = ownRows(check);
    for (const auto& way : kWays) {
        for (SyncDirection direction : {SyncDirection::ToClient, SyncDirection::ToDatabase}) {
            SCOPED_TRACE(std::string(way.name) + (direction == SyncDirection::ToClient ? " to client" : " to db"));
            const auto table = tableOf(records);
            store.replace(table);
            const SyncReport report = way.run(store, session, settings, direction, {}, nullptr);
            EXPECT_EQ(report.end, SyncEnd::Done);
            EXPECT_EQ(report.unmatched, std::size(cases));
            EXPECT_EQ(report.synchronised, 0u);
            EXPECT_EQ(store.snapshot()->saveItemBytes(), table->saveItemBytes());
            EXPECT_EQ(ownRows(check), rowsBefore);
        }
    }
}

// Nothing to synchronise: no connection is even opened, so no statement can reach the server.
TEST_F(ItemSyncDb, EmptyTableSendsNothing) {
    for (const auto& way : kWays) {
        for (SyncDirection direction : {SyncDirection::ToClient, SyncDirection::ToDatabase}) {
            SCOPED_TRACE(way.name);
            DatabaseSession fresh;
            std::vector<int> percents;
            const SyncReport report = way.run(
                store, fresh, settings, direction, [&](int p) { percents.push_back(p); }, nullptr);
            EXPECT_EQ(report.end, SyncEnd::Done);
            EXPECT_EQ(report.items, 0u);
            EXPECT_EQ(fresh.currentConnection(), nullptr);
            EXPECT_EQ(percents, std::vector<int>{100});
            EXPECT_EQ(syncClosingMessage(report).rfind(gbk("同步完成,请及时保存数据!"), 0), 0u);
        }
    }
}

// Names with a quote, a double quote, or a backslash as the second byte of a character ("錦" is E5 5C)
// are synchronised like any other, both ways.
TEST_F(ItemSyncDb, NamesThatNeedEscapingAreSynchronised) {
    const std::string names[] = {gbk("勇士's剑"), "say \"hi\"", gbk("錦囊")};
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.name);
        clearOwnRows();
        std::vector<std::string> records;
        int32_t id = 3001;
        for (const auto& name : names) {
            insertRow(id, name, "price=500");
            records.push_back(makeRecord(id++, name, {{ItemField::Price, 1}, {ItemField::Emoney, 2}}));
        }
        store.replace(tableOf(records));
        SyncReport report = way.run(store, session, settings, SyncDirection::ToClient, {}, nullptr);
        EXPECT_EQ(report.synchronised, std::size(names));
        EXPECT_EQ(report.failed(), 0u) << report.error;
        for (std::size_t i = 0; i < std::size(names); ++i)
            EXPECT_EQ(recordNumber(store.snapshot()->recordAt(i), ItemField::Price), 500);

        store.replace(tableOf(records));
        report = way.run(store, session, settings, SyncDirection::ToDatabase, {}, nullptr);
        EXPECT_EQ(report.written, std::size(names));
        EXPECT_EQ(report.failed(), 0u) << report.error;
        for (int32_t k = 3001; k < id; ++k) {
            EXPECT_EQ(column(k, "price"), "1");
            EXPECT_EQ(column(k, "emoney"), "2");
        }
    }
}

// A database value the client's field cannot hold (70000 in a 16-bit field) leaves the whole item as it
// was, even its other values, and is reported with the item's id and the field.
TEST_F(ItemSyncDb, ValueThatDoesNotFitLeavesTheItemAndIsReported) {
    insertRow(1001, sword(), "price=500,attack_max=70000");
    insertRow(1002, shield(), "price=600");
    const auto table = tableOf(
        {makeRecord(1001, sword(), {{ItemField::Price, 100}}), makeRecord(1002, shield(), {{ItemField::Price, 100}})});
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.name);
        store.replace(table);
        const SyncReport report = way.run(store, session, settings, SyncDirection::ToClient, {}, nullptr);
        EXPECT_EQ(store.snapshot()->recordAt(0), table->recordAt(0));
        EXPECT_EQ(recordNumber(store.snapshot()->recordAt(1), ItemField::Price), 600);
        EXPECT_EQ(report.synchronised, 1u);
        EXPECT_EQ(report.failedIds, std::vector<int32_t>{1001});
        ASSERT_EQ(report.unfit.size(), 1u);
        EXPECT_EQ(report.unfit[0].field, ItemField::AttackMax);
        EXPECT_EQ(report.unfit[0].value, 70000);
        const std::string message = gbkToUtf8(syncClosingMessage(report));
        EXPECT_EQ(message.rfind("同步没有全部完成：1个物品同步失败。\n", 0), 0u) << message;
        EXPECT_NE(message.find("同步失败的物品：1001"), std::string::npos) << message;
        EXPECT_NE(message.find("1001 剑：攻击H(attack_max) 在数据库中为70000"), std::string::npos) << message;
    }
    const SyncPlan plan = planSync(session, settings, SyncDirection::ToClient, table);
    EXPECT_EQ(plan.changes.size(), 1u);
    EXPECT_NE(gbkToUtf8(syncPreviewSummary(plan)).find("1个物品在数据库中的数值超出客户端字段的范围"),
              std::string::npos);
}

// An update the server refuses counts as failed, with the server's words; the others go through.
TEST_F(ItemSyncDb, RefusedUpdateIsCountedAndTheRunGoesOn) {
    exec("create trigger refuse_some_updates before update on cq_itemtype for each row "
         "if new.id = 1002 then signal sqlstate '45000' set message_text = 'no changes to 1002'; end if");
    std::vector<std::string> records;
    for (int32_t id : {1001, 1002, 1003}) {
        insertRow(id, "item" + decimalText(id), "price=500");
        records.push_back(makeRecord(id, "item" + decimalText(id), {{ItemField::Price, 1}}));
    }
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.name);
        exec(std::string("update cq_itemtype set price=500 where id<>1002 and ") + kOwnRows);
        store.replace(tableOf(records));
        const SyncReport report = way.run(store, session, settings, SyncDirection::ToDatabase, {}, nullptr);
        EXPECT_EQ(report.end, SyncEnd::Done);
        EXPECT_EQ(report.failedIds, std::vector<int32_t>{1002});
        EXPECT_EQ(report.synchronised, 2u);
        EXPECT_EQ(column(1001, "price"), "1");
        EXPECT_EQ(column(1002, "price"), "500");
        EXPECT_EQ(column(1003, "price"), "1");
        // Told as not done from its first line on, with the server's words.
        EXPECT_EQ(gbkToUtf8(syncClosingMessage(report)),
                  "同步没有全部完成：1个物品同步失败。\n"
                  "已同步2个物品（其中2个有改动），0个物品在数据库中没有ID和名称都相同的记录，未同步。\n"
                  "同步失败的物品：1002\n"
                  "服务器返回：no changes to 1002");
    }
}

// Progress follows the items; a cancel stops after the current item and what was done stays done.
TEST_F(ItemSyncDb, ProgressAndCancelAfterTheCurrentItem) {
    std::vector<std::string> records;
    for (int32_t id = 1001; id <= 1007; ++id) {
        insertRow(id, "item" + decimalText(id), "price=500");
        records.push_back(makeRecord(id, "item" + decimalText(id), {{ItemField::Price, 1}}));
    }
    std::vector<int> percents;
    store.replace(tableOf(records));
    SyncReport report =
        synchroniseItems(store, session, settings, SyncDirection::ToDatabase, [&](int p) { percents.push_back(p); });
    EXPECT_EQ(percents, (std::vector<int>{14, 28, 42, 57, 71, 85, 100}));
    EXPECT_EQ(report.written, 7u);

    for (const auto& way : kWays) {
        for (SyncDirection direction : {SyncDirection::ToClient, SyncDirection::ToDatabase}) {
            SCOPED_TRACE(std::string(way.name) + (direction == SyncDirection::ToClient ? " to client" : " to db"));
            exec(std::string("update cq_itemtype set price=500 where ") + kOwnRows);
            store.replace(tableOf(records));
            std::atomic<bool> cancel = false;
            report = way.run(
                store, session, settings, direction, [&](int) { cancel = true; }, &cancel);
            EXPECT_EQ(report.end, SyncEnd::Cancelled);
            EXPECT_EQ(report.synchronised, 1u);
            EXPECT_EQ(report.notReached, 6u);
            const auto table = store.snapshot();
            if (direction == SyncDirection::ToClient) {
                EXPECT_EQ(recordNumber(table->recordAt(0), ItemField::Price), 500);
                EXPECT_EQ(recordNumber(table->recordAt(1), ItemField::Price), 1);
            } else {
                EXPECT_EQ(column(1001, "price"), "1");
                EXPECT_EQ(column(1002, "price"), "500");
            }
            EXPECT_NE(gbkToUtf8(syncClosingMessage(report)).find("6个物品未处理"), std::string::npos);
        }
    }
}

// Runs that cannot start change nothing and say why; a plan whose table was replaced meanwhile (a new
// load) is not carried out over the new table.
TEST_F(ItemSyncDb, RunsThatCannotGoOnChangeNothing) {
    insertRow(1001, sword(), "price=500");
    const auto table = tableOf({makeRecord(1001, sword(), {{ItemField::Price, 1}})});

    ConnectionSettings wrongPort = settings;
    wrongPort[SettingKey::AccSQLPort] = "1";
    ConnectionSettings noSuchTable = settings;
    noSuchTable[SettingKey::MsgSQLDB] = "account";
    struct Case {
        const char* what;
        ConnectionSettings settings;
        SyncEnd end;
        const char* message;
    };
    const Case cases[] = {
        {"no connection", wrongPort, SyncEnd::NoConnection, "连接游戏数据库失败，同步没有执行"},
        {"no cq_itemtype", noSuchTable, SyncEnd::ReadFailed, "读取cq_itemtype失败，同步没有执行"},
    };
    for (const auto& c : cases) {
        for (SyncDirection direction : {SyncDirection::ToClient, SyncDirection::ToDatabase}) {
            SCOPED_TRACE(c.what);
            store.replace(table);
            const SyncReport report = synchroniseItems(store, session, c.settings, direction);
            EXPECT_EQ(report.end, c.end);
            EXPECT_EQ(gbkToUtf8(syncClosingMessage(report)).rfind(c.message, 0), 0u);
            EXPECT_EQ(store.snapshot(), table);
            EXPECT_EQ(column(1001, "price"), "500");
        }
    }

    store.replace(table);
    const SyncPlan plan = planSync(session, settings, SyncDirection::ToClient, store.snapshot());
    const auto reloaded = tableOf({makeRecord(1001, sword(), {{ItemField::Price, 2}})});
    store.replace(reloaded);
    const SyncReport report = runSync(plan, store, session, settings);
    EXPECT_EQ(report.end, SyncEnd::TableChanged);
    EXPECT_EQ(store.snapshot(), reloaded);
    EXPECT_EQ(recordNumber(reloaded->recordAt(0), ItemField::Price), 2);
}

namespace {

// A few thousand items in shuffled order against a cq_itemtype that agrees with some, differs from
// others in a few values, holds NULLs and values too large for the client, and lacks some items; the
// table repeats items (the same values and other values) and holds ids with other names.
struct MixedData {
    std::vector<std::string> rowInserts; // one multi-row insert per chunk
    std::vector<std::string> records;
};

MixedData mixedData() {
    std::mt19937 random(20240615);
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    auto number = [&](ItemField field) -> int64_t {
        const bool wide = field == ItemField::Price || field == ItemField::Emoney || field == ItemField::IdAction ||
                          field == ItemField::Monopoly || field == ItemField::Life;
        return wide ? static_cast<int64_t>(random() % 2000000) - 1000 : static_cast<int64_t>(random() % 65536);
    };
    MixedData data;
    std::string insert;
    for (int32_t id = 1; id <= 3000; ++id) {
        std::string name = (id % 3 == 0 ? gbk("物品") : std::string("item")) + decimalText(id);
        if (id % 97 == 0) name = "it'em" + decimalText(id);
        if (id % 89 == 0) name = std::string(16 - decimalText(id).size(), 'n') + decimalText(id);
        std::map<ItemField, int64_t> values;
        std::string row = "(" + decimalText(id) + ",'" + sqlEscape(name) + "'";
        for (ItemField field : kSyncFields) {
            values[field] = number(field);
            std::string cell = decimalText(values[field]);
            if (chance(1)) cell = "NULL";
            if (field == ItemField::AttackMax && chance(2)) cell = "70000";
            row += "," + cell;
        }
        row += ")";
        if (id <= 2500) insert += (insert.empty() ? "" : ",") + row;
        if (insert.size() > 200000 || (id == 2500 && !insert.empty())) {
            data.rowInserts.push_back(std::move(insert));
            insert.clear();
        }

        // The client's side of the item: mostly the same values, some changed in a few fields.
        std::map<ItemField, int64_t> client = values;
        if (chance(40))
            for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k) {
                const ItemField field = kSyncFields[random() % kSyncFieldCount];
                client[field] = number(field);
            }
        std::string clientName = name;
        if (chance(3)) clientName = name == "item" + decimalText(id) ? "ITEM" + decimalText(id) : "x" + name;
        data.records.push_back(makeRecord(id, clientName.substr(0, 16), client));
        if (chance(3)) data.records.push_back(data.records.back());
        if (chance(3)) {
            client[ItemField::Price] = number(ItemField::Price);
            data.records.push_back(makeRecord(id, clientName.substr(0, 16), client));
        }
        if (chance(2)) data.records.push_back(makeRecord(id, "other" + decimalText(id), client));
    }
    std::shuffle(data.records.begin(), data.records.end(), random);
    return data;
}

// Where two large results part (the whole of them would drown the test's output); "" when equal.
template <class Sequence> std::string firstDifference(const Sequence& got, const Sequence& wanted) {
    const auto parted = std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end());
    if (parted.first == got.end() && parted.second == wanted.end()) return "";
    return "from element " + std::to_string(parted.first - got.begin()) + " of " + std::to_string(got.size()) +
           " (wanted " + std::to_string(wanted.size()) + ")";
}

} // namespace

// The set-based way and the plain one leave the table and the database in the same state and report
// the same counts, in both directions.
TEST_F(ItemSyncDb, SetBasedResultEqualsItemByItem) {
    const MixedData data = mixedData();
    std::string columns = "id,name";
    for (ItemField field : kSyncFields) columns += "," + std::string(itemFieldColumn(field));
    auto loadRows = [&] {
        clearOwnRows();
        for (const auto& values : data.rowInserts) exec("insert into cq_itemtype (" + columns + ") values " + values);
    };
    const auto table = tableOf(data.records);
    ASSERT_GT(table->recordCount(), 3000u);

    for (SyncDirection direction : {SyncDirection::ToClient, SyncDirection::ToDatabase}) {
        SCOPED_TRACE(direction == SyncDirection::ToClient ? "to client" : "to database");
        loadRows();
        store.replace(table);
        const SyncReport plain = synchroniseItemByItem(store, session, settings, direction);
        const std::string plainTable = store.snapshot()->saveItemBytes();
        const auto plainRows = ownRows(check);

        loadRows();
        store.replace(table);
        const SyncReport setBased = synchroniseItems(store, session, settings, direction);
        EXPECT_EQ(firstDifference(store.snapshot()->saveItemBytes(), plainTable), "");
        EXPECT_EQ(firstDifference(ownRows(check), plainRows), "");

        EXPECT_EQ(setBased.end, plain.end);
        EXPECT_EQ(setBased.synchronised, plain.synchronised);
        EXPECT_EQ(setBased.written, plain.written);
        EXPECT_EQ(setBased.unmatched, plain.unmatched);
        EXPECT_EQ(setBased.failedIds, plain.failedIds);
        EXPECT_EQ(setBased.unfit, plain.unfit);
        // The data set shows each case it is made for.
        EXPECT_GT(plain.written, 500u);
        EXPECT_GT(plain.unmatched, 500u);
        if (direction == SyncDirection::ToClient) {
            EXPECT_GT(plain.unfit.size(), 10u);
        }
    }
}
