// Loads through the progress window: rows arrive in record order, the window goes at the end (at
// once for no rows), a failing select closes it, and closing the program mid-load ends cleanly.

#include "UiHarness.h"
#include "ui/ListView.h"
#include "ui/ProgressWindow.h"

#include <QTimer>
#include <QtTest>

#include <thread>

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

private:
    ProgressLoad dbLoad(MainWindow& window, const std::string& select) {
        ProgressLoad load;
        load.title = QString::fromUtf8("正在读取..");
        load.finalTitle = QString::fromUtf8("读取完毕..");
        auto settings = window.connectionSettings();
        auto session = window.state().session;
        load.produce = [settings, session, select](RowSink& sink, const std::atomic<bool>& cancel) {
            return loadRows(
                *session, settings, SettingKey::MsgSQLDA, SettingKey::MsgSQLDB, select,
                {{"id", CellKind::Integer}, {"name", CellKind::Text}},
                [&](uint64_t i, uint64_t n, Cells&& cells) { return sink.push(i, n, std::move(cells)); }, &cancel);
        };
        load.onPercent = [this](int percent) { m_percents.push_back(percent); };
        return load;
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
    auto* list = new ListView("TestList", {"ID", "name"});
    h.window->setPanel(14, list);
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
    VERIFY_PROMPTER(h);
}

void LoaderUiTest::emptyTableClosesAtOnce() {
    UiHarness h;
    QVERIFY(h.start());
    auto* list = new ListView("TestList", {"ID", "name"});
    h.window->setPanel(14, list);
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
    auto* list = new ListView("TestList", {"ID", "name"});
    h.window->setPanel(14, list);
    auto result =
        runProgressLoad(h.window.get(), h.state.workers, list, dbLoad(*h.window, "select * from no_such_table"));
    QVERIFY(!result.statementOk);
    QCOMPARE(list->rowCount(), 0);
    QVERIFY(h.window->findChildren<ProgressWindow*>().isEmpty());
}

void LoaderUiTest::closingTheProgramDuringALoadEndsCleanly() {
    UiHarness h;
    QVERIFY(h.start());
    auto* list = new ListView("TestList", {"ID", "name"});
    h.window->setPanel(14, list);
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

QTEST_MAIN(LoaderUiTest)
#include "LoaderUiTest.moc"
