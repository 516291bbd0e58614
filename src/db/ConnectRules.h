#pragma once
// What the connect button does, as a function of the field texts: the screen shows the message, the
// status text and the caption, sets the fields' state and clears the lists this answer names.

#include "db/ConnectionSettings.h"
#include "db/DatabaseSession.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct ConnectOutcome {
    enum class Lists { None, AfterHostError, AfterDisconnect };

    bool acted = false;                // false: the caption was neither of the two, nothing happened
    std::string message;               // error box text (GBK), empty for none
    std::optional<std::string> status; // status bar part 0
    std::string caption;               // the connect button's caption afterwards
    std::optional<bool> fieldsEnabled; // set the seven fields' state, or leave it
    Lists listsToClear = Lists::None;
    bool disableMonsterButtons = false;   // the monster panel's buttons wait for its next Read
    std::vector<SettingWrite> fileWrites; // to GetDataBase.ini, in this order
};

const std::string& connectCaption();    // "连接数据库"
const std::string& disconnectCaption(); // "断开数据库"

// One click on the connect button whose caption is `caption`.
ConnectOutcome pressConnectButton(const std::string& caption, const ConnectionSettings& fields,
                                  DatabaseSession& session);

} // namespace orvane
