// The "怪物设置" panel driven through the real main window against the throwaway server: Read through
// the progress window, picking a row, Modify, Delete, the search, and what waits for Read.

#include "EditorDriver.h"
#include "core/Gbk.h"
#include "gamedata/MonsterPanel.h"
#include "gamedata/MonsterTypes.h"
#include "ui/ListView.h"
#include "ui/ProgressWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

// Names the eighteen columns each kSeed row fills, in the order of its values; init splices this
// list into every insert.
const char* const kColumns = "id,name,type,lookface,life,attack_min,attack_max,dodge,attack_range,view_range,"
                             "attack_speed,level,attack_user,action,atk_hitrate,size_add,defence,magic_def";

// Stored out of id order. "野猪" twice (the upper row wins a search); "小鸡王" begins with "小鸡".
const char* const kSeed[] = {
    "7,'狼',2,207,700,70,75,7,1,9,900,17,1,0,70,0,27,17",
    "3,'野猪',1,203,300,30,35,3,1,9,1000,13,1,0,30,0,23,13",
    "12,'小鸡王',3,212,120000,1200,1500,12,5,15,800,112,2,777,99,2,212,112",
    "1,'小鸡',1,201,100,10,15,1,1,8,1000,11,1,0,10,0,21,11",
    "5,'幽灵',4,205,500,50,55,5,1,9,1000,15,1,0,50,1,25,15",
    "9,'野猪',1,209,900,90,95,9,2,10,950,19,1,0,90,0,29,19",
};
// The seed ids sorted ascending, which is the order Read is expected to show: list row r must hold
// kIdOrder[r], so id 12 lands on row 5.
const char* const kIdOrder[] = {"1", "3", "5", "7", "9", "12"};

// The labels of the form, in table order (field i shows column i).
const char* const kLabels[kMonsterColumnCount] = {
    "ID：",      "怪物名称:", "类    型:", "外   观:",  "血    量:", "最大攻击:", "最小攻击:", "dodge:",    "攻击范围:",
    "视角范围:", "攻击速度:", "等   级:",  "攻击对象:", "脚本 I D:", "命 中 率:", "大   小:",  "物    防:", "魔   防:"};
// Parallel to kLabels, so kColumnNames[f] is the column the field labelled kLabels[f] is filled
// from and written to; modifyWritesEveryColumn reads each one back by this name.
const char* const kColumnNames[kMonsterColumnCount] = {
    "id",          "name",   "type",         "lookface",   "life",         "attack_min",
    "attack_max",  "dodge",  "attack_range", "view_range", "attack_speed", "level",
    "attack_user", "action", "atk_hitrate",  "size_add",   "defence",      "magic_def"};

// Returns one value of the row with the given id, as the server gives it; name may be an
// expression such as hex(name) or count(*). The id is spliced in unquoted, so callers pass plain
// digits.
std::string column(const char* name, const char* id) {
    return gameValue(std::string("select ") + name + " from cq_monstertype where id=" + id);
}

// A started, connected window showing the monster page.
struct MonsterUi : EditorDriver {
    // With connect set to false the window starts without a database connection, which lets a test
    // check the guard and the buttons before any Read.
    bool start(bool connect = true) { return EditorDriver::start(2, "MonsterPanel", connect); }
    // Tests assert right after this returns, for example 40006 rows in readShowsItsProgress, so
    // they rely on the click returning only once the Read has finished.
    void read() { click("MonsterReadButton"); }
    // Looks the id up in column 0 of the list; pickFillsEveryField treats a negative result as not
    // found.
    int rowOfId(const char* id) const { return rowOf(0, id); }
};

} // namespace

// Each private slot is a QtTest test. QtTest runs init before each one, and initTestCase and
// cleanupTestCase once around them all. A slot ending in _data supplies the rows for the slot of
// the same name.
class MonsterPanelUiTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void buttonsWaitForReadAndAgainAfterDisconnect();
    void readFillsTheListInIdOrder();
    void readShowsItsProgress();
    void emptyTableClosesTheWindowAtOnce();
    void failingReadClosesTheWindowAndSays();
    void pickFillsEveryField();
    void modifyWritesEveryColumn();
    void modifyKeepsTheBytesOfFieldsNotTyped();
    void modifyAfterASortWritesTheRowPicked();
    void modifyReportsWhatItCouldNotStore_data();
    void modifyReportsWhatItCouldNotStore();
    void deleteRemovesTheDeletedRow_data();
    void deleteRemovesTheDeletedRow();
    void deleteThatFailsKeepsTheRow();
    void afterDeleteNothingIsPicked();
    void searchMatchesWholeNames_data();
    void searchMatchesWholeNames();
};

