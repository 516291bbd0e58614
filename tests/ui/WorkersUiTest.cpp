// Workers and the way back to the screen: a worker's question is asked on the UI thread and its answer
// reaches the worker, a closing program answers No, what was posted to a window that went is dropped,
// the pool's threads serve one job after another, nothing posted runs once the program closes, and
// only the first shutdown waits (and no longer than it was told).

#include "ScriptedPrompter.h"
#include "core/Gbk.h"
#include "ui/Workers.h"

#include <QWidget>
#include <QtTest>

#include <optional>
#include <thread>

using namespace orvane;
using namespace orvane::test;

class WorkersUiTest : public QObject {
    Q_OBJECT
private slots:
    void workerQuestionGetsTheOperatorsAnswer_data();
    void workerQuestionGetsTheOperatorsAnswer();
    void questionWhileTheProgramClosesIsNo();
    void postsReachOnlyReceiversThatStillExist_data();
    void postsReachOnlyReceiversThatStillExist();
    void threadsServeOneJobAfterAnother();
    void nothingQueuedRunsAfterTheGateCloses();
    void onlyTheFirstShutdownWaits();
};

namespace {
const char* const kQuestion = "商品编号无效，是否删除？";
const char* const kCaption = "工具提示";
} // namespace

void WorkersUiTest::workerQuestionGetsTheOperatorsAnswer_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void WorkersUiTest::workerQuestionGetsTheOperatorsAnswer() {
    QFETCH(bool, yes);
    ScriptedPrompter prompter;
    prompter.expectYesNo(kQuestion, kCaption, yes);
    QWidget window;
    const QPointer<QObject> receiver(&window);
    WorkerPool pool;
    std::atomic<int> answer{-1};
    std::atomic<bool> askedFromUiThread{true};
    pool.start([&](const std::atomic<bool>& cancel, UiGate& gate) {
        askedFromUiThread = QThread::currentThread() == qApp->thread();
        answer = gate.askYesNo(receiver, prompter, gbk(kQuestion), gbk(kCaption), cancel) ? 1 : 0;
    });
    QVERIFY(QTest::qWaitFor([&] { return answer.load() >= 0; }, 5000));
    QVERIFY(!askedFromUiThread.load());
    QCOMPARE(answer.load(), yes ? 1 : 0);
    QString report;
    QVERIFY2(prompter.verify(&report), qPrintable(report));
}

void WorkersUiTest::questionWhileTheProgramClosesIsNo() {
    ScriptedPrompter prompter; // expects nothing: the question must never be shown
    QWidget window;
    const QPointer<QObject> receiver(&window);
    WorkerPool pool;
    std::atomic<bool> posted{false};
    std::atomic<int> answer{-1};
    pool.start([&](const std::atomic<bool>& cancel, UiGate& gate) {
        posted = true;
        answer = gate.askYesNo(receiver, prompter, gbk(kQuestion), gbk(kCaption), cancel) ? 1 : 0;
    });
    while (!posted.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The question is queued but the UI thread is busy closing: the worker gets No and ends, so the
    // shutdown does not have to give up on it.
    QElapsedTimer timer;
    timer.start();
    pool.shutdown(std::chrono::milliseconds(3000));
    QVERIFY(timer.elapsed() < 2000);
    QCOMPARE(answer.load(), 0);
    QCOMPARE(pool.running(), 0);
    QTest::qWait(50); // the queued question comes due now and must stay unshown
    QCOMPARE(prompter.shown(), 0);
}

void WorkersUiTest::postsReachOnlyReceiversThatStillExist_data() {
    QTest::addColumn<bool>("closeFirst");
    QTest::newRow("window open") << false;
    QTest::newRow("window closed before delivery") << true;
}

void WorkersUiTest::postsReachOnlyReceiversThatStillExist() {
    QFETCH(bool, closeFirst);
    auto* window = new QWidget;
    const QPointer<QObject> receiver(window);
    WorkerPool pool;
    bool ran = false;
    std::atomic<bool> posted{false};
    pool.start([&](const std::atomic<bool>&, UiGate& gate) {
        gate.post(receiver, [&ran] { ran = true; });
        posted = true;
    });
    while (!posted.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (closeFirst) delete window;
    QTest::qWait(50);
    QCOMPARE(ran, !closeFirst);
    if (!closeFirst) delete window;
}

void WorkersUiTest::threadsServeOneJobAfterAnother() {
    WorkerPool pool;
    std::atomic<int> done{0};
    for (int job = 0; job < 10; ++job) {
        pool.start([&done](const std::atomic<bool>&, UiGate&) { ++done; });
        QVERIFY(QTest::qWaitFor([&] { return done.load() == job + 1 && pool.running() == 0; }, 5000));
    }
    QCOMPARE(pool.threads(), 1);

    // Two jobs at once need two threads; a job that never ends does not hold up the next one.
    std::atomic<bool> release{false};
    pool.start([&release](const std::atomic<bool>& cancel, UiGate&) {
        while (!release.load() && !cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    pool.start([&done](const std::atomic<bool>&, UiGate&) { ++done; });
    QVERIFY(QTest::qWaitFor([&] { return done.load() == 11; }, 5000));
    QCOMPARE(pool.threads(), 2);
    release = true;
}

// Posted while the program still ran, due after it began to close: dropped, bound to a receiver or not.
void WorkersUiTest::nothingQueuedRunsAfterTheGateCloses() {
    QWidget window;
    const QPointer<QObject> receiver(&window);
    WorkerPool pool;
    std::atomic<int> posted{0};
    int ran = 0;
    pool.start([&](const std::atomic<bool>&, UiGate& gate) {
        posted += gate.post([&ran] { ++ran; }) ? 1 : 0;
        posted += gate.post(receiver, [&ran] { ++ran; }) ? 1 : 0;
    });
    // Waited for without running the UI thread's events.
    while (pool.running() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QCOMPARE(posted.load(), 2);
    pool.shutdown(std::chrono::milliseconds(100)); // the UI thread has not run anything since
    QTest::qWait(50);
    QCOMPARE(ran, 0);
    QVERIFY(!pool.gate()->post([&ran] { ++ran; }));
}

void WorkersUiTest::onlyTheFirstShutdownWaits() {
    WorkerPool pool;
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    pool.start([&release, &started](const std::atomic<bool>&, UiGate&) {
        started = true;
        // Deaf to the cancel flag, like a worker in a network call.
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    QTRY_VERIFY(started.load());
    QElapsedTimer timer;
    timer.start();
    pool.shutdown(std::chrono::milliseconds(300));
    QVERIFY(timer.elapsed() >= 290);
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(pool.threads(), 1); // let go, still running
    timer.restart();
    pool.shutdown(std::chrono::milliseconds(5000));
    QVERIFY(timer.elapsed() < 100);
    QVERIFY(pool.start([](const std::atomic<bool>&, UiGate&) {})->load()); // nothing starts any more
    release = true;
    QTRY_COMPARE(pool.threads(), 0);
}

QTEST_MAIN(WorkersUiTest)
#include "WorkersUiTest.moc"
