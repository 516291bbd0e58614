#pragma once
// A real MainWindow over a fresh program folder, with the scripted prompter.

#include "ScriptedPrompter.h"
#include "TestSupport.h"
#include "app/Panels.h"
#include "ui/AppState.h"
#include "ui/GbkQt.h"
#include "ui/MainWindow.h"
#include "ui/ScreenWork.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace orvane::test {

class UiHarness {
public:
    UiHarness() : state(dir.path()) {}

    // Creates and shows the window and waits for the settings load; false when it never finished.
    bool start() {
        window = std::make_unique<MainWindow>(state, &prompter);
        installPanels(*window);
        window->show();
        return QTest::qWaitFor([this] { return window->settingsLoaded(); }, 5000);
    }

    // Connects with the fields as they are; false unless the caption says connected afterwards.
    bool connect() {
        QTest::mouseClick(window->connectButton(), Qt::LeftButton);
        settle();
        return window->connectButton()->text() == QString::fromUtf8("断开数据库");
    }

    // Waits until the work the screens started has reached them (an answer may start more work, hence
    // the second look); false when some never did.
    static bool settle(int timeoutMs = 15000) {
        for (int round = 0; round < 2; ++round) {
            if (!QTest::qWaitFor([] { return offScreenWorkPending() == 0; }, timeoutMs)) return false;
            QCoreApplication::processEvents();
        }
        return true;
    }

    template <typename T> T* find(const char* objectName) const {
        return window->findChild<T*>(QString::fromUtf8(objectName));
    }

    void setText(const char* objectName, const char* utf8) {
        auto* edit = find<QLineEdit>(objectName);
        if (edit) edit->setText(QString::fromUtf8(utf8));
    }

    QString verifyReport() const {
        QString report;
        prompter.verify(&report);
        return report;
    }

    TempDir dir;
    AppState state;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
};

} // namespace orvane::test

// Fails the test when the prompter saw something unexpected or missed something expected.
#define VERIFY_PROMPTER(h) QVERIFY2((h).prompter.verify(), qPrintable((h).verifyReport()))
