#include "accounts/Character.h"

#include "core/TextNumbers.h"
#include "journal/JournaledWrite.h"
#include "journal/WriteMessage.h"

namespace orvane {

namespace {

using R = CharacterRecord;

AccountMessage message(std::string_view utf8, std::string_view captionUtf8, AccountMessage::Icon icon) {
    return AccountMessage{gbk(utf8), gbk(captionUtf8), icon};
}
AccountMessage toolTip(std::string_view utf8, AccountMessage::Icon icon) { return message(utf8, "工具提示", icon); }

CharacterOutcome failed(AccountMessage m) { return CharacterOutcome{false, std::move(m)}; }
CharacterOutcome queryFailed() { return failed(toolTip("查询失败", AccountMessage::Icon::Error)); }
CharacterOutcome accountNotFound() { return failed(toolTip("没有找到该账号", AccountMessage::Icon::Information)); }
CharacterOutcome characterNotFound() { return failed(toolTip("没有找到该角色", AccountMessage::Icon::Information)); }
CharacterOutcome nothingOnScreen() { return failed(toolTip("请先查询角色", AccountMessage::Icon::Error)); }
CharacterOutcome accountChanged() {
    return failed(toolTip("账号与查询到的账号不一致，请重新查询", AccountMessage::Icon::Error));
}
// A refusal carries the server's reason under the page's own words.
CharacterOutcome notModified(const WriteOutcome& write) {
    return failed(*writeFailedMessage(toolTip("对不起修改失败", AccountMessage::Icon::None), write));
}

Escaper escaperOf(const ConnectionPtr& connection) {
    return [connection](std::string_view text) { return DatabaseSession::escape(connection, text); };
}

// Runs a select on its own connection; nullptr when the connection, the statement or the result fails.
ResultPtr select(DatabaseSession& session, const ConnectionPtr& connection, const std::string& sql) {
    if (!connection || !DatabaseSession::execute(connection, sql)) return nullptr;
    return session.storeResult(connection);
}

std::string textOf(const ResultPtr& result, const char* column) {
    std::string value;
    DatabaseSession::readField(result, column, value);
    return value;
}

// Read as a whole number, wide enough for the unsigned int columns: an emoney above 2147483647 read
// into 32 bits would show clamped and Modify would then store the clamped amount.
std::string integerOf(const ResultPtr& result, const char* column) {
    int64_t value = 0;
    if (!DatabaseSession::readField(result, column, value)) return {};
    return decimalText(value);
}

// The character's columns and the fields they fill; two fields share `power`, `soul` and `life`.
struct CharacterColumn {
    const char* column;
    std::string R::*field;
    std::string R::*twin = nullptr;
    bool integer = false;
};
const CharacterColumn kCharacterColumns[] = {
    {"account_id", &R::accountId},
    {"name", &R::characterName},
    {"medal_select", &R::medalSelect},
    {"money", &R::money},
    {"level", &R::level, nullptr, true},
    {"power", &R::attack, &R::strength},
    {"eud_pack_size", &R::eudPackSize},
    {"emoney", &R::emoney, nullptr, true},
    {"dexterity", &R::dexterity},
    {"health", &R::health},
    {"recordmap_id", &R::mapId},
    {"medal", &R::spouse},
    {"life", &R::life, &R::maxLife},
    {"bonus_points", &R::bonusPoints},
    {"recordx", &R::recordX},
    {"mana", &R::mana},
    {"pk", &R::pk},
    {"emoney2", &R::emoney2},
    {"soul", &R::spirit, &R::magicAttack},
    {"profession", &R::professionCode},
    {"recordy", &R::recordY},
    {"id", &R::characterId, nullptr, true},
};

// Empties what belongs to the character, so that nothing of the previous player stays on screen.
// The account id stays: it belongs to the account as much as to the character.
void forgetCharacter(R& record, bool keepTypedName) {
    for (const auto& c : kCharacterColumns) {
        if (c.field == &R::accountId || (keepTypedName && c.field == &R::characterName)) continue;
        (record.*c.field).clear();
        if (c.twin) (record.*c.twin).clear();
    }
    record.characterList.clear();
    record.professionName.clear();
    record.gm = false;
}

void forgetAccount(R& record) {
    record.foundAccount.clear();
    record.vip.clear();
    record.superpass.clear();
    record.loginIp.clear();
}

void readCharacterRow(const ResultPtr& result, R& record) {
    for (const auto& c : kCharacterColumns) {
        std::string value = c.integer ? integerOf(result, c.column) : textOf(result, c.column);
        if (c.twin) record.*c.twin = value;
        record.*c.field = std::move(value);
    }
    record.characterList.assign(1, record.characterName);
}

// Name, VIP, super code and address; the account's id only where the search starts from the account.
void readAccountRow(const ResultPtr& result, R& record, bool withId) {
    record.account = textOf(result, "name");
    record.foundAccount = record.account;
    record.vip = textOf(result, "VIP");
    record.superpass = textOf(result, "superpass");
    record.loginIp = textOf(result, "netbar_ip");
    if (withId) record.accountId = integerOf(result, "id");
}

void showProfession(R& record) {
    if (auto name = professionName(record.professionCode)) record.professionName = *name;
}

// The character of the account on screen, by the account's exact id.
CharacterOutcome readCharacterOfAccount(DatabaseSession& session, const ConnectionSettings& settings, R& record) {
    auto sql = buildCharacterByAccountIdSql(record.accountId);
    if (!sql) {
        forgetCharacter(record, false);
        return characterNotFound();
    }
    auto game = session.openConnection(settings, SettingKey::MsgSQLDA, SettingKey::MsgSQLDB);
    auto result = select(session, game, *sql);
    if (!result || DatabaseSession::rowCount(result) == 0) {
        forgetCharacter(record, false);
        return result ? characterNotFound() : queryFailed();
    }
    readCharacterRow(result, record);
    session.freeResult(result);
    return CharacterOutcome{true, std::nullopt};
}

// The account that owns the character on screen, by its exact id. Nothing of another account stays.
CharacterOutcome readAccountOfCharacter(DatabaseSession& session, const ConnectionSettings& settings,
                                        SettingKey hostKey, R& record) {
    auto sql = buildAccountByIdSql(record.accountId);
    auto accounts = session.openConnection(settings, hostKey, SettingKey::MsgSQLDC);
    auto result = sql ? select(session, accounts, *sql) : nullptr;
    if (!result || DatabaseSession::rowCount(result) == 0) {
        record.account.clear();
        forgetAccount(record);
        return (result || !sql) ? accountNotFound() : queryFailed();
    }
    readAccountRow(result, record, false);
    session.freeResult(result);
    return CharacterOutcome{true, std::nullopt};
}

bool characterOnScreen(const R& record) { return isIntegerText(record.accountId) && isIntegerText(record.characterId); }

// The account field still names the account of the last search (both empty for a character whose
// account was not found).
bool accountUnchanged(const R& record) { return record.account == record.foundAccount; }

// Why a write to the player on screen cannot go out, or nothing when it can.
std::optional<CharacterOutcome> writeRefused(const R& record) {
    if (!characterOnScreen(record)) return nothingOnScreen();
    if (!accountUnchanged(record)) return accountChanged();
    return std::nullopt;
}

// Sends one update of the player on screen through the journal, on the account host.
WriteOutcome writeRow(DatabaseSession& session, const ConnectionPtr& connection, const ConnectionSettings& settings,
                      SettingKey database, std::string table, std::string condition, std::string sql) {
    if (!connection) return {};
    return sessionWrite(session, connection, settings, SettingKey::AccSQLHost, database,
                        {std::move(table), std::move(condition), std::move(sql)});
}

// Whether an update found its row. The connection counts matched rows, so a row written back
// unchanged counts; a key that names nothing does not.
bool foundRow(const WriteOutcome& write) { return write.ok() && write.matched > 0; }

// A write the journal refused (nothing was sent), or one whose outcome is unknown: its message says so.
std::optional<CharacterOutcome> journalRefused(const WriteOutcome& write) {
    if (write.status != WriteStatus::Refused && write.status != WriteStatus::Unknown) return std::nullopt;
    return failed(journalMessage(write.message));
}

// A success message, with the journal's warnings when an outcome could not be recorded.
CharacterOutcome succeeded(AccountMessage shown, std::initializer_list<const WriteOutcome*> writes) {
    for (const WriteOutcome* write : writes)
        if (!write->message.empty()) shown.text += "\n" + write->message;
    return CharacterOutcome{true, std::move(shown)};
}

// Several accounts may contain the typed text; the one that is named exactly that is the one meant.
// Otherwise the first that contains it. Leaves the cursor on the row to read.
void seekExactName(const ResultPtr& result, std::string_view name) {
    const uint64_t rows = DatabaseSession::rowCount(result);
    for (uint64_t row = 0; row < rows; ++row) {
        if (textOf(result, "name") == name) return;
        DatabaseSession::nextRow(result);
    }
    DatabaseSession::firstRow(result);
}

// The condition of every write to cq_user: the character by its account and its own id.
std::string characterCondition(const R& record, const Escaper& escape) {
    return "(`account_id`='" + escape(record.accountId) + "' AND `id`='" + escape(record.characterId) + "')";
}

// The account by the id the search found: a name in the field could be any account's.
std::string accountCondition(const R& record, const Escaper& escape) {
    return "(`id`='" + escape(record.accountId) + "')";
}

} // namespace

bool accountSearchNeedsGuard(const CharacterRecord& record) { return !record.account.empty(); }

CharacterOutcome queryCharacterByAccount(DatabaseSession& session, const ConnectionSettings& settings,
                                         CharacterRecord& record) {
    if (record.account.empty()) return failed(toolTip("请输入要查询的账号", AccountMessage::Icon::Error));

    auto accounts = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDC);
    auto result =
        accounts ? select(session, accounts, buildAccountSearchSql(record.account, escaperOf(accounts))) : nullptr;
    if (!result || DatabaseSession::rowCount(result) == 0) {
        forgetAccount(record);
        forgetCharacter(record, false);
        record.accountId.clear();
        return result ? accountNotFound() : queryFailed();
    }
    seekExactName(result, record.account);
    readAccountRow(result, record, true);
    session.freeResult(result);

