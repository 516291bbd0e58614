#include "TestSupport.h"
#include "core/Gbk.h"
#include "maintenance/CleanupRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <regex>

using namespace orvane;
using orvane::test::hex;
using orvane::test::queryValue;

namespace {

using Rows = std::vector<std::vector<std::string>>;
using Counts = std::map<std::string, uint64_t>; // "schema.table" → rows

Rows query(const ConnectionPtr& connection, const std::string& sql) {
    DatabaseSession scratch;
    if (!DatabaseSession::execute(connection, sql)) throw std::runtime_error(sql + ": " + connection->lastError());
    ResultPtr result = scratch.storeResult(connection);
    Rows rows;
    for (uint64_t i = 0; result && i < result->rowCount(); ++i, result->nextRow()) {
        rows.emplace_back();
        for (unsigned c = 0; c < result->fieldCount(); ++c) {
            std::string cell;
            DatabaseSession::readField(result, static_cast<int>(c), cell);
            rows.back().push_back(cell);
        }
    }
    return rows;
}

Counts rowCounts(const ConnectionPtr& connection, const std::string& schemas = "'account','my'") {
    Counts counts;
    for (const auto& row : query(connection, "select table_schema, table_name from information_schema.tables "
                                             "where table_type='BASE TABLE' and table_schema in (" +
                                                 schemas + ")")) {
        const std::string name = row[0] + "." + row[1];
        counts[name] = std::stoull(queryValue(connection, "select count(*) from " + name));
    }
    return counts;
}

// The tables a set of options empties, qualified by the database they are in.
std::set<std::string> emptiedTables(const std::set<int>& options) {
    std::set<std::string> tables;
    for (int n : options)
        for (const auto& table : cleanupOption(n)->tables) tables.insert((n == 1 ? "account." : "my.") + table);
    return tables;
}

uint64_t globalStatus(const ConnectionPtr& connection, const std::string& name) {
    return std::stoull(query(connection, "show global status like '" + name + "'").at(0).at(1));
}

const std::string kClosing = gbk("清理完成....\r\n");
const std::string kTagsDone = gbk("身份牌目录复位完成\r\n");
// The closing line of a run in which `failed` statements failed.
std::string notAllDone(int failed) {
    return gbk("清理没有全部完成：") + std::to_string(failed) + gbk("条语句执行失败，见上面的记录\r\n");
}

// Puts the demo rows back without building the tables again (which takes seconds each time): every
// row of both databases goes, then the demo data is loaded. The tables are the ones the test server
// was started with.
void restoreDemoRows(const ConnectionPtr& connection) {
    const Rows tables = query(connection, "select table_schema, table_name from information_schema.tables "
                                          "where table_type='BASE TABLE' and table_schema in ('account','my')");
    for (const auto& row : tables)
        if (!DatabaseSession::execute(connection, "delete from `" + row[0] + "`.`" + row[1] + "`"))
            throw std::runtime_error(connection->lastError());
    test::loadFixture("account", "account_demo.sql");
    test::loadFixture("my", "game_demo.sql");
}

class CleanupDb : public ::testing::Test {
protected:
    void SetUp() override {
        check = test::connectGame(checks);
        restoreDemoRows(check);
    }
    void TearDown() override {
        // The tool never drops anything; the tests clean up after themselves.
        for (const auto& database : backups)
            DatabaseSession::execute(check, "drop database if exists `" + database + "`");
        DatabaseSession::execute(check, "drop user if exists 'nocreate'@'127.0.0.1'");
        DatabaseSession::execute(check, "drop trigger if exists hold_dynanpc");
        // The next test, whichever it is, finds the demo rows the run emptied.
        if (check) restoreDemoRows(check);
    }

    CleanupResult run(const CleanupRequest& request, const std::function<void(const std::string&)>& onLine = {},
                      const std::atomic<bool>* cancel = nullptr) {
        log.clear();
        CleanupResult result = runCleanup(session, settings, request, cancel, [&](const std::string& line) {
            log.push_back(line);
            if (onLine) onLine(line);
        });
        backups.insert(backups.end(), result.backupDatabases.begin(), result.backupDatabases.end());
        return result;
    }

    DatabaseSession session;
    DatabaseSession checks;
    ConnectionSettings settings = test::serverSettings();
    ConnectionPtr check;
    std::vector<std::string> log;
    std::vector<std::string> backups;
};

} // namespace

