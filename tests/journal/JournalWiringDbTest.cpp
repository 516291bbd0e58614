// The journal as the program uses it: the session carries it, and every editor's write goes through it.

#include "../clientfiles/ItemFileBytes.h"
#include "JournalProbe.h"
#include "TestSupport.h"
#include "accounts/Character.h"
#include "clientfiles/ItemSync.h"
#include "core/Gbk.h"
#include "core/TextNumbers.h"
#include "gamedata/EditorTable.h"
#include "journal/JournaledWrite.h"
#include "maintenance/CleanupRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

using namespace orvane;
using orvane::test::kData;
using orvane::test::kGbkName;
using orvane::test::probeEditor;
using orvane::test::queryValue;
using orvane::test::rowBytes;

namespace {

const std::string kRefusedPrefix = gbk("操作记录无法写入（Journal.db: ");

// The server's general query log, on while it lives: what the connections of `threads` sent.
struct GeneralLog {
    explicit GeneralLog(ConnectionPtr connection) : c(std::move(connection)) {
        for (const char* sql : {"SET GLOBAL general_log=0", "SET GLOBAL log_output='TABLE'",
                                "TRUNCATE TABLE mysql.general_log", "SET GLOBAL general_log=1"})
            EXPECT_TRUE(DatabaseSession::execute(c, sql)) << sql << ": " << c->lastError();
    }
    ~GeneralLog() { DatabaseSession::execute(c, "SET GLOBAL general_log=0"); }

    // The statements that belong to a write: the transaction around it, the locked read of its rows,
    // the look-up of the key, the write itself.
    std::vector<std::string> writeTraffic() const {
        std::vector<std::string> found;
        if (threads.empty()) return found;
        std::string ids;
        for (uint64_t id : threads) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        DatabaseSession scratch;
        if (!DatabaseSession::execute(c, "SELECT UPPER(CONVERT(argument USING latin1)) FROM mysql.general_log "
                                         "WHERE command_type='Query' AND thread_id IN (" +
                                             ids + ")"))
            return {"(the log cannot be read: " + c->lastError() + ")"};
        auto result = scratch.storeResult(c);
        for (uint64_t r = 0; r < DatabaseSession::rowCount(result); ++r, result->nextRow()) {
            std::string sql;
            DatabaseSession::readField(result, 0, sql);
            for (const char* mark : {"START TRANSACTION", "ROLLBACK", "COMMIT", "FOR UPDATE", "SHOW KEYS"})
                if (sql.find(mark) != std::string::npos) found.push_back(sql);
            if (sql.rfind("UPDATE", 0) == 0 || sql.rfind("DELETE", 0) == 0) found.push_back(sql);
        }
        return found;
    }

    ConnectionPtr c;
    std::vector<uint64_t> threads;
};

class JournalWiringDb : public ::testing::Test {
protected:
    void SetUp() override {
        c = test::connectGame(checks);
        test::createProbe(c);
        session.setJournal(journal);
    }
    void TearDown() override {
        DatabaseSession::execute(c, "DROP TABLE IF EXISTS journal_probe");
        DatabaseSession::execute(c, "DELETE FROM cq_itemtype WHERE id < 100000");
        for (const auto& database : backups) DatabaseSession::execute(c, "DROP DATABASE IF EXISTS `" + database + "`");
        // A test stopped half-way may have left demo rows changed.
        if (demoTouched && HasFailure()) test::reloadDemoData();
    }

    // Items in cq_itemtype (price 10, and `extra` assignments if any) and in a client table whose price
    // for each is its id, so a sync to the database changes every one of them.
    std::shared_ptr<ItemTable> itemsToSync(const std::vector<int32_t>& ids, const std::vector<std::string>& names,
                                           const std::string& extra = {}) {
        std::vector<std::string> records;
        for (std::size_t k = 0; k < ids.size(); ++k) {
            EXPECT_TRUE(DatabaseSession::execute(c, "INSERT INTO cq_itemtype SET id=" + decimalText(ids[k]) +
                                                        ", name='" + c->escape(names[k]) + "', price=10" + extra));
            ItemValues values;
            values.set(ItemField::Id, ids[k]).set(ItemField::Name, names[k]).set(ItemField::Price, ids[k]);
            records.push_back(*buildItemRecord(values, kItemRecordSize));
        }
        auto items = std::make_shared<ItemTable>();
        items->loadItemBytes(test::itemFile(static_cast<int>(ids.size()), ids, records), kItemRecordSize);
        return items;
    }