    auto outcome = readCharacterOfAccount(session, settings, record);
    if (outcome.ok) {
        showProfession(record);
        record.gm = hasGmTag(record.characterName);
    }
    return outcome;
}

CharacterOutcome queryCharacterByName(DatabaseSession& session, const ConnectionSettings& settings,
                                      CharacterRecord& record) {
    auto game = session.openConnection(settings, SettingKey::MsgSQLDA, SettingKey::MsgSQLDB);
    auto result =
        game ? select(session, game, buildCharacterSearchSql(record.characterName, escaperOf(game))) : nullptr;
    if (!result || DatabaseSession::rowCount(result) == 0) {
        // The typed name stays for correcting; the values of the previous player go.
        forgetCharacter(record, true);
        forgetAccount(record);
        record.account.clear();
        record.accountId.clear();
        return result ? characterNotFound() : queryFailed();
    }
    readCharacterRow(result, record);
    session.freeResult(result);
    showProfession(record);
    record.gm = hasGmTag(record.characterName);

    return readAccountOfCharacter(session, settings, SettingKey::MsgSQLDA, record);
}

CharacterOutcome modifyCharacter(DatabaseSession& session, const ConnectionSettings& settings,
                                 CharacterRecord& record) {
    if (record.account.empty()) return nothingOnScreen();
    if (auto refused = writeRefused(record)) return *refused;

    // The account first: when it cannot be written, nothing of the character is either, so that a
    // failure message never stands over half a change.
    auto accounts = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDC);
    record.gm = hasGmTag(record.characterName);
    const Escaper accountEscape = escaperOf(accounts);
    const WriteOutcome account =
        writeRow(session, accounts, settings, SettingKey::MsgSQLDC, "account", accountCondition(record, accountEscape),
                 buildAccountUpdateSql(record, accountEscape));
    if (auto refused = journalRefused(account)) return *refused;
    if (!foundRow(account)) return notModified(account);
    auto game = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    const Escaper gameEscape = escaperOf(game);
    const WriteOutcome character =
        writeRow(session, game, settings, SettingKey::MsgSQLDB, "cq_user", characterCondition(record, gameEscape),
                 buildCharacterUpdateSql(record, gameEscape));
    if (auto refused = journalRefused(character)) return *refused;
    if (!foundRow(character)) return notModified(character);

    // "血量:" shows what is stored, and that is "血量上线:" once the character row is written.
    record.life = record.maxLife;
    return succeeded(toolTip("恭喜你修改成功了", AccountMessage::Icon::None), {&account, &character});
}

