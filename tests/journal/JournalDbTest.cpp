/*
 * Runs journaled writes against a live game connection and checks the row bytes, the journal entry
 * and the undo. SetUp creates the journal_probe table and TearDown drops it; the journal file
 * lives in a temporary directory. The write helper sends one conditional statement through
 * journaledWrite. The undo helper goes through planUndo and then runUndo, as the page does after a
 * Yes. rowFree uses a second connection to show the tool left no lock behind, and rowBytes
 * compares whole rows, so an undo must give back every byte and not only the columns it changed.
 */
#include "JournalProbe.h"
#include "TestSupport.h"
#include "core/Gbk.h"
#include "gamedata/MonsterTypes.h"
#include "journal/JournaledWrite.h"

#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::kData;
using orvane::test::kGbkName;
using orvane::test::kName;
using orvane::test::queryValue;
using orvane::test::rowBytes;

namespace {

class JournalDb : public ::testing::Test {
protected:
    void SetUp() override {
        c = test::connectGame(session);
        test::createProbe(c);
    }
    void TearDown() override { DatabaseSession::execute(c, "DROP TABLE IF EXISTS journal_probe"); }

    WriteOutcome write(const std::string& table, const std::string& condition, const std::string& statement) {
        return journaledWrite(journal, c, place, {table, condition, statement});
    }
    // Plans and runs the undo of an entry the way the page will, after a Yes.
    UndoOutcome undo(int64_t id, std::vector<std::string>* changed = nullptr) {
        UndoPlan plan = planUndo(journal, session, settings, id);
        // A refusal fails the test, but the helper still runs the plan so the caller sees its
        // outcome too.
        EXPECT_EQ(plan.refusal, "");
        if (changed) *changed = plan.changedColumns;
        return runUndo(journal, plan);
    }
    std::string probe(int id) { return rowBytes(c, "journal_probe", "id=" + std::to_string(id)); }
    // True when another client can write the row now: the tool's connection holds no lock on it (the
    // game server would wait for the tool otherwise).
    bool rowFree(int id) {
        DatabaseSession other;
        auto o = test::connectGame(other);
        // The one-second wait turns a held lock into a failed UPDATE instead of a long stall; SET
        // level=level changes nothing but still needs the row lock.
        return DatabaseSession::execute(o, "SET SESSION innodb_lock_wait_timeout=1") &&
               DatabaseSession::execute(o, "UPDATE journal_probe SET level=level WHERE id=" + std::to_string(id));
    }

