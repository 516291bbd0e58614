// The page "新区清理" through the real window against the demo data: the guard, the question and its
// No, a run whose log lines arrive one by one in order, the rows before and after, the backup named in
// the log, a database that cannot be opened, and closing the window in the middle of a run.

#include "UiHarness.h"
#include "core/Gbk.h"
#include "maintenance/CleanupPanel.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

std::string count(const char* table) {
    DatabaseSession session;
    return queryValue(connectGame(session), std::string("select count(*) from ") + table);
}

// The tool never drops anything; the tests drop the backups their runs made.
void dropBackups() {
    DatabaseSession session;
    ConnectionPtr c = connectGame(session);
    DatabaseSession scratch;
    QVERIFY(DatabaseSession::execute(
        c, "select schema_name from information_schema.schemata where schema_name like '%\\_bak\\_%'"));
    std::vector<std::string> names;
    ResultPtr result = scratch.storeResult(c);
    for (uint64_t i = 0; result && i < result->rowCount(); ++i, result->nextRow()) {
        std::string name;
        DatabaseSession::readField(result, 0, name);
        names.push_back(name);
    }
    for (const auto& name : names) QVERIFY(DatabaseSession::execute(c, "drop database `" + name + "`"));
}

std::string backupCount() {
    DatabaseSession session;
    return queryValue(connectGame(session),
                      "select count(*) from information_schema.schemata where schema_name like '%\\_bak\\_%'");
}

} // namespace

class CleanupPanelUiTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { dropBackups(); }
    void askedBeforeAnythingIsDeleted();
    void yesRunsWithABackupAndLogsLineByLine();
    void databaseThatCannotBeOpenedIsToldAndDeletesNothing();
    void closingTheWindowDuringARunEndsCleanly();

private:
    // A started window showing the page; connected when asked.
    static bool open(UiHarness& h, bool connected = true) {
        if (!h.start() || (connected && !h.connect())) return false;
        return h.window->showPage(u("统计清理")) && h.find<CleanupPanel>("CleanupPanel");
    }
    static void tick(UiHarness& h, std::initializer_list<int> options) {
        for (int option : options)
            h.find<QCheckBox>(qPrintable(QString("CleanupOption%1").arg(option)))->setChecked(true);
    }
    static QPushButton* button(UiHarness& h) { return h.find<QPushButton>("CleanupButton"); }
    static const std::string& log(UiHarness& h) { return h.find<CleanupPanel>("CleanupPanel")->logText(); }
    // The log field's lines must be the panel's log, line for line, and each of those ends in CR LF.
    static QStringList shownLines(UiHarness& h) {
        const QString shown = h.find<QPlainTextEdit>("CleanupLog")->toPlainText();
        return shown.isEmpty() ? QStringList() : shown.split('\n');
    }
    static void expectWholeLines(UiHarness& h) {
        const std::string& bytes = log(h);
        QVERIFY2(bytes.empty() || bytes.ends_with("\r\n"), bytes.c_str());
        QString joined;
        for (const QString& line : shownLines(h)) joined += line + "\r\n";
        QCOMPARE(joined, toQ(bytes));
    }
    static void click(UiHarness& h) { QTest::mouseClick(button(h), Qt::LeftButton); }
    static void waitForTheEnd(UiHarness& h) { QTRY_VERIFY_WITH_TIMEOUT(button(h)->isEnabled(), 20000); }
};

void CleanupPanelUiTest::init() {
    reloadDemoData();
    dropBackups();
}

