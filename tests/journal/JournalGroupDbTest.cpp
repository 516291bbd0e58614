// Writes journaled as a group, as the sync sends them: each statement keeps an entry of its own that
// can be taken back alone, whatever happens to the statements around it.

#include "JournalProbe.h"
#include "TestSupport.h"
#include "core/Gbk.h"
#include "journal/JournaledWrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

using namespace orvane;
using orvane::test::kData;
using orvane::test::kGbkName;
using orvane::test::kName;
using orvane::test::queryValue;
using orvane::test::rowBytes;

namespace {

class JournalGroupDb : public ::testing::Test {
protected:
    void SetUp() override {
        c = test::connectGame(session);
        test::createProbe(c);
        // Rows 3 to 6 hold the awkward bytes too, each a little apart.
        for (int id = 3; id <= 6; ++id)
            exec("INSERT INTO journal_probe VALUES (" + std::to_string(id) + ",'" + c->escape(kName + char('0' + id)) +
                 "','" + c->escape(kGbkName) + "',NULL,'" + c->escape(kData) + "'," + std::to_string(id) + ")");
    }
    void TearDown() override {
        DatabaseSession::execute(c, "DROP TABLE IF EXISTS journal_probe");
        DatabaseSession::execute(c, "DROP TABLE IF EXISTS journal_side");
    }

    void exec(const std::string& sql) { ASSERT_TRUE(DatabaseSession::execute(c, sql)) << sql << c->lastError(); }
    static JournaledStatement update(int id, const std::string& assignments) {
        const std::string condition = "`id`='" + std::to_string(id) + "'";
        return {"journal_probe", condition, "UPDATE `journal_probe` SET " + assignments + " WHERE " + condition};
    }
    std::vector<WriteOutcome> write(const std::vector<JournaledStatement>& writes, const WriteProceed& proceed = {}) {
        return journaledWrites(*journal, c, place, writes, proceed);
    }
    std::vector<JournalEntry> entries() {
        std::string error;
        auto found = journal->entries({}, 1000, error);
        EXPECT_EQ(error, "");
        std::reverse(found.begin(), found.end()); // oldest first, as written
        return found;
    }
    JournalEntry entry(int64_t id) {
        std::string error;
        auto found = journal->entry(id, error);
        EXPECT_TRUE(found) << error;
        return found.value_or(JournalEntry{});
    }
    void undo(int64_t id) {
        UndoPlan plan = planUndo(*journal, session, settings, id);
        ASSERT_EQ(plan.refusal, "") << id;
        EXPECT_TRUE(plan.changedColumns.empty()) << id;
        UndoOutcome outcome = runUndo(*journal, plan);
        ASSERT_TRUE(outcome.ok) << outcome.message;
    }
    std::string probe(int id) { return rowBytes(c, "journal_probe", "id=" + std::to_string(id)); }
    std::vector<std::string> probes() {
        std::vector<std::string> rows;
        for (int id = 1; id <= 6; ++id) rows.push_back(probe(id));
        return rows;
    }
    // True when another client can write every row now: the group left no lock behind.
    bool rowsFree() {
        DatabaseSession other;
        auto o = test::connectGame(other);
        return DatabaseSession::execute(o, "SET SESSION innodb_lock_wait_timeout=1") &&
               DatabaseSession::execute(o, "UPDATE journal_probe SET level=level");
    }