    DatabaseSession session;
    ConnectionPtr c;
    ConnectionSettings settings = test::serverSettings();
    // The entries record the host and database that these settings name; the first test expects
    // the database to be "my".
    JournalPlace place = journalPlace(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    test::TempDir dir;
    // Default settings keep the journal on, as the first test's recorded entry shows; each test
    // starts with no file.
    Journal journal{dir / kJournalFileName, {}};
};

TEST_F(JournalDb, ModifyThenUndoGivesBackEveryByte) {
    // Row 2 is kept as well, to show that the undo touches only the keyed row.
    const std::string original = probe(1), untouched = probe(2);
    // Setting gbkname to NULL and note to '' makes the before and after images tell NULL apart
    // from an empty string.
    const std::string statement = "UPDATE `journal_probe` SET `name`='" + c->escape(gbk("野兔")) +
                                  "',`gbkname`=NULL,`note`='',`data`='x',`level`=8 WHERE(`id`='1')";
    WriteOutcome w = write("journal_probe", "(`id`='1')", statement);
    ASSERT_TRUE(w.ok()) << w.serverError << w.message;
    EXPECT_EQ(w.matched, 1u);
    const std::string modified = probe(1);
    ASSERT_NE(modified, original);

    std::string error;
    auto entry = journal.entry(w.entryId, error);
    ASSERT_TRUE(entry) << error;
    EXPECT_EQ(entry->statement, statement);
    // The key names the row by its key column and value, taken from the condition "(`id`='1')".
    EXPECT_EQ(entry->key, "id=1");
    EXPECT_EQ(entry->place.database, "my");
    ASSERT_EQ(entry->before.size(), 1u);
    EXPECT_EQ(*imageValue(entry->before[0], "name"), kName);
    EXPECT_EQ(*imageValue(entry->before[0], "note"), std::nullopt);
    EXPECT_EQ(*imageValue(entry->after[0], "note"), "");
    EXPECT_EQ(describeChanges(*entry), "name: " + kName + gbk(" → 野兔; gbkname: ") + kGbkName +
                                           gbk(" → NULL; note: NULL → ; data: ") + kData + gbk(" → x; level: 7 → 8"));

    // The write has finished with row 1: another client can update it without waiting.
    EXPECT_TRUE(rowFree(1));

    UndoOutcome u = undo(w.entryId);
    EXPECT_TRUE(u.ok) << u.message;
    EXPECT_EQ(u.message, gbk("撤销成功"));
    EXPECT_EQ(probe(1), original);
    EXPECT_EQ(probe(2), untouched);

    // The undo is an entry of its own, which names the one it took back and can itself be undone.
    ASSERT_EQ(u.entryIds.size(), 1u);
    auto undoEntry = journal.entry(u.entryIds[0], error);
    ASSERT_TRUE(undoEntry);
    EXPECT_EQ(undoEntry->undoes, w.entryId);
    EXPECT_EQ(journal.undoneBy(w.entryId, error), u.entryIds);
    // Undoing the undo brings back the modified bytes, so an undo entry is journaled like any
    // other write.
    EXPECT_TRUE(undo(u.entryIds[0]).ok);
    EXPECT_EQ(probe(1), modified);
}

TEST_F(JournalDb, DeleteThenUndoBringsTheRowBack) {
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        const std::string original = probe(id);
        // The condition here has no quotes and a space before the "=", unlike the first test, and
        // it is still journaled and undone.
        WriteOutcome w = write("journal_probe", "`id` =" + std::to_string(id),
                               "delete from journal_probe where `id` =" + std::to_string(id));
        ASSERT_TRUE(w.ok()) << w.serverError << w.message;
        ASSERT_EQ(probe(id), "(none)");

        std::string error;
        // A delete is described by one word instead of a list of columns, and its undo by another.
        EXPECT_EQ(describeChanges(*journal.entry(w.entryId, error)), gbk("删除"));
        UndoOutcome u = undo(w.entryId);
        EXPECT_TRUE(u.ok) << u.message;
        EXPECT_EQ(probe(id), original);
        EXPECT_EQ(describeChanges(*journal.entry(u.entryIds.at(0), error)), gbk("恢复"));
    }
}

TEST_F(JournalDb, UndoOfARowChangedSinceNamesTheColumns) {
    const std::string original = probe(1);
    WriteOutcome w = write("journal_probe", "`id`='1'", "UPDATE journal_probe SET name='abc', level=8 WHERE `id`='1'");
    ASSERT_TRUE(w.ok());
    // Someone else changes the row afterwards: the level the entry set, and a column it did not touch.
    ASSERT_TRUE(DatabaseSession::execute(c, "UPDATE journal_probe SET level=9, note='later' WHERE id=1"));

    UndoPlan plan = planUndo(journal, session, settings, w.entryId);
    EXPECT_EQ(plan.refusal, "");
    // Both note (touched only by the other client) and level (now 9 where the entry left 8) differ
    // from what the entry left; name still holds 'abc', so it is not listed.
    EXPECT_EQ(plan.changedColumns, (std::vector<std::string>{"note", "level"}));
    EXPECT_NE(plan.question.find(gbk("这些列的值已经不同：note、level")), std::string::npos);
    ASSERT_TRUE(runUndo(journal, plan).ok);

    // What the entry changed goes back; the later change to another column stays.
    ASSERT_TRUE(DatabaseSession::execute(c, "UPDATE journal_probe SET note=NULL WHERE id=1"));
    EXPECT_EQ(probe(1), original);

    // Taken back once already: the row no longer holds what the entry left, and the question says so.
    plan = planUndo(journal, session, settings, w.entryId);
    // After the undo, name and level hold their original values instead of 'abc' and 8, so both
    // are listed again.
    EXPECT_EQ(plan.changedColumns, (std::vector<std::string>{"name", "level"}));
    EXPECT_NE(plan.question.find(gbk("这条记录已经撤销过")), std::string::npos);
}

TEST_F(JournalDb, UndoRefusesWhenTheRowIsNotWhereItCanGo) {
    WriteOutcome modified = write("journal_probe", "`id`='1'", "UPDATE journal_probe SET level=8 WHERE `id`='1'");
    WriteOutcome deleted = write("journal_probe", "`id` =2", "delete from journal_probe where `id` =2");
    ASSERT_TRUE(DatabaseSession::execute(c, "INSERT INTO journal_probe(id, level) VALUES (3, 5)"));
    // Row 3 already has level 5, so this update changes no value.
    WriteOutcome unchanged = write("journal_probe", "`id`='3'", "UPDATE journal_probe SET level=5 WHERE `id`='3'");
    // No row has id 5, so this write matches nothing.
    WriteOutcome missing = write("journal_probe", "`id`='5'", "UPDATE journal_probe SET level=8 WHERE `id`='5'");
    ASSERT_TRUE(modified.ok() && deleted.ok() && unchanged.ok() && missing.ok());
    EXPECT_EQ(missing.matched, 0u);
    // Row 1 is removed after its update, and row 2 is put back after its delete, so neither can go
    // where its undo would put it.
    ASSERT_TRUE(DatabaseSession::execute(c, "DELETE FROM journal_probe WHERE id=1"));
    ASSERT_TRUE(DatabaseSession::execute(c, "INSERT INTO journal_probe(id) VALUES (2)"));

    struct Case {
        int64_t id;
        const char* refusal;
    };
    const Case cases[] = {
        {modified.entryId, "这一行已经不存在，无法撤销"},
        {deleted.entryId, "这一行现在仍然存在，无法恢复"},
        {unchanged.entryId, "这次修改没有改变任何值，无需撤销"},
        {missing.entryId, "这次操作没有找到任何行，无需撤销"},
    };
    for (const auto& cs : cases) {
        UndoPlan plan = planUndo(journal, session, settings, cs.id);
        EXPECT_EQ(plan.refusal, gbk(cs.refusal));
        // A refused plan carries no steps, so runUndo would have nothing to send.
        EXPECT_TRUE(plan.steps.empty());
    }
}

TEST_F(JournalDb, AJournalThatCannotBeWrittenRefusesAndSendsNothing) {
    // A directory at the journal file's path makes the journal unwritable; every write must be
    // refused before anything reaches the server.
    std::filesystem::create_directory(journal.file()); // the journal's place is taken
    const std::string before1 = probe(1), before2 = probe(2);
    const JournaledStatement writes[] = {
        {"journal_probe", "`id`='1'", "UPDATE journal_probe SET level=8 WHERE `id`='1'"},
        {"journal_probe", "`id` =2", "delete from journal_probe where `id` =2"},
    };
    for (const auto& w : writes) {
        WriteOutcome outcome = journaledWrite(journal, c, place, w);
        EXPECT_EQ(outcome.status, WriteStatus::Refused);
        // rfind at position 0 is a starts-with check; the rest of the message carries the file
        // error.
        EXPECT_EQ(outcome.message.rfind(gbk("操作记录无法写入（Journal.db: "), 0), 0u);
        EXPECT_EQ(outcome.entryId, 0);
    }
    EXPECT_EQ(probe(1), before1);
    EXPECT_EQ(probe(2), before2);
    EXPECT_TRUE(rowFree(1));
    EXPECT_TRUE(rowFree(2));
}

TEST_F(JournalDb, OutcomesAreRecordedAsTheServerGaveThem) {
    // The misspelled column makes the server reject the UPDATE. The read before had already
    // succeeded, so the entry is still recorded as Failed, with the server's text and one before
    // image.
    WriteOutcome refused = write("journal_probe", "`id`='1'", "UPDATE journal_probe SET nmae='x' WHERE `id`='1'");
    EXPECT_EQ(refused.status, WriteStatus::Failed);
    EXPECT_NE(refused.serverError.find("nmae"), std::string::npos);
    std::string error;
    auto entry = journal.entry(refused.entryId, error);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->outcome, JournalOutcome::Failed);
    EXPECT_EQ(entry->error, refused.serverError);
    EXPECT_EQ(entry->before.size(), 1u);
    EXPECT_TRUE(rowFree(1));