// The guard comes first and leaves the log alone; nothing ticked asks nothing and writes the two
// closing lines; No sends nothing and leaves the log as it was.
void CleanupPanelUiTest::askedBeforeAnythingIsDeleted() {
    UiHarness h;
    QVERIFY(open(h, false));
    QVERIFY(h.find<QCheckBox>("CleanupBackupBox")->isChecked());

    h.prompter.expectMessage("请先连接数据库", "工具提示", MessageIcon::Error);
    click(h);
    QCOMPARE(log(h), std::string());
    VERIFY_PROMPTER(h);

    QVERIFY(h.connect());
    click(h);
    waitForTheEnd(h);
    const std::string closing = gbk("清理完成....\r\n身份牌目录复位完成\r\n");
    QCOMPARE(log(h), closing);
    QCOMPARE(shownLines(h), QStringList({u("清理完成...."), u("身份牌目录复位完成")}));

    const std::string items = count("cq_item");
    QVERIFY(items != "0");
    tick(h, {2});
    h.prompter.expectYesNo("确定要清理以下数据吗？删除后不能撤销。\n"
                           "\n"
                           "游戏数据库 my：\n"
                           "    物品清理（cq_item）\n"
                           "\n"
                           "清理前先把这些表备份到新数据库 my_bak_日期_时间。",
                           "工具提示", false);
    click(h);
    QTest::qWait(200); // a run that started anyway would show here
    QVERIFY(button(h)->isEnabled());
    QCOMPARE(count("cq_item"), items);
    QCOMPARE(backupCount(), std::string("0"));
    QCOMPARE(log(h), closing);

    // Disconnected again: the guard stops the click before the log is touched.
    QVERIFY(!h.connect());
    h.prompter.expectMessage("请先连接数据库", "工具提示", MessageIcon::Error);
    click(h);
    QCOMPARE(log(h), closing);
    QCOMPARE(count("cq_item"), items);
    VERIFY_PROMPTER(h);
}

// Yes: the backup of both databases first, then the options in table order, the failed statement of
// "玩家快捷键清理" and the closing line that counts it instead of saying the cleanup is done. The log
// fills one line at a time while the button stays disabled; the ticked tables end empty, the backup
// holds their rows, others keep theirs.
void CleanupPanelUiTest::yesRunsWithABackupAndLogsLineByLine() {
    UiHarness h;
    QVERIFY(open(h));
    DatabaseSession accountSession;
    const std::string accounts = queryValue(connectAccount(accountSession), "select count(*) from account");
    const std::string items = count("cq_item");
    const std::string users = count("cq_user");
    QVERIFY(accounts != "0" && items != "0" && users != "0");

    QStringList snapshots;
    auto* view = h.find<QPlainTextEdit>("CleanupLog");
    connect(view, &QPlainTextEdit::textChanged, this, [&] { snapshots << view->toPlainText(); });

    // Ticked out of order: the run goes by the table's order all the same.
    tick(h, {25, 2, 1});
    h.prompter.expectYesNo(
        "确定要清理以下数据吗？删除后不能撤销。\n"
        "\n"
        "账号数据库 account：\n"
        "    账号清理（account）\n"
        "\n"
        "游戏数据库 my：\n"
        "    物品清理（cq_item）\n"
        "    玩家快捷键清理（cq_eudemon_auxrbn_rqr、cq_eudemon_pk_type、cq_eudemon_prize_list、ccq_eudemon_timeout）\n"
        "\n"
        "清理前先把这些表备份到新数据库 account_bak_日期_时间、my_bak_日期_时间。",
        "工具提示", true);
    click(h);
    QVERIFY(!button(h)->isEnabled());
    waitForTheEnd(h);
    VERIFY_PROMPTER(h);
    expectWholeLines(h);

    const QString stamp = "_bak_\\d{8}_\\d{6}";
    const QStringList expected = {
        u("正在备份账号数据库 account 到 account") + stamp + "\\.\\.\\.\\.\\.\\.",
        u("正在备份游戏数据库 my 到 my") + stamp + "\\.\\.\\.\\.\\.\\.",
        u("    表 ccq_eudemon_timeout 不存在，未备份"),
        u("备份完成，备份数据库：account") + stamp + u("、my") + stamp,
        u("正在清理账号\\.\\.\\.\\.\\.\\."),
        u("正在清理人物物品\\.\\.\\.\\.\\.\\."),
        u("正在清理玩家快捷键\\.\\.\\.\\.\\.\\."),
        u("    ccq_eudemon_timeout 清理失败：.*ccq_eudemon_timeout' doesn't exist"),
        u("清理没有全部完成：1条语句执行失败，见上面的记录"),
        u("身份牌目录复位完成"),
    };
    const QStringList lines = shownLines(h);
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(expected[i]));
        QVERIFY2(pattern.match(lines[i]).hasMatch(), qPrintable(QString("line %1: %2").arg(i).arg(lines[i])));
        // The field showed the first i + 1 lines at some point: the lines came one by one.
        QVERIFY2(snapshots.contains(lines.mid(0, i + 1).join('\n')),
                 qPrintable(QString("line %1 came with others").arg(i)));
    }

    QCOMPARE(queryValue(connectAccount(accountSession), "select count(*) from account"), std::string("0"));
    QCOMPARE(count("cq_item"), std::string("0"));
    QCOMPARE(count("cq_eudemon_pk_type"), std::string("0"));
    QCOMPARE(count("cq_user"), users);

    // The backup the log names holds what was wiped.
    const QString backup = QRegularExpression("my" + stamp).match(lines[1]).captured(0);
    QCOMPARE(count(qPrintable("`" + backup + "`.cq_item")), items);
    const QString accountBackup = QRegularExpression("account" + stamp).match(lines[0]).captured(0);
    QCOMPARE(count(qPrintable("`" + accountBackup + "`.account")), accounts);
}

