// The "刷怪设置" and "抽奖设置" panels driven through the real main window against the throwaway
// server: Read, the pick, Modify, Delete, the monster-name box, the draw count and the three searches.

#include "EditorDriver.h"
#include "core/Gbk.h"
#include "gamedata/GeneratorPanel.h"
#include "gamedata/LotteryPanel.h"
#include "ui/ListView.h"
#include "ui/ProgressWindow.h"

#include <QComboBox>
#include <QToolButton>
#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

// These are the tables the panels here read. Init empties and refills all of them before each
// test, so no test sees another's edits.
const std::vector<std::string> kTables = {"cq_generator", "cq_monstertype", "cq_map", "cq_lottery", "cq_action"};
// This is the prefix under which initTestCase keeps copies of those tables and cleanupTestCase
// puts them back.
const char* const kKept = "orvane_ui_kept_";

// Field texts are QStrings compared through u, while list cells and database values are byte
// strings compared against gbk(...).
QString u(const char* text) { return QString::fromUtf8(text); }

} // namespace

// QtTest calls initTestCase once, init before each test slot, and cleanupTestCase after the last
// one.
class GeneratorLotteryUiTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void generatorReadPickAndModify();
    void generatorNameBoxIsRefilledAndSearches();
    void generatorDeleteRefusesAndRemoves();
    void lotteryReadPickAndDrawCount();
    void lotterySearchesInEachMode();
    void lotteryDeleteRefusesAndRemoves();
};

// The copies must exist before init starts deleting rows.
void GeneratorLotteryUiTest::initTestCase() { QVERIFY(keepTables(kTables, kKept)); }

void GeneratorLotteryUiTest::init() {
    for (const std::string& t : kTables) QVERIFY(execGame({"delete from " + t}));
    QVERIFY(execGame(
        {"insert into cq_monstertype (id,name) values (2002,'" + gbk("骷髅王") + "'),(2001,'" + gbk("骷髅") + "')"}));
    QVERIFY(execGame({"insert into cq_map (id,name,describe_text) values (1010,'m1','" + gbk("新手村") +
                      "'),(1020,'m2','" + gbk("骷髅洞") + "')"}));
    // Generators go in out of id order (5, 3, 7), so the Read below shows whether the list comes
    // back sorted by id.
    QVERIFY(execGame({"insert into cq_generator (id,mapid,npctype,bound_x,bound_y,bound_cx,bound_cy,grid,rest_secs,"
                      "max_per_gen) values (5,1020,2002,50,51,52,53,4,60,2),(3,1010,2001,30,31,32,33,3,30,9),"
                      "(7,1010,2001,70,71,72,73,7,70,7)"}));
    QVERIFY(execGame({"insert into cq_lottery (id,type,`rank`,chance,prize_name,prize_item,color) values (1,1,1,12,'" +
                      gbk("屠龙宝刀") + "',420090,4),(2,2,3,50,'" + gbk("混沌剑") + "',410080,2),(3,1,2,20,'" +
                      gbk("混沌法杖") + "',510080,1)"}));
    // Action 13700982 contains 3700982 in its digits but has a different param, so a lookup that
    // matched loosely would read 9 instead of 5.
    QVERIFY(
        execGame({"insert into cq_action (id,param) values (13700982,'times=9'),(3700982,'user_lottery_times = 5')"}));
}

void GeneratorLotteryUiTest::cleanupTestCase() { restoreTables(kTables, kKept, true); }

