// A connection lost after a write went out (the server killed it while the statement was still in the
// table's trigger, just after the row was written): what the tool reports and what the journal keeps
// must be what the table holds. A transactional table (InnoDB) has the write rolled back with the
// transaction; a MyISAM table keeps it. The twins my_innodb and my_isam hold the same tables in both
// engines; a row of their `stall` table makes the write of that row sleep after the row is written.

#include "../clientfiles/ItemFileBytes.h"
#include "TestSupport.h"
#include "clientfiles/ItemSync.h"
#include "core/Gbk.h"
#include "core/TextNumbers.h"
#include "gamedata/EditorTable.h"
#include "journal/JournaledWrite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace orvane;
using orvane::test::queryValue;

namespace {

const char* const kTwins[] = {"my_innodb", "my_isam"};

bool keepsKilledWrites(const std::string& twin) { return twin == "my_isam"; }

ConnectionSettings twinSettings(const std::string& twin, const std::string& user = "pw9z") {
    ConnectionSettings settings = test::serverSettings();
    settings[SettingKey::MsgSQLDB] = twin;
    settings[SettingKey::AccSQLUser] = user;
    settings[SettingKey::AccSQLPass] = user;
    return settings;
}

class LostConnectionDb : public ::testing::Test {
protected:
    void TearDown() override {
        if (c) DatabaseSession::execute(c, "ALTER USER 'pwlost'@'127.0.0.1' ACCOUNT UNLOCK");
        for (const char* twin : kTwins) {
            DatabaseSession scratch;
            if (auto t = scratch.openConnection(twinSettings(twin), SettingKey::AccSQLHost, SettingKey::MsgSQLDB))
                for (const char* sql : {"DELETE FROM stall", "DELETE FROM cq_monstertype", "DELETE FROM cq_itemtype"})
                    DatabaseSession::execute(t, sql);
        }
    }

