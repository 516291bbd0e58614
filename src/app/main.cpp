#include "app/Panels.h"
#include "app/QtTranslations.h"
#include "core/ProcessMemory.h"
#include "core/SettingsFolder.h"
#include "db/DatabaseSession.h"
#include "ui/AppState.h"
#include "ui/GbkQt.h"
#include "ui/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// For screenshots of a demo: ORVANE_START_PAGE=N opens navigation entry N, ORVANE_START_CLICKS names
// buttons, check boxes or options (object names, comma-separated) pressed one second apart once the
// settings are read, e.g. "ConnectButton,MonsterReadButton"; a name is looked up in the main window and
// then in the windows it opened (a dialog's buttons).
void startAsAsked(orvane::MainWindow& window) {
    bool ok = false;
    const int page = qEnvironmentVariableIntValue("ORVANE_START_PAGE", &ok);
    if (ok) window.showNavigationItem(page);
    const QStringList clicks = qEnvironmentVariable("ORVANE_START_CLICKS").split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < clicks.size(); ++i)
        QTimer::singleShot(1000 * (i + 1), &window, [&window, name = clicks[i].trimmed()] {
            auto* button = window.findChild<QAbstractButton*>(name);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!button && top != &window && top->isVisible()) button = top->findChild<QAbstractButton*>(name);
            if (button) button->click();
        });
}

} // namespace

int main(int argc, char** argv) {
    orvane::keepMemoryReturnable();
    orvane::initDatabaseLibrary();
    QApplication app(argc, argv);
    orvane::installQtTranslations(app);
    // Beside the program when its settings file is there, else in the operator's configuration folder.
    const orvane::SettingsFolder folder =
        orvane::prepareSettingsFolder(orvane::pathFromQ(QCoreApplication::applicationDirPath()));
    if (!folder.error.empty()) QMessageBox::warning(nullptr, orvane::ui("orvane-gm"), orvane::toQ(folder.error));
    // The program-wide state exists, empty, before the window and outlives it.
    orvane::AppState state(folder.folder);
    int rc = 0;
    {
        orvane::MainWindow window(state);
        orvane::installPanels(window);
        window.show();
        startAsAsked(window);
        rc = orvane::runUntilClosed(window);
    }
    // A worker still stuck in a network call after the wait was let go: it may still use the state, so
    // the process ends without taking the state down under it. The operating system closes its
    // connection; what it journaled so far stays as written.
    if (state.workers.threads() > 0) {
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    return rc;
}
