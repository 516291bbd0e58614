// The "爆率设置" panel driven through the real main window against the throwaway server: the guard,
// Read and a pick, an assign from each picker, a clear, "修改", the monster picker and the searches.

#include "UiHarness.h"
#include "core/Gbk.h"
#include "gamedata/DropRulePanel.h"
#include "ui/ListView.h"

#include <QHeaderView>
#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

const std::string kSlotColumns = "item0,item1,item2,item3,item4,item5,item6,item7,item8,item9,item10,item11,item12,"
                                 "item13,item14";

// The stored rule: chance and the fifteen slots.
std::string stored(const char* id) {
    return gameValue("select concat_ws(',',chance," + kSlotColumns + ") from cq_dropitemrule where id=" + id);
}

QString u(const char* text) { return QString::fromUtf8(text); }

struct DropDriver {
    UiHarness h;
    DropRulePanel* panel = nullptr;

    bool start(bool connect = true) {
        if (!h.start()) return false;
        h.window->showNavigationItem(1);
        panel = h.find<DropRulePanel>("DropRulePanel");
        return panel && (!connect || h.connect());
    }
    bool settle() const {
        return QTest::qWaitFor([this] { return !panel->busy(); }, 10000);
    }
    // Controls of this panel: other pages have names of their own.
    template <typename T> T* find(const char* objectName) const {
        return panel->findChild<T*>(QString::fromUtf8(objectName));
    }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    void setText(const char* objectName, const char* utf8) { find<QLineEdit>(objectName)->setText(u(utf8)); }
    static QPoint at(ListView* list, int row) {
        list->scrollToRow(row);
        return list->visualRect(list->model()->index(row, 1)).center();
    }
    // Picks a row with the mouse, as the operator does.
    static void pick(ListView* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at(list, row));
    }
    static void doubleClick(ListView* list, int row) {
        pick(list, row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at(list, row));
    }
    bool read() {
        click("DropReadButton");
        return settle() && panel->ruleList()->rowCount() > 0;
    }
    // Picks the rule of that id and waits for its slots.
    bool pickRule(const char* id) {
        const int row = panel->ruleList()->findRow(kRuleId, id);
        if (row < 0) return false;
        pick(panel->ruleList(), row);
        return settle() && panel->slotList()->rowCount() == kDropSlotCount;
    }
    Cells slotRow(int slot) const { return panel->slotList()->rowCells(slot - 1); }
    QString field(const char* objectName) const { return find<QLineEdit>(objectName)->text(); }
    Cells ruleRow(const char* id) const {
        const int row = panel->ruleList()->findRow(kRuleId, id);
        return row >= 0 ? panel->ruleList()->rowCells(row) : Cells{};
    }
};

const char* const kTip = "工具提示";

} // namespace

class DropRulePanelUiTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();

    void guardAndUnreadableTable();
    void readAndPickShowEachSlotsOwnItem();
    void assignFromEachPickerThenPickAgain();
    void clearSlotAndFailedClear();
    void modifyStoresTheChance();
    void monsterPickerAndSearches();
};

// Two item types whose ids contain one another, and rule 9001 of "骷髅" (108) holding both, plus
// rule 9002 of "骷髅战士" (107), over the demo data.
void DropRulePanelUiTest::init() {
    reloadDemoData();
    QVERIFY(execGame({"insert into cq_itemtype (id,name,level,req_profession,req_level,id_action) values (10,'" +
                      gbk("短剑") + "',1,20,5,0),(1010,'" + gbk("长剑") + "',5,10,50,0)"}));
    QVERIFY(execGame({"insert into cq_dropitemrule (id,group_id,chance," + kSlotColumns +
                      ") values (9001,108,100,10,1010,420090,0,0,0,0,0,0,0,0,0,0,0,150900),"
                      "(9002,107,300,720010,0,0,0,0,0,0,0,0,0,0,0,0,0,0)"}));
}

void DropRulePanelUiTest::cleanupTestCase() { reloadDemoData(); }

