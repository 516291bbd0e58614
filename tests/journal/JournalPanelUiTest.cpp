// The page "操作记录" through the real window: the program's own journal (in the test's program folder)
// records what an editor writes through the window's session; the page lists it newest first, filters
// it, and takes an entry back after its question.

#include "JournalProbe.h"
#include "UiHarness.h"
#include "core/Gbk.h"
#include "journal/JournalPanel.h"
#include "ui/ListView.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

enum Column { IdColumn, TimeColumn, DatabaseColumn, TableColumn, KeyColumn, OutcomeColumn, ChangesColumn };

} // namespace

class JournalPanelUiTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        DatabaseSession session;
        createProbe(connectGame(session));
    }
    void cleanup() {
        DatabaseSession session;
        DatabaseSession::execute(connectGame(session), "DROP TABLE IF EXISTS journal_probe");
    }
    void listsFiltersAndTakesBack();
    void undoNeedsARowAndAConnection();

private:
    static bool open(UiHarness& h) {
        return h.start() && h.connect() && h.window->showPage(u("操作记录")) && h.find<JournalPanel>("JournalPanel");
    }
    static ListView* list(UiHarness& h) { return h.find<ListView>("JournalList"); }
    static void undo(UiHarness& h) {
        QTest::mouseClick(h.find<QPushButton>("JournalUndoButton"), Qt::LeftButton);
        UiHarness::settle();
    }
    static bool idle(UiHarness& h) {
        return offScreenWorkPending() == 0 && h.find<QPushButton>("JournalUndoButton")->isEnabled() &&
               h.find<QPushButton>("JournalReloadButton")->isEnabled();
    }
    static std::string probe(int id) {
        DatabaseSession session;
        return rowBytes(connectGame(session), "journal_probe", "id=" + std::to_string(id));
    }
    static void sql(const std::string& statement) {
        DatabaseSession session;
        auto c = connectGame(session);
        QVERIFY2(DatabaseSession::execute(c, statement), c->lastError().c_str());
    }
};

