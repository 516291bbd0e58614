// The "NPC脚本" and "公告设置" pages driven through the real main window against the throwaway server:
// the NPC list and its pick (fields, script steps, map), the NPC update and the reload after it, the
// reference lists, both announcement groups, the tip list and its editor, and the guard before each.

#include "UiHarness.h"
#include "core/Gbk.h"
#include "gamedata/AnnouncementPanel.h"
#include "gamedata/EditorPanel.h"
#include "gamedata/NpcPanel.h"
#include "gamedata/NpcScripts.h"
#include "ui/Forms.h"
#include "ui/ListView.h"
#include "ui/ProgressWindow.h"
#include "ui/Workers.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

const std::vector<std::string> kTables = {"cq_npc", "cq_action", "cq_map"};
const char* const kKept = "orvane_ui_kept_";

bool run(const std::string& sql) { return execGame({sql}); }

QString u(const char* text) { return QString::fromUtf8(text); }

QStringList column(const ListView* list, int c) {
    QStringList cells;
    for (int r = 0; r < list->rowCount(); ++r) cells << toQ(list->cell(r, c));
    return cells;
}

// Picks a row with the mouse, as the operator does.
void pick(ListView* list, int row, int column = 0) {
    QVERIFY(row >= 0 && row < list->rowCount());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, column)).center());
}

struct Page {
    UiHarness h;

    bool start(int item, bool connect = true) {
        if (!h.start()) return false;
        h.window->showNavigationItem(item);
        return !connect || h.connect();
    }
    template <typename T> T* find(const char* name) const { return h.find<T>(name); }
    void click(const char* name) {
        auto* b = find<QPushButton>(name);
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
        UiHarness::settle();
    }
    QString text(const char* name) const {
        auto* f = find<QLineEdit>(name);
        return f ? f->text() : QString("<no field %1>").arg(name);
    }
    // Waits until every worker is done and what they posted has reached the page, twice over: an
    // answer may start the next load.
    void settle() {
        WorkerPool& workers = h.window->context().workers();
        for (int round = 0; round < 3; ++round) {
            QVERIFY2(QTest::qWaitFor([&] { return workers.running() == 0 && offScreenWorkPending() == 0; }, 10000),
                     "a worker never finished");
            QTest::qWait(20);
        }
    }
};

} // namespace

class NpcPanelsUiTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void everyButtonWaitsForTheConnection();
    void npcPickShowsItsOwnScriptAndMap();
    void npcModifyChangesThePickedNpcAndReloads();
    void referenceListsFillTheEntryFields();
    void announcementsFollowTheirChainsFromTheHeldStarts();
    void tipsListExactly2011AndKeepTypedText();
};

void NpcPanelsUiTest::initTestCase() { QVERIFY(keepTables(kTables, kKept)); }

// The demo's NPCs, actions and maps plus short ids that a pattern match would confuse:
//   chain 1000 -> 1001 -> 0 beside 11000 and 21000; its first line starts with blanks;
//   chain 1100 -> 1101, which no action has (11101 contains it);
//   map 10 beside the demo's maps 1000-1009; NPC 20001 on map 10 running 1000, NPC 20002 on map 100
//   (no such map) running 1100; action 7 with a data that merely contains 2011.
void NpcPanelsUiTest::init() {
    QVERIFY(restoreTables(kTables, kKept, false));
    QVERIFY(run("insert into cq_action (id, id_next, data, param) values (1000, 1001, 0, '  " + gbk("你好") +
                "'), (1001, 0, 0, 'A1001'), (11000, 0, 0, 'A11000'), (21000, 0, 0, 'A21000'), (1100, 1101, 0, "
                "'A1100'), (11101, 0, 0, 'A11101'), "
                "(7, 0, 201100, 'x')"));
    QVERIFY(run("insert into cq_map (id, name) values (10, '" + gbk("新手村") + "')"));
    QVERIFY(run("insert into cq_npc (id, name, lookface, mapid, cellx, celly, task0) values (20001, '" + gbk("村长") +
                "', 2001, 10, 50, 60, 1000), (20002, '" + gbk("迷路人") + "', 2002, 100, 70, 80, 1100)"));
}

void NpcPanelsUiTest::cleanupTestCase() { QVERIFY(restoreTables(kTables, kKept, true)); }

