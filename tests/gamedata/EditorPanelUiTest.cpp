// What an editor built on the shared panel can vary without a flag of its own: its hooks, a row
// mapper, an UPDATE keyed by the picked row, buttons that are never enabled and messages left out.
// Driven over the demo monsters, through the real window.

#include "EditorDriver.h"
#include "core/Gbk.h"
#include "gamedata/MonsterTypes.h"
#include "ui/PanelContext.h"

#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

std::string monster(const char* column, const char* id) {
    DatabaseSession session;
    return queryValue(connectGame(session), std::string("select ") + column + " from cq_monstertype where id=" + id);
}

// The monster editor's table, changed where another editor would differ.
EditorTable variedTable() {
    EditorTable t = monsterTypeTable();
    t.listObjectName = "VariedList";
    // Monsters below level 10 are left out; the name shows the level.
    t.mapRow = [](Cells&& cells) -> std::optional<Cells> {
        if (std::stoi(cells[kMonsterLevel]) < 10) return std::nullopt;
        cells[kMonsterName] += " [L" + cells[kMonsterLevel] + "]";
        return std::move(cells);
    };
    t.update->key = {KeySource::From::RowCell, kMonsterId};
    t.messages.modified.reset();
    t.messages.modifyNoRow = Message{gbk("请先选择一行"), gbk("工具提示"), MessageIcon::Error};
    t.buttons.add.enabled = EditorButton::Enabled::Never;
    return t;
}

class VariedPanel : public EditorPanel {
public:
    explicit VariedPanel(PanelContext& context) : EditorPanel(context, variedTable()) {}
    std::vector<std::pair<int, int>> arrived;
    int searches = 0;

protected:
    void rowsArrived(int first, int count) override { arrived.push_back({first, count}); }
    void searchRequested() override { ++searches; }
};

} // namespace

class EditorPanelUiTest : public QObject {
    Q_OBJECT
private slots:
    void init() { reloadDemoData(); }
    void hooksMapperKeyAndSilence();
};

void EditorPanelUiTest::hooksMapperKeyAndSilence() {
    EditorDriver ui;
    QVERIFY(ui.h.start());
    auto* panel = new VariedPanel(ui.h.window->context());
    ui.panel = panel;
    ui.h.window->setPanel(14, panel);
    ui.h.window->showNavigationItem(13);
    QVERIFY(ui.h.connect());

    ui.click("MonsterReadButton");
    DatabaseSession session;
    const std::string expected =
        queryValue(connectGame(session), "select count(*) from cq_monstertype where level >= 10");
    QCOMPARE(std::to_string(ui.list()->rowCount()), expected);
    QCOMPARE(panel->arrived, (std::vector<std::pair<int, int>>{{0, ui.list()->rowCount()}}));
    QCOMPARE(ui.rowOf(0, "101"), -1);
    const int boar = ui.rowOf(0, "105");
    QVERIFY(boar >= 0);
    QCOMPARE(ui.list()->cell(boar, kMonsterName), gbk("野猪 [L17]"));
    QVERIFY(ui.button("MonsterModifyButton")->isEnabled());
    QVERIFY(!ui.button("MonsterAddButton")->isEnabled());

    // The key is the picked row's id, whatever the ID field says; success is not announced.
    ui.pick(boar);
    QCOMPARE(ui.text("ID："), QString("105"));
    ui.type("ID：", "104");
    ui.type("怪物名称:", QString::fromUtf8("野猪"));
    ui.type("等   级:", "18");
    ui.click("MonsterModifyButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(monster("level", "105"), std::string("18"));
    QCOMPARE(monster("level", "104"), std::string("17"));
    QCOMPARE(monster("name", "105"), gbk("野猪"));

    // No row picked: nothing to key the statement by.
    ui.list()->setSelectedRow(-1);
    ui.type("等   级:", "19");
    ui.h.prompter.expectMessage("请先选择一行", "工具提示", MessageIcon::Error);
    ui.click("MonsterModifyButton");
    VERIFY_PROMPTER(ui.h);
    QCOMPARE(monster("level", "105"), std::string("18"));

    ui.click("MonsterSearchButton");
    QCOMPARE(panel->searches, 1);
}

QTEST_MAIN(EditorPanelUiTest)
#include "EditorPanelUiTest.moc"