CharacterOutcome setGmFlag(DatabaseSession& session, const ConnectionSettings& settings, CharacterRecord& record,
                           bool on) {
    if (auto refused = writeRefused(record)) {
        record.gm = hasGmTag(record.characterName);
        return *refused;
    }
    std::string name = on ? withGmTag(record.characterName) : withoutGmTag(record.characterName);
    if (!on) record.characterName = name;
    auto game = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    const Escaper escape = escaperOf(game);
    const WriteOutcome write = writeRow(session, game, settings, SettingKey::MsgSQLDB, "cq_user",
                                        characterCondition(record, escape), buildNameUpdateSql(name, record, escape));
    const bool executed = write.ok();
    const bool stored = foundRow(write);
    if (stored && on) record.characterName = name;

    // Read the character back by its own id, and its account, so the screen shows what is stored and
    // the box follows the stored name whether or not the update went through.
    auto sql = buildCharacterByIdSql(record.characterId);
    auto reader = session.openConnection(settings, SettingKey::MsgSQLDA, SettingKey::MsgSQLDB);
    auto reread = sql ? select(session, reader, *sql) : nullptr;
    if (reread && DatabaseSession::rowCount(reread) > 0) {
        readCharacterRow(reread, record);
        session.freeResult(reread);
        readAccountOfCharacter(session, settings, SettingKey::AccSQLHost, record);
    }
    record.gm = hasGmTag(record.characterName);
    if (auto refused = journalRefused(write)) return *refused;
    // A character deleted since the search takes no tag; that is said, not passed over.
    if (executed && !stored) return characterNotFound();
    if (stored && !write.message.empty()) return CharacterOutcome{true, journalMessage(write.message)};
    return CharacterOutcome{stored, std::nullopt};
}