// Every table of both databases is counted before and after: the ticked options' tables end empty,
// every other table keeps its rows. Options that share a table (3 and 8, 12 and 30, 28 and 29) each
// run; the log holds the option lines in table order whatever order they were ticked in.
TEST_F(CleanupDb, TickedOptionsEmptyExactlyTheirTables) {
    std::set<int> all;
    for (int n = 1; n <= kCleanupOptionCount; ++n) all.insert(n);
    const std::vector<std::set<int>> cases = {{2}, {7}, {23}, {1}, {22, 21}, {30, 29, 28, 12, 8, 3}, all};
    for (const auto& ticked : cases) {
        SCOPED_TRACE("options " + testing::PrintToString(ticked));
        restoreDemoRows(check);
        const Counts before = rowCounts(check);
        const auto emptied = emptiedTables(ticked);
        for (const auto& table : emptied) {
            if (table == "my.ccq_eudemon_timeout") continue;
            ASSERT_GT(before.at(table), 0u) << table << " has no demo rows";
        }

        CleanupResult result = run({ticked, false});

        EXPECT_EQ(result.end, CleanupEnd::Done);
        EXPECT_EQ(result.failedStatements, ticked.count(25) ? 1 : 0);
        Counts expected = before;
        for (const auto& table : emptied)
            if (expected.count(table)) expected[table] = 0;
        EXPECT_EQ(rowCounts(check), expected);

        std::vector<std::string> optionLines;
        for (const auto& line : log)
            if (line.rfind("    ", 0) != 0) optionLines.push_back(line);
        std::vector<std::string> wanted;
        for (int n : ticked) wanted.push_back(cleanupOption(n)->logLine);
        wanted.push_back(ticked.count(25) ? notAllDone(1) : kClosing);
        wanted.push_back(kTagsDone);
        EXPECT_EQ(optionLines, wanted);
    }
}

// The missing table of option 25 is reported with the server's own words right after the option's
// line, the option's other tables are still emptied, and the closing line counts the failure instead of
// saying the cleanup is done.
TEST_F(CleanupDb, MissingTableIsLoggedAndTheOptionsOtherTablesStillEmpty) {
    const Counts before = rowCounts(check);
    CleanupResult result = run({{25}, false});

    EXPECT_EQ(result.end, CleanupEnd::Done);
    EXPECT_EQ(result.failedStatements, 1);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], gbk("正在清理玩家快捷键......\r\n"));
    EXPECT_EQ(log[1].rfind(gbk("    ccq_eudemon_timeout 清理失败："), 0), 0u) << log[1];
    EXPECT_NE(log[1].find("ccq_eudemon_timeout' doesn't exist\r\n"), std::string::npos) << log[1];
    EXPECT_EQ(log[2], notAllDone(1));
    EXPECT_EQ(log[3], kTagsDone);

    const Counts after = rowCounts(check);
    for (const char* table : {"my.cq_eudemon_auxrbn_rqr", "my.cq_eudemon_pk_type", "my.cq_eudemon_prize_list"})
        EXPECT_EQ(after.at(table), 0u) << table;
    EXPECT_EQ(after.at("my.cq_eudemon_timeout"), before.at("my.cq_eudemon_timeout"));
}

// Every dynamic NPC that a character owns gets owner id 0 and its default owner name back; one that
// is already unowned keeps its row. The join runs once, one UPDATE per default owner name, and the
// name reaches the server escaped (a quote, and 錦 whose second byte is a backslash). Clearing the
// characters in the same run does not stop the reset.
TEST_F(CleanupDb, IdentityTagResetFreesOwnedNpcsOnceWithEscapedNames) {
    const std::string awkward = "O'\xE5\x5C";
    for (const std::set<int>& ticked : {std::set<int>{16}, std::set<int>{7, 16}}) {
        SCOPED_TRACE("options " + testing::PrintToString(ticked));
        restoreDemoRows(check);
        ASSERT_TRUE(DatabaseSession::execute(
            check, "insert into cq_dynanpc (id, name, ownerid, owner_name, default_owner_name) values "
                   "(20005, 'flag', 10000002, 'x', X'" +
                       hex(awkward) + "')"));
        const uint64_t selects = globalStatus(check, "Com_select");
        const uint64_t updates = globalStatus(check, "Com_update");

        CleanupResult result = run({ticked, false});

        EXPECT_EQ(result.end, CleanupEnd::Done);
        EXPECT_EQ(result.failedStatements, 0);
        EXPECT_EQ(globalStatus(check, "Com_select") - selects, 1u);
        EXPECT_EQ(globalStatus(check, "Com_update") - updates, 3u); // 落霞城守军, 龙族, O'錦
        const Rows npcs = query(check, "select id, ownerid, hex(owner_name) from cq_dynanpc order by id");
        const Rows expected = {{"20001", "0", hex(gbk("落霞城守军"))},
                               {"20002", "0", hex(gbk("落霞城守军"))},
                               {"20003", "0", hex(gbk("龙族"))},
                               {"20004", "0", hex(gbk("守护者"))},
                               {"20005", "0", hex(awkward)}};
        EXPECT_EQ(npcs, expected);
    }
}