    // The entries of the journal, newest first.
    std::vector<JournalEntry> entries(const std::string& table = {}) {
        std::string error;
        auto found = journal->entries({table, {}}, 1000, error);
        EXPECT_EQ(error, "");
        return found;
    }
    // Plans and runs the undo of an entry the way the page does after a Yes.
    void undo(int64_t id) {
        UndoPlan plan = planUndo(*journal, session, settings, id);
        ASSERT_EQ(plan.refusal, "") << id;
        UndoOutcome outcome = runUndo(*journal, plan);
        ASSERT_TRUE(outcome.ok) << outcome.message;
    }
    // Gives the session a journal that cannot be written: its place is taken by a folder.
    void blockJournal() {
        journal = std::make_shared<Journal>(dir / "taken" / kJournalFileName, JournalSettings{});
        std::filesystem::create_directories(journal->file());
        session.setJournal(journal);
    }
    std::string probe(int id) { return rowBytes(c, "journal_probe", "id=" + std::to_string(id)); }

    DatabaseSession checks;
    ConnectionPtr c;
    DatabaseSession session;
    ConnectionSettings settings = test::serverSettings();
    test::TempDir dir;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>(dir / kJournalFileName, JournalSettings{});
    std::vector<std::string> backups;
    bool demoTouched = false;
};

// Modify and Delete of an editor, each taken back from the journal: the row is the same byte for
// byte (GBK names with 0x5C trail bytes and quotes, NULL apart from empty, binary data).
TEST_F(JournalWiringDb, EditorModifyAndDeleteAreTakenBackByteForByte) {
    const EditorTable table = probeEditor();
    const std::string original = probe(1), untouched = probe(2);
    const std::string newName = gbk("稻") + std::string("\x95\x5C", 2) + "'\\";

    EditOutcome modified = updateEditorRow(table, session, settings, {newName, "", "x", "9", "1"}, "1");
    ASSERT_TRUE(modified.ok());
    EXPECT_EQ(modified.message, table.messages.modified);
    EXPECT_EQ(queryValue(c, "SELECT name FROM journal_probe WHERE id=1"), newName);
    auto list = entries();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].table, "journal_probe");
    EXPECT_EQ(list[0].key, "id=1");
    EXPECT_EQ(list[0].place.database, settings[SettingKey::MsgSQLDB]);
    undo(list[0].id);
    EXPECT_EQ(probe(1), original);

    EditOutcome deleted = deleteEditorRow(table, session, settings, "1");
    ASSERT_TRUE(deleted.ok());
    EXPECT_EQ(deleted.message, table.messages.deleted);
    EXPECT_EQ(probe(1), "(none)");
    list = entries();
    ASSERT_EQ(list.size(), 3u); // the modify, its undo, the delete
    EXPECT_EQ(list[0].kind, JournalKind::Delete);
    EXPECT_EQ(*imageValue(list[0].before.at(0), "data"), kData);
    undo(list[0].id);
    EXPECT_EQ(probe(1), original);
    EXPECT_EQ(probe(2), untouched);

    // An id nobody has is still no success, journaled or not.
    EXPECT_EQ(updateEditorRow(table, session, settings, {"n", "", "", "1", "9"}, "9").message,
              table.messages.modifyMissing);
    EXPECT_EQ(deleteEditorRow(table, session, settings, "9").message, table.messages.deleteMissing);
}

