#include "maintenance/CleanupRun.h"

#include "core/Gbk.h"
#include "journal/JournaledWrite.h"

#include <mysql.h>

#include <algorithm>
#include <mysqld_error.h>

namespace orvane {

namespace {

constexpr const char* kIdentityTagJoin = "select * from cq_user,cq_dynanpc where cq_user.id=cq_dynanpc.ownerid";
constexpr const char* kIdentityTagTable = "cq_dynanpc";

const std::string kCrLf = "\r\n";

SettingKey databaseKey(CleanupDatabase database) {
    return database == CleanupDatabase::Account ? SettingKey::MsgSQLDC : SettingKey::MsgSQLDB;
}

// Where a database's state sits in the run's per-database arrays.
int slotOf(CleanupDatabase database) { return database == CleanupDatabase::Account ? 0 : 1; }

const std::string& databaseLabel(CleanupDatabase database) {
    return database == CleanupDatabase::Account ? gbk("账号数据库") : gbk("游戏数据库");
}

// `name` with the backquotes an identifier needs; a backquote inside is doubled.
std::string quoteIdentifier(std::string_view name) {
    std::string out = "`";
    for (char c : name) {
        out.push_back(c);
        if (c == '`') out.push_back('`');
    }
    out.push_back('`');
    return out;
}

std::string joined(const std::vector<std::string>& items, const std::string& separator) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

// A backup stopped part-way stays on the server (a dropped database cannot be brought back, and it costs
// nothing to drop by hand); the log names it, so that nobody takes it for a good backup later.
std::string incompleteBackupLine(const std::string& target) {
    return gbk("备份数据库 ") + target + gbk(" 不完整，不能用来恢复数据；它留在服务器上，可以手动删除") + kCrLf;
}

bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

std::vector<const CleanupOption*> tickedOptions(const CleanupRequest& request) {
    std::vector<const CleanupOption*> ticked;
    for (const auto& option : cleanupOptions())
        if (request.options.count(option.number)) ticked.push_back(&option);
    return ticked;
}

// The tables a database is about to lose, each once, in the order they are first emptied. cq_dynanpc
// is rewritten rather than emptied by the identity-tag reset; a copy of it belongs to the way back too.
std::vector<std::string> tablesToSave(const std::vector<const CleanupOption*>& ticked, CleanupDatabase database) {
    std::vector<std::string> tables;
    auto add = [&](const std::string& table) {
        if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
    };
    for (const CleanupOption* option : ticked) {
        if (option->database != database) continue;
        for (const auto& table : option->tables) add(table);
        if (option->resetsIdentityTags) add(kIdentityTagTable);
    }
    return tables;
}

// One run's state: the connections it holds, what it logs and counts.
class Cleanup {
public:
    Cleanup(DatabaseSession& session, const ConnectionSettings& settings, const std::atomic<bool>* cancel,
            const CleanupLogSink& log)
        : m_session(session), m_settings(settings), m_cancel(cancel), m_log(log) {}

    CleanupResult run(const CleanupRequest& request);

private:
    struct Target {
        CleanupDatabase database;
        ConnectionPtr connection;
    };

    void write(const std::string& line) {
        if (m_log) m_log(line);
    }
    ConnectionPtr& connectionFor(CleanupDatabase database) {
        return database == CleanupDatabase::Account ? m_account : m_game;
    }
    bool openDatabases(const std::vector<const CleanupOption*>& ticked);
    bool backUp(const std::vector<const CleanupOption*>& ticked);
    bool journalBackup(CleanupDatabase database, const std::string& target);
    bool copyTable(const ConnectionPtr& connection, const std::string& source, const std::string& target,
                   const std::string& table);
    void readIdentityTags();
    void runOption(const CleanupOption& option);
    void resetIdentityTags();
    void runStatement(CleanupDatabase database, const std::string& statement, std::string_view table);
    void failed(CleanupDatabase database, const std::string& statement, const std::string& error);
    CleanupResult stop(CleanupEnd end, const std::string& why);
    CleanupResult ended();