// The server refuses the identity-tag reset's updates (as a game server's trigger might): each refusal
// is logged with the server's words, and neither the cleanup nor the reset closes as done.
TEST_F(CleanupDb, RefusedIdentityTagResetIsNotLoggedAsDone) {
    ASSERT_TRUE(DatabaseSession::execute(check,
                                         "create trigger hold_dynanpc before update on cq_dynanpc for each row "
                                         "signal sqlstate '45000' set message_text = 'held by the game server'"));
    CleanupResult result = run({{16}, false});

    EXPECT_EQ(result.end, CleanupEnd::Done);
    EXPECT_EQ(result.failedStatements, 2); // 落霞城守军, 龙族
    const std::string refused = gbk("    cq_dynanpc 清理失败：held by the game server\r\n");
    EXPECT_EQ(log, (std::vector<std::string>{gbk("正在清理城堡数据......\r\n"), refused, refused, notAllDone(2),
                                             gbk("身份牌目录复位没有完成\r\n")}));
    EXPECT_EQ(queryValue(check, "select count(*) from cq_dynanpc where ownerid=0"), "1");
}

// With the backup ticked, every table about to lose rows is copied whole into <database>_bak_<time>
// on the same server before the first delete: same rows, same checksum. A table that does not exist
// is skipped and said so; tables no option touches are not copied.
TEST_F(CleanupDb, BackupHoldsEveryRowTheRunRemoves) {
    const std::set<int> ticked = {1, 2, 16, 25, 28, 29};
    const std::vector<std::string> accountTables = {"account"};
    const std::vector<std::string> gameTables = {"cq_item",
                                                 "cq_castleitem",
                                                 "cq_castlemap",
                                                 "cq_dynanpc",
                                                 "cq_eudemon_auxrbn_rqr",
                                                 "cq_eudemon_pk_type",
                                                 "cq_eudemon_prize_list",
                                                 "cq_gm_checkpunish",
                                                 "cq_gmpw",
                                                 "cq_gm_assistant"};
    auto checksums = [&](const std::string& schema, const std::vector<std::string>& tables) {
        std::map<std::string, std::pair<std::string, std::string>> sums; // table → rows, checksum
        for (const auto& table : tables) {
            const std::string name = "`" + schema + "`.`" + table + "`";
            sums[table] = {queryValue(check, "select count(*) from " + name),
                           query(check, "checksum table " + name).at(0).at(1)};
        }
        return sums;
    };
    const auto accountBefore = checksums("account", accountTables);
    const auto gameBefore = checksums("my", gameTables);

    CleanupResult result = run({ticked, true});

    EXPECT_EQ(result.end, CleanupEnd::Done);
    ASSERT_EQ(result.backupDatabases.size(), 2u);
    const std::string& accountBackup = result.backupDatabases[0];
    const std::string& gameBackup = result.backupDatabases[1];
    EXPECT_TRUE(std::regex_match(accountBackup, std::regex("account_bak_[0-9]{8}_[0-9]{6}")));
    EXPECT_EQ(gameBackup, "my" + accountBackup.substr(7));

    EXPECT_EQ(checksums(accountBackup, accountTables), accountBefore);
    EXPECT_EQ(checksums(gameBackup, gameTables), gameBefore);
    for (const auto& [table, sum] : gameBefore) EXPECT_NE(sum.first, "0") << table;
    EXPECT_EQ(rowCounts(check, "'" + gameBackup + "'").size(), gameTables.size());
    EXPECT_EQ(queryValue(check, "select count(*) from cq_item"), "0");

    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0], gbk("正在备份账号数据库 account 到 ") + accountBackup + "......\r\n");
    EXPECT_EQ(log[1], gbk("正在备份游戏数据库 my 到 ") + gameBackup + "......\r\n");
    EXPECT_EQ(log[2], gbk("    表 ccq_eudemon_timeout 不存在，未备份\r\n"));
    EXPECT_EQ(log[3], gbk("备份完成，备份数据库：") + accountBackup + gbk("、") + gameBackup + "\r\n");
    EXPECT_EQ(log[4], gbk("正在清理账号......\r\n"));
}

