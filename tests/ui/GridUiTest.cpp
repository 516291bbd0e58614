// The list as a data grid: heading clicks sort, Ctrl+F narrows, Ctrl+C copies, the context menu's
// export writes a CSV file. Through all of it the panels' row numbers stay load-order numbers and the
// selected row stays the row the operator sees selected; Qt's model tester watches every change.

#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

// ID (integers), a hidden key, a name. Load order is neither ID nor name order; "x" twice.
struct Grid {
    ListView list{"GridList", {}};
    QAbstractItemModelTester tester{list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest};
    Grid() {
        list.setColumns({{"ID"}, {"key", 0, true}, {"name"}});
        list.appendBatch(std::vector<Cells>{{"10", "k0", "x"},
                                            {"9", "k1", "Bob"},
                                            {"100", "k2", gbk("剑")},
                                            {"-1", "bob", "x"},
                                            {"20", "k4", "\x81\x41"}}); // one character, trail byte 'A'
        list.resize(400, 300);
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        list.setFocus();
    }
    // A column as the operator sees it, top to bottom.
    QStringList shown(int column) const {
        QStringList texts;
        for (int r = 0; r < list.model()->rowCount(); ++r) texts << list.model()->index(r, column).data().toString();
        return texts;
    }
    void clickHeading(int column) {
        QHeaderView* h = list.horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + 5, h->viewport()->height() / 2));
    }
    void clickShownRow(int shownRow, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                          list.visualRect(list.model()->index(shownRow, 0)).center());
    }
    QLineEdit* field() const { return list.findChild<QLineEdit*>("FilterField"); }
    QString count() const { return list.findChild<QLabel*>("FilterCount")->text(); }
};

QStringList q(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts) list << QString::fromUtf8(t);
    return list;
}

} // namespace

class GridUiTest : public QObject {
    Q_OBJECT
private slots:
    void headingClicksCycleAndTheSelectedRowStays();
    void panelRowNumbersStayLoadOrderInASortedList();
    void filterNarrowsCountsAndEscClears();
    void copyGivesTheSelectedRowsTabSeparated();
    void exportWritesTheShownRowsInTheChosenEncoding();
    void failedExportSaysSoAndLeavesNoFile();
};

