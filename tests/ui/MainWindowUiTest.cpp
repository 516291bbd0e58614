// The frame: settings load, connect and disconnect, navigation, the guard, search, spinner and the
// colour of the selected row.

#include "UiHarness.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "ui/Forms.h"
#include "ui/ListView.h"

#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace orvane;
using namespace orvane::test;

// Drives the main window through a fresh UiHarness in each test, started from its own settings
// directory, and looks widgets up by object name to act on them and read back what the window
// shows. Settings tests write GetDataBase.ini before start or read it after, since start is when
// the file is loaded and created. Where a message box is expected, it is announced with
// h.prompter.expectMessage before the action that raises it, and most tests end with
// VERIFY_PROMPTER on the harness. Later tests place their own ListViews on page 14 and check
// selection by search and by the pixels drawn behind a selected row.
class MainWindowUiTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartShowsDefaultsAndCreatesTheSettingsFile();
    void settingsFileWithSomeKeysEmptiesTheOthers();
    void settingsKeepBytesTheFieldsCannotShow();
    void connectFailuresSayWhy_data();
    void connectFailuresSayWhy();
    void connectAndDisconnect();
    void navigationShowsPages();
    void panelsFitTheirPagesAtTheDefaultSize();
    void databaseButtonWhileNotConnectedOnlyWarns();
    void searchListSelectsTheFirstExactMatch();
    void spinnerSteps();
    void selectedRowIsDrawnInTheListsColour();
    void everyListHasTheColourOfItsSelectedRow();
};

void MainWindowUiTest::firstStartShowsDefaultsAndCreatesTheSettingsFile() {
    UiHarness h;
    QVERIFY(h.start());
    QCOMPARE(h.find<QLineEdit>("AccSQLHost")->text(), QString("127.0.0.1"));
    QCOMPARE(h.find<QLineEdit>("MsgSQLDC")->text(), QString("account"));
    QCOMPARE(h.find<QPushButton>("ConnectButton")->text(), QString::fromUtf8("连接数据库"));
    // The file is compared as exact text: CRLF line ends and the key order below, so a change to
    // either fails here.
    auto file = readWholeFile(h.dir / "GetDataBase.ini");
    QVERIFY(file.has_value());
    QCOMPARE(QString::fromStdString(*file),
             QString("[DataBase]\r\nAccSQLPort=3306\r\nAccSQLHost=127.0.0.1\r\nAccSQLUser=pw9z\r\n"
                     "AccSQLPass=pw9z\r\nMsgSQLDC=account\r\nMsgSQLDB=my\r\nMsgSQLDA=127.0.0.1\r\n"));
    VERIFY_PROMPTER(h);
}

void MainWindowUiTest::settingsFileWithSomeKeysEmptiesTheOthers() {
    UiHarness h;
    // Written before start so the window reads it at startup; only two of the seven keys are
    // present.
    QVERIFY(writeFileAtomically(h.dir / "GetDataBase.ini", "[DataBase]\r\nAccSQLHost=127.0.0.2\r\nMsgSQLDB=game\r\n"));
    QVERIFY(h.start());
    QCOMPARE(h.find<QLineEdit>("AccSQLHost")->text(), QString("127.0.0.2"));
    QCOMPARE(h.find<QLineEdit>("MsgSQLDB")->text(), QString("game"));
    // Keys missing from the file come up empty, not with the defaults of a first start, so
    // AccSQLPort is "" here rather than "3306".
    QCOMPARE(h.find<QLineEdit>("AccSQLUser")->text(), QString());
    QCOMPARE(h.find<QLineEdit>("AccSQLPort")->text(), QString());
    VERIFY_PROMPTER(h);
}

// A password with a byte that is no GBK text shows as "�"; untouched, the connection uses its bytes.
void MainWindowUiTest::settingsKeepBytesTheFieldsCannotShow() {
    UiHarness h;
    // Split in two so the hex escape ends after 80: written as one literal, "\x809z" would read
    // the 9 as part of the escape.
    const std::string password = "pw\x80"
                                 "9z";
    QVERIFY(writeFileAtomically(h.dir / "GetDataBase.ini", "[DataBase]\r\nAccSQLPass=" + password + "\r\n"));
    QVERIFY(h.start());
    // While the field is untouched, connectionSettings hands back the file's bytes, not the
    // field's decoded text.
    QCOMPARE(h.window->connectionSettings()[SettingKey::AccSQLPass], password);
    // Once the field is edited, its text replaces the stored bytes.
    h.setText("AccSQLPass", "other");
    QCOMPARE(h.window->connectionSettings()[SettingKey::AccSQLPass], std::string("other"));
    VERIFY_PROMPTER(h);
}

