/*
 * Decides what one click on the connect button does, from its caption and the seven field texts.
 * With the disconnect caption it closes the session's connection and puts the connect caption
 * back. With the connect caption it checks the texts and opens the account connection, then the
 * game connection, stopping at the first failure. The result is a ConnectOutcome for the screen to
 * apply; the only effect made here is on the session.
 */
#include "db/ConnectRules.h"

#include "core/Gbk.h"

namespace orvane {

const std::string& connectCaption() { return gbk("连接数据库"); }
const std::string& disconnectCaption() { return gbk("断开数据库"); }

ConnectOutcome pressConnectButton(const std::string& caption, const ConnectionSettings& fields,
                                  DatabaseSession& session) {
    ConnectOutcome out;
    out.caption = caption;
    if (caption == disconnectCaption()) {
        session.closeConnection();
        out.acted = true;
        out.status = gbk("断开数据库连接......");
        out.disableMonsterButtons = true;
        out.listsToClear = ConnectOutcome::Lists::AfterDisconnect;
        out.caption = connectCaption();
        out.fieldsEnabled = true;
        return out;
    }
    if (caption != connectCaption()) return out;
    out.acted = true;

    const std::string failedLong = gbk("数据库连接失败.......");
    const std::string failedShort = gbk("数据库连接失败.....");
    // Each failure returns the outcome built so far, with a message and a status added. A failure
    // after the host check therefore keeps the caption that was clicked and leaves fieldsEnabled
    // unset.
    auto fail = [&](const char* message, const std::string& status) {
        out.message = gbk(message);
        out.status = status;
        return out;
    };

    if (fields[SettingKey::AccSQLHost] != "127.0.0.1") {
        out.caption = connectCaption();
        out.listsToClear = ConnectOutcome::Lists::AfterHostError;
        out.fieldsEnabled = true;
        return fail("ACC ip地址错误，请检查", failedLong);
    }
    // The account connection is opened before the MsgSQLDA, port and password texts are checked,
    // so a failure of those checks leaves it as the session's current connection.
    ConnectionPtr account = session.openConnection(fields, SettingKey::AccSQLHost, SettingKey::MsgSQLDC);
    if (fields[SettingKey::MsgSQLDA] != "127.0.0.1") return fail("MSG ip地址错误，请检查！", failedLong);
    if (fields[SettingKey::AccSQLPort] != "3306") return fail("连接失败,请检查端口设置！", failedShort);
    if (!account) return fail("连接失败,账号库连接失败！", failedShort);
    ConnectionPtr game = session.openConnection(fields, SettingKey::MsgSQLDA, SettingKey::MsgSQLDB);
    if (fields[SettingKey::AccSQLPass].size() <= 3) return fail("连接失败,数据库密码错误！", failedShort);
    if (!game) {
        // This failure writes all seven keys to the file, in start-up order. A success writes only
        // six, leaving MsgSQLDA out.
        for (SettingKey key : kStartupKeyOrder) out.fileWrites.emplace_back(key, fields[key]);
        return fail("连接失败,请检查角色数据库设置！", failedLong);
    }
    for (SettingKey key : {SettingKey::AccSQLPort, SettingKey::AccSQLHost, SettingKey::AccSQLUser,
                           SettingKey::AccSQLPass, SettingKey::MsgSQLDC, SettingKey::MsgSQLDB})
        out.fileWrites.emplace_back(key, fields[key]);
    out.fieldsEnabled = false;
    out.status = gbk("数据库连接成功.....");
    out.caption = disconnectCaption();
    return out;
}

} // namespace orvane