void GridUiTest::headingClicksCycleAndTheSelectedRowStays() {
    Grid g;
    QSignalSpy picks(&g.list, &ListView::rowPicked);
    g.clickShownRow(1); // "9"
    QCOMPARE(g.list.selectedRow(), 1);
    QVERIFY(!picks.isEmpty());
    const auto picksBefore = picks.count();

    g.clickHeading(0);
    QCOMPARE(g.shown(0), q({"-1", "9", "10", "20", "100"})); // numbers, not "10" < "9"
    QCOMPARE(g.list.selectedRow(), 1);
    QCOMPARE(g.list.selectionModel()->currentIndex().row(), 1);
    g.clickHeading(0);
    QCOMPARE(g.shown(0), q({"100", "20", "10", "9", "-1"}));
    QCOMPARE(g.list.selectedRow(), 1);
    QCOMPARE(g.list.selectionModel()->currentIndex().row(), 3);
    QCOMPARE(g.list.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    g.clickHeading(0);
    QCOMPARE(g.shown(0), q({"10", "9", "100", "-1", "20"}));
    QVERIFY(!g.list.horizontalHeader()->isSortIndicatorShown());

    // Text by GBK bytes: upper case before lower, the Chinese character after every ASCII text; equal
    // names keep their load order.
    g.clickHeading(2);
    QCOMPARE(g.shown(0), q({"9", "10", "-1", "20", "100"}));
    // A sort is no pick: the panel's form keeps what was typed into it.
    QCOMPARE(picks.count(), picksBefore);
    QCOMPARE(g.list.selectedRow(), 1);

    // The row the operator then clicks is the one a panel reads.
    g.clickShownRow(4);
    QCOMPARE(g.list.selectedRow(), 2);
    QCOMPARE(picks.last().at(0).toInt(), 2);
    QCOMPARE(g.list.cell(g.list.selectedRow(), 2), gbk("剑"));
}

void GridUiTest::panelRowNumbersStayLoadOrderInASortedList() {
    Grid g;
    g.list.sortBy(0, Qt::DescendingOrder); // 100, 20, 10, 9, -1
    // A search finds the upper of the two "x" as the list is shown now: "10" (load row 0) is above "-1".
    QCOMPARE(g.list.findRow(2, "x"), 0);
    g.list.sortBy(0, Qt::AscendingOrder);
    QCOMPARE(g.list.findRow(2, "x"), 3);

    g.list.setSelectedRow(2);
    QCOMPARE(g.list.selectionModel()->currentIndex().row(), 4);
    QCOMPARE(g.list.rowCells(g.list.selectedRow()), (Cells{"100", "k2", gbk("剑")}));
    g.list.setCell(2, 2, "sword");
    QCOMPARE(g.shown(2).last(), QString("sword"));

    // Removing a row by its load-order number removes that row and no other.
    g.list.removeRow(1); // "9"
    QCOMPARE(g.shown(0), q({"-1", "10", "20", "100"}));
    QCOMPARE(g.list.rowCount(), 4);
    QCOMPARE(g.list.cell(1, 0), std::string("100"));
    QCOMPARE(g.list.selectedRow(), 1);

    // A row added to a sorted list takes its place; the selection stays on its row.
    QCOMPARE(g.list.append({"15", "k5", "new"}), 4);
    QCOMPARE(g.shown(0), q({"-1", "10", "15", "20", "100"}));
    QCOMPARE(g.list.selectedRow(), 1);

    // A new fill starts in load order.
    g.list.clear();
    g.list.appendBatch(std::vector<Cells>{{"2"}, {"1"}});
    QCOMPARE(g.shown(0), q({"2", "1"}));
    QVERIFY(!g.list.horizontalHeader()->isSortIndicatorShown());
}

void GridUiTest::filterNarrowsCountsAndEscClears() {
    Grid g;
    QVERIFY(!g.field()->isVisible());
    g.list.setSelectedRow(1); // "Bob"
    QTest::keyClick(&g.list, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(g.field()->isVisible());
    QVERIFY(g.field()->hasFocus());
    // The field sits above the headings, not over the rows.
    QVERIFY(g.field()->mapTo(&g.list, QPoint(0, g.field()->height())).y() <=
            g.list.horizontalHeader()->viewport()->mapTo(&g.list, QPoint(0, 0)).y());

    // Case-blind for ASCII; the hidden key "bob" does not count; the character whose trail byte is
    // 'A' is no 'a'.
    QTest::keyClicks(g.field(), "BO");
    QCOMPARE(g.shown(0), q({"9"}));
    QCOMPARE(g.count(), QString::fromUtf8("显示 1 / 5 行"));
    QCOMPARE(g.list.selectedRow(), 1);
    g.field()->setText("a");
    QCOMPARE(g.shown(0), QStringList());
    QCOMPARE(g.list.selectedRow(), -1); // the selected row is hidden: nothing is selected
    g.field()->setText(toQ("\x81\x41"));
    QCOMPARE(g.shown(0), q({"20"}));
    g.field()->setText(QString::fromUtf8("😀")); // no GBK form: in no cell
    QCOMPARE(g.shown(0), QStringList());
    QCOMPARE(g.count(), QString::fromUtf8("显示 0 / 5 行"));

    // Filter and sort together; a search sees only what is shown.
    g.field()->setText("x");
    g.list.sortBy(0, Qt::AscendingOrder);
    QCOMPARE(g.shown(0), q({"-1", "10"}));
    QCOMPARE(g.list.findRow(1, "k1"), -1);
    QCOMPARE(g.list.findRow(2, "x"), 3);

    QTest::keyClick(g.field(), Qt::Key_Escape);
    QVERIFY(!g.field()->isVisible());
    QCOMPARE(g.shown(0), q({"-1", "9", "10", "20", "100"}));
    QCOMPARE(g.count(), QString());
    QCOMPARE(g.list.rowCount(), 5);
}

void GridUiTest::copyGivesTheSelectedRowsTabSeparated() {
    Grid g;
    g.list.sortBy(0, Qt::AscendingOrder); // -1, 9, 10, 20, 100
    g.list.setCell(0, 2, "a\tb");
    g.clickShownRow(3);
    g.clickShownRow(0, Qt::ControlModifier);
    g.clickShownRow(2, Qt::ControlModifier);
    QCOMPARE(g.list.selectedRow(), 0); // the last one clicked is the one a panel reads
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&g.list, Qt::Key_C, Qt::ControlModifier);
    // In the order shown, the hidden column left out, a tab inside a cell quoted.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("-1\tx\n10\t\"a\tb\"\n20\t") + toQ("\x81\x41") + "\n");
    g.list.setCopyWithHeadings(true);
    g.list.setSelectedRow(2);
    QTest::keyClick(&g.list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("ID\tname\n100\t剑\n"));

    // Every row selected stays selected through a sort, and copies in the new order.
    ListView many("Many", {"n"});
    std::vector<Cells> rows;
    for (int i = 0; i < 40; ++i) rows.push_back({std::to_string(i)});
    many.appendBatch(std::move(rows));
    many.selectAll();
    many.sortBy(0, Qt::DescendingOrder);
    QCOMPARE(many.selectionModel()->selectedRows().size(), 40);
    QCOMPARE(many.copyText().section('\n', 0, 1), QString("39\n38"));
}

void GridUiTest::exportWritesTheShownRowsInTheChosenEncoding() {
    TempDir dir;
    ScriptedPrompter prompter;
    Grid g;
    g.list.setPrompter(&prompter);
    g.list.setCell(0, 2, "x, \"y\"");
    g.list.sortBy(0, Qt::DescendingOrder);
    g.list.filterBy("1"); // 100, 10, -1

    prompter.expectSaveFile(dir / "gbk.csv", QString::fromUtf8("CSV GBK (*.csv)"));
    prompter.expectMessage("导出成功", "信息：", MessageIcon::None);
    g.list.exportCsv();
    const std::string body = "100," + gbk("剑") + "\r\n10,\"x, \"\"y\"\"\"\r\n-1,x\r\n";
    QCOMPARE(readWholeFile(dir / "gbk.csv").value_or("<none>"), "ID,name\r\n" + body);

    prompter.expectSaveFile(dir / "utf8.csv"); // the dialog's first type
    prompter.expectMessage("导出成功", "信息：", MessageIcon::None);
    g.list.exportCsv();
    QCOMPARE(readWholeFile(dir / "utf8.csv").value_or("<none>"), "\xEF\xBB\xBFID,name\r\n" + gbkToUtf8(body));

    prompter.expectSaveFile(std::nullopt); // cancelled: nothing written, nothing said
    g.list.exportCsv();
    QCOMPARE(namesIn(dir.path()), (std::vector<std::string>{"gbk.csv", "utf8.csv"}));
    QString report;
    QVERIFY2(prompter.verify(&report), qPrintable(report));
}

void GridUiTest::failedExportSaysSoAndLeavesNoFile() {
    TempDir dir;
    ScriptedPrompter prompter;
    Grid g;
    g.list.setPrompter(&prompter);
    // A folder in the target's place cannot be replaced by a file.
    std::filesystem::create_directory(dir / "taken.csv");
    for (const auto& target : {dir / "missing" / "out.csv", dir / "taken.csv"}) {
        prompter.expectSaveFile(target);
        const std::string text = "导出失败，文件没有写入：" + gbkToUtf8(fromQ(pathToQ(target)).value());
        prompter.expectMessage(text.c_str(), "工具提示", MessageIcon::Error);
        g.list.exportCsv();
    }
    QCOMPARE(namesIn(dir.path()), (std::vector<std::string>{"taken.csv"}));
    QVERIFY(std::filesystem::is_empty(dir / "taken.csv"));
    QString report;
    QVERIFY2(prompter.verify(&report), qPrintable(report));
}

QTEST_MAIN(GridUiTest)
#include "GridUiTest.moc"
