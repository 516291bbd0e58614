// The connection fields as the connect button reads them: a character GBK has no form for is named to
// the operator instead of being sent, and stored, as empty text.

#include "UiHarness.h"
#include "core/FileIO.h"

#include <QtTest>

using namespace orvane;
using namespace orvane::test;

class ConnectionFieldsUiTest : public QObject {
    Q_OBJECT
private slots:
    void fieldWithoutGbkFormConnectsNowhere_data();
    void fieldWithoutGbkFormConnectsNowhere();
};

void ConnectionFieldsUiTest::fieldWithoutGbkFormConnectsNowhere_data() {
    QTest::addColumn<QString>("field");
    // An empty database name would connect to no database, and then be written to the settings file.
    QTest::newRow("game database") << "MsgSQLDB";
    QTest::newRow("password") << "AccSQLPass";
}

void ConnectionFieldsUiTest::fieldWithoutGbkFormConnectsNowhere() {
    QFETCH(QString, field);
    UiHarness h;
    QVERIFY(h.start());
    const auto ini = h.dir / "GetDataBase.ini";
    const auto before = readWholeFile(ini);
    QVERIFY(before);
    auto* edit = h.window->findChild<QLineEdit*>(field);
    edit->setText(edit->text() + QString::fromUtf8("😀"));
    const QString status = h.window->statusText();

    const QByteArray message = QString::fromUtf8("输入的内容含有无法保存的字符：%1:").arg(field).toUtf8();
    h.prompter.expectMessage(message.constData(), "工具提示", MessageIcon::Error);
    QVERIFY(!h.connect());
    VERIFY_PROMPTER(h);
    QCOMPARE(h.window->connectButton()->text(), QString::fromUtf8("连接数据库"));
    QCOMPARE(h.window->statusText(), status);
    QVERIFY(edit->isEnabled());
    QVERIFY(!h.state.session->currentConnection());
    QCOMPARE(readWholeFile(ini), before);

    // Nor does an operation that runs without the connect button, such as the search by name.
    QVERIFY(
        !h.state.session->openConnection(h.window->connectionSettings(), SettingKey::AccSQLHost, SettingKey::MsgSQLDB));
}

QTEST_MAIN(ConnectionFieldsUiTest)
#include "ConnectionFieldsUiTest.moc"