void NpcPanelsUiTest::everyButtonWaitsForTheConnection() {
    Page page;
    QVERIFY(page.start(7, false));
    const char* const buttons[] = {"NpcReadButton",         "NpcModifyButton",        "NpcGoodsReadButton",
                                   "NpcMonstersReadButton", "AnnouncementReadButton", "TipReadButton",
                                   "TipModifyButton"};
    for (const char* name : buttons) {
        page.h.prompter.expectMessage("请先连接数据库", "工具提示", MessageIcon::Error);
        page.click(name);
        page.settle();
        QVERIFY2(page.h.prompter.verify(), name);
    }
    auto* npcs = page.find<NpcPanel>("NpcPanel");
    QCOMPARE(npcs->npcs()->rowCount(), 0);
    QCOMPARE(npcs->references()->rowCount(), 0);
    QCOMPARE(page.find<AnnouncementPanel>("AnnouncementPanel")->tips()->list()->rowCount(), 0);
    QVERIFY(page.h.window->findChildren<ProgressWindow*>().isEmpty());
}

// A pick fills the edit block and the entry fields, lists the NPC's own steps (exact ids, the chain
// ends where it ends), shows a picked line, and selects its map in a box that holds every map once.
void NpcPanelsUiTest::npcPickShowsItsOwnScriptAndMap() {
    Page page;
    QVERIFY(page.start(7));
    auto* panel = page.find<NpcPanel>("NpcPanel");
    QVERIFY(panel);
    ListView* npcs = panel->npcs();
    page.click("NpcReadButton");
    page.settle();
    QCOMPARE(npcs->rowCount(), 12);
    QCOMPARE(npcs->heading(0), u("NPC列表"));
    QCOMPARE(npcs->heading(5), u("NPCID"));
    for (int c = 0; c < kNpcCellCount; ++c)
        QVERIFY2(npcs->isColumnHidden(c) == (c == kNpcCellX || c == kNpcIdNext || c == kNpcMapId),
                 qPrintable(QString::number(c)));
    QVERIFY(!page.find<QLineEdit>("NpcKeyField")->isVisible());
    QVERIFY(page.find<QLineEdit>("NpcTaskField")->isReadOnly());

    struct Case {
        const char* npc;
        QStringList dialogue; // texts of steps 1-4
        int actions;          // how many of steps 5-7
        const char* map;      // "" when no map has the NPC's id
    } cases[] = {
        {"20001", {u("  你好"), u("A1001")}, 0, "新手村"},
        {"20002", {"A1100"}, 0, ""},
        {"10011",
         {u("我可以把你送到各个地方。"), u("每次传送收取100金币。"), u("落霞城 1010520"), u("龙之谷 1010521")},
         3,
         "天空之城"},
    };
    for (const auto& c : cases) {
        pick(npcs, npcs->findRow(kNpcId, c.npc));
        page.settle();
        QCOMPARE(column(panel->dialogue(), 1), c.dialogue);
        QCOMPARE(panel->actions()->rowCount(), c.actions);
        QCOMPARE(panel->mapBox()->currentText(), u(c.map));
    }
    QCOMPARE(panel->mapBox()->count(), 11);
    QCOMPARE(column(panel->actions(), 0), (QStringList{"1010505", "1010506", "1010507"}));

    // A picked line: a dialogue line loses its leading blanks, an action line keeps what it has.
    pick(panel->actions(), 2, 1);
    QCOMPARE(panel->lineField()->toPlainText(), u("0 0 -1 0"));

    pick(npcs, npcs->findRow(kNpcId, "20001"));
    page.settle();
    pick(panel->dialogue(), 0, 1);
    QCOMPARE(panel->lineField()->toPlainText(), u("你好"));
    const char* const shown[][2] = {
        {"NpcNameField", "村长"},         {"NpcXField", "50"},           {"NpcYField", "60"},
        {"NpcLookfaceField", "2001"},     {"NpcIdField", "20001"},       {"NpcTaskField", "1000"},
        {"ScriptEntryNameField", "村长"}, {"ScriptEntryIdField", "1000"}};
    for (const auto& s : shown) QVERIFY2(page.text(s[0]) == u(s[1]), s[0]);

    // The name loses its leading blanks in both places.
    pick(npcs, npcs->findRow(kNpcId, "10009"));
    page.settle();
    QCOMPARE(page.text("NpcNameField"), u("告示牌"));
    QCOMPARE(page.text("ScriptEntryNameField"), u("告示牌"));

    // A second pick before the first one's script arrived: only the last NPC's steps are listed.
    pick(npcs, npcs->findRow(kNpcId, "10011"));
    pick(npcs, npcs->findRow(kNpcId, "20001"));
    page.settle();
    QCOMPARE(column(panel->dialogue(), 0), (QStringList{"1000", "1001"}));
    QCOMPARE(panel->actions()->rowCount(), 0);

    // Reading the list again fills the map box afresh, still each map once.
    page.click("NpcReadButton");
    page.settle();
    QCOMPARE(panel->mapBox()->count(), 11);
    QStringList maps;
    for (int i = 0; i < panel->mapBox()->count(); ++i) maps << panel->mapBox()->itemText(i);
    maps.removeDuplicates();
    QCOMPARE(maps.size(), 11);
    VERIFY_PROMPTER(page.h);
}