CharacterOutcome setProfession(DatabaseSession& session, const ConnectionSettings& settings, CharacterRecord& record,
                               const std::string& comboText) {
    record.professionName = comboText;
    if (auto code = professionCode(comboText)) record.professionCode = *code;
    if (auto refused = writeRefused(record)) return *refused;
    auto game = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    const Escaper escape = escaperOf(game);
    const WriteOutcome write = writeRow(session, game, settings, SettingKey::MsgSQLDB, "cq_user",
                                        characterCondition(record, escape), buildProfessionUpdateSql(record, escape));
    if (auto refused = journalRefused(write)) return *refused;
    if (foundRow(write)) return succeeded(toolTip("恭喜你修改成功了", AccountMessage::Icon::None), {&write});
    return failed(*writeFailedMessage(message("修改失败", "信息：", AccountMessage::Icon::None), write));
}

CharacterOutcome giveBonusEmoney(CharacterRecord& record, const std::string& amountText) {
    record.emoney2 = amountText;
    return CharacterOutcome{true, message("添加成功", "信息：", AccountMessage::Icon::None)};
}

CharacterOutcome giveEmoney(CharacterRecord& record, const std::string& amountText) {
    record.emoney = amountText;
    return CharacterOutcome{true, message("添加成功", "信息：", AccountMessage::Icon::None)};
}

std::string buildAccountSearchSql(std::string_view accountText, const Escaper& escape) {
    return "select * from account where name like '%" + escape(likeText(accountText)) + "%' escape '" + kLikeEscape +
           "'";
}

std::optional<std::string> buildCharacterByAccountIdSql(std::string_view accountId) {
    if (!isIntegerText(accountId)) return std::nullopt;
    return "select * from cq_user  where account_id=" + std::string(accountId);
}

std::string buildCharacterSearchSql(std::string_view nameText, const Escaper& escape) {
    return "select * from cq_user  where name like '%" + escape(likeText(nameText)) + "%' escape '" + kLikeEscape + "'";
}

std::optional<std::string> buildAccountByIdSql(std::string_view accountId) {
    if (!isIntegerText(accountId)) return std::nullopt;
    return "select * from account where id=" + std::string(accountId);
}

std::optional<std::string> buildCharacterByIdSql(std::string_view characterId) {
    if (!isIntegerText(characterId)) return std::nullopt;
    return "select * from cq_user where id=" + std::string(characterId);
}

std::string buildAccountUpdateSql(const CharacterRecord& record, const Escaper& escape) {
    // By the id the search found: a name in the field could be any account's.
    return "UPDATE `account` SET `VIP`='" + escape(record.vip) + "',`superpass`='" + escape(record.superpass) +
           "' WHERE " + accountCondition(record, escape);
}

std::string buildCharacterUpdateSql(const CharacterRecord& record, const Escaper& escape) {
    // The order is the documented one; where a column comes twice the server keeps the later value.
    static const std::pair<const char*, std::string R::*> assignments[] = {
        {"medal_select", &R::medalSelect},
        {"money", &R::money},
        {"name", &R::characterName},
        {"level", &R::level},
        {"power", &R::attack},
        {"power", &R::strength},
        {"eud_pack_size", &R::eudPackSize},
        {"emoney2", &R::emoney2},
        {"dexterity", &R::dexterity},
        {"health", &R::health},
        {"recordmap_id", &R::mapId},
        {"medal", &R::spouse},
        {"life", &R::maxLife},
        {"recordx", &R::recordX},
        {"recordy", &R::recordY},
        {"bonus_points", &R::bonusPoints},
        {"mana", &R::mana},
        {"pk", &R::pk},
        {"soul", &R::spirit},
        {"soul", &R::magicAttack},
        {"emoney", &R::emoney},
    };
    std::string sql = "UPDATE `cq_user` SET ";
    bool first = true;
    for (const auto& [column, field] : assignments) {
        if (!first) sql += ',';
        first = false;
        sql += '`';
        sql += column;
        sql += "`='";
        sql += escape(record.*field);
        sql += '\'';
    }
    return sql + " WHERE " + characterCondition(record, escape);
}

std::string buildNameUpdateSql(std::string_view name, const CharacterRecord& record, const Escaper& escape) {
    return "UPDATE `cq_user` SET `name`='" + escape(name) + "' WHERE " + characterCondition(record, escape);
}

std::string buildProfessionUpdateSql(const CharacterRecord& record, const Escaper& escape) {
    return "UPDATE `cq_user` SET `profession`='" + escape(record.professionCode) + "' WHERE " +
           characterCondition(record, escape);
}

} // namespace orvane