    DatabaseSession session;
    ConnectionPtr c;
    ConnectionSettings settings = test::serverSettings();
    JournalPlace place = journalPlace(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    test::TempDir dir;
    std::unique_ptr<Journal> journal = std::make_unique<Journal>(dir / kJournalFileName, JournalSettings{});
};

// Updates and a delete in one group, one of the rows written twice: every entry records what its own
// statement found and left, and each is taken back alone, in any order, byte for byte.
TEST_F(JournalGroupDb, EachEntryOfAGroupIsTakenBackOnItsOwn) {
    const auto originals = probes();
    const std::string newName = gbk("稻") + std::string("\x95\x5C", 2) + "'\\\"";
    const std::vector<JournaledStatement> writes = {
        update(1, "`name`='" + c->escape(newName) + "',`gbkname`=NULL,`note`='',`level`=8"),
        update(2, "`name`='" + c->escape(kName) + "',`data`='" + c->escape(kData) + "'"),
        {"journal_probe", "`id`='3'", "DELETE FROM `journal_probe` WHERE `id`='3'"},
        update(1, "`level`=9"), // sees row 1 as the first statement left it
        update(4, "`note`='x'"),
    };
    const auto outcomes = write(writes);
    ASSERT_EQ(outcomes.size(), writes.size());
    for (const auto& outcome : outcomes) {
        ASSERT_TRUE(outcome.ok()) << outcome.serverError << outcome.message;
        EXPECT_EQ(outcome.matched, 1u);
        EXPECT_EQ(outcome.message, "");
    }
    EXPECT_TRUE(rowsFree());

    const auto list = entries();
    ASSERT_EQ(list.size(), writes.size());
    const char* keys[] = {"id=1", "id=2", "id=3", "id=1", "id=4"};
    for (std::size_t k = 0; k < list.size(); ++k) {
        EXPECT_EQ(list[k].id, outcomes[k].entryId);
        EXPECT_EQ(list[k].key, keys[k]);
        EXPECT_EQ(list[k].statement, writes[k].statement);
        EXPECT_EQ(list[k].outcome, JournalOutcome::Done);
    }
    EXPECT_EQ(describeChanges(list[3]), gbk("level: 8 → 9"));
    EXPECT_EQ(describeChanges(list[2]), gbk("删除"));
    EXPECT_EQ(*imageValue(list[2].before.at(0), "data"), kData);
    EXPECT_EQ(*imageValue(list[1].after.at(0), "name"), kName);

    // The middle ones first: only their own rows go back.
    undo(outcomes[1].entryId);
    EXPECT_EQ(probe(2), originals[1]);
    EXPECT_EQ(queryValue(c, "SELECT level FROM journal_probe WHERE id=1"), "9");
    undo(outcomes[2].entryId);
    EXPECT_EQ(probe(3), originals[2]);
    undo(outcomes[3].entryId);
    EXPECT_EQ(queryValue(c, "SELECT level FROM journal_probe WHERE id=1"), "8");
    EXPECT_EQ(queryValue(c, "SELECT name FROM journal_probe WHERE id=1"), newName);
    undo(outcomes[0].entryId);
    undo(outcomes[4].entryId);
    EXPECT_EQ(probes(), originals);
}

TEST_F(JournalGroupDb, AJournalThatCannotBeWrittenSendsNothingOfTheGroup) {
    std::filesystem::create_directory(journal->file()); // the journal's place is taken
    const auto originals = probes();
    const std::vector<JournaledStatement> writes = {
        update(1, "`level`=8"),
        {"journal_probe", "`id`='2'", "DELETE FROM `journal_probe` WHERE `id`='2'"},
        update(3, "`name`='x'"),
    };
    const auto outcomes = write(writes);
    ASSERT_EQ(outcomes.size(), writes.size());
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.status, WriteStatus::Refused);
        EXPECT_EQ(outcome.message.rfind(gbk("操作记录无法写入（Journal.db: "), 0), 0u) << gbkToUtf8(outcome.message);
        EXPECT_EQ(outcome.entryId, 0);
    }
    EXPECT_EQ(probes(), originals);
    EXPECT_TRUE(rowsFree());
}

