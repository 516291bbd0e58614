// The page "多区设置" through the real window: zones read from config.ini files written in a temp
// folder, the folder dialogs, and "自动获取本机IP" against an echo page on 127.0.0.1.

#include "EchoPage.h"
#include "UiHarness.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "core/NativePath.h"
#include "maintenance/ZoneSettings.h"
#include "ui/Forms.h"

#include <QGroupBox>
#include <QLabel>
#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The ten fields of the shared group, in table order.
QStringList settingTexts(UiHarness& h) {
    QStringList texts;
    for (const ZoneField& field : kZoneFields) texts << h.find<QLineEdit>(field.objectName)->text();
    return texts;
}

void click(UiHarness& h, const char* button) { QTest::mouseClick(h.find<QPushButton>(button), Qt::LeftButton); }

void writeConfig(const std::filesystem::path& folder, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    QVERIFY(writeFileAtomically(folder / "config.ini", bytes));
}

} // namespace

class ZoneSettingsPanelUiTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheUsualFolders();
    void readsZonesFromTheirFiles();
    void browseFillsOrEmptiesTheFolder();
    void addressButton_data();
    void addressButton();
};

void ZoneSettingsPanelUiTest::startsWithTheUsualFolders() {
    UiHarness h;
    QVERIFY(h.start());
    QVERIFY(h.window->showPage(u("多区设置")));
    QCOMPARE(h.find<QLineEdit>("Zone1AccDirField")->text(), u("D:\\6开\\lh2\\ACCServer"));
    QCOMPARE(h.find<QLineEdit>("Zone1MsgDirField")->text(), u("D:\\6开\\lh2\\Gameserver"));
    for (const char* field : {"Zone2AccDirField", "Zone3MsgDirField", "Zone4AccDirField", "Zone4MsgDirField"})
        QVERIFY2(h.find<QLineEdit>(field)->text().isEmpty(), field);
    QCOMPARE(h.find<QGroupBox>("Zone3Group")->title(), u("三区服务端设置"));
    QCOMPARE(h.find<QPushButton>("Zone4ReadButton")->text(), u("读取四区配置"));
    QCOMPARE(settingTexts(h), QStringList(10, QString()));
    // Every field is named by its label.
    for (const ZoneField& field : kZoneFields) {
        auto* edit = h.find<QLineEdit>(field.objectName);
        bool named = false;
        for (auto* candidate : h.window->findChildren<QLabel*>())
            if (candidate->buddy() == edit && candidate->text() == u(field.label)) named = true;
        QVERIFY2(named, field.objectName);
    }
    VERIFY_PROMPTER(h);
}

// Zone 1 fills all ten fields (POINTLISTENPORT twice, names in other case, a GBK game name); zone 2
// knows only its ACC server's address; zone 3 has no folders at all. Each read keeps what its files
// do not hold.
void ZoneSettingsPanelUiTest::readsZonesFromTheirFiles() {
    TempDir dir;
    writeConfig(dir.path() / u8"一区" / "acc",
                "[system]\r\nServerIP=10.0.0.1\r\nSERVERNAME=" + gbk("龙之谷") +
                    "\r\nLOGINLISTENPORT=9958\r\npointlistenport=9865\r\n[DATABASE]\r\nDATABASENAME=account\r\n");
    writeConfig(dir.path() / u8"一区" / "msg", "[Database]\r\nDB_NAME=my\r\nDB_USER=root\r\nDB_PW=secret\r\n"
                                               "[InternetPort]\r\nMASTER_PORT=5816\r\n");
    writeConfig(dir / "zone2" / "acc", "[System]\r\nSERVERIP=10.0.0.2\r\n");

    UiHarness h;
    QVERIFY(h.start());
    setGbkText(h.find<QLineEdit>("Zone1AccDirField"), gbkPathText(dir.path() / u8"一区" / "acc"));
    setGbkText(h.find<QLineEdit>("Zone1MsgDirField"), gbkPathText(dir.path() / u8"一区" / "msg"));
    // Zone 2's MSG folder has no config.ini.
    setGbkText(h.find<QLineEdit>("Zone2AccDirField"), gbkPathText(dir / "zone2" / "acc"));
    setGbkText(h.find<QLineEdit>("Zone2MsgDirField"), gbkPathText(dir / "zone2" / "msg"));

    const QStringList zone1 = {u("10.0.0.1"), u("龙之谷"), u("account"), u("my"),   u("root"),
                               u("9958"),     u("9865"),   u("9865"),    u("5816"), u("secret")};
    click(h, "Zone1ReadButton");
    QCOMPARE(settingTexts(h), zone1);

    QStringList zone2 = zone1;
    zone2[0] = u("10.0.0.2");
    click(h, "Zone2ReadButton");
    QCOMPARE(settingTexts(h), zone2);

    click(h, "Zone3ReadButton");
    QCOMPARE(settingTexts(h), zone2);
    VERIFY_PROMPTER(h);
}

