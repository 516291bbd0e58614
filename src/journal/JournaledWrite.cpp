#include "journal/JournaledWrite.h"

#include "core/Gbk.h"

#include <algorithm>
#include <cctype>

namespace orvane {

namespace {

std::string identifier(std::string_view name) {
    std::string out = "`";
    for (char c : name) {
        out += c;
        if (c == '`') out += '`';
    }
    return out + '`';
}

std::optional<JournalKind> statementKind(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++])));
    if (word == "update") return JournalKind::Update;
    if (word == "delete") return JournalKind::Delete;
    if (word == "insert") return JournalKind::Insert;
    return std::nullopt;
}

// The rows of a select, every column by name with its exact bytes; nothing when the select failed.
std::optional<std::vector<ImageRow>> selectRows(const ConnectionPtr& connection, const std::string& sql) {
    if (!DatabaseSession::execute(connection, sql)) return std::nullopt;
    // A session of its own, so the caller's current result stays what it was.
    DatabaseSession scratch;
    ResultPtr result = scratch.storeResult(connection);
    if (!result) return std::nullopt;
    std::vector<ImageRow> rows;
    rows.reserve(result->rowCount());
    for (uint64_t r = 0; r < result->rowCount(); ++r, result->nextRow()) {
        ImageRow row;
        row.reserve(result->fieldCount());
        for (unsigned c = 0; c < result->fieldCount(); ++c) {
            std::string_view bytes;
            bool isNull = false;
            result->cell(static_cast<int>(c), bytes, isNull);
            row.push_back({result->fieldName(c), isNull ? std::nullopt : std::optional<std::string>(bytes)});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::vector<std::string>> primaryKey(const ConnectionPtr& connection, std::string_view table) {
    auto rows = selectRows(connection, "SHOW KEYS FROM " + identifier(table) + " WHERE Key_name='PRIMARY'");
    if (!rows) return std::nullopt;
    std::vector<std::string> columns;
    for (const auto& row : *rows)
        for (const auto& cell : row)
            if (cell.name == "Column_name" && cell.value) columns.push_back(*cell.value);
    return columns;
}

bool hasColumns(const ImageRow& row, const std::vector<std::string>& names) {
    return std::all_of(names.begin(), names.end(), [&](const auto& name) { return imageValue(row, name) != nullptr; });
}

std::string literal(const ConnectionPtr& connection, const std::optional<std::string>& value) {
    return value ? "'" + DatabaseSession::escape(connection, *value) + "'" : std::string("NULL");
}

// `k1`='v1' AND `k2`='v2' for one row; empty when the row lacks a key column.
std::string keyCondition(const ConnectionPtr& connection, const std::vector<std::string>& keys, const ImageRow& row) {
    std::string sql;
    for (const auto& key : keys) {
        auto* value = imageValue(row, key);
        if (!value) return {};
        if (!sql.empty()) sql += " AND ";
        sql += identifier(key) + (*value ? "=" + literal(connection, *value) : std::string(" IS NULL"));
    }
    return sql;
}

// "id=12" for the page; several rows apart by "; ".
std::string keyText(const std::vector<std::string>& keys, const std::vector<ImageRow>& rows) {
    std::string text;
    for (const auto& row : rows) {
        if (!text.empty()) text += "; ";
        for (std::size_t k = 0; k < keys.size(); ++k) {
            auto* value = imageValue(row, keys[k]);
            if (k) text += ", ";
            text += keys[k] + "=" + (value && *value ? **value : std::string("NULL"));
        }
    }
    return text;
}

std::string journalUnwritable(const std::string& error) {
    return gbk("操作记录无法写入（") + kJournalFileName + ": " + error + gbk("），这次操作没有执行。");
}

WriteOutcome send(const ConnectionPtr& connection, const std::string& statement) {
    WriteOutcome outcome;
    if (DatabaseSession::execute(connection, statement)) {
        outcome.status = WriteStatus::Done;
        outcome.matched = DatabaseSession::matchedRows(connection);
    } else if (connection) {
        outcome.serverError = connection->lastError();
    }
    return outcome;
}

WriteOutcome writeJournaled(Journal& journal, const ConnectionPtr& connection, const JournalPlace& place,
                            const JournaledStatement& write, int64_t undoes) {
    if (!journal.enabled()) return send(connection, write.statement);

    auto kind = statementKind(write.statement);
    if (!kind || write.condition.empty())
        return {WriteStatus::Refused, 0, {}, gbk("只能记录按条件修改或删除行的语句，这次操作没有执行。"), 0};
    if (!connection) return {};

    // The game server writes the same tables while the tool works: the rows stay locked from the read
    // before to the read after, so the two images are exactly what this statement found and left.
    // (Tables without transactions simply run the same statements unlocked.)
    if (!DatabaseSession::execute(connection, "START TRANSACTION"))
        return {WriteStatus::Failed, 0, connection->lastError(), {}, 0};
    auto failed = [&](WriteOutcome outcome) {
        DatabaseSession::execute(connection, "ROLLBACK");
        return outcome;
    };

    const std::string read = "SELECT * FROM " + identifier(write.table) + " WHERE " + write.condition + " FOR UPDATE";
    auto keys = journal.knownKey(place, write.table);
    auto before = selectRows(connection, read);
    // A key remembered from before that the table no longer has is looked up again.
    if (before && keys && !before->empty() && !hasColumns(before->front(), *keys)) keys.reset();
    if (before && !keys && (keys = primaryKey(connection, write.table))) journal.rememberKey(place, write.table, *keys);
    if (!before || !keys) return failed({WriteStatus::Failed, 0, connection->lastError(), {}, 0});

    JournalEntry entry;
    entry.place = place;
    entry.table = write.table;
    entry.condition = write.condition;
    entry.statement = write.statement;
    entry.kind = *kind;
    entry.undoes = undoes;
    entry.keyColumns = *keys;
    entry.key = keys->empty() || before->empty() ? write.condition : keyText(*keys, *before);
    entry.before = std::move(*before);

    std::string error;
    int64_t id = journal.begin(entry, error);
    if (!id) return failed({WriteStatus::Refused, 0, {}, journalUnwritable(error), 0});

    WriteOutcome outcome = send(connection, write.statement);
    outcome.entryId = id;

    // What the statement left, found again by the key (an update may change the columns its condition
    // names); a deleted row has nothing left to read.
    std::vector<ImageRow> after;
    if (outcome.ok() && *kind != JournalKind::Delete) {
        std::string where;
        if (!keys->empty())
            for (const auto& row : entry.before) {
                std::string one = keyCondition(connection, *keys, row);
                if (one.empty()) continue;
                where += (where.empty() ? "(" : " OR (") + one + ")";
            }
        if (where.empty()) where = write.condition;
        if (auto rows = selectRows(connection, "SELECT * FROM " + identifier(write.table) + " WHERE " + where))
            after = std::move(*rows);
    }
    if (!outcome.ok()) {
        DatabaseSession::execute(connection, "ROLLBACK");
    } else if (!DatabaseSession::execute(connection, "COMMIT")) {
        // Not committed is not written, whatever the statement answered.
        outcome = {WriteStatus::Failed, 0, connection->lastError(), {}, id};
        after.clear();
    }
    const auto state = outcome.ok() ? JournalOutcome::Done : JournalOutcome::Failed;
    if (!journal.finish(id, state, outcome.matched, outcome.serverError, after, error))
        outcome.message = gbk("操作已经发送到数据库，但结果没能写进操作记录：") + error;
    return outcome;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : gbk("、")) + name;
    return text;
}

void addChanged(std::vector<std::string>& names, const ImageRow& expected, const ImageRow& current) {
    for (const auto& cell : expected) {
        auto* now = imageValue(current, cell.name);
        if ((!now || *now != cell.value) && std::find(names.begin(), names.end(), cell.name) == names.end())
            names.push_back(cell.name);
    }
}

UndoPlan refuse(UndoPlan plan, const char* utf8) {
    plan.refusal = gbk(utf8);
    plan.steps.clear();
    return plan;
}

} // namespace

JournalPlace journalPlace(const ConnectionSettings& settings, SettingKey host, SettingKey database) {
    return {settings[host] + ":" + settings[SettingKey::AccSQLPort], settings[database]};
}

WriteOutcome journaledWrite(Journal& journal, const ConnectionPtr& connection, const JournalPlace& place,
                            const JournaledStatement& write) {
    return writeJournaled(journal, connection, place, write, 0);
}

Message journalMessage(std::string text) { return {std::move(text), gbk("工具提示"), MessageIcon::Error}; }

WriteOutcome sessionWrite(DatabaseSession& session, const ConnectionPtr& connection, const ConnectionSettings& settings,
                          SettingKey host, SettingKey database, const JournaledStatement& write) {
    const std::shared_ptr<Journal> journal = session.journal();
    if (!journal) return send(connection, write.statement);
    return journaledWrite(*journal, connection, journalPlace(settings, host, database), write);
}

UndoPlan planUndo(Journal& journal, DatabaseSession& session, const ConnectionSettings& settings, int64_t entryId) {
    UndoPlan plan;
    plan.entryId = entryId;
    std::string error;
    auto found = journal.entry(entryId, error);
    if (!found) {
        plan.refusal = error.empty() ? gbk("操作记录中没有这一条") : gbk("无法读取操作记录：") + error;
        return plan;
    }
    const JournalEntry& e = *found;
    if (e.kind == JournalKind::Backup) {
        plan.refusal = gbk("这是清理前的备份记录，数据请从备份库 ") + e.key + gbk(" 恢复");
        return plan;
    }
    if (e.outcome == JournalOutcome::Failed) return refuse(plan, "这次操作没有执行，无需撤销");
    if (e.keyColumns.empty()) return refuse(plan, "这张表没有主键，无法撤销");
    const auto& rows = e.kind == JournalKind::Insert ? e.after : e.before;
    if (rows.empty()) {
        if (e.kind == JournalKind::Insert) return refuse(plan, "这次恢复的结果没有记下，无法撤销");
        return refuse(plan, "这次操作没有找到任何行，无需撤销");
    }

    // The undo goes to the server and database the entry wrote to, and to no other.
    const JournalPlace current = journalPlace(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    if (current.server != e.place.server) return refuse(plan, "这条记录属于另一台数据库服务器，无法在这里撤销");
    ConnectionSettings target = settings;
    target[SettingKey::MsgSQLDB] = e.place.database;
    plan.place = {current.server, e.place.database};
    plan.connection = session.openConnection(target, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    if (!plan.connection) return refuse(plan, "连接数据库失败，无法撤销");
    const ConnectionPtr& c = plan.connection;

    const bool outcomeKnown = e.outcome == JournalOutcome::Done;
    std::vector<std::string> restored; // columns a pending update puts back
    for (const ImageRow& row : rows) {
        const std::string where = keyCondition(c, e.keyColumns, row);
        if (where.empty()) return refuse(plan, "记录中缺少主键的值，无法撤销");
        auto now = selectRows(c, "SELECT * FROM " + identifier(e.table) + " WHERE " + where);
        if (!now) {
            plan.refusal = gbk("读取当前数据失败：") + c->lastError();
            plan.steps.clear();
            return plan;
        }
        const ImageRow* currentRow = now->empty() ? nullptr : &now->front();

        if (e.kind == JournalKind::Delete) {
            if (currentRow) return refuse(plan, "这一行现在仍然存在，无法恢复");
            std::string assignments;
            for (const auto& cell : row)
                assignments += (assignments.empty() ? "" : ",") + identifier(cell.name) + "=" + literal(c, cell.value);
            plan.steps.push_back({{e.table, where, "INSERT INTO " + identifier(e.table) + " SET " + assignments}});
            continue;
        }
        if (!currentRow) return refuse(plan, "这一行已经不存在，无法撤销");

        if (e.kind == JournalKind::Insert) {
            addChanged(plan.changedColumns, row, *currentRow);
            plan.steps.push_back({{e.table, where, "DELETE FROM " + identifier(e.table) + " WHERE " + where}});
            continue;
        }

        // An update puts back the columns it changed. Without its outcome on record, every column that
        // differs now from the before-image goes back.
        const ImageRow* after = outcomeKnown ? sameRecord(e.after, row, e.keyColumns) : currentRow;
        if (!after) return refuse(plan, "这次修改后的值没有记下，无法撤销");
        if (outcomeKnown) addChanged(plan.changedColumns, *after, *currentRow);
        std::string assignments;
        for (const auto& cell : row) {
            auto* left = imageValue(*after, cell.name);
            if (left && *left == cell.value) continue;
            assignments += (assignments.empty() ? "" : ",") + identifier(cell.name) + "=" + literal(c, cell.value);
            if (!outcomeKnown && std::find(restored.begin(), restored.end(), cell.name) == restored.end())
                restored.push_back(cell.name);
        }
        if (!assignments.empty())
            plan.steps.push_back(
                {{e.table, where, "UPDATE " + identifier(e.table) + " SET " + assignments + " WHERE " + where}});
    }
    if (plan.steps.empty()) return refuse(plan, "这次修改没有改变任何值，无需撤销");

    plan.question = gbk("确定要撤销这条记录吗？\n") + e.table + " " + e.key;
    if (!journal.undoneBy(entryId, error).empty()) plan.question += gbk("\n这条记录已经撤销过。");
    if (!plan.changedColumns.empty())
        plan.question += gbk("\n这一行在这次操作之后又被修改过，这些列的值已经不同：") + joined(plan.changedColumns) +
                         gbk("。\n撤销会覆盖这些修改。");
    if (!restored.empty())
        plan.question += gbk("\n这次修改的结果没有记下，将把这些列恢复为修改前的值：") + joined(restored) + gbk("。");
    return plan;
}

UndoOutcome runUndo(Journal& journal, const UndoPlan& plan) {
    UndoOutcome outcome;
    if (!plan.refusal.empty() || plan.steps.empty()) {
        outcome.message = plan.refusal;
        return outcome;
    }
    std::string warning;
    for (const auto& step : plan.steps) {
        WriteOutcome w = writeJournaled(journal, plan.connection, plan.place, step.write, plan.entryId);
        if (w.entryId) outcome.entryIds.push_back(w.entryId);
        if (w.status == WriteStatus::Refused) {
            outcome.message = w.message;
            return outcome;
        }
        if (!w.ok()) {
            outcome.message = gbk("撤销失败：") + w.serverError;
            return outcome;
        }
        if (w.matched == 0) {
            outcome.message = gbk("撤销失败：没有找到这一行");
            return outcome;
        }
        if (!w.message.empty()) warning = w.message;
    }
    outcome.ok = true;
    outcome.message = warning.empty() ? gbk("撤销成功") : gbk("撤销成功。") + warning;
    return outcome;
}

} // namespace orvane