// The update names the picked NPC by its own id: another NPC of the same script stays as it was. It
// says what really happened and the list is read again afterwards.
void NpcPanelsUiTest::npcModifyChangesThePickedNpcAndReloads() {
    Page page;
    QVERIFY(page.start(7));
    auto* panel = page.find<NpcPanel>("NpcPanel");
    ListView* npcs = panel->npcs();
    page.click("NpcReadButton");
    page.settle();
    const std::string other =
        gameValue("select concat_ws(',',id,cellx,celly,hex(name),lookface) from cq_npc where id=10011");

    pick(npcs, npcs->findRow(kNpcId, "10006"));
    page.settle();
    page.find<QLineEdit>("NpcNameField")->setText(u("老'传送师"));
    page.find<QLineEdit>("NpcXField")->setText("331");
    page.h.prompter.expectMessage("恭喜你修改成功了", "工具提示", MessageIcon::None);
    page.click("NpcModifyButton");
    page.settle();
    VERIFY_PROMPTER(page.h);
    QCOMPARE(gameValue("select concat_ws(',',cellx,celly,hex(name),task0) from cq_npc where id=10006"),
             "331,270," + hex(gbk("老'传送师")) + ",1010501");
    QCOMPARE(gameValue("select concat_ws(',',id,cellx,celly,hex(name),lookface) from cq_npc where id=10011"), other);
    // Read again: the list shows the stored name, and nothing is picked any more.
    QCOMPARE(npcs->rowCount(), 12);
    QCOMPARE(npcs->cell(npcs->findRow(kNpcId, "10006"), kNpcName), gbk("老'传送师"));
    QCOMPARE(npcs->selectedRow(), -1);

    page.h.prompter.expectMessage("请先在NPC列表中选择一个NPC", "工具提示", MessageIcon::Information);
    page.click("NpcModifyButton");
    page.settle();
    VERIFY_PROMPTER(page.h);

    // The picked NPC went away meanwhile: nothing is changed, and it says so.
    pick(npcs, npcs->findRow(kNpcId, "20001"));
    page.settle();
    QVERIFY(run("update cq_npc set id=20008 where id=20001"));
    page.find<QLineEdit>("NpcXField")->setText("99");
    page.h.prompter.expectMessage("修改失败,没有找到该NPC！", "工具提示", MessageIcon::None);
    page.click("NpcModifyButton");
    page.settle();
    VERIFY_PROMPTER(page.h);
    QCOMPARE(gameValue("select cellx from cq_npc where id=20008"), std::string("50"));
    QVERIFY(npcs->findRow(kNpcId, "20008") >= 0);

    // An id another NPC has is refused by the server.
    pick(npcs, npcs->findRow(kNpcId, "20008"));
    page.settle();
    page.find<QLineEdit>("NpcIdField")->setText("10001");
    page.h.prompter.expectMessage("对不起修改失败\nDuplicate entry '10001' for key 'PRIMARY'", "工具提示",
                                  MessageIcon::None);
    page.click("NpcModifyButton");
    page.settle();
    VERIFY_PROMPTER(page.h);
    QCOMPARE(gameValue("select count(*) from cq_npc where id=10001"), std::string("1"));
    QVERIFY(page.find<QPushButton>("NpcModifyButton")->isEnabled());
}

// The two reference lists share the view; a pick puts its name and entry id into the entry fields.
void NpcPanelsUiTest::referenceListsFillTheEntryFields() {
    Page page;
    QVERIFY(page.start(7));
    auto* panel = page.find<NpcPanel>("NpcPanel");
    ListView* refs = panel->references();
    page.click("NpcMonstersReadButton");
    page.settle();
    QCOMPARE(refs->rowCount(), 35);
    QCOMPARE(refs->heading(0), u("NP物品怪物列表"));
    pick(refs, refs->findRow(kReferenceEntry, "2101500"));
    QCOMPARE(page.text("ScriptEntryNameField"), u("魔王"));
    QCOMPARE(page.text("ScriptEntryIdField"), u("2101500"));

    page.click("NpcGoodsReadButton");
    page.settle();
    QCOMPARE(refs->rowCount(), 47);
    pick(refs, refs->findRow(kReferenceEntry, "410010"));
    QCOMPARE(page.text("ScriptEntryNameField"), u("青铜剑"));
    QCOMPARE(page.text("ScriptEntryIdField"), u("410010"));

    // One load right after the other: the list holds the second one's rows only.
    page.click("NpcGoodsReadButton");
    page.click("NpcMonstersReadButton");
    page.settle();
    QCOMPARE(refs->rowCount(), 35);
    QCOMPARE(refs->findRow(kReferenceEntry, "410010"), -1);
    VERIFY_PROMPTER(page.h);
}

