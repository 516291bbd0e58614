// Loads through the progress window: rows arrive in record order, the window goes at the end (at
// once for no rows), a failing select closes it, and closing the program mid-load ends cleanly. A
// progress figure other than a percentage, a load without a window, and a cancel after which
// nothing more reaches the list.

#include "UiHarness.h"
#include "ui/ListView.h"
#include "ui/ProgressWindow.h"

#include <QComboBox>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <thread>

#include <unistd.h>

using namespace orvane;
using namespace orvane::test;

class LoaderUiTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void loadsRowsInOrderAndCloses();
    void emptyTableClosesAtOnce();
    void failingSelectClosesTheWindow();
    void closingTheProgramDuringALoadEndsCleanly();
    void rowIndexFigureStepsThroughEveryRow();
    void loadWithoutAWindowFillsListAndChoiceBox();
    void nothingReachesTheListAfterACancel();
    void repeatedLoadsGiveTheirMemoryBack();

private:
    // n rows {i, "r<i>"} made on the worker, as fast as it can.
    static ProgressLoad::Produce countingRows(uint64_t n) {
        return [n](RowSink& sink, const std::atomic<bool>&) {
            LoadResult r;
            r.statementOk = true;
            r.rowCount = n;
            for (uint64_t i = 1; i <= n; ++i) {
                if (!sink.push(i, n, Cells{std::to_string(i), "r" + std::to_string(i)})) {
                    r.cancelled = true;
                    break;
                }
                ++r.delivered;
            }
            return r;
        };
    }

    // The rows of a select on the game database, as a loader produces them.
    static ProgressLoad::Produce dbRows(MainWindow& window, const std::string& select) {
        auto settings = window.connectionSettings();
        auto session = window.state().session;
        return [settings, session, select](RowSink& sink, const std::atomic<bool>& cancel) {
            return loadRows(
                *session, settings, SettingKey::MsgSQLDA, SettingKey::MsgSQLDB, select,
                {{"id", CellKind::Integer}, {"name", CellKind::Text}},
                [&](uint64_t i, uint64_t n, Cells&& cells) { return sink.push(i, n, std::move(cells)); }, &cancel);
        };
    }
    ProgressLoad dbLoad(MainWindow& window, const std::string& select) {
        ProgressLoad load;
        load.title = QString::fromUtf8("正在读取..");
        load.finalTitle = QString::fromUtf8("读取完毕..");
        load.produce = dbRows(window, select);
        load.onPercent = [this](int percent) { m_percents.push_back(percent); };
        return load;
    }
    // A list of two columns on a page of its own.
    static ListView* pageList(UiHarness& h) {
        auto* list = new ListView("TestList", {"ID", "name"});
        h.window->setPanel(14, list);
        return list;
    }
    std::vector<int> m_percents;
};

void LoaderUiTest::initTestCase() {
    DatabaseSession session;
    auto c = connectGame(session);
    QVERIFY(DatabaseSession::execute(c, "drop table if exists t_many, t_none"));
    QVERIFY(DatabaseSession::execute(c, "create table t_many (id int primary key, name varchar(20))"));
    QVERIFY(DatabaseSession::execute(c, "create table t_none (id int primary key, name varchar(20))"));
    QVERIFY(DatabaseSession::execute(c, "insert into t_many select seq, concat('n', seq) from seq_1_to_30000"));
}

void LoaderUiTest::cleanupTestCase() {
    DatabaseSession session;
    DatabaseSession::execute(connectGame(session), "drop table if exists t_many, t_none");
}