// The character editor: the account row and the character row are two entries, each taken back alone.
TEST_F(JournalWiringDb, CharacterModifyIsJournaledRowByRow) {
    demoTouched = true;
    test::reloadDemoData();
    DatabaseSession accountChecks;
    ConnectionPtr accounts = test::connectAccount(accountChecks);
    CharacterRecord record;
    record.account = "ab";
    ASSERT_TRUE(queryCharacterByAccount(session, settings, record).ok);
    const std::string accountRow = rowBytes(accounts, "account", "id=" + record.accountId);
    const std::string characterRow = rowBytes(c, "cq_user", "id=" + record.characterId);
    record.vip = "3";
    record.characterName = kGbkName;
    record.money = "123";
    ASSERT_TRUE(modifyCharacter(session, settings, record).ok);
    ASSERT_NE(rowBytes(c, "cq_user", "id=" + record.characterId), characterRow);

    auto list = entries();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].table, "account");
    EXPECT_EQ(list[1].place.database, settings[SettingKey::MsgSQLDC]);
    EXPECT_EQ(list[0].table, "cq_user");
    undo(list[0].id);
    EXPECT_EQ(rowBytes(c, "cq_user", "id=" + record.characterId), characterRow);
    EXPECT_NE(rowBytes(accounts, "account", "id=" + record.accountId), accountRow);
    undo(list[1].id);
    EXPECT_EQ(rowBytes(accounts, "account", "id=" + record.accountId), accountRow);
}

// A journal that cannot be written: every kind of write is refused with the journal's message, and
// nothing of it reaches the server, as the server's general query log shows: no transaction, no read
// of the rows, no statement.
TEST_F(JournalWiringDb, AJournalThatCannotBeWrittenRefusesEveryWrite) {
    demoTouched = true;
    test::reloadDemoData();
    CharacterRecord record;
    record.account = "ab";
    ASSERT_TRUE(queryCharacterByAccount(session, settings, record).ok);
    record.vip = "3";
    record.money = "123";
    ASSERT_TRUE(DatabaseSession::execute(c, "INSERT INTO cq_itemtype SET id=4001, name='x', price=1"));
    const std::string probeRows = probe(1) + probe(2);
    const std::string userRow = rowBytes(c, "cq_user", "id=" + record.characterId);
    blockJournal();
    ItemValues values;
    values.set(ItemField::Id, 4001).set(ItemField::Name, std::string("x")).set(ItemField::Price, 2);
    const std::string item = *buildItemRecord(values, kItemRecordSize);
    ItemTableStore store;
    auto items = std::make_shared<ItemTable>();
    items->loadItemBytes(test::itemFile(1, {4001}, {item}), kItemRecordSize);
    store.replace(items);

    const EditorTable table = probeEditor();
    GeneralLog log(c);
    EditOutcome modify, remove;
    CharacterOutcome character, profession;
    SyncReport sync;
    {
        ConnectionWatch watch([&](const OpenedConnection& opened) { log.threads.push_back(opened.threadId); });
        modify = updateEditorRow(table, session, settings, {"n", "g", "x", "9", "1"}, "1");
        remove = deleteEditorRow(table, session, settings, "2");
        character = modifyCharacter(session, settings, record);
        profession = setProfession(session, settings, record, record.professionName);
        sync = synchroniseItems(store, session, settings, SyncDirection::ToDatabase, {}, nullptr);
    }
    EXPECT_EQ(log.writeTraffic(), std::vector<std::string>{});
    const std::pair<const char*, std::optional<Message>> shownMessages[] = {{"modify", modify.message},
                                                                            {"delete", remove.message},
                                                                            {"character", character.message},
                                                                            {"profession", profession.message}};
    for (const auto& [what, shown] : shownMessages) {
        ASSERT_TRUE(shown) << what;
        EXPECT_EQ(shown->text.rfind(kRefusedPrefix, 0), 0u) << what << ": " << gbkToUtf8(shown->text);
        EXPECT_EQ(shown->icon, MessageIcon::Error) << what;
    }
    EXPECT_EQ(modify.status, EditStatus::Refused);
    EXPECT_EQ(remove.status, EditStatus::Refused);
    EXPECT_FALSE(character.ok);
    EXPECT_FALSE(profession.ok);

    EXPECT_EQ(sync.failedIds, std::vector<int32_t>{4001});
    EXPECT_EQ(sync.error.rfind(kRefusedPrefix, 0), 0u) << gbkToUtf8(sync.error);

    EXPECT_EQ(probe(1) + probe(2), probeRows);
    EXPECT_EQ(rowBytes(c, "cq_user", "id=" + record.characterId), userRow);
    EXPECT_EQ(queryValue(c, "SELECT price FROM cq_itemtype WHERE id=4001"), "1");
}