    DatabaseSession& m_session;
    const ConnectionSettings& m_settings;
    const std::atomic<bool>* m_cancel;
    const CleanupLogSink& m_log;
    ConnectionPtr m_account;
    ConnectionPtr m_game;
    CleanupResult m_result;

    // The journal's entry of each database's backup (0: none; account and game data in one database
    // share one), and the statements that failed on it, each with the server's error.
    int64_t m_entries[2] = {0, 0};
    std::vector<std::string> m_failures[2];
    bool m_resetFailed = false; // a statement of the identity-tag reset failed

    // The identity-tag reset: the default owner names of the NPCs that characters own, read before
    // the first delete so that clearing cq_user in the same run does not hide them.
    bool m_tagsRead = false;
    std::string m_tagError;
    std::vector<std::string> m_defaultOwners;
};

CleanupResult Cleanup::run(const CleanupRequest& request) {
    const auto ticked = tickedOptions(request);
    if (!ticked.empty()) {
        if (!openDatabases(ticked)) return m_result;
        if (request.backup && !backUp(ticked)) return ended();
        if (cancelled(m_cancel)) {
            stop(CleanupEnd::Cancelled, gbk("清理已取消，没有删除任何数据"));
            return ended();
        }
        auto resets = [](const CleanupOption* o) { return o->resetsIdentityTags; };
        if (std::any_of(ticked.begin(), ticked.end(), resets)) readIdentityTags();
        for (const CleanupOption* option : ticked) {
            if (cancelled(m_cancel)) {
                stop(CleanupEnd::Cancelled, gbk("清理已中止，其后的选项没有执行"));
                return ended();
            }
            runOption(*option);
        }
    }
    // A run with failures never closes as done: the operator reads the last lines first.
    if (m_result.failedStatements == 0)
        write(gbk("清理完成....") + kCrLf);
    else
        write(gbk("清理没有全部完成：") + std::to_string(m_result.failedStatements) +
              gbk("条语句执行失败，见上面的记录") + kCrLf);
    write((m_resetFailed ? gbk("身份牌目录复位没有完成") : gbk("身份牌目录复位完成")) + kCrLf);
    return ended();
}

// Each backup's entry records how the wipe after it went: Done, or Failed naming every statement that
// failed on its database with the server's error.
CleanupResult Cleanup::ended() {
    const std::shared_ptr<Journal> journal = m_session.journal();
    for (int d = 0; d < 2 && journal; ++d) {
        const int64_t id = m_entries[d];
        if (id == 0) continue;
        std::vector<std::string> failures = m_failures[d];
        // One backup of both databases: its entry carries the failures of both.
        for (int other = d + 1; other < 2; ++other) {
            if (m_entries[other] != id) continue;
            failures.insert(failures.end(), m_failures[other].begin(), m_failures[other].end());
            m_entries[other] = 0;
        }
        std::string error;
        const JournalOutcome outcome = failures.empty() ? JournalOutcome::Done : JournalOutcome::Failed;
        if (!journal->finish(id, outcome, 0, joined(failures, gbk("；")), {}, error))
            write(gbk("清理的结果没能写进操作记录（") + kJournalFileName + ": " + error + gbk("）") + kCrLf);
    }
    return m_result;
}

CleanupResult Cleanup::stop(CleanupEnd end, const std::string& why) {
    write(why + "......" + kCrLf);
    m_result.end = end;
    return m_result;
}

bool Cleanup::openDatabases(const std::vector<const CleanupOption*>& ticked) {
    for (CleanupDatabase database : {CleanupDatabase::Account, CleanupDatabase::Game}) {
        auto uses = [database](const CleanupOption* o) { return o->database == database; };
        if (std::none_of(ticked.begin(), ticked.end(), uses)) continue;
        ConnectionPtr& connection = connectionFor(database);
        connection = m_session.openConnection(m_settings, SettingKey::AccSQLHost, databaseKey(database));
        if (!connection) {
            m_result.message = databaseLabel(database) + " " + m_settings[databaseKey(database)] +
                               gbk(" 连接失败，清理没有执行，没有删除任何数据");
            stop(CleanupEnd::NoConnection, m_result.message);
            return false;
        }
    }
    return true;
}

bool Cleanup::backUp(const std::vector<const CleanupOption*>& ticked) {
    std::time_t now = std::time(nullptr);
    for (CleanupDatabase database : {CleanupDatabase::Account, CleanupDatabase::Game}) {
        const auto tables = tablesToSave(ticked, database);
        if (tables.empty()) continue;
        const ConnectionPtr& connection = connectionFor(database);
        const std::string& source = m_settings[databaseKey(database)];
        const std::string target = backupDatabaseName(source, now);
        // Account and game data may live in one database; then one backup holds both.
        const bool created = std::find(m_result.backupDatabases.begin(), m_result.backupDatabases.end(), target) ==
                             m_result.backupDatabases.end();
        if (created) {
            write(gbk("正在备份") + databaseLabel(database) + " " + source + gbk(" 到 ") + target + "......" + kCrLf);
            if (!DatabaseSession::execute(connection, "CREATE DATABASE " + quoteIdentifier(target))) {
                write(gbk("备份失败，无法建立数据库 ") + target + gbk("：") + connection->lastError() + kCrLf);
                stop(CleanupEnd::BackupFailed, gbk("没有删除任何数据"));
                return false;
            }
            m_result.backupDatabases.push_back(target);
        }
        for (const auto& table : tables) {
            if (cancelled(m_cancel)) {
                write(incompleteBackupLine(target));
                stop(CleanupEnd::Cancelled, gbk("备份已取消，没有删除任何数据"));
                return false;
            }
            if (!copyTable(connection, source, target, table)) return false;
        }
        if (created && !journalBackup(database, target)) return false;
        // Account and game data in one database: the one backup's entry stands for both.
        if (!created) m_entries[slotOf(database)] = m_entries[slotOf(CleanupDatabase::Account)];
    }
    write(gbk("备份完成，备份数据库：") + joined(m_result.backupDatabases, gbk("、")) + kCrLf);
    return true;
}

// The wipe is not journaled row by row: its backup is the way back, and the journal names it. The entry
// is begun before the first delete and finished with the wipe's outcome. A journal that cannot be
// written stops the run before the first delete, as a failed backup does.
bool Cleanup::journalBackup(CleanupDatabase database, const std::string& target) {
    const std::shared_ptr<Journal> journal = m_session.journal();
    if (!journal || !journal->enabled()) return true;
    std::string error;
    const int64_t id =
        journal->beginBackup(journalPlace(m_settings, SettingKey::AccSQLHost, databaseKey(database)), target, error);
    if (id) {
        m_entries[slotOf(database)] = id;
        return true;
    }
    m_result.message =
        gbk("操作记录无法写入（") + kJournalFileName + ": " + error + gbk("），清理没有执行，没有删除任何数据");
    stop(CleanupEnd::BackupFailed, m_result.message);
    return false;
}

bool Cleanup::copyTable(const ConnectionPtr& connection, const std::string& source, const std::string& target,
                        const std::string& table) {
    const std::string from = quoteIdentifier(source) + "." + quoteIdentifier(table);
    const std::string to = quoteIdentifier(target) + "." + quoteIdentifier(table);
    if (!DatabaseSession::execute(connection, "CREATE TABLE " + to + " LIKE " + from)) {
        if (mysql_errno(connection->handle()) == ER_NO_SUCH_TABLE) {
            write(gbk("    表 ") + table + gbk(" 不存在，未备份") + kCrLf);
            return true;
        }
    } else if (DatabaseSession::execute(connection, "INSERT INTO " + to + " SELECT * FROM " + from)) {
        return true;
    }
    write(gbk("备份失败，无法复制表 ") + table + gbk("：") + connection->lastError() + kCrLf);
    write(incompleteBackupLine(target));
    stop(CleanupEnd::BackupFailed, gbk("没有删除任何数据"));
    return false;
}

void Cleanup::readIdentityTags() {
    m_tagsRead = DatabaseSession::execute(m_game, kIdentityTagJoin);
    ResultPtr result = m_tagsRead ? m_session.storeResult(m_game) : nullptr;
    if (!result) {
        m_tagsRead = false;
        m_tagError = m_game->lastError();
        return;
    }
    for (uint64_t i = 0; i < result->rowCount(); ++i) {
        std::string name;
        DatabaseSession::readField(result, "default_owner_name", name);
        // NPCs that share a default owner are all reset by one statement.
        if (std::find(m_defaultOwners.begin(), m_defaultOwners.end(), name) == m_defaultOwners.end())
            m_defaultOwners.push_back(std::move(name));
        result->nextRow();
    }
    m_session.freeResult(result);
}

void Cleanup::runOption(const CleanupOption& option) {
    write(option.logLine);
    for (std::size_t i = 0; i < option.statements.size(); ++i)
        runStatement(option.database, option.statements[i], option.tables[i]);
    if (option.resetsIdentityTags) resetIdentityTags();
}

void Cleanup::resetIdentityTags() {
    if (!m_tagsRead) {
        write(gbk("    读取 cq_user,cq_dynanpc 失败：") + m_tagError + kCrLf);
        failed(CleanupDatabase::Game, kIdentityTagJoin, m_tagError);
        m_resetFailed = true;
        return;
    }
    const int before = m_result.failedStatements;
    for (const auto& name : m_defaultOwners) {
        const std::string owner = DatabaseSession::escape(m_game, name);
        runStatement(CleanupDatabase::Game,
                     "UPDATE `cq_dynanpc` SET `ownerid`='0',`owner_name`='" + owner + "' WHERE(`default_owner_name`='" +
                         owner + "')",
                     kIdentityTagTable);
    }
    m_resetFailed = m_resetFailed || m_result.failedStatements != before;
}

void Cleanup::runStatement(CleanupDatabase database, const std::string& statement, std::string_view table) {
    const ConnectionPtr& connection = connectionFor(database);
    if (DatabaseSession::execute(connection, statement)) return;
    const std::string error = connection->lastError();
    write(gbk("    ") + std::string(table) + gbk(" 清理失败：") + error + kCrLf);
    failed(database, statement, error);
}

void Cleanup::failed(CleanupDatabase database, const std::string& statement, const std::string& error) {
    ++m_result.failedStatements;
    m_failures[slotOf(database)].push_back(statement + gbk("：") + error);
}

} // namespace

CleanupResult runCleanup(DatabaseSession& session, const ConnectionSettings& settings, const CleanupRequest& request,
                         const std::atomic<bool>* cancel, const CleanupLogSink& log) {
    return Cleanup(session, settings, cancel, log).run(request);
}

std::string cleanupQuestion(const CleanupRequest& request, const ConnectionSettings& settings) {
    const auto ticked = tickedOptions(request);
    std::string text = gbk("确定要清理以下数据吗？删除后不能撤销。") + "\n";
    std::vector<std::string> backups;
    for (CleanupDatabase database : {CleanupDatabase::Account, CleanupDatabase::Game}) {
        bool first = true;
        for (const CleanupOption* option : ticked) {
            if (option->database != database) continue;
            if (first) {
                const std::string& name = settings[databaseKey(database)];
                text += "\n" + databaseLabel(database) + " " + name + gbk("：") + "\n";
                std::string backup = name + gbk("_bak_日期_时间");
                if (std::find(backups.begin(), backups.end(), backup) == backups.end()) backups.push_back(backup);
                first = false;
            }
            std::string detail = joined(option->tables, gbk("、"));
            if (option->resetsIdentityTags) detail += gbk("，身份牌复位");
            text += "    " + option->caption + gbk("（") + detail + gbk("）") + "\n";
        }
    }
    text += "\n";
    if (request.backup)
        text += gbk("清理前先把这些表备份到新数据库 ") + joined(backups, gbk("、")) + gbk("。");
    else
        text += gbk("没有勾选清理前备份，删除的数据将无法恢复！");
    return text;
}

std::string backupDatabaseName(std::string_view database, std::time_t when) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    return std::string(database) + "_bak_" + stamp;
}

} // namespace orvane