// Every database button asks for a connection first; a rule table that cannot be read is reported,
// not shown as an empty list.
void DropRulePanelUiTest::guardAndUnreadableTable() {
    DropDriver ui;
    QVERIFY(ui.start(false));
    for (const char* button : {"DropReadButton", "DropEquipmentListButton", "DropItemListButton",
                               "DropMonsterListButton", "DropModifyButton"}) {
        ui.h.prompter.expectMessage("请先连接数据库", kTip, MessageIcon::Error);
        ui.click(button);
        QVERIFY(ui.settle());
        VERIFY_PROMPTER(ui.h);
    }
    for (ListView* list : {ui.panel->ruleList(), ui.panel->itemPicker(), ui.panel->monsterPicker()})
        QCOMPARE(list->rowCount(), 0);

    QVERIFY(ui.h.connect());
    QVERIFY(execGame({"rename table cq_dropitemrule to orvane_away_dropitemrule"}));
    ui.h.prompter.expectMessage("读取失败,请检查数据库！", kTip, MessageIcon::Error);
    ui.click("DropReadButton");
    const bool settled = ui.settle();
    QVERIFY(execGame({"rename table orvane_away_dropitemrule to cq_dropitemrule"}));
    QVERIFY(settled);
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(ui.panel->ruleList()->rowCount(), 0);
}

// The rules with their hidden cells; a pick shows each slot's own item (10 is not 1010), the rule's
// own monster's drop settings and the rule's own chance; the search picks by monster name.
void DropRulePanelUiTest::readAndPickShowEachSlotsOwnItem() {
    DropDriver ui;
    QVERIFY(ui.start());
    QVERIFY(ui.read());
    ListView* rules = ui.panel->ruleList();
    QCOMPARE(std::to_string(rules->rowCount()), gameValue("select count(*) from cq_dropitemrule"));
    QCOMPARE(rules->columnCount(), kRuleCellCount);
    for (int c = 0; c < kRuleCellCount; ++c)
        QVERIFY2(rules->isColumnHidden(c) == (c != kRuleMonsterName && c != kRuleId), qPrintable(QString::number(c)));
    QCOMPARE(ui.ruleRow("9001"),
             (Cells{"108", gbk("骷髅"), "10", "1010", "420090", "0",      "0", "0", "0", "0",   "0",
                    "0",   "0",         "0",  "0",    "0",      "150900", "",  "",  "",  "100", "9001"}));

    QVERIFY(ui.pickRule("9001"));
    QCOMPARE(ui.slotRow(1), (Cells{"1", "10", gbk("短剑"), "5", gbk("战士")}));
    QCOMPARE(ui.slotRow(2), (Cells{"2", "1010", gbk("长剑"), "50", gbk("法师")}));
    QCOMPARE(ui.slotRow(4), (Cells{"4", "", "", "", ""}));
    QCOMPARE(ui.slotRow(15), (Cells{"15", "150900", gbk("混沌之神圣守护戒"), "120", "0"}));
    const char* const drop[] = {"DropMoneyMinField",       "DropMoneyMaxField",       "DropItemChanceField",
                                "ExplodeItemChance1Field", "ExplodeItemChance3Field", "DropItemRuleField",
                                "DropMoneyChanceField",    "DropEggCoeField"};
    const char* const shown108[] = {"30", "188", "1300", "650", "175", "108", "3600", "5"};
    for (int f = 0; f < 8; ++f) QCOMPARE(ui.field(drop[f]), u(shown108[f]));
    QCOMPARE(ui.field("DropChanceField"), u("100"));
    VERIFY_PROMPTER(ui.h);

    // Another monster's rule replaces all of it.
    QVERIFY(ui.pickRule("9002"));
    QCOMPARE(ui.slotRow(1), (Cells{"1", "720010", gbk("金疮药(小)"), "1", ""}));
    QCOMPARE(ui.field("DropChanceField"), u("300"));
    QVERIFY(ui.field("DropMoneyMinField") != u("30"));

    // The search picks the upper rule of that monster and shows it.
    ui.setText("DropRuleSearchField", "骷髅");
    ui.click("DropRuleSearchButton");
    QVERIFY(ui.settle());
    const int found = rules->selectedRow();
    QVERIFY(found >= 0 && found == rules->findRow(kRuleMonsterName, gbk("骷髅")));
    QCOMPARE(ui.field("DropChanceField").toStdString(), rules->cell(found, kRuleChance));
    QCOMPARE(ui.field("DropMoneyMinField"), u("30"));
    ui.setText("DropRuleSearchField", "骷");
    ui.click("DropRuleSearchButton");
    QCOMPARE(rules->selectedRow(), -1);
    VERIFY_PROMPTER(ui.h);
}

