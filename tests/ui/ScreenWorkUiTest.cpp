// The one way a screen runs work: the work runs off the screen's thread, the result comes back on it,
// only the latest request of a kind per receiver delivers, a receiver that went gets nothing, and the
// screen shows it is busy meanwhile and is given back as it was.

#include "ui/ScreenWork.h"

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>
#include <QtTest>

#include <thread>

using namespace orvane;

class ScreenWorkUiTest : public QObject {
    Q_OBJECT
private slots:
    void latestRequestOfAKindWins_data();
    void latestRequestOfAKindWins();
    void receiverThatWentGetsNothing();
    void busyPageIsGivenBackAsItWas();
    void waitingWorkOffersCancel();
};

namespace {

// A piece of work that waits until the test lets it finish.
struct Latch {
    std::atomic<bool> open{false};
    void wait() const {
        while (!open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

bool settle() {
    return QTest::qWaitFor([] { return offScreenWorkPending() == 0; }, 5000);
}

} // namespace

void ScreenWorkUiTest::latestRequestOfAKindWins_data() {
    QTest::addColumn<bool>("olderFinishesLast");
    QTest::newRow("older answer comes first") << false;
    QTest::newRow("older answer comes last") << true;
}

void ScreenWorkUiTest::latestRequestOfAKindWins() {
    QFETCH(bool, olderFinishesLast);
    WorkerPool pool;
    QWidget first, second;
    QStringList delivered;
    Latch older, newer;
    auto request = [&](QWidget& receiver, const char* kind, const QString& name, Latch* latch) {
        runOffScreen(
            pool, &receiver, kind,
            [latch, name] {
                if (latch) latch->wait();
                return name;
            },
            [&delivered](QString result) {
                QVERIFY(QThread::currentThread() == qApp->thread());
                delivered << result;
            });
    };
    request(first, "pick", "first pick 1", &older);
    request(first, "pick", "first pick 2", &newer);
    request(first, "save", "first save", nullptr);   // another kind of the same receiver
    request(second, "pick", "second pick", nullptr); // the same kind of another receiver
    QTest::qWait(50);
    (olderFinishesLast ? newer : older).open = true;
    QTest::qWait(50);
    (olderFinishesLast ? older : newer).open = true;
    QVERIFY(settle());
    delivered.sort();
    QCOMPARE(delivered, QStringList({"first pick 2", "first save", "second pick"}));

    // A kind left empty lets every request deliver.
    delivered.clear();
    for (int i = 0; i < 3; ++i)
        runOffScreen(
            pool, &first, "", [i] { return QString::number(i); }, [&](QString r) { delivered << r; });
    QVERIFY(settle());
    delivered.sort();
    QCOMPARE(delivered, QStringList({"0", "1", "2"}));
}

void ScreenWorkUiTest::receiverThatWentGetsNothing() {
    WorkerPool pool;
    auto* page = new QWidget;
    Latch latch;
    bool delivered = false;
    std::atomic<bool> ran{false};
    runOffScreen(
        pool, page, "read",
        [&] {
            latch.wait();
            ran = true;
        },
        [&delivered] { delivered = true; });
    delete page;
    latch.open = true;
    QVERIFY(settle());
    QVERIFY(ran.load());
    QVERIFY(!delivered);

    // A pool that closed runs nothing and leaves nothing pending.
    QWidget other;
    pool.shutdown(std::chrono::milliseconds(1000));
    auto flag = runOffScreen(
        pool, &other, "read", [] {}, [&delivered] { delivered = true; });
    QVERIFY(flag->load());
    QVERIFY(settle());
    QVERIFY(!delivered);
    QCOMPARE(other.cursor().shape(), Qt::ArrowCursor);
}

void ScreenWorkUiTest::busyPageIsGivenBackAsItWas() {
    WorkerPool pool;
    QWidget page;
    auto* modify = new QPushButton("modify", &page);
    auto* remove = new QPushButton("delete", &page);
    auto* gm = new QCheckBox("GM", &page);
    remove->setEnabled(false); // the screen's own state: no row picked
    page.show();

    Latch latch;
    bool delivered = false;
    bool enabledOnDelivery = false;
    runOffScreen(
        pool, &page, "modify", [&] { latch.wait(); },
        [&] {
            delivered = true;
            enabledOnDelivery = modify->isEnabled();
        });
    QVERIFY(!modify->isEnabled());
    QVERIFY(!gm->isEnabled());
    QCOMPARE(page.cursor().shape(), Qt::BusyCursor);
    // While the work waits the screen's thread is free: an event posted to it is handled at once.
    QElapsedTimer timer;
    timer.start();
    bool handled = false;
    QMetaObject::invokeMethod(
        &page, [&handled] { handled = true; }, Qt::QueuedConnection);
    QVERIFY(QTest::qWaitFor([&] { return handled; }, 100));
    QVERIFY(timer.elapsed() < 100);

    latch.open = true;
    QVERIFY(settle());
    QVERIFY(delivered);
    QVERIFY(enabledOnDelivery);
    QVERIFY(modify->isEnabled());
    QVERIFY(gm->isEnabled());
    QVERIFY(!remove->isEnabled());
    QCOMPARE(page.cursor().shape(), Qt::ArrowCursor);

    // A pick keeps the buttons usable; only the cursor says that something runs.
    Latch pick;
    runOffScreen(
        pool, &page, "pick", [&] { pick.wait(); }, [] {}, BusyShown::Cursor);
    QVERIFY(modify->isEnabled());
    QCOMPARE(page.cursor().shape(), Qt::BusyCursor);
    pick.open = true;
    QVERIFY(settle());
    QCOMPARE(page.cursor().shape(), Qt::ArrowCursor);
}

void ScreenWorkUiTest::waitingWorkOffersCancel() {
    WorkerPool pool;
    QWidget page;
    page.resize(400, 300);
    page.show();
    Latch latch;
    runOffScreen(
        pool, &page, "modify", [&] { latch.wait(); }, [] {});
    auto offer = [&] { return page.findChild<QPushButton*>("CancelWaitButton"); };
    QTest::qWait(kCancelOfferDelayMs / 2);
    QVERIFY(!offer() || !offer()->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return offer() && offer()->isVisible(); }, kCancelOfferDelayMs * 2));
    QVERIFY(offer()->isEnabled());
    latch.open = true;
    QVERIFY(settle());
    QVERIFY(!offer()->isVisible());
}

QTEST_MAIN(ScreenWorkUiTest)
#include "ScreenWorkUiTest.moc"