// Copies whatever cq_monstertype held into orvane_ui_kept_monstertype so cleanupTestCase can put
// it back. A copy left over from an earlier run is dropped first, otherwise the create would fail.
void MonsterPanelUiTest::initTestCase() {
    QVERIFY(execGame({"drop table if exists orvane_ui_kept_monstertype"}));
    QVERIFY(execGame({"create table orvane_ui_kept_monstertype like cq_monstertype"}));
    QVERIFY(execGame({"insert into orvane_ui_kept_monstertype select * from cq_monstertype"}));
}

// Gives every test the same six rows. The create brings back a table that a test renamed away and
// did not restore. Each seed row is converted to GBK bytes with gbk before the insert.
void MonsterPanelUiTest::init() {
    QVERIFY(execGame({"create table if not exists cq_monstertype like orvane_ui_kept_monstertype"}));
    QVERIFY(execGame({"delete from cq_monstertype"}));
    for (const char* values : kSeed)
        QVERIFY(execGame({std::string("insert into cq_monstertype (") + kColumns + ") values (" + gbk(values) + ")"}));
}

// The calls are not wrapped in QVERIFY because a QVERIFY failure returns from the function; plain
// calls make all four restore steps run even if one fails.
void MonsterPanelUiTest::cleanupTestCase() {
    execGame({"create table if not exists cq_monstertype like orvane_ui_kept_monstertype"});
    execGame({"delete from cq_monstertype"});
    execGame({"insert into cq_monstertype select * from orvane_ui_kept_monstertype"});
    execGame({"drop table orvane_ui_kept_monstertype"});
}

void MonsterPanelUiTest::buttonsWaitForReadAndAgainAfterDisconnect() {
    MonsterUi ui;
    QVERIFY(ui.start(false));
    const char* const waiting[] = {"MonsterModifyButton", "MonsterDeleteButton", "MonsterAddButton",
                                   "MonsterSearchButton"};
    // True only when all four waiting buttons have the given enabled state, so a single stray
    // button fails the check.
    auto waitingEnabled = [&](bool enabled) {
        for (const char* name : waiting)
            if (ui.button(name)->isEnabled() != enabled) return false;
        return true;
    };
    QVERIFY(ui.button("MonsterReadButton")->isEnabled());
    QVERIFY(waitingEnabled(false));

    // Not connected: the guard speaks and nothing else happens.
    ui.h.prompter.expectMessage("请先连接数据库", "工具提示", MessageIcon::Error);
    ui.read();
    VERIFY_PROMPTER(ui.h);
    QVERIFY(waitingEnabled(false));
    QCOMPARE(ui.list()->rowCount(), 0);

    // Connecting returns true here. The second call near the end disconnects and returns false.
    QVERIFY(ui.h.connect());
    // Connecting alone does not enable the four buttons; only a successful Read does.
    QVERIFY(waitingEnabled(false));
    ui.read();
    QVERIFY(waitingEnabled(true));
    QCOMPARE(ui.list()->rowCount(), 6);

    // Disconnecting empties the list and the buttons wait for the next Read again.
    QVERIFY(!ui.h.connect());
    QCOMPARE(ui.list()->rowCount(), 0);
    QVERIFY(waitingEnabled(false));
    VERIFY_PROMPTER(ui.h);
}