// A Modify and a Delete written through the window's session are on the page, newest first, and
// each filter narrows the list. The Modify, changed again since, is taken back after a question that
// names the column (No first: nothing happens); the Delete is taken back, and a second time refused.
void JournalPanelUiTest::listsFiltersAndTakesBack() {
    UiHarness h;
    QVERIFY(open(h));
    QTRY_VERIFY(idle(h));
    QCOMPARE(list(h)->rowCount(), 0);

    const std::string original1 = probe(1), original2 = probe(2);
    const EditorTable table = probeEditor();
    const ConnectionSettings settings = h.window->connectionSettings();
    QVERIFY(updateEditorRow(table, *h.state.session, settings, {gbk("野兔"), kGbkName, "", "9", "1"}, "1").ok());
    QVERIFY(deleteEditorRow(table, *h.state.session, settings, "2").ok());
    QTest::mouseClick(h.find<QPushButton>("JournalReloadButton"), Qt::LeftButton);
    UiHarness::settle();
    QTRY_COMPARE(list(h)->rowCount(), 2);
    ListView* view = list(h);
    QCOMPARE(view->cell(0, TableColumn), std::string("journal_probe"));
    QCOMPARE(view->cell(0, KeyColumn), std::string("id=2"));
    QCOMPARE(view->cell(0, ChangesColumn), gbk("删除"));
    QCOMPARE(view->cell(1, KeyColumn), std::string("id=1"));
    QCOMPARE(view->cell(1, DatabaseColumn), std::string("my"));
    QVERIFY(view->cell(1, ChangesColumn).find(gbk("level: 7 → 9")) != std::string::npos);
    QCOMPARE(view->cell(1, OutcomeColumn), gbk("完成，1行"));
    QCOMPARE(h.find<QLabel>("JournalCount")->text(), u("共2条记录"));

    // By text (GBK, as typed), then by table.
    auto* text = h.find<QLineEdit>("JournalTextFilter");
    text->setText(u("野兔"));
    QTest::keyClick(text, Qt::Key_Return);
    QTRY_COMPARE(list(h)->rowCount(), 1);
    QCOMPARE(view->cell(0, KeyColumn), std::string("id=1"));
    text->clear();
    auto* tables = h.find<QComboBox>("JournalTableFilter");
    QTRY_COMPARE(tables->count(), 2);
    QCOMPARE(tables->itemText(1), u("journal_probe"));
    tables->setCurrentIndex(1);
    emit tables->activated(1);
    QTRY_COMPARE(list(h)->rowCount(), 2);
    tables->setCurrentIndex(0);
    emit tables->activated(0);
    QTRY_VERIFY(idle(h));

    // The Modify, with its row changed again since.
    sql("UPDATE journal_probe SET level=10 WHERE id=1");
    const std::string question = "确定要撤销这条记录吗？\njournal_probe id=1\n"
                                 "这一行在这次操作之后又被修改过，这些列的值已经不同：level。\n撤销会覆盖这些修改。";
    view->setSelectedRow(1);
    h.prompter.expectYesNo(question.c_str(), "工具提示", false);
    undo(h);
    QTRY_VERIFY(idle(h));
    VERIFY_PROMPTER(h);
    QCOMPARE(list(h)->rowCount(), 2);
    QVERIFY(probe(1) != original1);

    view->setSelectedRow(1);
    h.prompter.expectYesNo(question.c_str(), "工具提示", true);
    h.prompter.expectMessage("撤销成功", "工具提示", MessageIcon::Information);
    undo(h);
    QTRY_COMPARE(list(h)->rowCount(), 3);
    QTRY_VERIFY(idle(h));
    VERIFY_PROMPTER(h);
    QCOMPARE(probe(1), original1);
    QVERIFY(view->cell(0, OutcomeColumn).find(gbk("（撤销第") + view->cell(2, IdColumn) + gbk("条）")) !=
            std::string::npos);

    // The Delete: put back, then refused once the row is there.
    view->setSelectedRow(1);
    QCOMPARE(view->cell(1, ChangesColumn), gbk("删除"));
    h.prompter.expectYesNo("确定要撤销这条记录吗？\njournal_probe id=2", "工具提示", true);
    h.prompter.expectMessage("撤销成功", "工具提示", MessageIcon::Information);
    undo(h);
    QTRY_COMPARE(list(h)->rowCount(), 4);
    QTRY_VERIFY(idle(h));
    QCOMPARE(probe(2), original2);
    QCOMPARE(view->cell(0, ChangesColumn), gbk("恢复"));

    view->setSelectedRow(2);
    QCOMPARE(view->cell(2, KeyColumn), std::string("id=2"));
    h.prompter.expectMessage("这一行现在仍然存在，无法恢复", "工具提示", MessageIcon::Information);
    undo(h);
    QTRY_VERIFY(idle(h));
    VERIFY_PROMPTER(h);
    QCOMPARE(list(h)->rowCount(), 4);
}

// "撤销" with no row picked says so; disconnected, the connection guard speaks first.
void JournalPanelUiTest::undoNeedsARowAndAConnection() {
    UiHarness h;
    QVERIFY(open(h));
    QTRY_VERIFY(idle(h));
    QVERIFY(deleteEditorRow(probeEditor(), *h.state.session, h.window->connectionSettings(), "2").ok());
    QTest::mouseClick(h.find<QPushButton>("JournalReloadButton"), Qt::LeftButton);
    UiHarness::settle();
    QTRY_COMPARE(list(h)->rowCount(), 1);
    QTRY_VERIFY(idle(h));

    list(h)->setSelectedRow(-1);
    h.prompter.expectMessage("请先选择要撤销的记录", "工具提示", MessageIcon::Information);
    undo(h);
    VERIFY_PROMPTER(h);

    QVERIFY(!h.connect());
    list(h)->setSelectedRow(0);
    h.prompter.expectMessage("请先连接数据库", "工具提示", MessageIcon::Error);
    undo(h);
    QTest::qWait(100);
    VERIFY_PROMPTER(h);
    QCOMPARE(probe(2), std::string("(none)"));
}

QTEST_MAIN(JournalPanelUiTest)
#include "JournalPanelUiTest.moc"