// The run as a user who may empty both databases and make the account backup; in the game database's
// backup it may do only what `gameBackupGrants` allows ("" nothing, "create": make tables, not fill them).
void useUserWithoutGameBackup(const ConnectionPtr& check, ConnectionSettings& settings,
                              const std::string& gameBackupGrants) {
    // The test server's user may create users but not grant; the grants go into the privilege table.
    std::vector<std::string> statements = {
        "create user 'nocreate'@'127.0.0.1' identified by 'nocreate'",
        "insert into mysql.db (Host, Db, User, Select_priv, Insert_priv, Update_priv, Delete_priv) values "
        "('127.0.0.1', 'my', 'nocreate', 'Y', 'Y', 'Y', 'Y'), "
        "('127.0.0.1', 'account', 'nocreate', 'Y', 'Y', 'Y', 'Y')",
        "insert into mysql.db (Host, Db, User, Select_priv, Insert_priv, Create_priv) values "
        "('127.0.0.1', 'account\\\\_bak\\\\_%', 'nocreate', 'Y', 'Y', 'Y')",
    };
    if (gameBackupGrants == "create")
        statements.push_back("insert into mysql.db (Host, Db, User, Select_priv, Create_priv) values "
                             "('127.0.0.1', 'my\\\\_bak\\\\_%', 'nocreate', 'Y', 'Y')");
    statements.push_back("flush privileges");
    for (const auto& sql : statements)
        ASSERT_TRUE(DatabaseSession::execute(check, sql)) << sql << ": " << check->lastError();
    settings[SettingKey::AccSQLUser] = "nocreate";
    settings[SettingKey::AccSQLPass] = "nocreate";
}

// A user who may empty the tables but may not create the game database's backup: the account backup
// is made, the game one is refused, and not one row of either database is deleted.
TEST_F(CleanupDb, FailedBackupDeletesNothing) {
    useUserWithoutGameBackup(check, settings, "");
    const Counts before = rowCounts(check);

    CleanupResult result = run({{1, 2, 7}, true});

    EXPECT_EQ(result.end, CleanupEnd::BackupFailed);
    EXPECT_EQ(rowCounts(check), before);
    ASSERT_EQ(result.backupDatabases.size(), 1u); // the account copy stays, for the operator to drop
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2].rfind(gbk("备份失败，无法建立数据库 my_bak_"), 0), 0u) << log[2];
    EXPECT_NE(log[2].find("Access denied"), std::string::npos) << log[2];
    EXPECT_EQ(log[3], gbk("没有删除任何数据......\r\n"));
    EXPECT_TRUE(result.message.empty());
}

std::string incompleteBackupLine(const std::string& database) {
    return gbk("备份数据库 ") + database + gbk(" 不完整，不能用来恢复数据；它留在服务器上，可以手动删除\r\n");
}

// A game backup that fails after its database was made (its tables may be created, not filled): the
// half-made database stays on the server, and the log names it as incomplete before it says that
// nothing was deleted. The account backup, whole, is not called incomplete.
TEST_F(CleanupDb, BackupThatFailsPartWayIsNamedIncompleteAndKept) {
    useUserWithoutGameBackup(check, settings, "create");
    const Counts before = rowCounts(check);

    CleanupResult result = run({{1, 2, 7}, true});

    EXPECT_EQ(result.end, CleanupEnd::BackupFailed);
    EXPECT_EQ(rowCounts(check), before);
    ASSERT_EQ(result.backupDatabases.size(), 2u);
    const std::string& partial = result.backupDatabases[1];
    EXPECT_EQ(queryValue(check, "select count(*) from information_schema.schemata where schema_name='" + partial + "'"),
              "1");
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[2].rfind(gbk("备份失败，无法复制表 cq_item："), 0), 0u) << log[2];
    EXPECT_EQ(log[3], incompleteBackupLine(partial));
    EXPECT_EQ(log[4], gbk("没有删除任何数据......\r\n"));
}

