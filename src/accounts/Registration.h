#pragma once
// Registering a new player account: one row of `account` with the name, the salted password digest
// and the super code.
//
// RegisterButton, in this order:
//   1. checkRegistrationFields(fields): a message means stop and show it (empty field, password
//      the account server cannot check).
//   2. requireConnection (the panel's guard, it reads the connect button); stop when it fails.
//   3. registerAccount(...): show its message, which is always there.

#include "accounts/AccountMessage.h"
#include "db/ConnectionSettings.h"
#include "db/DatabaseSession.h"
#include "db/SqlEscape.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The texts of "账号:", "密码:" and "超级码:" as typed (GBK).
struct RegistrationFields {
    std::string account;
    std::string password;
    std::string superCode;
};

struct RegistrationOutcome {
    bool registered = false;
    AccountMessage message;
};

// The three texts trimmed of spaces at both ends; that is what gets stored.
RegistrationFields trimmedFields(const RegistrationFields& fields);

// What is wrong with the typed texts, checked before the connection guard: "帐号密码超级码不得为空！"
// when a trimmed field is empty, a refusal when the password is not plain ASCII.
std::optional<AccountMessage> checkRegistrationFields(const RegistrationFields& fields);

// Checks the fields again, reads the salt from settingsFile (GetDataBase.ini; refused without a
// statement when it is missing or not 15 bytes), opens (AccSQLHost, MsgSQLDC), refuses a name the
// table already holds, and inserts the row. Stops at the first failure with one message.
RegistrationOutcome registerAccount(DatabaseSession& session, const ConnectionSettings& settings,
                                    const std::filesystem::path& settingsFile, const RegistrationFields& fields);

// The assignments of the insert, from trimmed fields and the digest:
// "name='…',password='…',superpass='…'".
std::string buildRegistrationAssignments(const RegistrationFields& trimmed, std::string_view digest,
                                         const Escaper& escape);

} // namespace orvane