// Both groups read along their chains by exact ids from the starts the page holds; a chain that ends
// early leaves the rest of its group empty.
void NpcPanelsUiTest::announcementsFollowTheirChainsFromTheHeldStarts() {
    Page page;
    QVERIFY(page.start(8));
    auto* panel = page.find<AnnouncementPanel>("AnnouncementPanel");
    QVERIFY(panel);
    QCOMPARE(panel->starts().fresh, std::string("2000801"));
    auto fields = [&](const char* prefix) {
        QStringList texts;
        for (int i = 1; i <= 7; ++i) texts << page.text(qPrintable(QString("%1%2Field").arg(prefix).arg(i)));
        return texts;
    };
    page.click("AnnouncementReadButton");
    page.settle();
    QCOMPARE(fields("NewAnnouncement"),
             (QStringList{u("欢迎来到Orvane私服，祝您游戏愉快！"), u("本服经验倍率为10倍，金币倍率为5倍。"),
                          u("每晚八点落霞城举行城战，奖励丰厚。"), u("天空之城已开放，等级90以上可进入。"),
                          u("充值请联系GM，切勿相信他人。"), u("严禁使用外挂，一经发现永久封号。"),
                          u("祝各位玩家新春快乐！")}));
    QCOMPARE(fields("OldAnnouncement"),
             (QStringList{u("欢迎来到Orvane！"), u("新手请先到落霞城郊练级。"), u("15级后可前往幽暗森林。"),
                          u("30级后可挑战监狱。"), u("45级后可前往沙漠。"), u("遇到问题请联系在线GM。"),
                          u("GM不会向您索要密码。")}));
    QVERIFY(page.find<QLineEdit>("NewAnnouncement1Field")->isReadOnly());

    AnnouncementStarts starts;
    starts.fresh = "1000";
    starts.oldLast = "1100";
    panel->setStarts(starts);
    page.click("AnnouncementReadButton");
    page.settle();
    QCOMPARE(fields("NewAnnouncement"), (QStringList{u("  你好"), "A1001", "", "", "", "", ""}));
    QCOMPARE(fields("OldAnnouncement").mid(5), (QStringList{"A1100", ""}));
    QVERIFY(page.find<QPushButton>("AnnouncementReadButton")->isEnabled());
    VERIFY_PROMPTER(page.h);
}

// The tip list holds the actions whose data is exactly 2011; an edited tip is stored as typed.
void NpcPanelsUiTest::tipsListExactly2011AndKeepTypedText() {
    Page page;
    QVERIFY(page.start(8));
    EditorPanel* tips = page.find<AnnouncementPanel>("AnnouncementPanel")->tips();
    ListView* list = tips->list();
    page.click("TipReadButton");
    QCOMPARE(column(list, 2), (QStringList{"2011001", "2011002", "2011003", "2011004", "2011005"}));
    QVERIFY(list->isColumnHidden(1) && list->isColumnHidden(2));
    QVERIFY(!page.find<QLineEdit>("TipKeyField")->isVisible());

    pick(list, 1);
    QCOMPARE(page.text("TipTextField"), u("系统提示：请妥善保管您的账号密码。"));
    page.find<QLineEdit>("TipTextField")->setText(u("系统提示：今晚'双倍'经验\\"));
    page.h.prompter.expectMessage("修改成功", "信息：", MessageIcon::None);
    page.click("TipModifyButton");
    VERIFY_PROMPTER(page.h);
    page.click("TipReadButton");
    QCOMPARE(toQ(list->cell(1, 0)), u("系统提示：今晚'双倍'经验\\"));
    QCOMPARE(gameValue("select param from cq_action where id=2011001"), gbk("系统提示：服务器将于凌晨3点维护。"));

    // The tip went away after it was picked.
    pick(list, 0);
    QVERIFY(run("delete from cq_action where id=2011001"));
    page.h.prompter.expectMessage("修改失败,没有找到这条提示信息！", "信息：", MessageIcon::None);
    page.click("TipModifyButton");
    VERIFY_PROMPTER(page.h);
    QCOMPARE(gameValue("select count(*) from cq_action where data=2011"), std::string("4"));
}

QTEST_MAIN(NpcPanelsUiTest)
#include "NpcPanelsUiTest.moc"