void MonsterPanelUiTest::readFillsTheListInIdOrder() {
    MonsterUi ui;
    QVERIFY(ui.start());
    QStringList headings;
    for (int c = 0; c < ui.list()->columnCount(); ++c)
        headings << ui.list()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings,
             QString::fromUtf8("ID 怪物名称 类型 外观 血量 最大攻击 最小攻击 dodge 攻击范围 视觉范围 攻击速度 "
                               "等级 攻击对象 脚本ID 命中率 大小 物防 魔防")
                 .split(' '));

    QCOMPARE(ui.list()->selectedRowColour().value(), QColor(255, 128, 192));
    // A hand-added row that a Read must clear: if Read only appended, the count below would be 7
    // instead of 6.
    ui.list()->append({"stale"});
    ui.read();
    QCOMPARE(ui.list()->rowCount(), 6);
    for (int r = 0; r < 6; ++r) QCOMPARE(ui.list()->cell(r, 0), std::string(kIdOrder[r]));
    QCOMPARE(ui.list()->rowCells(5), (Cells{"12", gbk("小鸡王"), "3", "212", "120000", "1200", "1500", "12", "5", "15",
                                            "800", "112", "2", "777", "99", "2", "212", "112"}));
    // A second Read replaces the rows instead of adding to them.
    ui.read();
    QCOMPARE(ui.list()->rowCount(), 6);
    // After Read returns, no ProgressWindow child remains under the main window.
    QVERIFY(ui.h.window->findChildren<ProgressWindow*>().isEmpty());
    VERIFY_PROMPTER(ui.h);
}

// The window says "正在读取.." while the rows come in, its label shows the bar's value followed by " %",
// and it ends at "100 %" under the title "读取完毕..".
void MonsterPanelUiTest::readShowsItsProgress() {
    // Adds 40000 rows with ids 1001 to 41000 from the server's sequence table, so Read lasts long
    // enough for the poll to see the window. The list then holds 6 + 40000 = 40006 rows.
    QVERIFY(
        execGame({"insert into cq_monstertype (id, name) select 1000 + seq, concat('m', seq) from seq_1_to_40000"}));
    MonsterUi ui;
    QVERIFY(ui.start());
    QStringList titles, labels;
    QString finalTitle, finalLabel;
    QPointer<ProgressWindow> seen;
    QTimer poll;
    // With an interval of 0 the timer fires whenever the event loop is idle, so it only records
    // anything if Read lets events run while loading. At each tick the visible window's title is
    // recorded, and any non-empty label is checked against percent() right away.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* w = ui.h.window->findChild<ProgressWindow*>();
        if (!w || !w->isVisible()) return;
        titles << w->windowTitle();
        if (!w->labelText().isEmpty()) {
            labels << w->labelText();
            QCOMPARE(w->labelText(), QString::number(w->percent()) + " %");
        }
        // Hooks finished only once per window, not on every tick. The handler keeps the title and
        // label the window has when it closes, which the final checks compare.
        if (seen != w) {
            seen = w;
            connect(w, &QDialog::finished, this, [&, w] {
                finalTitle = w->windowTitle();
                finalLabel = w->labelText();
            });
        }
    });
    poll.start(0);
    ui.read();
    poll.stop();
    QCOMPARE(ui.list()->rowCount(), 40006);
    QVERIFY(!titles.isEmpty());
    QVERIFY(!labels.isEmpty());
    QCOMPARE(titles.first(), QString::fromUtf8("正在读取.."));
    QCOMPARE(finalTitle, QString::fromUtf8("读取完毕.."));
    QCOMPARE(finalLabel, QString("100 %"));
    // One to three digits, a space, then %: "57 %" and "100 %" match, "57%" does not.
    static const QRegularExpression shape("^\\d{1,3} %$");
    for (const auto& l : labels) QVERIFY2(shape.match(l).hasMatch(), qPrintable(l));
    VERIFY_PROMPTER(ui.h);
}

void MonsterPanelUiTest::emptyTableClosesTheWindowAtOnce() {
    QVERIFY(execGame({"delete from cq_monstertype"}));
    MonsterUi ui;
    QVERIFY(ui.start());
    QElapsedTimer timer;
    timer.start();
    ui.read();
    // With no rows the Read must not wait: it has to finish in under 3000 ms and leave no progress
    // window behind.
    QVERIFY(timer.elapsed() < 3000);
    QCOMPARE(ui.list()->rowCount(), 0);
    QVERIFY(ui.h.window->findChildren<ProgressWindow*>().isEmpty());
    VERIFY_PROMPTER(ui.h);
}