void LoaderUiTest::loadsRowsInOrderAndCloses() {
    UiHarness h;
    QVERIFY(h.start());
    auto* list = pageList(h);
    h.window->showNavigationItem(13); // the page the list was put on
    QVERIFY(list->isVisible());
    list->append({"stale", "row"});
    m_percents.clear();
    auto result =
        runProgressLoad(h.window.get(), h.state.workers, list, dbLoad(*h.window, "select * from t_many order by id"));
    QVERIFY(result.statementOk);
    QCOMPARE(result.rowCount, uint64_t(30000));
    QCOMPARE(list->rowCount(), 30000);
    for (int r : {0, 1, 14999, 29999}) QCOMPARE(list->cell(r, 0), std::to_string(r + 1));
    QCOMPARE(list->cell(29999, 1), std::string("n30000"));
    QVERIFY(!m_percents.empty());
    QCOMPARE(m_percents.back(), 100);
    QVERIFY(std::is_sorted(m_percents.begin(), m_percents.end()));
    QVERIFY(h.window->findChildren<ProgressWindow*>().isEmpty());
    // The rows that came after the view was full are reachable: the scroll bar follows to the last one.
    QCOMPARE(list->indexAt(QPoint(1, 1)).row(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(list->verticalScrollBar()->maximum() > 29000, 2000);
    list->scrollToBottom();
    QCOMPARE(list->indexAt(QPoint(1, list->viewport()->height() - 2)).row(), 29999);
    VERIFY_PROMPTER(h);
}

void LoaderUiTest::emptyTableClosesAtOnce() {
    UiHarness h;
    QVERIFY(h.start());
    auto* list = pageList(h);
    list->append({"stale", "row"});
    QElapsedTimer timer;
    timer.start();
    auto result = runProgressLoad(h.window.get(), h.state.workers, list, dbLoad(*h.window, "select * from t_none"));
    QVERIFY(result.statementOk);
    QCOMPARE(result.rowCount, uint64_t(0));
    QCOMPARE(list->rowCount(), 0);
    QVERIFY(timer.elapsed() < 3000);
    QVERIFY(h.window->findChildren<ProgressWindow*>().isEmpty());
}

void LoaderUiTest::failingSelectClosesTheWindow() {
    UiHarness h;
    QVERIFY(h.start());
    auto* list = pageList(h);
    auto result =
        runProgressLoad(h.window.get(), h.state.workers, list, dbLoad(*h.window, "select * from no_such_table"));
    QVERIFY(!result.statementOk);
    QCOMPARE(list->rowCount(), 0);
    QVERIFY(h.window->findChildren<ProgressWindow*>().isEmpty());
}

void LoaderUiTest::closingTheProgramDuringALoadEndsCleanly() {
    UiHarness h;
    QVERIFY(h.start());
    auto* list = pageList(h);
    ProgressLoad load;
    load.title = "slow";
    std::atomic<bool> producerSawCancel{false};
    load.produce = [&producerSawCancel](RowSink& sink, const std::atomic<bool>& cancel) {
        LoadResult r;
        r.statementOk = true;
        r.rowCount = 1000000;
        for (uint64_t i = 1; i <= r.rowCount; ++i) {
            if (cancel.load() || !sink.push(i, r.rowCount, {std::to_string(i), "x"})) {
                producerSawCancel = true;
                r.cancelled = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return r;
    };
    QTimer::singleShot(300, h.window.get(), [&h] { h.window->close(); });
    QElapsedTimer timer;
    timer.start();
    auto result = runProgressLoad(h.window.get(), h.state.workers, list, load);
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(result.cancelled);
    QVERIFY(producerSawCancel.load());
    QVERIFY(list->rowCount() > 0);
    QVERIFY(list->rowCount() < 1000000);
    QCOMPARE(h.state.workers.running(), 0);
    h.window.reset(); // the window goes while nothing is left to deliver to it
    QTest::qWait(50);
}

void LoaderUiTest::rowIndexFigureStepsThroughEveryRow() {
    UiHarness h;
    QVERIFY(h.start());
    auto* list = pageList(h);
    ProgressLoad load;
    load.title = "rows";
    load.progress = ProgressRule::rowIndex();
    load.produce = countingRows(150);
    std::vector<int> figures;
    QStringList labels;
    load.onPercent = [&](int figure) {
        figures.push_back(figure);
        if (auto* window = h.window->findChild<ProgressWindow*>()) labels << window->labelText();
    };
    auto result = runProgressLoad(h.window.get(), h.state.workers, list, load);
    QVERIFY(result.statementOk);
    QCOMPARE(list->rowCount(), 150);
    // The figure is the new row's index: it passes 100, and each step up to there is shown.
    QCOMPARE(figures.back(), 149);
    for (int step = 1; step <= 100; ++step) QCOMPARE(figures.at(static_cast<std::size_t>(step - 1)), step);
    QCOMPARE(labels.back(), QString("149 %"));
}

void LoaderUiTest::loadWithoutAWindowFillsListAndChoiceBox() {
    UiHarness h;
    QVERIFY(h.start());
    auto* list = pageList(h);
    auto* names = new QComboBox(list);
    list->append({"stale", "row"});
    bool sawWindow = false;
    std::optional<LoadResult> end;
    ListLoad load;
    load.produce = dbRows(*h.window, "select * from t_many order by id");
    load.onRows = [&](int first, int count) {
        for (int r = first; r < first + count; ++r) names->addItem(toQ(list->cell(r, 1)));
        sawWindow = sawWindow || !h.window->findChildren<ProgressWindow*>().isEmpty();
    };
    load.onFinished = [&](const LoadResult& result) { end = result; };
    ListLoader::start(h.state.workers, list, load);
    QCOMPARE(list->rowCount(), 0); // emptied at the start
    QVERIFY(QTest::qWaitFor([&] { return end.has_value(); }, 10000));
    QVERIFY(end->statementOk);
    QVERIFY(!end->cancelled);
    QCOMPARE(list->rowCount(), 30000);
    QCOMPARE(names->count(), 30000);
    QCOMPARE(names->itemText(29999), QString("n30000"));
    QVERIFY(!sawWindow);

    // A select that fails ends the same way, with nothing in the list.
    end.reset();
    load.produce = dbRows(*h.window, "select * from no_such_table");
    ListLoader::start(h.state.workers, list, load);
    QVERIFY(QTest::qWaitFor([&] { return end.has_value(); }, 10000));
    QVERIFY(!end->statementOk);
    QCOMPARE(list->rowCount(), 0);
    VERIFY_PROMPTER(h);
}

void LoaderUiTest::nothingReachesTheListAfterACancel() {
    UiHarness h;
    QVERIFY(h.start());
    auto* list = pageList(h);
    ProgressLoad load;
    load.title = "rows";
    load.produce = countingRows(2000000);
    int atCancel = -1;
    int batchesAfter = 0;
    // The operator closes the window as soon as the first rows show: the worker has more queued by then.
    load.onRows = [&](int, int) {
        if (atCancel >= 0) {
            ++batchesAfter;
            return;
        }
        atCancel = list->rowCount();
        h.window->findChild<ProgressWindow*>()->cancelLoad();
    };
    auto result = runProgressLoad(h.window.get(), h.state.workers, list, load);
    QVERIFY(result.cancelled);
    QTest::qWait(300);
    QVERIFY(QTest::qWaitFor([&] { return h.state.workers.running() == 0; }, 5000));
    QTest::qWait(50);
    QVERIFY(atCancel > 0);
    QCOMPARE(list->rowCount(), atCancel);
    QCOMPARE(batchesAfter, 0);
    QCOMPARE(list->cell(atCancel - 1, 0), std::to_string(atCancel));
}

namespace {
// Resident memory of the process in bytes.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}
} // namespace

void LoaderUiTest::repeatedLoadsGiveTheirMemoryBack() {
    UiHarness h;
    QVERIFY(h.start());
    auto* list = pageList(h);
    ProgressLoad load;
    load.title = "rows";
    // Sixteen short cells a row, as a game table's list holds them.
    load.produce = [](RowSink& sink, const std::atomic<bool>&) {
        LoadResult r;
        r.statementOk = true;
        r.rowCount = 20000;
        for (uint64_t i = 1; i <= r.rowCount; ++i) {
            Cells cells(16, std::to_string(i * 7919 % 100000));
            cells[1] = "name" + std::to_string(i);
            if (!sink.push(i, r.rowCount, std::move(cells))) break;
            ++r.delivered;
        }
        return r;
    };
    QCoreApplication::processEvents();
    const std::size_t before = residentBytes();
    std::size_t afterFirst = 0;
    for (int round = 1; round <= 10; ++round) {
        QVERIFY(runProgressLoad(h.window.get(), h.state.workers, list, load).statementOk);
        QCOMPARE(list->rowCount(), 20000);
        if (round == 1) afterFirst = residentBytes();
    }
    const std::size_t afterTen = residentBytes();
    // Coarse on purpose: a load that kept what the previous ones freed would grow by megabytes a round.
    QVERIFY2(afterTen <= afterFirst + afterFirst / 5 + 4 * 1024 * 1024,
             qPrintable(QString("%1 MB after one load, %2 MB after ten").arg(afterFirst >> 20).arg(afterTen >> 20)));
    // Emptied (as a disconnect does), the list gives its memory back: what stays is what a first load
    // leaves for good (the pages of the code and fonts it used), not what the rows took.
    list->clear();
    const std::size_t emptied = residentBytes();
    qInfo("resident: %zu KB before, %zu KB after one load, %zu KB after ten, %zu KB emptied", before >> 10,
          afterFirst >> 10, afterTen >> 10, emptied >> 10);
    QVERIFY2(emptied <= before + (afterFirst - before) / 2,
             qPrintable(QString("%1 MB before the first load, %2 MB emptied").arg(before >> 20).arg(emptied >> 20)));
    // The pool reuses its threads: a second one may start while the first is still returning from the job
    // it just finished, but never one a load (ten loads on a thread of their own each would give ten).
    QVERIFY2(h.state.workers.threads() <= 2, qPrintable(QString("%1 threads").arg(h.state.workers.threads())));
}

QTEST_MAIN(LoaderUiTest)
#include "LoaderUiTest.moc"
