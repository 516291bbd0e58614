// Start-up to the first shown window, timed as a whole process from outside:
//   window_start tool      the tool's own start: program-wide state, MainWindow, shown
//   window_start minimal   a plain Qt program that shows an empty window
// Each quits as soon as its window has been shown and the event loop has run once.

#include "app/Panels.h"
#include "core/ProcessMemory.h"
#include "db/DatabaseSession.h"
#include "ui/AppState.h"
#include "ui/GbkQt.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    const bool tool = argc > 1 && std::strcmp(argv[1], "tool") == 0;
    if (tool) {
        orvane::keepMemoryReturnable();
        orvane::initDatabaseLibrary();
    }
    QApplication app(argc, argv);
    std::unique_ptr<orvane::AppState> state;
    std::unique_ptr<QWidget> window;
    if (tool) {
        state = std::make_unique<orvane::AppState>(orvane::pathFromQ(QCoreApplication::applicationDirPath()));
        auto tool = std::make_unique<orvane::MainWindow>(*state);
        orvane::installPanels(*tool);
        window = std::move(tool);
    } else {
        window = std::make_unique<QWidget>();
        window->resize(800, 660);
    }
    window->show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    int rc = app.exec();
    window.reset();
    return rc;
}