void MonsterPanelUiTest::failingReadClosesTheWindowAndSays() {
    MonsterUi ui;
    QVERIFY(ui.start());
    // This first Read succeeds and fills six rows, so the empty list checked below shows that a
    // failed Read also drops the rows it had.
    ui.read();
    QVERIFY(execGame({"rename table cq_monstertype to orvane_ui_away_monstertype"}));
    ui.h.prompter.expectMessage("读取失败,请检查数据库！", "工具提示", MessageIcon::Error);
    ui.read();
    // Renamed back before any check, so a failing check, which returns early, cannot leave the
    // real table away.
    QVERIFY(execGame({"rename table orvane_ui_away_monstertype to cq_monstertype"}));
    QCOMPARE(ui.list()->rowCount(), 0);
    QVERIFY(ui.h.window->findChildren<ProgressWindow*>().isEmpty());
    VERIFY_PROMPTER(ui.h);
}

void MonsterPanelUiTest::pickFillsEveryField() {
    MonsterUi ui;
    QVERIFY(ui.start());
    ui.read();
    // Id 12 is the last row in id order, and its values differ from those of the other seed rows.
    const int row = ui.rowOfId("12");
    QVERIFY(row >= 0);
    ui.pick(row);
    QCOMPARE(ui.list()->selectedRow(), row);
    const char* const expected[kMonsterColumnCount] = {"12",   "小鸡王", "3",  "212", "120000", "1200",
                                                       "1500", "12",     "5",  "15",  "800",    "112",
                                                       "2",    "777",    "99", "2",   "212",    "112"};
    // Field f is compared with expected[f], and a failure names the label, so a value shown in the
    // wrong field points at it.
    for (int f = 0; f < kMonsterColumnCount; ++f)
        QVERIFY2(ui.text(kLabels[f]) == QString::fromUtf8(expected[f]), kLabels[f]);
    VERIFY_PROMPTER(ui.h);
}

// Every field goes to the column it was filled from, a name with a quote and a backslash included, and
// only the row of the id is changed.
void MonsterPanelUiTest::modifyWritesEveryColumn() {
    MonsterUi ui;
    QVERIFY(ui.start());
    ui.read();
    // Selecting by code rather than by click must still fill the form, as the next check shows.
    ui.list()->setSelectedRow(ui.rowOfId("5"));
    QCOMPARE(ui.text("ID："), QString("5"));
    std::vector<std::string> typed(kMonsterColumnCount);
    typed[0] = "5";
    // Field f gets "100+f": type gets "102" and level (f = 11) gets "111". A field written to the
    // wrong column therefore shows up as a mismatch. The ID stays 5 so the right row is updated.
    for (int f = 1; f < kMonsterColumnCount; ++f) typed[static_cast<std::size_t>(f)] = std::to_string(100 + f);
    typed[1] = "O'Ne\\il";
    for (int f = 1; f < kMonsterColumnCount; ++f)
        ui.type(kLabels[f], QString::fromStdString(typed[static_cast<std::size_t>(f)]));
    // The name is typed as Unicode with a quote and a trailing backslash; what must be stored is
    // its GBK form, set as the expected value on the next line.
    ui.type("怪物名称:", QString::fromUtf8("鬼'王\\"));
    typed[1] = gbk("鬼'王\\");

    ui.h.prompter.expectMessage("修改成功", "工具提示", MessageIcon::None);
    ui.click("MonsterModifyButton");
    VERIFY_PROMPTER(ui.h);
    for (int f = 0; f < kMonsterColumnCount; ++f)
        QVERIFY2(column(kColumnNames[f], "5") == typed[static_cast<std::size_t>(f)], kColumnNames[f]);
    // Rows 7 and 9 keep their seed values, so the update touched only id 5.
    QCOMPARE(column("name", "7"), gbk("狼"));
    QCOMPARE(column("level", "9"), std::string("19"));
}