void ZoneSettingsPanelUiTest::browseFillsOrEmptiesTheFolder() {
    TempDir dir;
    UiHarness h;
    QVERIFY(h.start());
    const std::filesystem::path chosen = dir.path() / u8"二区服务端";

    h.prompter.expectFolder(chosen / "");
    click(h, "Zone2AccBrowseButton");
    QCOMPARE(h.prompter.lastTitle(), gbk("OrvaneACC目录"));
    // Shown without the trailing separator, and read back as the same GBK path text.
    QCOMPARE(h.find<QLineEdit>("Zone2AccDirField")->text(), toQ(gbkPathText(chosen)));

    h.prompter.expectFolder(std::nullopt);
    click(h, "Zone1MsgBrowseButton");
    QCOMPARE(h.prompter.lastTitle(), gbk("OrvaneMSG目录"));
    QCOMPARE(h.find<QLineEdit>("Zone1MsgDirField")->text(), QString());
    VERIFY_PROMPTER(h);
}

void ZoneSettingsPanelUiTest::addressButton_data() {
    QTest::addColumn<bool>("withUrl");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("answer") << true << QByteArray("Your IP: [198.51.100.4] (cached) [x]") << u("198.51.100.4")
                            << QString();
    QTest::newRow("wrong page") << true << QByteArray("<html>maintenance</html>") << QString()
                                << u("网页中没有[本机IP]，服务器IP未改变");
    QTest::newRow("no key") << false << QByteArray() << QString()
                            << u("GetDataBase.ini中没有设置PublicIpUrl(回显本机IP的网页地址)，无法获取本机IP");
}

// An answer replaces the server IP; anything else leaves it as it was and says why.
void ZoneSettingsPanelUiTest::addressButton() {
    QFETCH(bool, withUrl);
    QFETCH(QByteArray, body);
    QFETCH(QString, address);
    QFETCH(QString, message);

    EchoPage page("200 OK", body, false);
    UiHarness h;
    QVERIFY(h.start());
    if (withUrl) {
        const std::string url = "http://127.0.0.1:" + std::to_string(page.port()) + "/ip";
        QVERIFY(writeProfileString(h.state.settingsFile(), "DataBase", kPublicIpUrlKey, url));
    }
    h.setText("ServerIpField", "10.0.0.9");
    if (!message.isEmpty()) h.prompter.expectMessage(message.toUtf8().constData(), "工具提示", MessageIcon::Error);
    click(h, "LookUpAddressButton");
    const QString expected = address.isEmpty() ? u("10.0.0.9") : address;
    QTRY_VERIFY_WITH_TIMEOUT(h.prompter.verify() && h.find<QLineEdit>("ServerIpField")->text() == expected, 5000);
    QTest::qWait(50); // nothing further arrives
    QCOMPARE(h.find<QLineEdit>("ServerIpField")->text(), expected);
    VERIFY_PROMPTER(h);
}

QTEST_MAIN(ZoneSettingsPanelUiTest)
#include "ZoneSettingsPanelUiTest.moc"
