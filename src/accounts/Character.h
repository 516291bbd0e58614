#pragma once
// Looking up a player by account or character name, and changing the character: its values, its GM
// tag and its profession. Each operation takes the panel's record, opens its own connections with
// the connection fields' texts, updates the record and answers what to show.
//
// How the panel drives it (one button, one call):
//   QueryByAccountButton   if accountSearchNeedsGuard(record): requireConnection, stop when it fails;
//                          then queryCharacterByAccount (which reports an empty account field itself,
//                          before any guard, as the button always did).
//   QueryByNameButton      queryCharacterByName (no connection guard on this button).
//   ModifyCharacterButton  modifyCharacter.
//   GmCheckBox clicked     setGmFlag(record, box's new state); afterwards show record.gm.
//   ProfessionCombo chosen setProfession(record, chosen text).
//   "给赠魔石" / "给予魔石"  giveBonusEmoney / giveEmoney with the text of "给赠魔石:" / "给魔石:".
// After every call, copy the whole record back into the controls (fields, list, combo, GM box) and
// show the message when there is one.

#include "accounts/AccountMessage.h"
#include "accounts/CharacterRecord.h"
#include "db/ConnectionSettings.h"
#include "db/DatabaseSession.h"
#include "db/SqlEscape.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct CharacterOutcome {
    bool ok = false;                       // the operation did what was asked
    std::optional<AccountMessage> message; // to show, when there is one
};

// True when the search by account gets past its own empty-field check, i.e. the point at which the
// panel runs requireConnection: an empty account field is reported before the connection is asked for.
bool accountSearchNeedsGuard(const CharacterRecord& record);

// Search by account: the account named exactly record.account, else the first whose name contains it
// (a fuzzy search on purpose), then that account's character by its exact id. The account field then
// names the account found, so that Modify writes the account on screen and not the typed fragment.
// Sets the list, the profession combo and the GM box. An account or character that is not found
// empties the values of the previous player (the profession combo too) and says so.
//   (AccSQLHost, MsgSQLDC) for the account, (MsgSQLDA, MsgSQLDB) for the character.
CharacterOutcome queryCharacterByAccount(DatabaseSession& session, const ConnectionSettings& settings,
                                         CharacterRecord& record);

// Search by character name: the first character whose name contains record.characterName, then its
// account by exact id. Also fills the profession code field, the combo and the GM box.
//   (MsgSQLDA, MsgSQLDB) for the character, (MsgSQLDA, MsgSQLDC) for the account.
CharacterOutcome queryCharacterByName(DatabaseSession& session, const ConnectionSettings& settings,
                                      CharacterRecord& record);

// The account update, then the character update, each on its own connection:
//   (AccSQLHost, MsgSQLDC), then (AccSQLHost, MsgSQLDB).
// Both name their rows by the ids the search found. Success needs both to find their row; the
// character update is sent only after the account update found its row. Then "血量:" takes the text
// of "血量上线:". Refused without a statement when no character is on screen (no character id or
// account id from a search, or no account name), or when "账号：" no longer names the account found.
CharacterOutcome modifyCharacter(DatabaseSession& session, const ConnectionSettings& settings, CharacterRecord& record);

// GmCheckBox: on appends "[PM]" to the stored name, off removes every "[PM]" from it; then the
// character (by its own id) and its account are read again. record.gm shows what is stored
// afterwards, so a failed update puts the box back. No message unless no character is on screen, the
// account field no longer names the account found, or the character is gone.
//   (AccSQLHost, MsgSQLDB) for the update; (MsgSQLDA, MsgSQLDB) and (AccSQLHost, MsgSQLDC) to read back.
CharacterOutcome setGmFlag(DatabaseSession& session, const ConnectionSettings& settings, CharacterRecord& record,
                           bool on);

// ProfessionCombo: the code of the chosen name goes into the profession code field (another text
// leaves it), which is then stored for the character on (AccSQLHost, MsgSQLDB). Refused as Modify is;
// an update that finds no character is a failure.
CharacterOutcome setProfession(DatabaseSession& session, const ConnectionSettings& settings, CharacterRecord& record,
                               const std::string& comboText);

// The give-currency buttons: the amount replaces "赠魔石:" / "魔石:" (nothing is written until Modify).
CharacterOutcome giveBonusEmoney(CharacterRecord& record, const std::string& amountText);
CharacterOutcome giveEmoney(CharacterRecord& record, const std::string& amountText);

// The statements. Every value between quotes goes through `escape`; a value that stands without
// quotes is an id and gives no statement unless it is an integer.
std::string buildAccountSearchSql(std::string_view accountText, const Escaper& escape);
std::optional<std::string> buildCharacterByAccountIdSql(std::string_view accountId);
std::string buildCharacterSearchSql(std::string_view nameText, const Escaper& escape);
std::optional<std::string> buildAccountByIdSql(std::string_view accountId);
std::string buildAccountUpdateSql(const CharacterRecord& record, const Escaper& escape);
std::string buildCharacterUpdateSql(const CharacterRecord& record, const Escaper& escape);
std::optional<std::string> buildCharacterByIdSql(std::string_view characterId);
// The writes to cq_user name the character by its account and its own id:
// " WHERE (`account_id`='…' AND `id`='…')".
std::string buildNameUpdateSql(std::string_view name, const CharacterRecord& record, const Escaper& escape);
std::string buildProfessionUpdateSql(const CharacterRecord& record, const Escaper& escape);

} // namespace orvane
