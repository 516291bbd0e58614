// One operator's errand through the real window, the same on every platform the program is built
// for (scripts/windows runs it under Wine): connect, Read the monster list, pick a monster, Modify it,
// and find the row changed in the database. ORVANE_SMOKE_LEAVE_ROW=1 leaves the changed row in place
// so that a script can compare it with another build's; otherwise the table is put back.

#include "EditorDriver.h"
#include "core/Gbk.h"

#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

const std::vector<std::string> kTables = {"cq_monstertype"};
const char* const kKept = "orvane_smoke_kept_";

std::string monster(const char* column) {
    return gameValue(std::string("select ") + column + " from cq_monstertype where id=105");
}

} // namespace

class ProgramSmokeUiTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(keepTables(kTables, kKept)); }
    void cleanupTestCase();
    void readAndModifyOneMonster();
};

void ProgramSmokeUiTest::cleanupTestCase() {
    if (qEnvironmentVariableIntValue("ORVANE_SMOKE_LEAVE_ROW") == 1)
        QVERIFY(execGame({std::string("drop table ") + kKept + kTables[0]}));
    else
        QVERIFY(restoreTables(kTables, kKept, true));
}

void ProgramSmokeUiTest::readAndModifyOneMonster() {
    EditorDriver ui;
    QVERIFY(ui.start(2, "MonsterPanel"));
    ui.click("MonsterReadButton");
    QCOMPARE(std::to_string(ui.list()->rowCount()), gameValue("select count(*) from cq_monstertype"));

    ui.pick(ui.rowOf(0, "105"));
    QCOMPARE(ui.text("ID："), QString("105"));
    QCOMPARE(ui.text("怪物名称:"), QString::fromUtf8("野猪"));
    QCOMPARE(ui.text("血    量:"), QString("301"));

    // A quote, a backslash and a character whose second GBK byte is a backslash: each stored as typed.
    ui.type("怪物名称:", QString::fromUtf8("野猪'王\\禱"));
    ui.type("等   级:", "18");
    ui.h.prompter.expectMessage("修改成功", "工具提示", MessageIcon::None);
    ui.click("MonsterModifyButton");
    VERIFY_PROMPTER(ui.h);

    QCOMPARE(monster("name"), gbk("野猪'王\\禱"));
    QCOMPARE(monster("level"), std::string("18"));
    QCOMPARE(monster("life"), std::string("301"));
    // Every other row as it was: the table and its copy differ by that one row.
    const std::string rows = gameValue("select count(*) from cq_monstertype");
    QCOMPARE(gameValue(std::string("select count(*) from (select * from cq_monstertype union select * from ") + kKept +
                       kTables[0] + ") u"),
             std::to_string(std::stoi(rows) + 1));
    // Read again shows the row as stored.
    ui.click("MonsterReadButton");
    QCOMPARE(ui.list()->cell(ui.rowOf(0, "105"), 1), gbk("野猪'王\\禱"));
}

QTEST_MAIN(ProgramSmokeUiTest)
#include "ProgramSmokeUiTest.moc"