// Each pick carries its own monster and map ids, every arrow steps its own field, and Modify writes
// the form back or says the id is missing.
void GeneratorLotteryUiTest::generatorReadPickAndModify() {
    EditorDriver ui;
    QVERIFY(ui.start(6, "GeneratorPanel"));
    ui.click("GeneratorReadButton");
    // Row 0 is generator 3 and row 1 is generator 5. Generator 5's map 1020 shows by its
    // describe_text in column 2, while the id columns 10 and 11 stay hidden.
    QCOMPARE(ui.list()->rowCount(), 3);
    QCOMPARE(ui.list()->cell(0, 0), std::string("3"));
    QCOMPARE(ui.list()->cell(1, 2), gbk("骷髅洞"));
    QVERIFY(ui.list()->isColumnHidden(10) && ui.list()->isColumnHidden(11));
    // The Read leaves no progress window open on the main window.
    QVERIFY(ui.h.window->findChildren<ProgressWindow*>().isEmpty());

    // Picking row 1 and then row 0 checks that the ids come from each picked row, not from the
    // previous pick.
    ui.pick(1);
    QCOMPARE(ui.text("怪物ID:"), u("2002"));
    QCOMPARE(ui.text("地图ID:"), u("1020"));
    ui.pick(0);
    QCOMPARE(ui.text("怪物ID:"), u("2001"));
    QCOMPARE(ui.text("地图ID:"), u("1010"));
    QCOMPARE(ui.text("刷新(秒):"), u("30"));

    const char* const arrows[] = {"GeneratorIdField",     "GeneratorNpcTypeField",   "GeneratorMapIdField",
                                  "GeneratorBoundXField", "GeneratorBoundYField",    "GeneratorRestSecsField",
                                  "GeneratorGridField",   "GeneratorMaxPerGenField", "GeneratorBoundCxField",
                                  "GeneratorBoundCyField"};
    // Each field has tool buttons named after it plus Up and Down. One step up then down must
    // return the picked value, so the Modify below writes only what is typed.
    for (const char* name : arrows) {
        auto* field = ui.panel->findChild<QLineEdit*>(name);
        QVERIFY2(field, name);
        const int before = field->text().toInt();
        QTest::mouseClick(ui.panel->findChild<QToolButton*>(QString(name) + "Up"), Qt::LeftButton);
        QVERIFY2(field->text().toInt() == before + 1, name);
        QTest::mouseClick(ui.panel->findChild<QToolButton*>(QString(name) + "Down"), Qt::LeftButton);
        QVERIFY2(field->text().toInt() == before, name);
    }

    ui.type("地图ID:", "1020");
    // The field labelled 范围Y writes bound_cy, as the read-back 99 shows. Npctype and rest_secs
    // keep generator 3's picked values.
    ui.type("范围Y:", "99");
    ui.h.prompter.expectMessage("修改成功", "工具提示", MessageIcon::None);
    ui.click("GeneratorModifyButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(gameValue("select concat_ws(',',mapid,npctype,bound_cy,rest_secs) from cq_generator where id=3"),
             std::string("1020,2001,99,30"));

    // No generator has id 404, so Modify reports the id as missing.
    ui.type("刷怪ID:", "404");
    ui.h.prompter.expectMessage("修改失败,没有找到该ID的刷怪设置！", "工具提示", MessageIcon::None);
    ui.click("GeneratorModifyButton");
    VERIFY_PROMPTER(ui.h);
}

void GeneratorLotteryUiTest::generatorNameBoxIsRefilledAndSearches() {
    EditorDriver ui;
    QVERIFY(ui.start(6, "GeneratorPanel"));
    auto* panel = qobject_cast<GeneratorPanel*>(ui.panel);
    QVERIFY(panel);
    QComboBox* names = panel->monsterNames();
    ui.click("GeneratorReadButton");
    // A second Read must leave two entries, not four, so the box is refilled rather than appended
    // to.
    ui.click("GeneratorReadButton");
    QCOMPARE(names->count(), 2);
    QCOMPARE(names->itemText(0), u("骷髅"));
    QCOMPARE(names->itemText(1), u("骷髅王"));

    names->setCurrentIndex(1);
    // Activating 骷髅王 selects row 1, generator 5, the only one with npctype 2002.
    emit names->activated(1);
    QCOMPARE(ui.list()->selectedRow(), 1);

    // The search starts with a name nobody has here; then the first generator of the typed name.
    QCOMPARE(ui.panel->searchField()->text(), u("监狱卫兵"));
    ui.click("GeneratorSearchButton");
    // Rows 0 and 2 both hold 骷髅; the search below selects row 0.
    QCOMPARE(ui.list()->selectedRow(), -1);
    ui.panel->searchField()->setText(u("骷髅"));
    ui.click("GeneratorSearchButton");
    QCOMPARE(ui.list()->selectedRow(), 0);

    // A table emptied since leaves nothing to choose.
    QVERIFY(execGame({"delete from cq_generator"}));
    ui.click("GeneratorReadButton");
    QCOMPARE(names->count(), 0);
    VERIFY_PROMPTER(ui.h);
}

