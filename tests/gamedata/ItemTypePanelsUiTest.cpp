// The "物品设置" and "物品品质" panels driven through the real main window against the throwaway server:
// the guard, Read, a pick, Modify after choosing another profession, Delete and the searches.

#include "EditorDriver.h"
#include "core/Gbk.h"
#include "gamedata/ItemTypes.h"
#include "ui/ListView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

// Both item tables are saved once under kKept and reseeded before each test.
const std::vector<std::string> kTables = {"cq_itemtype", "cq_itemaddition"};
const char* const kKept = "orvane_ui_kept_";

// The item types are 410010, a warrior's (code 20); 111010, for any profession (0) with script id
// 55; and 500000, with a code 5 the profession box lacks. Two additions follow.
const char* const kSeed[] = {
    "delete from cq_itemaddition",
    "delete from cq_itemtype",
    "insert into cq_itemtype (id,name,req_profession,req_level,monopoly,dodge,id_action) values "
    "(410010,'长剑',20,1,4,9,0),(111010,'头盔',0,2,0,0,55),(500000,'怪东西',5,3,0,0,0)",
    "insert into cq_itemaddition (id,typeid,level,life) values (3,410010,2,7),(2,111010,1,5)",
};

} // namespace

class ItemTypePanelsUiTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void guardAndWhatWaitsForRead();
    void modifyWritesTheChosenProfession();
    void deleteAndSearch();
    void additionPickModifyAndSearch();
};

void ItemTypePanelsUiTest::initTestCase() { QVERIFY(keepTables(kTables, kKept)); }

void ItemTypePanelsUiTest::init() {
    // Each statement goes through gbk before it runs, and a failing statement stops init.
    for (const char* sql : kSeed) QVERIFY(execGame({gbk(sql)}));
}

void ItemTypePanelsUiTest::cleanupTestCase() { restoreTables(kTables, kKept, true); }

void ItemTypePanelsUiTest::guardAndWhatWaitsForRead() {
    struct Page {
        int item;
        const char* panel;
        const char* read;
        const char* search;
    } pages[] = {{3, "ItemTypePanel", "ItemTypeReadButton", "ItemTypeSearchButton"},
                 {4, "ItemAdditionPanel", "AdditionReadButton", "AdditionSearchButton"}};
    for (const Page& p : pages) {
        EditorDriver ui;
        // Each page is opened without a connection, and Search stays disabled until a Read
        // succeeds.
        QVERIFY(ui.start(p.item, p.panel, false));
        QVERIFY(!ui.button(p.search)->isEnabled());
        QCOMPARE(ui.panel->findChild<QGroupBox*>()->title(), QString::fromUtf8("查找物品"));
        // A Read before connecting only shows an error and leaves Search disabled.
        ui.h.prompter.expectMessage("请先连接数据库", "工具提示", MessageIcon::Error);
        ui.click(p.read);
        VERIFY_PROMPTER(ui.h);
        QVERIFY(!ui.button(p.search)->isEnabled());
        QVERIFY(ui.h.connect());
        ui.click(p.read);
        QVERIFY(ui.button(p.search)->isEnabled());
        QVERIFY(ui.list()->rowCount() > 0);
        VERIFY_PROMPTER(ui.h);
    }
}

