#pragma once
// The program-wide state: created empty before the main window, released after it.

#include "clientfiles/ItemTable.h"
#include "db/DatabaseSession.h"
#include "journal/Journal.h"
#include "ui/Workers.h"

#include <filesystem>
#include <memory>

namespace orvane {

struct AppState {
    explicit AppState(std::filesystem::path programDir)
        : appDir(std::move(programDir)), session(std::make_shared<DatabaseSession>()),
          journal(startJournal(appDir, journalStartError)) {
        session->setJournal(journal);
    }

    // Where GetDataBase.ini, Journal.db and the client files offered by default live: the program's
    // own folder, or the operator's configuration folder for an installed program.
    std::filesystem::path appDir;
    // Shared with the workers, which keep their share for as long as they run.
    std::shared_ptr<DatabaseSession> session;
    // The change journal beside the settings, pruned once here; the session sends every editor's write
    // through it. A prune that failed says why (its first write will refuse with the reason as well).
    std::string journalStartError;
    std::shared_ptr<Journal> journal;
    // The client's item table: the item editor changes it, the shop editor reads it and writes prices.
    // Declared before the workers, so that it outlives any worker still loading into it at exit.
    ItemTableStore itemTable;
    WorkerPool workers;

    std::filesystem::path settingsFile() const { return appDir / kSettingsFileName; }
};

} // namespace orvane