    // No table at all: the read before fails and nothing is sent or recorded.
    WriteOutcome noTable = write("journal_nothing", "`id`='1'", "UPDATE journal_nothing SET a=1 WHERE `id`='1'");
    EXPECT_EQ(noTable.status, WriteStatus::Failed);
    EXPECT_EQ(noTable.entryId, 0);
    EXPECT_NE(noTable.serverError, "");

    // Only conditional updates and deletes are journaled writes.
    WriteOutcome other = write("journal_probe", "", "TRUNCATE journal_probe");
    EXPECT_EQ(other.status, WriteStatus::Refused);
    EXPECT_EQ(queryValue(c, "SELECT count(*) FROM journal_probe"), "2");
}

// The journal remembers each table's key; a table built again with another key is looked up afresh.
TEST_F(JournalDb, ATableWhoseKeyChangedIsLookedUpAgain) {
    ASSERT_TRUE(write("journal_probe", "`id`='1'", "UPDATE journal_probe SET level=8 WHERE `id`='1'").ok());
    ASSERT_TRUE(DatabaseSession::execute(c, "DROP TABLE journal_probe"));
    // The rebuilt table is keyed by pid. The entry key "pid=1" shows the remembered key of the old
    // table was not reused.
    ASSERT_TRUE(DatabaseSession::execute(c, "CREATE TABLE journal_probe (pid int NOT NULL PRIMARY KEY, level int)"));
    ASSERT_TRUE(DatabaseSession::execute(c, "INSERT INTO journal_probe VALUES (1, 5)"));

    WriteOutcome w = write("journal_probe", "`pid`='1'", "UPDATE journal_probe SET level=6 WHERE `pid`='1'");
    ASSERT_TRUE(w.ok());
    std::string error;
    EXPECT_EQ(journal.entry(w.entryId, error)->key, "pid=1");
    EXPECT_TRUE(undo(w.entryId).ok);
    EXPECT_EQ(queryValue(c, "SELECT level FROM journal_probe WHERE pid=1"), "5");
}

