// Closing the main window while work runs: whatever runs (a long Read behind its progress window, a
// cleanup whose delete waits on a locked table, a message box of the real prompter), the program leaves
// its loop promptly with status 0, the workers have ended, no window stays open, and nothing reaches
// the screens after the close.

#include "EditorDriver.h"
#include "core/Gbk.h"
#include "ui/ListView.h"
#include "ui/ProgressWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace orvane;
using namespace orvane::test;

namespace {

// The windows still shown besides the main window.
int otherWindowsShown(const QWidget* main) {
    int shown = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != main && top->isVisible() && top->isWindow()) ++shown;
    return shown;
}

// A second client that holds a lock until it goes.
struct Locker {
    DatabaseSession session;
    ConnectionPtr c;
    explicit Locker(const std::vector<std::string>& statements) : c(connectGame(session)) {
        for (const auto& sql : statements) DatabaseSession::execute(c, sql);
        ResultPtr held = session.storeResult(c);
        session.freeResult(held);
    }
};

} // namespace

class ClosingUiTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void closingDuringWorkEndsPromptly_data();
    void closingDuringWorkEndsPromptly();
    void closingWhileAMessageBoxShowsEndsPromptly();
    void aSecondCloseDoesNothingMore();
};

void ClosingUiTest::initTestCase() {
    reloadDemoData();
    loadFixture("my", "large_monstertype.sql"); // 50,000 more monster types
}

void ClosingUiTest::cleanupTestCase() { reloadDemoData(); }

// Each kind of work is started, the window is closed once the work is under way, and the loop is timed
// from that close to its end.
void ClosingUiTest::closingDuringWorkEndsPromptly_data() {
    QTest::addColumn<QString>("work");
    QTest::newRow("read behind its progress window") << "read";
    QTest::newRow("cleanup waiting on a locked table") << "cleanup";
}

void ClosingUiTest::closingDuringWorkEndsPromptly() {
    QFETCH(QString, work);
    EditorDriver ui;
    QVERIFY(ui.start(2, "MonsterPanel"));
    MainWindow& window = *ui.h.window;
    std::unique_ptr<Locker> locker;
    std::function<void()> begin;    // starts the work (it may run a loop of its own)
    std::function<bool()> underWay; // true once the window is to be closed
    std::function<int()> shown;     // what the screen shows of the work: must not change after the close

    if (work == "read") {
        begin = [&] { ui.button("MonsterReadButton")->click(); };
        underWay = [&] { return ui.list()->rowCount() > 0; };
        shown = [&] { return ui.list()->rowCount(); };
    } else {
        window.showPage(QString::fromUtf8("统计清理"));
        window.findChild<QCheckBox*>("CleanupBackupBox")->setChecked(false);
        window.findChild<QCheckBox*>("CleanupOption15")->setChecked(true);
        ui.h.prompter.expectYesNo("确定要清理以下数据吗？删除后不能撤销。\n"
                                  "\n"
                                  "游戏数据库 my：\n"
                                  "    仇人数据清理（cq_card）\n"
                                  "\n"
                                  "没有勾选清理前备份，删除的数据将无法恢复！",
                                  "工具提示", true);
        locker = std::make_unique<Locker>(std::vector<std::string>{"lock tables cq_card write"});
        auto* log = window.findChild<QPlainTextEdit*>("CleanupLog");
        begin = [&window] { window.findChild<QPushButton*>("CleanupButton")->click(); };
        underWay = [log] { return !log->toPlainText().isEmpty(); };
        shown = [log] { return static_cast<int>(log->toPlainText().size()); };
    }

    QElapsedTimer sinceClose;
    int shownAtClose = -1;
    int toldBeforeClose = -1;
    QTimer::singleShot(0, &window, begin);
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&, poll] {
        if (!underWay()) return;
        poll->stop();
        // Under way and, for the waits, held up for a moment: the worker sits in the statement.
        QTimer::singleShot(work == "read" ? 0 : 300, &window, [&] {
            toldBeforeClose = ui.h.prompter.shown();
            shownAtClose = shown();
            sinceClose.start();
            window.close();
        });
    });
    poll->start(5);
    QTimer::singleShot(20000, &window, [&window] { window.close(); }); // the work never got under way
    const int rc = runUntilClosed(window);
    const qint64 took = sinceClose.elapsed();
    QCOMPARE(rc, 0);
    QVERIFY(sinceClose.isValid());
    // Closed while still under way: nothing was told yet but the cleanup's question.
    QCOMPARE(toldBeforeClose, work == "cleanup" ? 1 : 0);
    QVERIFY2(took < 1500, qPrintable(QString("the loop ended %1 ms after the close").arg(took)));
    QCOMPARE(otherWindowsShown(&window), 0);
    QVERIFY(window.findChildren<ProgressWindow*>().isEmpty());
    // The statement waiting on the lock was stopped on the server: its worker ended, none was let go.
    QCOMPARE(ui.h.state.workers.running(), 0);
    QCOMPARE(ui.h.state.workers.threads(), 0);
    QTest::qWait(200); // whatever the workers posted before they ended comes due now
    QCOMPARE(shown(), shownAtClose);
    VERIFY_PROMPTER(ui.h);

    if (locker) {
        QVERIFY(DatabaseSession::execute(locker->c, "unlock tables"));
        QVERIFY(gameValue("select count(*) from cq_card") != "0");
    }
}

// The real prompter's message box runs a loop of its own above the window: the close ends it too.
void ClosingUiTest::closingWhileAMessageBoxShowsEndsPromptly() {
    TempDir dir;
    AppState state(dir.path());
    MainWindow window(state); // real dialogs
    window.show();
    QVERIFY(QTest::qWaitFor([&] { return window.settingsLoaded(); }, 5000));
    window.settingField(SettingKey::AccSQLPort)->setText("1"); // nobody listens there
    QTimer::singleShot(0, &window, [&] { window.connectButton()->click(); });
    QElapsedTimer sinceClose;
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&, poll] {
        if (!qobject_cast<QDialog*>(QApplication::activeModalWidget())) return;
        poll->stop();
        sinceClose.start();
        window.close();
    });
    poll->start(5);
    QCOMPARE(runUntilClosed(window), 0);
    QVERIFY(sinceClose.isValid());
    QVERIFY(sinceClose.elapsed() < 1000);
    QCOMPARE(otherWindowsShown(&window), 0);
}

// The desktop may ask again, and the window is destroyed after its close: neither waits again, even for
// a worker that was let go.
void ClosingUiTest::aSecondCloseDoesNothingMore() {
    UiHarness h;
    QVERIFY(h.start());
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    h.state.workers.start([&release, &started](const std::atomic<bool>&, UiGate&) {
        started = true;
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    QTRY_VERIFY(started.load());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(h.window->close());
    const qint64 first = timer.elapsed();
    QVERIFY(first >= 900 && first < 1500); // the one bounded wait for the stuck worker
    timer.restart();
    QVERIFY(h.window->close());
    h.window.reset();
    QVERIFY(timer.elapsed() < 200);
    release = true;
    QTRY_COMPARE(h.state.workers.threads(), 0);
}

QTEST_MAIN(ClosingUiTest)
#include "ClosingUiTest.moc"
