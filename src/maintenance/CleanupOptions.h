#pragma once
// The new-zone cleanup's options: which tables each check box of "新区清理" empties, the log line it
// writes, and where its box stands on the page. The page is laid out from cleanupBoxes(); the run
// (CleanupRun.h) works from cleanupOptions().
//
// Every text here is GBK; table names are ASCII.

#include <string>
#include <vector>

namespace orvane {

enum class CleanupDatabase {
    Account, // (AccSQLHost, MsgSQLDC)
    Game,    // (AccSQLHost, MsgSQLDB)
};

struct CleanupOption {
    int number = 0;      // 1 … 31, the order in which ticked options run
    std::string caption; // the check box's caption
    std::string logLine; // appended when the option runs, ends in CR LF
    CleanupDatabase database = CleanupDatabase::Game;
    std::vector<std::string> tables;     // emptied in this order, one statement each
    std::vector<std::string> statements; // "delete   from   <table> " per table
    bool resetsIdentityTags = false;     // after its deletes, owned dynamic NPCs go back to their default owner
};

constexpr int kCleanupOptionCount = 31;

// The 31 options in processing order (index = number - 1).
const std::vector<CleanupOption>& cleanupOptions();

// The option with that number, nullptr when there is none.
const CleanupOption* cleanupOption(int number);

// The option's statements in the order they run; empty for a number that is no option. The identity
// tag reset of option 16 is not a fixed text and is not among them.
const std::vector<std::string>& cleanupStatements(int option);

// Where a check box of the page stands.
enum class CleanupGroup {
    Regular, // "常规清理"
    Special, // "特别清理"
    None,    // on the page itself, beside the button
};

struct CleanupBox {
    CleanupGroup group = CleanupGroup::Regular;
    int column = 0; // 1-based within its group; 0 outside the groups
    int row = 0;    // 1-based, top to bottom
    std::string caption;
    int option = 0; // the option the box decides; 0: the box has no action
};

// Every check box of the page: the 23 of "常规清理" and the 10 of "特别清理" column by column, top to
// bottom, then "身份牌复位". All start unticked.
const std::vector<CleanupBox>& cleanupBoxes();

// The page's other fixed texts.
struct CleanupPageTexts {
    std::string regularGroup; // "常规清理"
    std::string specialGroup; // "特别清理"
    std::string button;       // "一键清理" (CleanupButton)
    std::string backupBox;    // "清理前备份", ticked by default
    std::string note;         // "特别清理有待测试使用后请坚持游戏有无异常"
};
const CleanupPageTexts& cleanupPageTexts();

} // namespace orvane