void MainWindowUiTest::connectFailuresSayWhy_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("status");
    // Decides which value the file holds after the failed connect: the typed value, or the default
    // from a first start.
    QTest::addColumn<bool>("writesAllSeven");
    QTest::newRow("account host") << "AccSQLHost"
                                  << "localhost" << QString::fromUtf8("ACC ip地址错误，请检查")
                                  << QString::fromUtf8("数据库连接失败.......") << false;
    QTest::newRow("game database") << "MsgSQLDB"
                                   << "no_such_db" << QString::fromUtf8("连接失败,请检查角色数据库设置！")
                                   << QString::fromUtf8("数据库连接失败.......") << true;
}

void MainWindowUiTest::connectFailuresSayWhy() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, status);
    QFETCH(bool, writesAllSeven);
    UiHarness h;
    QVERIFY(h.start());
    // Looked up directly because the field name comes as a QString from the data row.
    h.window->findChild<QLineEdit*>(field)->setText(value);
    h.setText("MsgSQLDA", "127.0.0.1");
    const QByteArray text = message.toUtf8();
    // Must be set before h.connect(), since the error box appears during the connect.
    h.prompter.expectMessage(text.constData(), "工具提示", MessageIcon::Error);
    QVERIFY(!h.connect());
    QCOMPARE(h.window->connectButton()->text(), QString::fromUtf8("连接数据库"));
    QCOMPARE(h.window->statusText(), status);
    QVERIFY(h.find<QLineEdit>("AccSQLHost")->isEnabled());
    const auto ini = h.dir / "GetDataBase.ini";
    const std::string stored = readProfileString(ini, "DataBase", field.toStdString());
    // A failed game-database connect writes all seven keys; the account-host error writes nothing.
    QCOMPARE(QString::fromStdString(stored),
             writesAllSeven ? value : QString(field == "AccSQLHost" ? "127.0.0.1" : "my"));
    VERIFY_PROMPTER(h);
}

void MainWindowUiTest::connectAndDisconnect() {
    UiHarness h;
    QVERIFY(h.start());
    QVERIFY(h.connect());
    QCOMPARE(h.window->statusText(), QString::fromUtf8("数据库连接成功....."));
    // After a successful connect, all seven settings fields are locked against edits.
    for (const char* name :
         {"AccSQLHost", "MsgSQLDA", "AccSQLUser", "AccSQLPass", "AccSQLPort", "MsgSQLDC", "MsgSQLDB"})
        QVERIFY2(!h.find<QLineEdit>(name)->isEnabled(), name);
    QVERIFY(h.state.session->currentConnection());

    // The same button toggles: clicked while connected, it disconnects, and its caption returns to
    // the connect text.
    QTest::mouseClick(h.window->connectButton(), Qt::LeftButton);
    QVERIFY(UiHarness::settle());
    QCOMPARE(h.window->connectButton()->text(), QString::fromUtf8("连接数据库"));
    QCOMPARE(h.window->statusText(), QString::fromUtf8("断开数据库连接......"));
    QVERIFY(h.find<QLineEdit>("AccSQLHost")->isEnabled());
    QVERIFY(!h.state.session->currentConnection());
    VERIFY_PROMPTER(h);
}

