// "自动获取本机IP" against a small HTTP server on 127.0.0.1: an answer gives the address, any other
// outcome gives one message and no address, and a server that never answers is given up on in time.

#include "EchoPage.h"
#include "TestSupport.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "maintenance/PublicAddress.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace orvane;
using namespace std::chrono_literals;

namespace {

QByteArray bytes(const std::string& gbkText) { return QByteArray::fromStdString(gbkText); }

struct Said {
    int answers = 0;
    QByteArray address;
    QByteArray message;
    bool secondStartTaken = false;
};

// Runs one lookup to its end (at most 5 s) and records what it said. clickTwice starts it a second
// time at once, as an impatient operator does.
void lookUp(PublicAddressLookup& lookup, const std::filesystem::path& settingsFile, Said& result,
            bool clickTwice = false) {
    QObject::connect(&lookup, &PublicAddressLookup::found, [&](const std::string& address) {
        ++result.answers;
        result.address = bytes(address);
    });
    QObject::connect(&lookup, &PublicAddressLookup::failed, [&](const std::string& message) {
        ++result.answers;
        result.message = bytes(message);
    });
    lookup.start(settingsFile);
    if (clickTwice) result.secondStartTaken = lookup.start(settingsFile);
    QTRY_VERIFY_WITH_TIMEOUT(result.answers > 0, 5000);
    QTest::qWait(50); // a second answer would show here
}

void writeSettings(const std::filesystem::path& file, const std::string& url) {
    QVERIFY(writeFileAtomically(file, "[DataBase]\r\nAccSQLHost=127.0.0.1\r\nPublicIpUrl=" + url + "\r\n"));
}

} // namespace

class PublicAddressUiTest : public QObject {
    Q_OBJECT
private slots:
    void answersFromTheEchoPage_data();
    void answersFromTheEchoPage();
    void noUsableUrlSaysSo_data();
    void noUsableUrlSaysSo();
    void closedWhileWaitingSaysNothing();
};

void PublicAddressUiTest::answersFromTheEchoPage_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("answer") << QByteArray("200 OK") << bytes(gbk("<p>您的IP是：[203.0.113.7] 来自杭州</p>")) << false
                            << QByteArray("203.0.113.7") << QByteArray();
    QTest::newRow("wrong page") << QByteArray("200 OK") << QByteArray("<p>It works!</p>") << false << QByteArray()
                                << bytes(gbk("网页中没有[本机IP]，服务器IP未改变"));
    // The error page holds brackets; it is still a failure.
    QTest::newRow("error page") << QByteArray("500 Internal Server Error") << QByteArray("oops [10.0.0.1]") << false
                                << QByteArray() << bytes(gbk("获取本机IP失败，服务器IP未改变："));
    QTest::newRow("no answer") << QByteArray() << QByteArray() << true << QByteArray()
                               << bytes(gbk("获取本机IP超时，服务器IP未改变"));
}

void PublicAddressUiTest::answersFromTheEchoPage() {
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, silent);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, message);

    test::EchoPage page(status, body, silent);
    QVERIFY(page.port() != 0);
    test::TempDir dir;
    writeSettings(dir / "GetDataBase.ini", "http://127.0.0.1:" + std::to_string(page.port()) + "/ip");

    PublicAddressLookup lookup;
    lookup.setTimeout(300ms);
    QElapsedTimer clock;
    clock.start();
    Said result;
    lookUp(lookup, dir / "GetDataBase.ini", result, true);
    QVERIFY(!result.secondStartTaken);
    QCOMPARE(result.answers, 1);
    QCOMPARE(result.address, address);
    // A failure's message starts with the fixed text; Qt's own reason may follow it.
    QVERIFY2(result.message.startsWith(message), result.message.constData());
    QCOMPARE(result.message.isEmpty(), message.isEmpty());
    QVERIFY(page.request().startsWith("GET /ip HTTP/1.1\r\n"));
    QVERIFY(clock.elapsed() < 3000);
    QVERIFY(!lookup.running());
}

void PublicAddressUiTest::noUsableUrlSaysSo_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("message");

    const QByteArray missing = bytes(gbk("GetDataBase.ini中没有设置PublicIpUrl(回显本机IP的网页地址)，无法获取本机IP"));
    QTest::newRow("no key") << QByteArray("[DataBase]\r\nAccSQLHost=127.0.0.1\r\n") << missing;
    QTest::newRow("empty key") << QByteArray("[DataBase]\r\nPublicIpUrl=\r\n") << missing;
    QTest::newRow("not a web address") << QByteArray("[DataBase]\r\nPublicIpUrl=ftp://127.0.0.1/ip\r\n")
                                       << bytes(gbk("PublicIpUrl不是有效的网址：ftp://127.0.0.1/ip"));
}

void PublicAddressUiTest::noUsableUrlSaysSo() {
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, message);
    test::TempDir dir;
    QVERIFY(writeFileAtomically(dir / "GetDataBase.ini", settings.toStdString()));

    PublicAddressLookup lookup;
    Said result;
    lookUp(lookup, dir / "GetDataBase.ini", result);
    QCOMPARE(result.answers, 1);
    QCOMPARE(result.address, QByteArray());
    QCOMPARE(result.message, message);
}

// The window goes while the page has not answered: the request goes with it, and nothing is reported
// to a page that is no longer there.
void PublicAddressUiTest::closedWhileWaitingSaysNothing() {
    test::EchoPage page({}, {}, true);
    test::TempDir dir;
    writeSettings(dir / "GetDataBase.ini", "http://127.0.0.1:" + std::to_string(page.port()) + "/ip");
    int answers = 0;
    auto* lookup = new PublicAddressLookup;
    lookup->setTimeout(200ms);
    QObject::connect(lookup, &PublicAddressLookup::found, [&] { ++answers; });
    QObject::connect(lookup, &PublicAddressLookup::failed, [&] { ++answers; });
    QVERIFY(lookup->start(dir / "GetDataBase.ini"));
    QTRY_VERIFY(page.request().contains("\r\n\r\n"));
    delete lookup;
    QTest::qWait(400); // past the time limit
    QCOMPARE(answers, 0);
}

QTEST_MAIN(PublicAddressUiTest)
#include "PublicAddressUiTest.moc"