// A statement the server refuses, one whose rows cannot be read, one that finds no row: each ends as
// it would alone, and the statements around them are done, committed and journaled.
TEST_F(JournalGroupDb, AFailingStatementLeavesTheOthersDoneAndJournaled) {
    struct Case {
        JournaledStatement write;
        WriteStatus status;
        uint64_t matched;
        bool journaled;
        const char* errorNames; // a word of the server's error
    };
    const Case cases[] = {
        {update(1, "`level`=11"), WriteStatus::Done, 1, true, ""},
        {update(2, "`level`=100000"), WriteStatus::Failed, 0, true, "level"}, // out of range in strict mode
        {update(3, "`level`=13"), WriteStatus::Done, 1, true, ""},
        {{"journal_probe", "`nmae`='4'", "UPDATE `journal_probe` SET `level`=12 WHERE `nmae`='4'"},
         WriteStatus::Failed,
         0,
         false,
         "nmae"},                                                 // the read before fails: nothing is sent
        {update(9, "`level`=1"), WriteStatus::Done, 0, true, ""}, // the row is gone
        {update(5, "`lvl`=1"), WriteStatus::Failed, 0, true, "lvl"},
        {update(6, "`level`=16"), WriteStatus::Done, 1, true, ""},
    };
    std::vector<JournaledStatement> writes;
    for (const auto& cs : cases) writes.push_back(cs.write);
    const std::string row2 = probe(2), row4 = probe(4), row5 = probe(5);

    const auto outcomes = write(writes);
    ASSERT_EQ(outcomes.size(), writes.size());
    for (std::size_t k = 0; k < writes.size(); ++k) {
        SCOPED_TRACE(writes[k].statement);
        const Case& cs = cases[k];
        EXPECT_EQ(outcomes[k].status, cs.status);
        EXPECT_EQ(outcomes[k].matched, cs.matched);
        EXPECT_NE(outcomes[k].serverError.find(cs.errorNames), std::string::npos) << outcomes[k].serverError;
        EXPECT_EQ(outcomes[k].entryId != 0, cs.journaled);
        if (!outcomes[k].entryId) continue;
        const JournalEntry e = entry(outcomes[k].entryId);
        EXPECT_EQ(e.outcome, cs.status == WriteStatus::Done ? JournalOutcome::Done : JournalOutcome::Failed);
        EXPECT_EQ(e.error, outcomes[k].serverError);
        EXPECT_EQ(e.matched, cs.matched);
    }
    EXPECT_EQ(entries().size(), 6u);
    EXPECT_TRUE(rowsFree());
    EXPECT_EQ(queryValue(c, "SELECT GROUP_CONCAT(IFNULL(level, 'NULL') ORDER BY id) FROM journal_probe"),
              "11,NULL,13,4,5,16");
    EXPECT_EQ(probe(2), row2);

    // The rows the group wrote were committed as the single write would have left them.
    undo(outcomes[2].entryId);
    EXPECT_EQ(queryValue(c, "SELECT level FROM journal_probe WHERE id=3"), "3");
    EXPECT_EQ(probe(4), row4);
    EXPECT_EQ(probe(5), row5);
}

// Stopped after k statements: those k are done and journaled; the rest are neither sent nor in the
// journal, although their entries were begun with the group.
TEST_F(JournalGroupDb, StoppedAfterKStatementsTheRestAreUntouchedAndUnjournaled) {
    const auto originals = probes();
    std::vector<JournaledStatement> writes;
    for (int id = 1; id <= 6; ++id) writes.push_back(update(id, "`level`=" + std::to_string(20 + id)));
    for (std::size_t k : {std::size_t{1}, std::size_t{4}}) {
        SCOPED_TRACE(k);
        std::vector<std::size_t> seen;
        const auto outcomes = write(writes, [&](std::size_t index) {
            seen.push_back(index);
            return seen.size() < k;
        });
        ASSERT_EQ(outcomes.size(), k);
        EXPECT_EQ(seen.size(), k);
        for (const auto& outcome : outcomes) EXPECT_TRUE(outcome.ok() && outcome.matched == 1);
        const auto list = entries();
        ASSERT_EQ(list.size(), k);
        for (std::size_t i = 0; i < k; ++i) {
            EXPECT_EQ(list[i].id, outcomes[i].entryId);
            EXPECT_EQ(list[i].outcome, JournalOutcome::Done);
            EXPECT_EQ(list[i].key, "id=" + std::to_string(i + 1));
        }
        for (std::size_t i = k; i < writes.size(); ++i) EXPECT_EQ(probe(static_cast<int>(i + 1)), originals[i]);
        EXPECT_TRUE(rowsFree());
        for (const auto& e : list) undo(e.id);
        EXPECT_EQ(probes(), originals);
        journal.reset(); // an empty journal for the next case
        std::filesystem::remove(dir / kJournalFileName);
        journal = std::make_unique<Journal>(dir / kJournalFileName, JournalSettings{});
    }
}