// The list shows the profession by name (nothing for 0 or an unknown code); a pick sets the box from
// the stored code, and Modify writes the entry the operator chose.
void ItemTypePanelsUiTest::modifyWritesTheChosenProfession() {
    EditorDriver ui;
    QVERIFY(ui.start(3, "ItemTypePanel"));
    // Modify is already enabled before any Read.
    QVERIFY(ui.button("ItemTypeModifyButton")->isEnabled());
    ui.click("ItemTypeReadButton");
    // Rows come in id order. The profession column is empty for code 0 and for the unknown code 5
    // and shows 战士 for 20, while the code column stays hidden.
    QCOMPARE(ui.list()->rowCount(), 3);
    QCOMPARE(ui.list()->cell(0, 0), std::string("111010"));
    QCOMPARE(ui.list()->cell(0, 2), std::string());
    QCOMPARE(ui.list()->cell(1, 2), gbk("战士"));
    QCOMPARE(ui.list()->cell(2, 2), std::string());
    QVERIFY(ui.list()->isColumnHidden(kItemTypeProfessionCode));

    auto* box = ui.panel->findChild<QComboBox*>("ItemTypeProfessionBox");
    // Picking the helm sets the box to 无 from its code 0; its script id shows but cannot be
    // edited.
    ui.pick(0);
    QCOMPARE(box->currentText(), QString::fromUtf8("无"));
    QCOMPARE(ui.text("脚本ＩＤ:"), QString("55"));
    QVERIFY(ui.field("脚本ＩＤ:")->isReadOnly());

    ui.pick(1);
    QCOMPARE(box->currentText(), QString::fromUtf8("战士"));
    // The field labelled dodge: shows the stored monopoly 4, and 攻击速度: shows dodge 9. Modify
    // writes them back to the same columns, as the read-back 30,4,9 shows.
    QCOMPARE(ui.text("dodge:"), QString("4"));
    QCOMPARE(ui.text("攻击速度:"), QString("9"));
    // Choosing 异能者 must store code 30 in req_profession.
    box->setCurrentIndex(box->findText(QString::fromUtf8("异能者")));
    ui.h.prompter.expectMessage("修改成功", "工具提示", MessageIcon::None);
    ui.click("ItemTypeModifyButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(gameValue("select concat_ws(',',req_profession,monopoly,dodge) from cq_itemtype where id=410010"),
             std::string("30,4,9"));

    // A code the box does not know gets an entry of its own and is written back unchanged.
    ui.pick(2);
    QCOMPARE(box->currentText(), QString("5"));
    ui.h.prompter.expectMessage("修改成功", "工具提示", MessageIcon::None);
    ui.click("ItemTypeModifyButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(gameValue("select req_profession from cq_itemtype where id=500000"), std::string("5"));
}

void ItemTypePanelsUiTest::deleteAndSearch() {
    EditorDriver ui;
    QVERIFY(ui.start(3, "ItemTypePanel"));
    ui.click("ItemTypeReadButton");

    ui.panel->searchField()->setText(QString::fromUtf8("怪东西"));
    ui.click("ItemTypeSearchButton");
    // The search selects 500000 at row 2.
    QCOMPARE(ui.list()->selectedRow(), 2);

    // A non-integer id is refused, and the list keeps three rows.
    ui.type("ID:", "1 or 1=1");
    ui.h.prompter.expectMessage("删除失败,ID必须是整数！", "工具提示", MessageIcon::None);
    ui.click("ItemTypeDeleteButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(ui.list()->rowCount(), 3);

    // The pick puts 500000 back into the ID field after the refused text.
    ui.pick(2);
    ui.h.prompter.expectMessage("删除成功", "信息：", MessageIcon::None);
    ui.click("ItemTypeDeleteButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(ui.list()->rowCount(), 2);
    QCOMPARE(gameValue("select count(*) from cq_itemtype where id=500000"), std::string("0"));

    // The field still names the deleted 500000, so a second Delete reports it missing.
    ui.h.prompter.expectMessage("删除失败,没有找到该ID的物品！", "工具提示", MessageIcon::None);
    ui.click("ItemTypeDeleteButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(ui.list()->rowCount(), 2);
}

void ItemTypePanelsUiTest::additionPickModifyAndSearch() {
    EditorDriver ui;
    QVERIFY(ui.start(4, "ItemAdditionPanel"));
    ui.click("AdditionReadButton");
    // Only two additions exist. Row 1 is addition 3, named after its item type 长剑, with typeid
    // 410010 last and hidden.
    QCOMPARE(ui.list()->rowCount(), 2);
    QCOMPARE(ui.list()->rowCells(1), (Cells{"3", gbk("长剑"), "2", "7", "0", "0", "0", "0", "0", "0", "410010"}));
    QVERIFY(ui.list()->isColumnHidden(kAdditionTypeId));

    ui.panel->searchField()->setText(QString::fromUtf8("长剑"));
    ui.click("AdditionSearchButton");
    QCOMPARE(ui.list()->selectedRow(), 1);
    // The search selects row 1 and fills its fields; the item name cannot be edited.
    QCOMPARE(ui.text("ID："), QString("3"));
    QVERIFY(ui.field("物品名称:")->isReadOnly());

    ui.type("血    量:", "70");
    ui.h.prompter.expectMessage("修改成功", "工具提示", MessageIcon::None);
    ui.click("AdditionModifyButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(gameValue("select life from cq_itemaddition where id=3"), std::string("70"));

    // A non-integer life makes the server refuse the UPDATE. The server's reason follows 修改失败, and
    // life keeps 70.
    ui.type("血    量:", "x");
    ui.h.prompter.expectMessage(
        "修改失败\nIncorrect integer value: 'x' for column `my`.`cq_itemaddition`.`life` at row 1", "工具提示",
        MessageIcon::None);
    ui.click("AdditionModifyButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(gameValue("select life from cq_itemaddition where id=3"), std::string("70"));
}

QTEST_MAIN(ItemTypePanelsUiTest)
#include "ItemTypePanelsUiTest.moc"
