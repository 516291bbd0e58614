#pragma once
// The lottery editor: the prizes of cq_lottery, and the number of draws one lottery gives, which the
// server keeps as the argument of a script action.

#include "gamedata/EditorTable.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The 14 list cells, which are also the 14 form fields (field i shows cell i).
enum LotteryColumn : int {
    kLotteryId,
    kLotteryRank,
    kLotteryChance,
    kLotteryPrizeName,
    kLotteryPrizeItem,
    kLotteryColor,
    kLotteryHoleNum,
    kLotteryAdditionLev,
    kLotteryType,
    kLotteryWarGhostExp,
    kLotteryFireAtk,
    kLotteryWindAtk,
    kLotteryWaterAtk,
    kLotteryEarthAtk,
    kLotteryColumnCount
};

const EditorTable& lotteryTable();

LoadResult loadLottery(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                       const std::atomic<bool>* cancel = nullptr);

std::optional<std::string> buildLotteryDeleteSql(std::string_view id);
EditOutcome deleteLotteryPrize(DatabaseSession& session, const ConnectionSettings& settings, std::string_view id);

// The search modes of the prize list, as the mode box names them, and the column each one matches.
// Nothing for a text that is no mode.
std::optional<int> lotterySearchColumn(std::string_view mode);
const std::vector<std::string>& lotterySearchModes();

// The look-up of the draw-count action by its exact id; nothing when the id is no integer.
std::optional<std::string> buildDrawCountSql(std::string_view actionId);

// The draw count within an action's param: what follows its last "=", leading blanks removed; a
// param without "=" is the count as a whole.
std::string drawCountOf(std::string_view param);

struct DrawCount {
    std::string actionId; // the id of the action found, as the server writes it
    std::string count;
};

// The draw count kept by the action with that id; nothing when the id is no integer, nothing could
// be read or no action has that id.
std::optional<DrawCount> lookUpDrawCount(DatabaseSession& session, const ConnectionSettings& settings,
                                         std::string_view actionId);

} // namespace orvane