// A row another client holds (the game server) holds up only its own statement: the ones ahead of it
// are written and committed meanwhile, and it goes once the row is free.
TEST_F(JournalGroupDb, ARowAnotherClientHoldsHoldsUpOnlyItsOwnStatement) {
    DatabaseSession holderSession, watcherSession;
    ConnectionPtr holder = test::connectGame(holderSession), watcher = test::connectGame(watcherSession);
    for (const char* sql : {"START TRANSACTION", "SELECT * FROM journal_probe WHERE id=4 FOR UPDATE"})
        ASSERT_TRUE(DatabaseSession::execute(holder, sql)) << holder->lastError();
    std::vector<JournaledStatement> writes;
    for (int id = 1; id <= 6; ++id) writes.push_back(update(id, "`level`=" + std::to_string(30 + id)));

    // The holder lets go once the first three are committed, or after ten seconds.
    bool aheadCommitted = false;
    std::thread release([&] {
        for (int wait = 0; wait < 100 && !aheadCommitted; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            aheadCommitted = queryValue(watcher, "SELECT GROUP_CONCAT(level ORDER BY id) FROM journal_probe "
                                                 "WHERE id <= 3") == "31,32,33";
        }
        DatabaseSession::execute(holder, "ROLLBACK");
    });
    const auto outcomes = write(writes);
    release.join();
    EXPECT_TRUE(aheadCommitted);
    ASSERT_EQ(outcomes.size(), writes.size());
    for (const auto& outcome : outcomes) EXPECT_TRUE(outcome.ok() && outcome.matched == 1) << outcome.serverError;
    EXPECT_EQ(queryValue(c, "SELECT GROUP_CONCAT(level ORDER BY id) FROM journal_probe"), "31,32,33,34,35,36");
    const auto list = entries();
    ASSERT_EQ(list.size(), writes.size());
    for (std::size_t k = 0; k < list.size(); ++k) EXPECT_EQ(describeChanges(list[k]).rfind("level: ", 0), 0u) << k;
}

// The server may roll a whole transaction back on its own (a deadlock). The statements the group
// sent before are gone with it: they are failures, not successes, in the outcome and in the journal.
TEST_F(JournalGroupDb, ATransactionTheServerRolledBackIsNoSuccess) {
    // Writing level 99 also writes a row of another table, which another client holds.
    exec("CREATE TABLE journal_side (id int NOT NULL PRIMARY KEY, v int) ENGINE=InnoDB");
    exec("INSERT INTO journal_side VALUES (1, 0)");
    exec("CREATE TRIGGER journal_probe_side BEFORE UPDATE ON journal_probe FOR EACH ROW "
         "BEGIN IF NEW.level = 99 THEN UPDATE journal_side SET v = v + 1 WHERE id = 1; END IF; END");
    DatabaseSession otherSession;
    ConnectionPtr other = test::connectGame(otherSession);
    // The other transaction is the heavier one, so the server picks the group's to roll back.
    for (const char* sql : {"START TRANSACTION",
                            "INSERT INTO journal_side WITH RECURSIVE s(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM s "
                            "WHERE n < 300) SELECT n, 0 FROM s",
                            "UPDATE journal_side SET v = 5 WHERE id = 1"})
        ASSERT_TRUE(DatabaseSession::execute(other, sql)) << other->lastError();
    const std::string row1 = probe(1), row2 = probe(2);

    // Once the group has written row 1, the other client asks for it: each waits for the other.
    std::thread waiter;
    const auto outcomes = write({update(1, "`level`=8"), update(2, "`level`=99")}, [&](std::size_t index) {
        if (index == 0)
            waiter = std::thread([&] {
                DatabaseSession::execute(other, "SELECT * FROM journal_probe WHERE id=1 FOR UPDATE");
                DatabaseSession::execute(other, "ROLLBACK");
            });
        return true;
    });
    waiter.join();
    ASSERT_EQ(outcomes.size(), 2u);
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.status, WriteStatus::Failed);
        EXPECT_NE(outcome.serverError.find("eadlock"), std::string::npos) << outcome.serverError;
        EXPECT_EQ(entry(outcome.entryId).outcome, JournalOutcome::Failed);
    }
    EXPECT_EQ(probe(1), row1);
    EXPECT_EQ(probe(2), row2);
    EXPECT_EQ(planUndo(*journal, session, settings, outcomes[0].entryId).refusal, gbk("这次操作没有执行，无需撤销"));
    EXPECT_TRUE(rowsFree());
}

} // namespace