// A game database that cannot be opened: the operator is told, the log says so, nothing is deleted
// and nothing is backed up.
void CleanupPanelUiTest::databaseThatCannotBeOpenedIsToldAndDeletesNothing() {
    UiHarness h;
    QVERIFY(open(h));
    // The fields are locked while connected; the name is changed underneath, as a stale file would.
    h.setText("MsgSQLDB", "no_such_db");
    const std::string items = count("cq_item");
    tick(h, {2});
    h.prompter.expectYesNo("确定要清理以下数据吗？删除后不能撤销。\n"
                           "\n"
                           "游戏数据库 no_such_db：\n"
                           "    物品清理（cq_item）\n"
                           "\n"
                           "清理前先把这些表备份到新数据库 no_such_db_bak_日期_时间。",
                           "工具提示", true);
    h.prompter.expectMessage("游戏数据库 no_such_db 连接失败，清理没有执行，没有删除任何数据", "工具提示",
                             MessageIcon::Error);
    click(h);
    waitForTheEnd(h);
    VERIFY_PROMPTER(h);
    QCOMPARE(log(h), gbk("游戏数据库 no_such_db 连接失败，清理没有执行，没有删除任何数据......\r\n"));
    QCOMPARE(count("cq_item"), items);
    QCOMPARE(backupCount(), std::string("0"));
}

// The window closes while the backup is held up copying cq_item (another client holds it locked): the
// run stops before its next step once the copy ends, no row is deleted, the log holds whole lines only,
// and the window goes without a crash.
void CleanupPanelUiTest::closingTheWindowDuringARunEndsCleanly() {
    const std::string items = count("cq_item");
    const std::string users = count("cq_user");
    DatabaseSession lockSession;
    ConnectionPtr locker = connectGame(lockSession);
    QVERIFY(DatabaseSession::execute(locker, "lock tables cq_item write"));

    UiHarness h;
    QVERIFY(open(h));
    tick(h, {2, 7});
    h.prompter.expectYesNo("确定要清理以下数据吗？删除后不能撤销。\n"
                           "\n"
                           "游戏数据库 my：\n"
                           "    物品清理（cq_item）\n"
                           "    人物清理（cq_user）\n"
                           "\n"
                           "清理前先把这些表备份到新数据库 my_bak_日期_时间。",
                           "工具提示", true);
    auto* view = h.find<QPlainTextEdit>("CleanupLog");
    // Closed as soon as the first line shows, while the copy of cq_item waits for the lock.
    connect(view, &QPlainTextEdit::textChanged, h.window.get(), [&] {
        if (!view->toPlainText().isEmpty()) h.window->close();
    });
    click(h);
    QTRY_VERIFY_WITH_TIMEOUT(!h.window->isVisible(), 10000);
    QVERIFY(DatabaseSession::execute(locker, "unlock tables"));
    QTRY_COMPARE_WITH_TIMEOUT(h.state.workers.running(), 0, 10000);
    QTest::qWait(100); // whatever was posted before the close arrives here
    expectWholeLines(h);
    QVERIFY(QRegularExpression(u("^正在备份游戏数据库 my 到 my_bak_\\d{8}_\\d{6}\\.{6}$"))
                .match(shownLines(h).join('\n'))
                .hasMatch());
    QCOMPARE(count("cq_item"), items);
    QCOMPARE(count("cq_user"), users);
    VERIFY_PROMPTER(h);
    h.window.reset();
    QTest::qWait(50);
}

QTEST_MAIN(CleanupPanelUiTest)
#include "CleanupPanelUiTest.moc"