// Both databases are opened before anything is touched: the account option, which runs first, does
// not run when the game database cannot be opened, and the operator is told why.
TEST_F(CleanupDb, DatabaseThatCannotBeOpenedStopsTheRunBeforeAnyDelete) {
    settings[SettingKey::MsgSQLDB] = "no_such_db";
    const Counts before = rowCounts(check);

    CleanupResult result = run({{1, 2, 7}, true});

    EXPECT_EQ(result.end, CleanupEnd::NoConnection);
    EXPECT_EQ(result.message, gbk("游戏数据库 no_such_db 连接失败，清理没有执行，没有删除任何数据"));
    EXPECT_EQ(log, std::vector<std::string>{result.message + "......\r\n"});
    EXPECT_TRUE(result.backupDatabases.empty());
    EXPECT_EQ(rowCounts(check), before);
}

// The cancel flag (raised when the window closes) stops the run before its next step: an option that
// has started finishes, later ones do not run, and the log says the run was stopped instead of done.
TEST_F(CleanupDb, CancelStopsBeforeTheNextStep) {
    struct Case {
        bool backup;
        std::string raiseOn; // the log line on which the flag goes up
        bool itemsEmptied;
        std::string lastLine;
    };
    const Case cases[] = {
        {false, gbk("正在清理人物物品......\r\n"), true, gbk("清理已中止，其后的选项没有执行......\r\n")},
        {true, gbk("正在备份游戏数据库 my 到 "), false, gbk("备份已取消，没有删除任何数据......\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(gbkToUtf8(c.raiseOn));
        restoreDemoRows(check);
        const Counts before = rowCounts(check);
        std::atomic<bool> cancel{false};
        CleanupResult result = run(
            {{2, 7}, c.backup}, [&](const std::string& line) { cancel = cancel || line.rfind(c.raiseOn, 0) == 0; },
            &cancel);

        EXPECT_EQ(result.end, CleanupEnd::Cancelled);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.lastLine);
        // A backup stopped before its tables were copied is named as incomplete.
        if (c.backup) {
            ASSERT_GE(log.size(), 2u);
            ASSERT_FALSE(result.backupDatabases.empty());
            EXPECT_EQ(log[log.size() - 2], incompleteBackupLine(result.backupDatabases.back()));
        }
        Counts expected = before;
        if (c.itemsEmptied) expected["my.cq_item"] = 0;
        EXPECT_EQ(rowCounts(check), expected);
    }
}

// Figures for one run over about a million rows in the ticked tables: backup and wipe timed apart.
// Set ORVANE_CLEANUP_TIMING=1 to run it; it adds rows to the test database and prints the times.
class CleanupTiming : public CleanupDb {
protected:
    void SetUp() override {
        if (!std::getenv("ORVANE_CLEANUP_TIMING")) GTEST_SKIP() << "set ORVANE_CLEANUP_TIMING=1 to time a large run";
        CleanupDb::SetUp();
    }
};

TEST_F(CleanupTiming, BackupAndWipeOverAMillionRows) {
    for (const char* sql : {
             "insert into cq_item (type, owner_id, player_id, amount, amount_limit, position) "
             "select 410050, 10000001 + seq % 8, 10000001 + seq % 8, 100, 100, 50 from seq_1_to_400000",
             "insert into cq_magic (ownerid, type, level, exp) "
             "select 10000001 + seq % 8, 1000 + seq % 50, seq % 10, seq from seq_1_to_300000",
             "insert into cq_statistic (player_id, event_type, data1, data2, timestamp) "
             "select 10000001 + seq % 8, seq % 20, seq, 0, 1717300000 + seq from seq_1_to_300000",
         })
        ASSERT_TRUE(DatabaseSession::execute(check, sql)) << check->lastError();
    const std::set<int> ticked = {2, 6, 17};
    uint64_t rows = 0;
    for (const auto& table : emptiedTables(ticked))
        rows += std::stoull(queryValue(check, "select count(*) from " + table));

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto wipeStart = start;
    CleanupResult result = run({ticked, true}, [&](const std::string& line) {
        if (line == cleanupOption(2)->logLine) wipeStart = Clock::now();
    });
    const auto end = Clock::now();

    ASSERT_EQ(result.end, CleanupEnd::Done);
    EXPECT_EQ(result.failedStatements, 0);
    auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    std::cout << "cleanup of " << rows << " rows: backup " << ms(wipeStart - start) << " ms, wipe "
              << ms(end - wipeStart) << " ms, total " << ms(end - start) << " ms\n";
}