    // The test's own connection to a twin, for setting up and looking at the rows.
    void useTwin(const std::string& twin) {
        c = checks.openConnection(twinSettings(twin), SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
        ASSERT_TRUE(c) << twin;
        for (const char* sql : {"DELETE FROM stall", "DELETE FROM cq_monstertype", "DELETE FROM cq_itemtype"})
            ASSERT_TRUE(DatabaseSession::execute(c, sql));
    }
    void run(const std::string& sql) { ASSERT_TRUE(DatabaseSession::execute(c, sql)) << sql << ": " << c->lastError(); }

    // Runs `write` on a thread of its own; as soon as a statement sleeps in a stall trigger, the
    // connection that sent it is killed from here (after `atKill`). False when no statement stalled.
    bool killWhileStalled(const std::function<void()>& write, const std::function<void()>& atKill = {}) {
        std::thread writer(write);
        const std::string sleeping =
            "SELECT ID FROM information_schema.PROCESSLIST WHERE STATE='User sleep' AND DB=DATABASE()";
        std::string id;
        for (int i = 0; i < 1000 && id.empty(); ++i) {
            id = queryValue(c, sleeping);
            if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!id.empty()) {
            if (atKill) atKill();
            EXPECT_TRUE(DatabaseSession::execute(c, "KILL CONNECTION " + id)) << c->lastError();
        }
        writer.join();
        return !id.empty();
    }

    std::vector<JournalEntry> entries() {
        std::string error;
        auto found = journal->entries({}, 1000, error);
        EXPECT_EQ(error, "");
        return found;
    }

    DatabaseSession checks;
    ConnectionPtr c;
    test::TempDir dir;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>(dir / kJournalFileName, JournalSettings{});
};

// An editor over the twin's monster table, as the game-data editors are made: Modify writes the name
// by the id in field 1, Delete removes by that id.
EditorTable monsterEditor() {
    EditorTable table;
    table.update = UpdateStatement{"cq_monstertype", {{"name", 0}}, "id", {KeySource::From::Field, 1}};
    table.erase = DeleteStatement{"cq_monstertype", "id", 1};
    auto tip = [](const char* text) { return Message{gbk(text), gbk("工具提示"), MessageIcon::None}; };
    table.messages.modified = tip("修改成功");
    table.messages.modifyFailed = tip("修改失败");
    table.messages.deleted = tip("删除成功");
    table.messages.deleteFailed = tip("删除失败");
    return table;
}

} // namespace

// Modify and Delete of an editor, killed while the row is written, on either engine; and again when
// the tool cannot connect once more to look (its user is locked out at the kill): then the outcome is
// unknown, said as such and journaled as such, never as failed.
TEST_F(LostConnectionDb, AnEditorWriteReportsAndJournalsWhatTheTableHolds) {
    const std::string unknown = gbk("结果未知：语句发出后与服务器的连接断开，请核对该行");
    struct Case {
        const char* twin;
        bool remove;
        bool lockedOut;
    };
    const Case cases[] = {{"my_innodb", false, false}, {"my_isam", false, false},  {"my_innodb", true, false},
                          {"my_isam", true, false},    {"my_innodb", false, true}, {"my_isam", true, true}};
    const EditorTable table = monsterEditor();
    for (const Case& k : cases) {
        const std::string what =
            std::string(k.twin) + (k.remove ? " delete" : " modify") + (k.lockedOut ? " locked" : "");
        SCOPED_TRACE(what);
        useTwin(k.twin);
        journal = std::make_shared<Journal>(dir / (what + ".db"), JournalSettings{});
        run("INSERT INTO cq_monstertype SET id=9001, name='wolf'");
        run("INSERT INTO stall VALUES ('cq_monstertype', 9001, 30)");
        DatabaseSession session;
        session.setJournal(journal);
        const ConnectionSettings settings = twinSettings(k.twin, k.lockedOut ? "pwlost" : "pw9z");
        EditOutcome outcome;
        ASSERT_TRUE(killWhileStalled(
            [&] {
                outcome = k.remove ? deleteEditorRow(table, session, settings, "9001")
                                   : updateEditorRow(table, session, settings, {"bear", "9001"}, "9001");
            },
            [&] {
                if (k.lockedOut) run("ALTER USER 'pwlost'@'127.0.0.1' ACCOUNT LOCK");
            }));
        if (k.lockedOut) run("ALTER USER 'pwlost'@'127.0.0.1' ACCOUNT UNLOCK");

        const bool written = keepsKilledWrites(k.twin);
        const std::string name = queryValue(c, "SELECT IFNULL(MAX(name),'(none)') FROM cq_monstertype WHERE id=9001");
        EXPECT_EQ(name, !written ? "wolf" : k.remove ? "(none)" : "bear");
        auto list = entries();
        ASSERT_EQ(list.size(), 1u);
        const JournalEntry& entry = list.front();
        ASSERT_TRUE(outcome.message);
        if (k.lockedOut) {
            EXPECT_EQ(outcome.message->text, unknown);
            EXPECT_EQ(entry.outcome, JournalOutcome::Unknown);
            continue;
        }
        const char* said = written ? (k.remove ? "删除成功" : "修改成功") : (k.remove ? "删除失败" : "修改失败");
        // A write the table shows not taken says why under the editor's own words.
        EXPECT_EQ(outcome.message->text, gbk(said) + (written ? "" : "\nLost connection to server during query"));
        EXPECT_EQ(outcome.status, written ? EditStatus::Done : EditStatus::Failed);
        EXPECT_EQ(entry.outcome, written ? JournalOutcome::Done : JournalOutcome::Failed);
        if (written && !k.remove) {
            EXPECT_EQ(entry.matched, 1u);
            EXPECT_EQ(describeChanges(entry), "name: wolf " + gbk("→") + " bear");
        }
    }
}

// The sync of ten items, its connection killed while the fourth is written: on InnoDB none of the
// group stays written and all ten fail; on MyISAM the first four are written and counted so, and only
// the six that never went out fail. The journal agrees with the table item by item.
TEST_F(LostConnectionDb, ASyncCountsAsFailedOnlyWhatTheTableDoesNotHold) {
    for (const char* twin : kTwins) {
        SCOPED_TRACE(twin);
        useTwin(twin);
        journal = std::make_shared<Journal>(dir / (std::string(twin) + "-sync.db"), JournalSettings{});
        std::vector<int32_t> ids;
        std::vector<std::string> records;
        for (int32_t id = 4001; id <= 4010; ++id) {
            const std::string name = gbk("剑") + decimalText(id);
            run("INSERT INTO cq_itemtype SET id=" + decimalText(id) + ", name='" + c->escape(name) + "', price=10");
            ItemValues values;
            values.set(ItemField::Id, id).set(ItemField::Name, name).set(ItemField::Price, id);
            records.push_back(*buildItemRecord(values, kItemRecordSize));
            ids.push_back(id);
        }
        auto items = std::make_shared<ItemTable>();
        items->loadItemBytes(test::itemFile(static_cast<int>(ids.size()), ids, records), kItemRecordSize);
        ItemTableStore store;
        store.replace(items);
        run("INSERT INTO stall VALUES ('cq_itemtype', 4004, 30)");

        DatabaseSession session;
        session.setJournal(journal);
        SyncReport report;
        ASSERT_TRUE(killWhileStalled([&] {
            report = synchroniseItems(store, session, twinSettings(twin), SyncDirection::ToDatabase, {}, nullptr);
        }));

        const bool kept = keepsKilledWrites(twin);
        EXPECT_EQ(queryValue(c, "SELECT GROUP_CONCAT(price ORDER BY id) FROM cq_itemtype"),
                  kept ? "4001,4002,4003,4004,10,10,10,10,10,10" : "10,10,10,10,10,10,10,10,10,10");
        EXPECT_EQ(report.written, kept ? 4u : 0u);
        const std::vector<int32_t> failed(ids.begin() + (kept ? 4 : 0), ids.end());
        EXPECT_EQ(report.failedIds, failed);
        EXPECT_TRUE(report.unknownIds.empty());

        auto list = entries();
        ASSERT_EQ(list.size(), 4u); // the four sent; the six never sent have no entry
        for (const JournalEntry& entry : list) {
            SCOPED_TRACE(entry.key);
            const std::string price = queryValue(c, "SELECT price FROM cq_itemtype WHERE " + entry.condition);
            EXPECT_EQ(entry.outcome, price == "10" ? JournalOutcome::Failed : JournalOutcome::Done);
            EXPECT_EQ(entry.outcome, kept ? JournalOutcome::Done : JournalOutcome::Failed);
        }
    }
}