TEST_F(JournalDb, TurnedOffTheStatementGoesOutUnrecorded) {
    // The false in the settings turns the journal off; the write is sent, gets no entry id and
    // creates no file.
    Journal off(dir / kJournalFileName, {false, 90, 100000});
    WriteOutcome w = journaledWrite(off, c, place,
                                    {"journal_probe", "`id`='1'",
                                     "UPDATE journal_probe SET level=3 "
                                     "WHERE `id`='1'"});
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(w.entryId, 0);
    EXPECT_EQ(queryValue(c, "SELECT level FROM journal_probe WHERE id=1"), "3");
    EXPECT_FALSE(std::filesystem::exists(off.file()));
}

// The monster editor's own UPDATE, as the panel builds it from a picked row: undo puts the row back.
TEST_F(JournalDb, AnEditorsModifyCanBeTakenBack) {
    const EditorTable& table = monsterTypeTable();
    std::vector<CellColumn> sources;
    // The column sources tell readCells which cell of the selected row fills each editor column.
    for (const auto& column : table.columns) sources.push_back(column.source);
    DatabaseSession scratch;
    ASSERT_TRUE(DatabaseSession::execute(c, table.select));
    auto result = scratch.storeResult(c);
    ASSERT_GT(DatabaseSession::rowCount(result), 0u);
    FieldTexts fields = fillMonsterFields(readCells(result, sources));
    scratch.freeResult(result);

    const UpdateStatement& update = *table.update;
    for (const auto& a : update.assignments)
        if (a.column == "name") fields[static_cast<std::size_t>(a.field)] = kName;
    // The key comes from the filled fields; the condition built from it must match the WHERE the
    // builder appends, which is checked next.
    const std::optional<std::string> key = updateKey(update, fields, nullptr);
    ASSERT_TRUE(key.has_value());
    const std::string condition = "(`id`='" + *key + "')";
    const std::string original = rowBytes(c, update.table, condition);
    ASSERT_NE(original, "(none)");

    // Escaping goes through the connection, so the GBK bytes of kName are escaped for this server.
    std::string sql = buildMonsterUpdateSql(fields, [&](std::string_view t) { return c->escape(t); });
    ASSERT_NE(sql.find(" WHERE" + condition), std::string::npos) << sql;
    WriteOutcome w = write(update.table, condition, sql);
    ASSERT_TRUE(w.ok()) << w.serverError << w.message;
    ASSERT_NE(rowBytes(c, update.table, condition), original);

    EXPECT_TRUE(undo(w.entryId).ok);
    EXPECT_EQ(rowBytes(c, update.table, condition), original);
}

} // namespace
