// The list component on its own: its model stays consistent through every change (Qt's own model
// tester watches), and a fill's first rows size the columns so that numbers are not cut to "123…".

#include "core/Gbk.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QtTest>

using namespace orvane;

class ListViewUiTest : public QObject {
    Q_OBJECT
private slots:
    void modelStaysConsistentThroughEveryChange();
    void columnsFitTheFirstRows_data();
    void columnsFitTheFirstRows();
    void columnSpecSetsHeadingsWidthsAndHiddenColumns();
};

void ListViewUiTest::modelStaysConsistentThroughEveryChange() {
    ListView list("TestList", {"ID", "name"});
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(list.append({"1", gbk("剑")}), 0);
    list.appendBatch(std::vector<Cells>{{"2", "b"}, {"3", "c"}});
    std::vector<PackedRow> packed;
    packed.emplace_back(Cells{"4", "d"});
    packed.emplace_back(Cells{"5"}); // a short row reads empty past its last cell
    list.appendBatch(std::move(packed));
    list.appendBatch(std::vector<PackedRow>{}); // nothing to add, nothing announced
    QCOMPARE(list.rowCount(), 5);
    QCOMPARE(list.cell(4, 1), std::string());
    QCOMPARE(list.model()->data(list.model()->index(0, 1), Qt::DisplayRole).toString(), QString::fromUtf8("剑"));

    list.setCell(1, 1, "bb");
    list.removeRow(0);
    list.removeRow(99); // out of range: ignored
    QCOMPARE(list.rowCells(0), (Cells{"2", "bb"}));
    list.setHeading(1, QString::fromUtf8("名字"));
    QCOMPARE(list.heading(1), QString::fromUtf8("名字"));
    list.setColumns({{"ID"}, {"name"}, {"price"}}); // a third column: the model starts afresh
    QCOMPARE(list.columnCount(), 3);
    QCOMPARE(list.cell(0, 2), std::string());
    list.clear();
    QCOMPARE(list.rowCount(), 0);
    list.clear();
}

void ListViewUiTest::columnsFitTheFirstRows_data() {
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("longest");
    QTest::addColumn<int>("startWidth");
    QTest::newRow("number under a short heading") << "ID"
                                                  << "4294967295" << 0;
    QTest::newRow("Chinese name") << QString::fromUtf8("名") << QString::fromUtf8("超级无敌霹雳大魔王") << 0;
    QTest::newRow("column with a starting width") << "price"
                                                  << "1234567890123" << 40;
}

void ListViewUiTest::columnsFitTheFirstRows() {
    QFETCH(QString, heading);
    QFETCH(QString, longest);
    QFETCH(int, startWidth);
    ListView list("TestList", QStringList());
    list.setColumns({{heading, startWidth}, {QString::fromUtf8("一个很长很长很长的标题")}});
    const int headingOnly = list.header()->sectionSize(1);
    std::vector<Cells> rows;
    for (int r = 0; r < 500; ++r) rows.push_back({"7", "1"});
    rows[200][0] = fromQ(longest).value();
    list.appendBatch(std::move(rows));

    const int needed = list.sizeHintForIndex(list.model()->index(200, 0)).width();
    QVERIFY2(list.header()->sectionSize(0) >= needed,
             qPrintable(QString("%1 < %2").arg(list.header()->sectionSize(0)).arg(needed)));
    // Short values never make a column narrower than its heading.
    QCOMPARE(list.header()->sectionSize(1), headingOnly);
}

void ListViewUiTest::columnSpecSetsHeadingsWidthsAndHiddenColumns() {
    ListView list("TestList", QStringList());
    list.setColumns({{"ID", 80}, {"key", 0, true}, {"text", 240}});
    QCOMPARE(list.columnCount(), 3);
    QCOMPARE(list.heading(2), QString("text"));
    QCOMPARE(list.header()->sectionSize(0), 80);
    QCOMPARE(list.header()->sectionSize(2), 240);
    QVERIFY(list.isColumnHidden(1));

    // A long text widens its column only so far; a hidden column stays hidden.
    list.append({"1", "secret", std::string(400, 'x')});
    QVERIFY(list.header()->sectionSize(2) > 240);
    QVERIFY(list.header()->sectionSize(2) <= 320);
    QVERIFY(list.isColumnHidden(1));
}

QTEST_MAIN(ListViewUiTest)
#include "ListViewUiTest.moc"