// The sync writes one entry per item it changes; each can be taken back on its own, in any order.
TEST_F(JournalWiringDb, SyncUpdatesAreJournaledAndUndoneOneByOne) {
    std::vector<int32_t> ids = {4001, 4002, 4003};
    std::vector<std::string> names;
    for (int32_t id : ids) names.push_back(gbk("剑") + std::string("\x95\x5C", 2) + decimalText(id));
    ItemTableStore store;
    store.replace(itemsToSync(ids, names, ", req_level=NULL"));
    std::vector<std::string> originals;
    for (int32_t id : ids) originals.push_back(rowBytes(c, "cq_itemtype", "id=" + decimalText(id)));
    SyncReport report = synchroniseItems(store, session, settings, SyncDirection::ToDatabase, {}, nullptr);
    ASSERT_EQ(report.written, 3u);

    auto list = entries("cq_itemtype");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].key, "id=4003");
    EXPECT_EQ(list[2].key, "id=4001");
    // The middle one first: only its row goes back.
    undo(list[1].id);
    EXPECT_EQ(rowBytes(c, "cq_itemtype", "id=4002"), originals[1]);
    EXPECT_EQ(queryValue(c, "SELECT price FROM cq_itemtype WHERE id=4001"), "4001");
    EXPECT_EQ(queryValue(c, "SELECT price FROM cq_itemtype WHERE id=4003"), "4003");
    undo(list[2].id);
    undo(list[0].id);
    for (std::size_t k = 0; k < ids.size(); ++k)
        EXPECT_EQ(rowBytes(c, "cq_itemtype", "id=" + decimalText(ids[k])), originals[k]) << ids[k];
}

// A sync cancelled after its first item: that item is written and journaled; the items not reached
// are neither written nor in the journal, though the journal had begun their entries with the group.
TEST_F(JournalWiringDb, ACancelledSyncJournalsOnlyWhatItWrote) {
    std::vector<int32_t> ids = {4001, 4002, 4003, 4004, 4005};
    std::vector<std::string> names;
    for (int32_t id : ids) names.push_back(gbk("剑") + decimalText(id));
    ItemTableStore store;
    store.replace(itemsToSync(ids, names));
    std::atomic<bool> cancel = false;
    SyncReport report = synchroniseItems(
        store, session, settings, SyncDirection::ToDatabase, [&](int) { cancel = true; }, &cancel);
    EXPECT_EQ(report.end, SyncEnd::Cancelled);
    EXPECT_EQ(report.written, 1u);
    EXPECT_EQ(report.notReached, 4u);

    auto list = entries();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].key, "id=4001");
    EXPECT_EQ(list[0].outcome, JournalOutcome::Done);
    EXPECT_EQ(queryValue(c, "SELECT GROUP_CONCAT(price ORDER BY id) FROM cq_itemtype WHERE id BETWEEN 4001 AND 4005"),
              "4001,10,10,10,10");
}