// A name cut inside a double-byte character by its column shows as "�"; changing the level must store
// the level and leave the name's bytes as they were.
void MonsterPanelUiTest::modifyKeepsTheBytesOfFieldsNotTyped() {
    // Stores name bytes given in hex, so after Modify they can be compared byte for byte through
    // hex(name).
    QVERIFY(execGame({"update cq_monstertype set name=unhex('D0A1BCA6CD') where id=7"}));
    MonsterUi ui;
    QVERIFY(ui.start());
    ui.read();
    ui.list()->setSelectedRow(ui.rowOfId("7"));
    // The form shows U+FFFD for the bytes it could not convert; the name field itself is never
    // typed into.
    QVERIFY(ui.text("怪物名称:").contains(QChar(0xFFFD)));
    ui.type("等   级:", "18");
    ui.h.prompter.expectMessage("修改成功", "工具提示", MessageIcon::None);
    ui.click("MonsterModifyButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(column("hex(name)", "7"), std::string("D0A1BCA6CD"));
    QCOMPARE(column("level", "7"), std::string("18"));
}

// Sorted by ID, descending, with two heading clicks, the second row shown is id 9 while the second row
// read is id 3: the row the operator clicks is the one the form shows and Modify writes.
void MonsterPanelUiTest::modifyAfterASortWritesTheRowPicked() {
    MonsterUi ui;
    QVERIFY(ui.start());
    ui.read();
    QHeaderView* heading = ui.list()->horizontalHeader();
    // A point 5 pixels inside the ID heading section, halfway down the header.
    const QPoint idHeading(heading->sectionViewportPosition(0) + 5, heading->viewport()->height() / 2);
    for (int click = 0; click < 2; ++click) QTest::mouseClick(heading->viewport(), Qt::LeftButton, {}, idHeading);
    // Read from the view's model: visual row 1 is id 9 here, while list row 1 of the read order is
    // id 3.
    QCOMPARE(ui.list()->model()->index(1, 0).data().toString(), QString("9"));
    QTest::mouseClick(ui.list()->viewport(), Qt::LeftButton, {},
                      ui.list()->visualRect(ui.list()->model()->index(1, 1)).center());
    QCOMPARE(ui.text("ID："), QString("9"));
    // selectedRow() is mapped back through the sort, so the list's own row it names still has id 9
    // in column 0.
    QCOMPARE(ui.list()->cell(ui.list()->selectedRow(), 0), std::string("9"));
    ui.type("等   级:", "55");
    ui.h.prompter.expectMessage("修改成功", "工具提示", MessageIcon::None);
    ui.click("MonsterModifyButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(column("level", "9"), std::string("55"));
    // Id 3 keeps its seed level of 13, so Modify did not write to the row at the same unsorted
    // position.
    QCOMPARE(column("level", "3"), std::string("13"));
}

void MonsterPanelUiTest::modifyReportsWhatItCouldNotStore_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The icon is stored as an int so the data column needs no metatype for MessageIcon; the test
    // casts it back.
    QTest::addColumn<int>("icon");
    // When the server refuses, the message is "修改失败", a newline, and the server's own text, with
    // no icon. When the text has no GBK form, the panel's own message names the field's label and
    // carries the Error icon.
    QTest::newRow("text in a number")
        << "等   级:"
        << "abc"
        << "修改失败\nIncorrect integer value: 'abc' for column `my`.`cq_monstertype`.`level` at row 1"
        << int(MessageIcon::None);
    QTest::newRow("quote in a number") << "等   级:"
                                       << "1'"
                                       << "修改失败\nData truncated for column 'level' at row 1"
                                       << int(MessageIcon::None);
    // Sixteen bytes of GBK for a column of fifteen.
    QTest::newRow("name too long") << "怪物名称:" << QString::fromUtf8("狼狼狼狼狼狼狼狼")
                                   << "修改失败\nData too long for column 'name' at row 1" << int(MessageIcon::None);
    // Appends a four-byte UTF-8 character that GBK cannot encode.
    QTest::newRow("no GBK form") << "怪物名称:" << QString::fromUtf8("狼\xF0\x9F\x90\xBA")
                                 << "输入的内容含有无法保存的字符：怪物名称:" << int(MessageIcon::Error);
}

// A value the server or GBK cannot take is reported, the server's reason under the page's own words, and
// the row stays as it was.
void MonsterPanelUiTest::modifyReportsWhatItCouldNotStore() {
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, icon);
    MonsterUi ui;
    QVERIFY(ui.start());
    ui.read();
    ui.list()->setSelectedRow(ui.rowOfId("7"));
    // The label goes to UTF-8 bytes because type looks the field up by a const char* label.
    ui.type(label.toUtf8().constData(), text);
    ui.h.prompter.expectMessage(message.toUtf8().constData(), "工具提示", static_cast<MessageIcon>(icon));
    ui.click("MonsterModifyButton");
    VERIFY_PROMPTER(ui.h);
    // Both level and name are checked in every row, whichever field was typed, so nothing was
    // partly written.
    QCOMPARE(column("level", "7"), std::string("17"));
    QCOMPARE(column("name", "7"), gbk("狼"));
}