void MainWindowUiTest::navigationShowsPages() {
    UiHarness h;
    QVERIFY(h.start());
    auto* menu = h.find<QListWidget>("NavigationMenu");
    // Menu order and page numbers differ, as the choices below show: "关于工具" opens page 14 and
    // "多区设置" page 12.
    QCOMPARE(menu->count(), 16);
    auto choose = [&](const char* item) {
        auto found = menu->findItems(QString::fromUtf8(item), Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        // Clicks the centre of the item's rectangle, in the coordinates of the menu's viewport.
        QTest::mouseClick(menu->viewport(), Qt::LeftButton, {}, menu->visualItemRect(found.first()).center());
    };
    QCOMPARE(h.window->currentPage(), 0);
    choose("物品价格");
    QCOMPARE(h.window->currentPage(), 11);
    // A page's caption need not match its menu entry: "物品价格" opens the page captioned "物价编辑",
    // while "多区设置" keeps its own name.
    QCOMPARE(h.window->pageCaption(h.window->currentPage()), QString::fromUtf8("物价编辑"));
    choose("添加宝宝");
    QCOMPARE(h.window->currentPage(), 13);
    choose("关于工具");
    QCOMPARE(h.window->currentPage(), 14);
    choose("多区设置");
    QCOMPARE(h.window->currentPage(), 12);
    QCOMPARE(h.window->pageCaption(12), QString::fromUtf8("多区设置"));
    choose("怪物设置");
    QCOMPARE(h.window->currentPage(), 2);

    // An entry selected without becoming current (as an accessibility tool does) shows its page too.
    menu->selectionModel()->select(menu->model()->index(11, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(h.window->currentPage(), 11);
    VERIFY_PROMPTER(h);
}

// At the window's first size every panel fits its page: no list is cut off at the right or the bottom
// (its scroll bars stay reachable), and no field is squeezed below what it holds.
void MainWindowUiTest::panelsFitTheirPagesAtTheDefaultSize() {
    UiHarness h;
    QVERIFY(h.start());
    // Waits for the window to be on screen so that layouts have given widgets their real sizes
    // before they are measured.
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    for (int item = 0; item < h.find<QListWidget>("NavigationMenu")->count(); ++item) {
        h.window->showNavigationItem(item);
        QWidget* page = h.window->page(h.window->currentPage());
        // Lets the page just shown lay itself out before its rectangles are read.
        QCoreApplication::processEvents();
        const QRect inside = page->rect();
        for (auto* list : page->findChildren<ListView*>()) {
            // mapTo gives the list's top-left corner in the page's coordinates, so its rectangle
            // can be tested against page->rect().
            const QRect at(list->mapTo(page, QPoint(0, 0)), list->size());
            QVERIFY2(inside.contains(at), qPrintable(list->objectName()));
        }
        for (auto* edit : page->findChildren<QLineEdit*>()) {
            // A field hidden within its page has no place in the layout, so it is left out of both
            // checks.
            if (!edit->isVisibleTo(page)) continue;
            const QRect at(edit->mapTo(page, QPoint(0, 0)), edit->size());
            QVERIFY2(inside.contains(at), qPrintable(edit->objectName()));
            // Room for a seven-digit id at least.
            QVERIFY2(edit->width() >= edit->fontMetrics().horizontalAdvance("0000000") + 8,
                     qPrintable(QString("%1: %2").arg(edit->objectName()).arg(edit->width())));
        }
    }
}

void MainWindowUiTest::databaseButtonWhileNotConnectedOnlyWarns() {
    UiHarness h;
    QVERIFY(h.start());
    h.prompter.expectMessage("请先连接数据库", "工具提示", MessageIcon::Error);
    // Without a connection the call returns false and shows the warning; it does not try to
    // connect on its own.
    QVERIFY(!h.window->requireConnection());
    QVERIFY(!h.state.session->currentConnection());
    VERIFY_PROMPTER(h);
    QVERIFY(h.connect());
    // Once connected, the same call passes, and VERIFY_PROMPTER confirms it raised no further
    // message.
    QVERIFY(h.window->requireConnection());
    VERIFY_PROMPTER(h);
}

void MainWindowUiTest::searchListSelectsTheFirstExactMatch() {
    UiHarness h;
    QVERIFY(h.start());
    auto* list = new ListView("超级列表框3", {"ID", "name"});
    h.window->setPanel(14, list);
    list->append({"1001", gbk("骷髅")});
    list->append({"1002", gbk("骷髅战士")});
    list->append({"1003", gbk("骷髅")});
    struct Case {
        std::string text;
        int column;
        int row;
    } cases[] = {{gbk("骷髅"), 1, 0}, {gbk("骷髅战士"), 1, 1}, {"1001", 1, -1}, {"1003", 0, 2}, {gbk("骷"), 1, -1}};
    for (const auto& c : cases) {
        // Row 1 is selected before each search, so an expected -1 shows that a search with no
        // match clears the selection rather than keeping it.
        list->setSelectedRow(1);
        h.window->searchList(list, c.text, c.column);
        QCOMPARE(list->selectedRow(), c.row);
    }
    VERIFY_PROMPTER(h);
}

void MainWindowUiTest::spinnerSteps() {
    QLineEdit field;
    struct Case {
        const char* before;
        bool up;
        const char* after;
    } cases[] = {{"7", true, "8"},     {"2.5", true, "3.5"}, {"", true, "1"},   {"", false, "-1"},
                 {"abc", false, "-1"}, {"-1", true, "0"},    {"10", false, "9"}};
    // Text that is no number steps from 0 ("" up gives 1, "abc" down gives -1), and a fraction
    // keeps its part: "2.5" up gives "3.5".
    for (const auto& c : cases) {
        field.setText(c.before);
        stepNumberField(&field, c.up);
        QCOMPARE(field.text(), QString(c.after));
    }
    // The arrows beside a field do the same.
    QWidget owner;
    auto* layout = new QVBoxLayout(&owner);
    auto* edit = new QLineEdit("4", &owner);
    // The arrow buttons are found below as CountUp and CountDown, after this object name.
    edit->setObjectName("Count");
    layout->addWidget(edit);
    layout->addWidget(attachSpinner(edit));
    QTest::mouseClick(owner.findChild<QWidget*>("CountUp"), Qt::LeftButton);
    QCOMPARE(edit->text(), QString("5"));
    QTest::mouseClick(owner.findChild<QWidget*>("CountDown"), Qt::LeftButton);
    // Two steps down from 5 give 3.
    QTest::mouseClick(owner.findChild<QWidget*>("CountDown"), Qt::LeftButton);
    QCOMPARE(edit->text(), QString("3"));
}

namespace {
// Counts pixels of a row that are the given colour, and pixels that are (near) the selected text colour.
std::pair<int, int> rowPixels(ListView* list, int row, const QColor& background) {
    int shown = 0; // a hidden column has no place to take the row's from
    while (shown + 1 < list->columnCount() && list->isColumnHidden(shown)) ++shown;
    // The rectangle is widened to the whole viewport, so the pixels of every column of the row are
    // counted, not just that cell's.
    QRect rect = list->visualRect(list->model()->index(row, shown));
    rect.setLeft(0);
    rect.setRight(list->viewport()->width() - 1);
    QImage image = list->viewport()->grab(rect).toImage();
    int bg = 0, text = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            if (c == background) ++bg;
            // The text count takes any pixel whose red and blue lie within 40 of 128 and whose
            // green is below 60, so (128, 0, 128) counts and near shades do too.
            if (std::abs(c.red() - 128) < 40 && c.green() < 60 && std::abs(c.blue() - 128) < 40) ++text;
        }
    return {bg, text};
}
} // namespace

void MainWindowUiTest::selectedRowIsDrawnInTheListsColour() {
    UiHarness h;
    QVERIFY(h.start());
    auto* pink = new ListView(QString::fromUtf8("超级列表框2"), {"ID", "name"});
    auto* plain = new ListView("CharacterList", {"name"});
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(pink);
    layout->addWidget(plain);
    h.window->setPanel(14, holder);
    // Only pink gets a colour; plain is registered with no options, so selectedRowColour has no
    // value for it.
    h.window->context().registerList(pink, {QColor(255, 128, 192)});
    h.window->context().registerList(plain, {});
    h.window->showNavigationItem(13);
    for (int i = 0; i < 5; ++i) pink->append({std::to_string(i), gbk("名字") + std::to_string(i)});
    QCOMPARE(pink->selectedRowColour().value(), QColor(255, 128, 192));
    QVERIFY(!plain->selectedRowColour().has_value()); // drawn as every other view
    pink->setSelectedRow(2);
    // Pixels can only be grabbed once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    const QColor colour(255, 128, 192);
    auto [bg2, text2] = rowPixels(pink, 2, colour);
    // A hundred pixels of the colour mark the row background as filled, not merely a stray pixel.
    QVERIFY2(bg2 > 100, "selected row not drawn in the list's colour");
    QVERIFY2(text2 > 5, "selected row text not purple");
    auto [bg1, text1] = rowPixels(pink, 1, colour);
    // A row that is not selected shows neither the colour nor the purple text.
    QCOMPARE(bg1, 0);
    QCOMPARE(text1, 0);
    pink->setSelectedRow(3);
    // Moving the selection to row 3 takes the colour from row 2 at once.
    QCOMPARE(rowPixels(pink, 2, colour).first, 0); // the old row loses the colour
    QVERIFY(rowPixels(pink, 3, colour).first > 100);
}

// Every list of every page, as the panels build them: the report lists of the editors and pickers carry
// their colour behind the selected row, the character and item-file lists are drawn as every other
// view. A list that is not in the table fails too, so a new list gets its colour decided.
void MainWindowUiTest::everyListHasTheColourOfItsSelectedRow() {
    UiHarness h;
    QVERIFY(h.start());
    const std::optional<QColor> none;
    const QColor green(0, 224, 128), pink(255, 128, 192);
    struct Case {
        int page;
        const char* list;
        std::optional<QColor> colour;
    };
    // Every list expected on each page, with the colour of its selected row, or none where it is
    // drawn like any other view.
    const Case cases[] = {
        {0, "CharacterList", none},  {1, "超级列表框4", green},      {1, "超级列表框5", green},
        {1, "超级列表框6", green},   {1, "超级列表框2", pink},       {2, "超级列表框3", pink},
        {3, "超级列表框1", pink},    {4, "超级列表框2", pink},       {5, "LotteryList", pink},
        {6, "GeneratorList", pink},  {7, "NpcList", green},          {7, "NpcDialogueList", green},
        {7, "NpcActionList", green}, {7, "NpcReferenceList", green}, {8, "TipList", green},
        {10, "ShopList", green},     {10, "GoodsList", pink},        {11, "ItemList", none},
        {13, "PetList", pink},       {13, "PetPreviewList", green},  {15, "JournalList", none},
    };
    QStringList unlisted;
    // First pass: each ListView of each page must have an entry in the table; all misses are
    // gathered so that one failure names them all.
    for (int page = 0; page < MainWindow::kPageCount; ++page)
        for (auto* list : h.window->page(page)->findChildren<ListView*>()) {
            auto listed = [&](const Case& c) {
                return c.page == page && list->objectName() == QString::fromUtf8(c.list);
            };
            if (std::none_of(std::begin(cases), std::end(cases), listed))
                unlisted << QString("%1 %2").arg(page).arg(list->objectName());
        }
    QVERIFY2(unlisted.isEmpty(), qPrintable(unlisted.join(", ")));

    // Second pass: each entry must exist on its page and carry its colour; a coloured list is also
    // filled and drawn.
    for (const auto& c : cases) {
        const QString where = QString("%1 %2").arg(c.page).arg(QString::fromUtf8(c.list));
        auto* list = h.window->page(c.page)->findChild<ListView*>(QString::fromUtf8(c.list));
        QVERIFY2(list, qPrintable(where));
        QVERIFY2(list->selectedRowColour() == c.colour, qPrintable(where));
        if (!c.colour) continue;
        // Drawn so: the panel is not told of the rows or the pick, which would start its own work.
        h.window->showPage(h.window->pageCaption(c.page));
        {
            const QSignalBlocker quiet(list);
            // Each row gets one "1" per column, so rows fit lists of any width.
            for (int r = 0; r < 3; ++r) list->append(Cells(static_cast<std::size_t>(list->columnCount()), "1"));
            list->setSelectedRow(1);
        }
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        // The selected row must show the colour, and row 0, left unselected, none of it.
        QVERIFY2(rowPixels(list, 1, *c.colour).first > 20, qPrintable(where));
        QCOMPARE(rowPixels(list, 0, *c.colour).first, 0);
    }
    VERIFY_PROMPTER(h);
}

QTEST_MAIN(MainWindowUiTest)
#include "MainWindowUiTest.moc"