void GeneratorLotteryUiTest::generatorDeleteRefusesAndRemoves() {
    EditorDriver ui;
    QVERIFY(ui.start(6, "GeneratorPanel"));
    ui.click("GeneratorReadButton");
    ui.pick(1);
    // The id field is typed over after the pick, so Delete uses the typed text. A non-integer is
    // refused and the table keeps all three rows.
    ui.type("刷怪ID:", "5 or 1=1");
    ui.h.prompter.expectMessage("删除失败,ID必须是整数！", "工具提示", MessageIcon::None);
    ui.click("GeneratorDeleteButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(ui.list()->rowCount(), 3);
    QCOMPARE(gameValue("select count(*) from cq_generator"), std::string("3"));

    ui.type("刷怪ID:", "5");
    ui.h.prompter.expectMessage("删除成功", "信息：", MessageIcon::None);
    ui.click("GeneratorDeleteButton");
    VERIFY_PROMPTER(ui.h);
    // The deleted row leaves the list without another Read.
    QCOMPARE(ui.list()->rowCount(), 2);
    QCOMPARE(ui.rowOf(0, "5"), -1);

    // The field still holds 5, which no longer exists, so the second Delete reports it missing.
    ui.h.prompter.expectMessage("删除失败,没有找到该ID的刷怪设置！", "工具提示", MessageIcon::None);
    ui.click("GeneratorDeleteButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(ui.list()->rowCount(), 2);
}

void GeneratorLotteryUiTest::lotteryReadPickAndDrawCount() {
    EditorDriver ui;
    // The panel is started before ui.h.connect(), so Search and Delete stay disabled until a
    // connected Read.
    QVERIFY(ui.start(5, "LotteryPanel", false));
    QVERIFY(!ui.button("LotterySearchButton")->isEnabled());
    QVERIFY(!ui.button("LotteryDeleteButton")->isEnabled());
    QVERIFY(ui.h.connect());
    ui.click("LotteryReadButton");
    QVERIFY(ui.button("LotterySearchButton")->isEnabled());
    QVERIFY(ui.button("LotteryDeleteButton")->isEnabled());
    QCOMPARE(ui.list()->rowCount(), 3);

    auto* action = ui.panel->findChild<QLineEdit*>("LotteryDrawActionField");
    QVERIFY(action);
    // After Read the action field already holds 3700982, the id whose param the draw count comes
    // from.
    QCOMPARE(action->text(), u("3700982"));
    const int row = ui.rowOf(0, "2");
    ui.pick(row);
    QCOMPARE(ui.text("物品名称:"), u("混沌剑"));
    QCOMPARE(ui.text("物品  ID:"), u("410080"));
    QCOMPARE(ui.text("优 先 权:"), u("3"));
    QCOMPARE(ui.text("物品类型:"), u("2"));
    // The count 5 comes from action 3700982's 'user_lottery_times = 5', not from 13700982's
    // 'times=9'.
    QCOMPARE(ui.text("次数:"), u("5"));
    QCOMPARE(action->text(), u("3700982"));

    // An id only part of another action's id finds nothing.
    action->setText("700982");
    ui.pick(ui.rowOf(0, "1"));
    // The count field is emptied, and the typed id is left as typed.
    QCOMPARE(ui.text("次数:"), QString());
    QCOMPARE(action->text(), u("700982"));
    VERIFY_PROMPTER(ui.h);
}

void GeneratorLotteryUiTest::lotterySearchesInEachMode() {
    EditorDriver ui;
    QVERIFY(ui.start(5, "LotteryPanel"));
    ui.click("LotteryReadButton");
    auto* panel = qobject_cast<LotteryPanel*>(ui.panel);
    QVERIFY(panel);
    QComboBox* modes = panel->searchModes();
    // The mode box starts on name search.
    QCOMPARE(modes->currentText(), u("按物品名称查找"));

    // Before the box is touched it searches as it shows.
    const int sword = ui.rowOf(0, "2");
    ui.panel->searchField()->setText(u("混沌剑"));
    ui.click("LotterySearchButton");
    QCOMPARE(ui.list()->selectedRow(), sword);

    struct Case {
        int mode;
        const char* text;
        const char* id; // the prize found; nullptr: none
    } cases[] = {
        {1, "510080", "3"}, {1, "3", nullptr}, {2, "3", "3"}, {2, "510080", nullptr}, {0, "屠龙宝刀", "1"},
    };
    // Mode 1 searches prize_item: 510080 finds prize 3, and 3 finds nothing. Mode 2 searches the
    // id: 3 finds prize 3, and 510080 finds nothing. Mode 0 is back to the name.
    for (const auto& c : cases) {
        modes->setCurrentIndex(c.mode);
        emit modes->activated(c.mode);
        // Clearing the selection first keeps a row selected by the previous case from passing a
        // case that expects no match.
        ui.list()->setSelectedRow(-1);
        ui.panel->searchField()->setText(u(c.text));
        ui.click("LotterySearchButton");
        QVERIFY2(ui.list()->selectedRow() == (c.id ? ui.rowOf(0, c.id) : -1), c.text);
    }
    VERIFY_PROMPTER(ui.h);
}

void GeneratorLotteryUiTest::lotteryDeleteRefusesAndRemoves() {
    EditorDriver ui;
    QVERIFY(ui.start(5, "LotteryPanel"));
    ui.click("LotteryReadButton");
    ui.pick(ui.rowOf(0, "2"));
    // An empty id is refused as not an integer, and the table keeps its three prizes.
    ui.type("ID", "");
    ui.h.prompter.expectMessage("删除失败,ID必须是整数！", "工具提示", MessageIcon::None);
    ui.click("LotteryDeleteButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(gameValue("select count(*) from cq_lottery"), std::string("3"));

    ui.type("ID", "2");
    ui.h.prompter.expectMessage("删除成功", "信息：", MessageIcon::None);
    ui.click("LotteryDeleteButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(ui.list()->rowCount(), 2);
    QCOMPARE(ui.rowOf(0, "2"), -1);
    // Only prize 2 is removed; 1 and 3 remain.
    QCOMPARE(gameValue("select group_concat(id order by id) from cq_lottery"), std::string("1,3"));
}

QTEST_MAIN(GeneratorLotteryUiTest)
#include "GeneratorLotteryUiTest.moc"