// selectedId picks the list row first; idField is then typed over the ID field. The rows show that
// the typed ID decides what Delete removes.
void MonsterPanelUiTest::deleteRemovesTheDeletedRow_data() {
    QTest::addColumn<QString>("selectedId");
    QTest::addColumn<QString>("idField");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("idsAfter");
    QTest::newRow("first row") << "1"
                               << "1"
                               << "删除成功"
                               << "信息：" << QStringList{"3", "5", "7", "9", "12"};
    // The fields, not the selection, say what is deleted: the list loses that row and keeps the other.
    QTest::newRow("another id typed") << "1"
                                      << "7"
                                      << "删除成功"
                                      << "信息：" << QStringList{"1", "3", "5", "9", "12"};
    // The server reads "+7" and "07" as 7: so does the list.
    QTest::newRow("signed id typed") << "1"
                                     << "+7"
                                     << "删除成功"
                                     << "信息：" << QStringList{"1", "3", "5", "9", "12"};
    QTest::newRow("selected id with a leading zero") << "7"
                                                     << "07"
                                                     << "删除成功"
                                                     << "信息：" << QStringList{"1", "3", "5", "9", "12"};
    // Text that is no integer is refused with the 工具提示 caption, and the list and table keep all
    // six ids.
    QTest::newRow("no integer") << "1"
                                << "1 or 1=1"
                                << "删除失败,ID必须是整数！"
                                << "工具提示" << QStringList{"1", "3", "5", "7", "9", "12"};
    QTest::newRow("empty id") << "1"
                              << ""
                              << "删除失败,ID必须是整数！"
                              << "工具提示" << QStringList{"1", "3", "5", "7", "9", "12"};
}

void MonsterPanelUiTest::deleteRemovesTheDeletedRow() {
    QFETCH(QString, selectedId);
    QFETCH(QString, idField);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(QStringList, idsAfter);
    MonsterUi ui;
    QVERIFY(ui.start());
    ui.read();
    // Selecting fills the form; typing then replaces only the ID field.
    ui.list()->setSelectedRow(ui.rowOfId(selectedId.toUtf8().constData()));
    ui.type("ID：", idField);
    ui.h.prompter.expectMessage(message.toUtf8().constData(), caption.toUtf8().constData(), MessageIcon::None);
    ui.click("MonsterDeleteButton");
    VERIFY_PROMPTER(ui.h);

    QStringList listed, stored;
    for (int r = 0; r < ui.list()->rowCount(); ++r) listed << QString::fromStdString(ui.list()->cell(r, 0));
    // Opens a separate connection so the list is compared with what is actually stored, not with
    // the panel's own view.
    DatabaseSession session;
    auto c = connectGame(session);
    QVERIFY(DatabaseSession::execute(c, "select id from cq_monstertype order by id"));
    auto result = session.storeResult(c);
    // Reads the id of the current row, then advances. rowCount bounds the loop, so an empty result
    // adds nothing.
    for (uint64_t i = 0; i < DatabaseSession::rowCount(result); ++i) {
        std::string id;
        DatabaseSession::readField(result, "id", id);
        stored << QString::fromStdString(id);
        DatabaseSession::nextRow(result);
    }
    QCOMPARE(listed, idsAfter);
    QCOMPARE(stored, idsAfter);
}

