#include "app/Panels.h"
#include "app/QtTranslations.h"
#include "db/DatabaseSession.h"
#include "ui/AppState.h"
#include "ui/GbkQt.h"
#include "ui/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    orvane::initDatabaseLibrary();
    QApplication app(argc, argv);
    orvane::installQtTranslations(app);
    // The program-wide state exists, empty, before the window and outlives it.
    orvane::AppState state(orvane::pathFromQ(QCoreApplication::applicationDirPath()));
    int rc = 0;
    {
        orvane::MainWindow window(state);
        orvane::installPanels(window);
        window.show();
        rc = app.exec();
    }
    return rc;
}
