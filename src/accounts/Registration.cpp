#include "accounts/Registration.h"

#include "accounts/PasswordDigest.h"
#include "core/Gbk.h"
#include "journal/WriteMessage.h"

namespace orvane {

namespace {

AccountMessage errorBox(std::string_view utf8) {
    return AccountMessage{gbk(utf8), gbk("工具提示"), AccountMessage::Icon::Error};
}

RegistrationOutcome refused(std::string_view utf8) { return RegistrationOutcome{false, errorBox(utf8)}; }

// A statement the server refused: its reason under the page's own words.
RegistrationOutcome refusedBy(const ConnectionPtr& connection) {
    return RegistrationOutcome{false, withServerReason(errorBox("注册失败！"), connection->lastError())};
}

} // namespace

RegistrationFields trimmedFields(const RegistrationFields& fields) {
    return RegistrationFields{trimSpaces(fields.account), trimSpaces(fields.password), trimSpaces(fields.superCode)};
}

std::optional<AccountMessage> checkRegistrationFields(const RegistrationFields& fields) {
    const RegistrationFields trimmed = trimmedFields(fields);
    if (trimmed.account.empty() || trimmed.password.empty() || trimmed.superCode.empty())
        return errorBox("帐号密码超级码不得为空！");
    // The account server digests the password as characters; only for ASCII is that the byte-wise
    // digest stored here, so any other password could never log in.
    if (!isAsciiText(trimmed.password)) return errorBox("密码只能使用英文字母、数字和符号！");
    return std::nullopt;
}

RegistrationOutcome registerAccount(DatabaseSession& session, const ConnectionSettings& settings,
                                    const std::filesystem::path& settingsFile, const RegistrationFields& fields) {
    if (auto problem = checkRegistrationFields(fields)) return RegistrationOutcome{false, *problem};
    const RegistrationFields trimmed = trimmedFields(fields);

    // Without the server's own salt the stored digest could never match a login.
    const auto salt = readPasswordSalt(settingsFile);
    if (!salt) return refused("GetDataBase.ini 中的 PasswordSalt 必须是15个字节");

    auto accounts = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDC);
    if (!accounts) return refused("注册失败！");
    Escaper escape = [&accounts](std::string_view text) { return DatabaseSession::escape(accounts, text); };

    // Reading the name back proves the table can be read and finds a name that is taken, before
    // anything is written.
    if (!DatabaseSession::execute(accounts, "select id from account where name='" + escape(trimmed.account) + "'"))
        return refusedBy(accounts);
    auto existing = session.storeResult(accounts);
    if (!existing) return refused("注册失败！");
    const bool taken = DatabaseSession::rowCount(existing) > 0;
    session.freeResult(existing);
    if (taken) return refused("该账号已存在");

    const std::string digest = passwordDigest(trimmed.password, *salt);
    if (digest.empty()) return refused("注册失败！");
    if (!DatabaseSession::insertRecord(accounts, "account", buildRegistrationAssignments(trimmed, digest, escape)))
        return refusedBy(accounts);
    return RegistrationOutcome{true,
                               AccountMessage{gbk("注册成功！"), gbk("工具提示"), AccountMessage::Icon::Information}};
}

std::string buildRegistrationAssignments(const RegistrationFields& trimmed, std::string_view digest,
                                         const Escaper& escape) {
    return "name='" + escape(trimmed.account) + "',password='" + escape(digest) + "',superpass='" +
           escape(trimmed.superCode) + "'";
}

} // namespace orvane
