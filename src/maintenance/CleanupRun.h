#pragma once
// Running the new-zone cleanup: the question asked first, the backup, the deletes and the log.
//
// How the page drives it:
//   1. requireConnection (the page's guard); stop when it fails.
//   2. Nothing ticked: skip the question. Otherwise ask cleanupQuestion(...) as a Yes/No question
//      (caption "工具提示", No the default button); No stops here and leaves the log as it was.
//   3. Empty the log and call runCleanup on a worker; append each line it hands over as it comes, and
//      show `message` in an error box (caption "工具提示") when the result carries one.
// Closing the window raises the cancel flag: the run stops before its next option (while backing up,
// before its next table), never in the middle of a statement or a log line.

#include "db/ConnectionSettings.h"
#include "db/DatabaseSession.h"
#include "maintenance/CleanupOptions.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct CleanupRequest {
    std::set<int> options; // numbers of the ticked options; others are ignored
    bool backup = true;    // "清理前备份"
};

enum class CleanupEnd {
    Done,         // every ticked option ran (some statements may have failed: see failedStatements)
    NoConnection, // a database could not be opened; nothing was deleted
    BackupFailed, // a table could not be copied; nothing was deleted
    Cancelled,    // stopped by the cancel flag; the options logged before the stop have run
};

struct CleanupResult {
    CleanupEnd end = CleanupEnd::Done;
    int failedStatements = 0;
    std::vector<std::string> backupDatabases; // created by this run, in order (kept even when the run stops)
    std::string message;                      // GBK, for an error box; empty for none
};

// Receives one whole log line (GBK, ending in CR LF) at a time.
using CleanupLogSink = std::function<void(const std::string& line)>;

// Runs the ticked options in table order and reports every step to `log`:
//   - nothing ticked: only the two closing lines, no connection is opened;
//   - the databases the options need are opened first; one that cannot be opened stops the run;
//   - with `backup`, every table about to be emptied (and cq_dynanpc when option 16 resets it) is copied
//     into <database>_bak_<yyyyMMdd_HHmmss> on the same server first; a table that does not exist is
//     skipped and logged, any other failure stops the run before the first delete;
//   - each option logs its line, then runs its statements; a statement the server refuses adds a line
//     naming its table and the server's error, and the run goes on;
//   - "清理完成....", or "清理没有全部完成：<n>条语句执行失败，见上面的记录" when any failed; then
//     "身份牌目录复位完成", or "身份牌目录复位没有完成" when a statement of the reset failed.
// With a journal, each backup's entry is begun before the first delete and finished at the end: Done,
// or Failed with every statement that failed on its database and the server's error.
// The connections stay in this call's hands for its whole run.
CleanupResult runCleanup(DatabaseSession& session, const ConnectionSettings& settings, const CleanupRequest& request,
                         const std::atomic<bool>* cancel, const CleanupLogSink& log);

// The Yes/No question asked before a run (GBK): the ticked options with their tables, grouped by the
// database they empty, and whether a backup is made first.
std::string cleanupQuestion(const CleanupRequest& request, const ConnectionSettings& settings);

// "<database>_bak_<yyyyMMdd_HHmmss>" in local time.
std::string backupDatabaseName(std::string_view database, std::time_t when);

} // namespace orvane
