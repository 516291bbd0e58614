#include "app/Panels.h"
#include "app/QtTranslations.h"
#include "core/ProcessMemory.h"
#include "core/SettingsFolder.h"
#include "db/DatabaseSession.h"
#include "ui/AppState.h"
#include "ui/GbkQt.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// For screenshots of a demo: ORVANE_START_PAGE=N opens navigation entry N, ORVANE_START_CLICKS names
// buttons (object names, comma-separated) pressed one second apart once the settings are read, e.g.
// "ConnectButton,MonsterReadButton".
void startAsAsked(orvane::MainWindow& window) {
    bool ok = false;
    const int page = qEnvironmentVariableIntValue("ORVANE_START_PAGE", &ok);
    if (ok) window.showNavigationItem(page);
    const QStringList clicks = qEnvironmentVariable("ORVANE_START_CLICKS").split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < clicks.size(); ++i)
        QTimer::singleShot(1000 * (i + 1), &window, [&window, name = clicks[i].trimmed()] {
            if (auto* button = window.findChild<QPushButton*>(name)) button->click();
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
        rc = app.exec();
    }
    return rc;
}