// A delete the server refuses leaves the list as it was and says so, and why.
void MonsterPanelUiTest::deleteThatFailsKeepsTheRow() {
    MonsterUi ui;
    QVERIFY(ui.start());
    ui.read();
    // Row 0 is id 1, because Read shows the rows in id order.
    ui.list()->setSelectedRow(0);
    QVERIFY(execGame({"rename table cq_monstertype to orvane_ui_away_monstertype"}));
    // The refusal shows "删除失败", a newline, and the server's text naming the missing table.
    ui.h.prompter.expectMessage("删除失败\nTable 'my.cq_monstertype' doesn't exist", "工具提示", MessageIcon::None);
    ui.click("MonsterDeleteButton");
    QVERIFY(execGame({"rename table orvane_ui_away_monstertype to cq_monstertype"}));
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(ui.list()->rowCount(), 6);
    QCOMPARE(ui.list()->cell(0, 0), std::string("1"));
    // count(*) for id 1 is still 1, so the row is still stored.
    QCOMPARE(column("count(*)", "1"), std::string("1"));
}

// The deleted row's neighbour must not become the picked row: a second Delete would remove it.
void MonsterPanelUiTest::afterDeleteNothingIsPicked() {
    MonsterUi ui;
    QVERIFY(ui.start());
    ui.read();
    ui.pick(ui.rowOfId("3"));
    QCOMPARE(ui.text("怪物名称:"), QString::fromUtf8("野猪"));
    ui.h.prompter.expectMessage("删除成功", "信息：", MessageIcon::None);
    ui.click("MonsterDeleteButton");
    VERIFY_PROMPTER(ui.h);
    // Nothing is selected after the Delete, even though the form still shows id 3's values on the
    // next lines.
    QCOMPARE(ui.list()->selectedRow(), -1);
    QCOMPARE(ui.text("ID："), QString("3"));
    QCOMPARE(ui.text("怪物名称:"), QString::fromUtf8("野猪"));
    QCOMPARE(ui.text("等   级:"), QString("13"));

    // The second Delete sends the id still shown, 3, which is gone. It fails with the not-found
    // message instead of removing the neighbour that took row 1.
    ui.h.prompter.expectMessage("删除失败,没有找到该ID的怪物！", "工具提示", MessageIcon::None);
    ui.click("MonsterDeleteButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(ui.list()->rowCount(), 5);
    // Id 5, which followed id 3 in the list, is still stored.
    QCOMPARE(column("count(*)", "5"), std::string("1"));
    QCOMPARE(gameValue("select count(*) from cq_monstertype"), std::string("5"));
}

void MonsterPanelUiTest::searchMatchesWholeNames_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    // The expected row is in id order: row 0 is id 1 "小鸡". "野猪" is ids 3 and 9 on rows 1 and 4,
    // and the upper one wins. Row 5 is id 12 "小鸡王".
    QTest::newRow("exact name") << "小鸡" << 0;
    QTest::newRow("the upper of two") << "野猪" << 1;
    QTest::newRow("longer name") << "小鸡王" << 5;
    // Neither part of a name nor an id matches, and text with no GBK form matches nothing either;
    // -1 means no row is selected.
    QTest::newRow("part of a name") << "鸡" << -1;
    QTest::newRow("an id") << "3" << -1;
    QTest::newRow("no GBK form") << QString::fromUtf8("\xF0\x9F\x90\xBA") << -1;
}

void MonsterPanelUiTest::searchMatchesWholeNames() {
    QFETCH(QString, text);
    QFETCH(int, row);
    MonsterUi ui;
    QVERIFY(ui.start());
    ui.read();
    // Row 3 is selected first, so an expected -1 shows that a search without a match clears the
    // selection.
    ui.list()->setSelectedRow(3);
    ui.panel->searchField()->setText(text);
    ui.click("MonsterSearchButton");
    QCOMPARE(ui.list()->selectedRow(), row);
    // A found row is picked like any other.
    if (row >= 0) QCOMPARE(ui.text("ID："), QString::fromStdString(ui.list()->cell(row, 0)));
    VERIFY_PROMPTER(ui.h);
}

// Creates the application and runs every slot. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(MonsterPanelUiTest)
#include "MonsterPanelUiTest.moc"