// Equipment mode splits "名称(职业)", item mode takes the row as it is; either is stored in its own
// column, and picking the rule again shows the new item without a Read. Nothing is sent without a slot.
void DropRulePanelUiTest::assignFromEachPickerThenPickAgain() {
    DropDriver ui;
    QVERIFY(ui.start());
    QVERIFY(ui.read());
    ListView* picker = ui.panel->itemPicker();
    struct Case {
        const char* button;
        const char* heading;
        const char* count;
        const char* search;
        int slot;
        Cells shownNow, shownLater;
        const char* storedAfter;
    } cases[] = {
        {"DropEquipmentListButton",
         "装备列表",
         "select count(*) from cq_itemtype where req_profession<>0",
         "屠龙宝刀(战士)",
         4,
         {"4", "420090", gbk("屠龙宝刀"), "9", gbk("战士")},
         {"4", "420090", gbk("屠龙宝刀"), "130", gbk("战士")},
         "100,10,1010,420090,420090,0,0,0,0,0,0,0,0,0,0,150900"},
        {"DropItemListButton",
         "物品列表",
         "select count(*) from cq_itemtype where id_action<>0",
         "金疮药(小)",
         1,
         {"1", "720010", gbk("金疮药(小)"), "1", ""},
         {"1", "720010", gbk("金疮药(小)"), "1", ""},
         "100,720010,1010,420090,420090,0,0,0,0,0,0,0,0,0,0,150900"},
    };
    for (const auto& c : cases) {
        ui.click(c.button);
        QVERIFY(ui.settle());
        QCOMPARE(picker->heading(kPickerName), u(c.heading));
        QCOMPARE(std::to_string(picker->rowCount()), gameValue(c.count));
        QVERIFY(picker->isColumnHidden(kPickerId) && picker->isColumnHidden(kPickerLevel));
        ui.setText("DropItemSearchField", c.search);
        ui.click("DropItemSearchButton");
        const int row = picker->selectedRow();
        QVERIFY2(row >= 0, c.search);

        QVERIFY(ui.pickRule("9001"));
        ui.pick(ui.panel->slotList(), c.slot - 1);
        ui.h.prompter.expectMessage("修改爆率成功", kTip, MessageIcon::None);
        ui.doubleClick(picker, row);
        QVERIFY(ui.settle());
        VERIFY_PROMPTER(ui.h);
        QCOMPARE(ui.slotRow(c.slot), c.shownNow);
        QCOMPARE(stored("9001"), std::string(c.storedAfter));

        QVERIFY(ui.pickRule("9002"));
        QVERIFY(ui.pickRule("9001"));
        QCOMPARE(ui.slotRow(c.slot), c.shownLater);
    }

    // A fresh pick has no slot selected: the operator is told, nothing is stored.
    QVERIFY(ui.pickRule("9002"));
    ui.h.prompter.expectMessage("请先选择要修改的物品编号！", kTip, MessageIcon::None);
    ui.doubleClick(picker, 0);
    QVERIFY(ui.settle());
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(stored("9002"), std::string("300,720010,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
}

// Clearing slot 15 changes item14 only and reads the rules again; a clear that matched no rule says so
// and leaves both rows as they were.
void DropRulePanelUiTest::clearSlotAndFailedClear() {
    DropDriver ui;
    QVERIFY(ui.start());
    QVERIFY(ui.read());
    const std::string others = gameValue("select md5(group_concat(concat_ws(',',id,chance," + kSlotColumns +
                                         ") order by id)) from cq_dropitemrule "
                                         "where id<>9001");
    QVERIFY(ui.pickRule("9001"));
    ui.h.prompter.expectMessage("删除爆率成功", kTip, MessageIcon::None);
    ui.doubleClick(ui.panel->slotList(), 14);
    QVERIFY(ui.settle());
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(ui.slotRow(15), (Cells{"15", "0", "0", "0", "0"}));
    QCOMPARE(stored("9001"), std::string("100,10,1010,420090,0,0,0,0,0,0,0,0,0,0,0,0"));
    QCOMPARE(gameValue("select md5(group_concat(concat_ws(',',id,chance," + kSlotColumns +
                       ") order by id)) from cq_dropitemrule where id<>9001"),
             others);
    QCOMPARE(ui.ruleRow("9001")[kRuleFirstSlot + 14], std::string("0"));
    QCOMPARE(std::to_string(ui.panel->ruleList()->rowCount()), gameValue("select count(*) from cq_dropitemrule"));

    QVERIFY(ui.pickRule("9001"));
    QVERIFY(execGame({"delete from cq_dropitemrule where id=9001"}));
    ui.h.prompter.expectMessage("删除爆率失败,没有找到该怪物爆率！", kTip, MessageIcon::None);
    ui.doubleClick(ui.panel->slotList(), 0);
    QVERIFY(ui.settle());
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(ui.slotRow(1), (Cells{"1", "10", gbk("短剑"), "5", gbk("战士")}));
    QCOMPARE(ui.ruleRow("9001")[kRuleFirstSlot], std::string("10"));
}

// "修改" stores "当前怪物爆率" as the picked rule's chance, refuses what is no chance, and asks for a rule.
void DropRulePanelUiTest::modifyStoresTheChance() {
    DropDriver ui;
    QVERIFY(ui.start());
    QVERIFY(ui.read());
    auto* chance = ui.find<QLineEdit>("DropChanceField");
    ui.h.prompter.expectMessage("请先在左边选择一个怪物！", kTip, MessageIcon::None);
    chance->setText("5");
    ui.click("DropModifyButton");
    QVERIFY(ui.settle());
    VERIFY_PROMPTER(ui.h);

    QVERIFY(ui.pickRule("9001"));
    chance->setText("abc");
    ui.h.prompter.expectMessage("修改失败,当前怪物爆率必须是整数！", kTip, MessageIcon::None);
    ui.click("DropModifyButton");
    QVERIFY(ui.settle());
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(gameValue("select chance from cq_dropitemrule where id=9001"), std::string("100"));

    chance->setText("321");
    ui.h.prompter.expectMessage("修改成功", kTip, MessageIcon::None);
    ui.click("DropModifyButton");
    QVERIFY(ui.settle());
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(gameValue("select chance from cq_dropitemrule where id=9001"), std::string("321"));
    QCOMPARE(ui.ruleRow("9001")[kRuleChance], std::string("321"));
    QCOMPARE(gameValue("select chance from cq_dropitemrule where id=9002"), std::string("300"));
}

// The monster picker lists every monster by id; its search and the item search pick the upper match
// of the whole name and clear the selection on a miss.
void DropRulePanelUiTest::monsterPickerAndSearches() {
    DropDriver ui;
    QVERIFY(ui.start());
    ListView* monsters = ui.panel->monsterPicker();
    ui.click("DropMonsterListButton");
    QVERIFY(ui.settle());
    QCOMPARE(std::to_string(monsters->rowCount()), gameValue("select count(*) from cq_monstertype"));
    QCOMPARE(monsters->rowCells(0), (Cells{"101", gbk("稻草人")}));
    QVERIFY(monsters->isColumnHidden(0));
    QCOMPARE(monsters->heading(1), u("怪物列表"));

    ui.setText("DropMonsterSearchField", "骷髅");
    ui.click("DropMonsterSearchButton");
    QCOMPARE(monsters->selectedRow(), monsters->findRow(1, gbk("骷髅")));
    QCOMPARE(monsters->cell(monsters->selectedRow(), 0), std::string("108"));
    ui.setText("DropMonsterSearchField", "108");
    ui.click("DropMonsterSearchButton");
    QCOMPARE(monsters->selectedRow(), -1);

    // Equipment names carry their suffix, so the bare name finds nothing.
    ui.click("DropEquipmentListButton");
    QVERIFY(ui.settle());
    ui.setText("DropItemSearchField", "屠龙宝刀");
    ui.click("DropItemSearchButton");
    QCOMPARE(ui.panel->itemPicker()->selectedRow(), -1);
    ui.setText("DropItemSearchField", "屠龙宝刀(战士)");
    ui.click("DropItemSearchButton");
    QCOMPARE(ui.panel->itemPicker()->cell(ui.panel->itemPicker()->selectedRow(), kPickerId), std::string("420090"));
    VERIFY_PROMPTER(ui.h);
}

QTEST_MAIN(DropRulePanelUiTest)
#include "DropRulePanelUiTest.moc"