// The new-zone wipe is one entry naming its backup; a journal that cannot say so stops the wipe
// before anything is deleted.
TEST_F(JournalWiringDb, NewZoneWipeNamesItsBackup) {
    demoTouched = true;
    const std::string friends = queryValue(c, "SELECT count(*) FROM cq_friend");
    ASSERT_NE(friends, "0");
    auto run = [&] {
        CleanupResult result = runCleanup(session, settings, {{11}, true}, nullptr, {});
        backups.insert(backups.end(), result.backupDatabases.begin(), result.backupDatabases.end());
        return result;
    };

    CleanupResult wiped = run();
    ASSERT_EQ(wiped.end, CleanupEnd::Done);
    ASSERT_EQ(wiped.backupDatabases.size(), 1u);
    EXPECT_EQ(queryValue(c, "SELECT count(*) FROM cq_friend"), "0");
    auto list = entries();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, JournalKind::Backup);
    EXPECT_EQ(list[0].key, wiped.backupDatabases[0]);
    EXPECT_EQ(list[0].place.database, settings[SettingKey::MsgSQLDB]);
    EXPECT_NE(planUndo(*journal, session, settings, list[0].id).refusal.find(wiped.backupDatabases[0]),
              std::string::npos);
    // The backup is the way back.
    ASSERT_TRUE(DatabaseSession::execute(c, "INSERT INTO cq_friend SELECT * FROM `" + wiped.backupDatabases[0] +
                                                "`.cq_friend"));
    ASSERT_EQ(queryValue(c, "SELECT count(*) FROM cq_friend"), friends);

    blockJournal();
    std::this_thread::sleep_for(std::chrono::seconds(1)); // a backup name of its own
    CleanupResult refused = run();
    EXPECT_EQ(refused.end, CleanupEnd::BackupFailed);
    EXPECT_EQ(refused.message.rfind(gbk("操作记录无法写入"), 0), 0u) << gbkToUtf8(refused.message);
    EXPECT_EQ(queryValue(c, "SELECT count(*) FROM cq_friend"), friends);
}

// The wipe's entry says how the wipe went: a statement that failed (option 25 names a table the schema
// does not have) makes it Failed, naming the statement and the server's words; the account database's
// wipe, which went through, keeps its own entry Done.
TEST_F(JournalWiringDb, NewZoneWipeEntryNamesTheStatementsThatFailed) {
    demoTouched = true;
    const CleanupRequest request{{1, 11, 25}, true};
    CleanupResult wiped = runCleanup(session, settings, request, nullptr, {});
    backups.insert(backups.end(), wiped.backupDatabases.begin(), wiped.backupDatabases.end());
    ASSERT_EQ(wiped.end, CleanupEnd::Done);
    ASSERT_EQ(wiped.failedStatements, 1);
    ASSERT_EQ(wiped.backupDatabases.size(), 2u);

    auto list = entries();
    ASSERT_EQ(list.size(), 2u);
    const JournalEntry& game = list[0];
    const JournalEntry& account = list[1];
    EXPECT_EQ(account.key, wiped.backupDatabases[0]);
    EXPECT_EQ(account.outcome, JournalOutcome::Done);
    EXPECT_EQ(account.error, "");
    EXPECT_EQ(game.key, wiped.backupDatabases[1]);
    EXPECT_EQ(game.outcome, JournalOutcome::Failed);
    EXPECT_EQ(game.error, gbk("delete   from   ccq_eudemon_timeout ：Table 'my.ccq_eudemon_timeout' doesn't exist"));
    // Still no undo of its own: the backup is the way back.
    EXPECT_NE(planUndo(*journal, session, settings, game.id).refusal.find(wiped.backupDatabases[1]), std::string::npos);

    // The backups are the way back for the test too.
    for (int number : request.options) {
        const CleanupOption& option = *cleanupOption(number);
        const bool inAccount = option.database == CleanupDatabase::Account;
        const std::string& database = settings[inAccount ? SettingKey::MsgSQLDC : SettingKey::MsgSQLDB];
        const std::string& backup = wiped.backupDatabases[inAccount ? 0 : 1];
        for (const auto& table : option.tables) {
            if (table == "ccq_eudemon_timeout") continue;
            ASSERT_TRUE(DatabaseSession::execute(c, "INSERT INTO `" + database + "`.`" + table + "` SELECT * FROM `" +
                                                        backup + "`.`" + table + "`"));
        }
    }
}

} // namespace
