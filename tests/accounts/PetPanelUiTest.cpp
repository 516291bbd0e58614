// The page "添加宝宝" through the real window: the pet list read from a client folder written in a temp
// folder, the preview of a pick, the folder dialogs, and the connection test with the background load
// of the patch folder's item table.

#include "../clientfiles/ItemFileBytes.h"
#include "UiHarness.h"
#include "accounts/PetList.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "core/NativePath.h"
#include "ui/Forms.h"
#include "ui/ListView.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include <future>
#include <thread>

using namespace orvane;
using namespace orvane::test;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Clicks and waits until the button is usable again: the connection test has answered (the item
// table it starts may still be loading).
void click(UiHarness& h, const char* button) {
    auto* b = h.find<QPushButton>(button);
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([b] { return b->isEnabled(); }, 15000));
}

// The client folder's pet file: the section, the header, two pets, a line of nine fields, a blank line.
const std::string kPetFile = "[SynTotemPillar]\r\n"
                             ";ITEMTYPE=MONSTER LEVEL LIFE ATTACK DEFENCE SKILL NAME\r\n"
                             "1072010=3001 1 500 40 20 0 " +
                             gbk("小火龙") +
                             "\r\n"
                             "1055020=3002 5 900 60 30 7 Wolf \r\n"
                             "1055030=3003  5 900 60 30 7 Ghost\r\n"
                             "\r\n";

// A column of the list, top to bottom, as the operator reads it.
QStringList column(ListView* list, int c) {
    QStringList cells;
    for (int row = 0; row < list->rowCount(); ++row) cells << toQ(list->cell(row, c));
    return cells;
}

} // namespace

class PetPanelUiTest : public QObject {
    Q_OBJECT
private slots:
    void readListsPetsAndPickPreviews();
    void readWithoutAFileOrWithAnEmptyOne();
    void browseFillsOrEmptiesTheFolder();
    void connectionTestLoadsTheItemTableOnce();
};

void PetPanelUiTest::readListsPetsAndPickPreviews() {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / u8"客户端" / "ini");
    QVERIFY(writeFileAtomically(dir.path() / u8"客户端" / "ini" / "SynTotemPillar.ini", kPetFile));

    UiHarness h;
    QVERIFY(h.start());
    QVERIFY(h.window->showPage(u("添加宝宝")));
    auto* pets = h.find<ListView>("PetList");
    auto* preview = h.find<ListView>("PetPreviewList");
    auto* count = h.find<QLabel>("PetCountLabel");
    QCOMPARE(count->text(), u("目前O各幻兽"));
    QCOMPARE(h.find<QLineEdit>("OfficialClientDirField")->text(), u("E:\\Orvane-Duskfall"));
    QCOMPARE(h.find<QLineEdit>("PatchClientDirField")->text(), u("D:\\Orvane-Duskfall\\"));
    QCOMPARE(preview->columnCount(), 35);
    QCOMPARE(preview->heading(34), u("宝宝介绍"));

    // A folder text ending in "\" doubles the separator, which the file system takes.
    setGbkText(h.find<QLineEdit>("OfficialClientDirField"), gbkPathText(dir.path() / u8"客户端") + "\\");
    click(h, "ReadPetsButton");
    QCOMPARE(pets->columnCount(), 8);
    QCOMPARE(column(pets, 0), QStringList({u("1072010"), u("1055020")}));
    QCOMPARE(column(pets, 7), QStringList({u("小火龙"), u("Wolf")}));
    QCOMPARE(count->text(), u("6个"));

    struct Pick {
        int row;
        QStringList ids;
        QString name;
    } picks[] = {
        {0, {u("1072010"), u("1072011"), u("1072012"), u("1079010"), u("1079011"), u("1079012")}, u("小火龙")},
        {1, {u("1055020"), u("1055021"), u("1055022")}, u("Wolf")},
    };
    for (const Pick& pick : picks) {
        pets->setSelectedRow(pick.row);
        QCOMPARE(column(preview, 0), pick.ids);
        for (int row = 0; row < preview->rowCount(); ++row) {
            QCOMPARE(toQ(preview->cell(row, 1)), pick.name);
            for (int c = 2; c < 35; ++c) QCOMPARE(preview->cell(row, c), std::string(c == 12 || c == 13 ? "1" : "0"));
        }
    }

    // A second read starts afresh: nothing doubled, nothing previewed.
    click(h, "ReadPetsButton");
    QCOMPARE(pets->rowCount(), 2);
    QCOMPARE(preview->rowCount(), 0);
    VERIFY_PROMPTER(h);
}

void PetPanelUiTest::readWithoutAFileOrWithAnEmptyOne() {
    TempDir dir;
    std::filesystem::create_directories(dir / "client" / "ini");
    QVERIFY(writeFileAtomically(dir / "client" / "ini" / "SynTotemPillar.ini", kPetFile));
    UiHarness h;
    QVERIFY(h.start());
    auto* pets = h.find<ListView>("PetList");
    setGbkText(h.find<QLineEdit>("OfficialClientDirField"), gbkPathText(dir / "client"));
    click(h, "ReadPetsButton");
    QCOMPARE(pets->rowCount(), 2);

    // The file goes: the message, and the list the operator was looking at is emptied.
    std::filesystem::remove(dir / "client" / "ini" / "SynTotemPillar.ini");
    h.prompter.expectMessage("找不到指定文件SynTotemPillar.ini", "信息：", MessageIcon::Error);
    click(h, "ReadPetsButton");
    QCOMPARE(pets->rowCount(), 0);
    VERIFY_PROMPTER(h);

    QVERIFY(writeFileAtomically(dir / "client" / "ini" / "SynTotemPillar.ini", ""));
    click(h, "ReadPetsButton");
    QCOMPARE(pets->rowCount(), 0);
    QCOMPARE(h.find<QLabel>("PetCountLabel")->text(), u("0个"));
    VERIFY_PROMPTER(h);
}

void PetPanelUiTest::browseFillsOrEmptiesTheFolder() {
    TempDir dir;
    UiHarness h;
    QVERIFY(h.start());
    h.prompter.expectFolder(dir.path() / u8"补丁" / "");
    click(h, "PatchClientBrowseButton");
    QCOMPARE(h.prompter.lastTitle(), gbk("请选中Orvane客户端"));
    QCOMPARE(h.find<QLineEdit>("PatchClientDirField")->text(), toQ(gbkPathText(dir.path() / u8"补丁")));

    h.prompter.expectFolder(std::nullopt);
    click(h, "OfficialClientBrowseButton");
    QCOMPARE(h.find<QLineEdit>("OfficialClientDirField")->text(), QString());
    VERIFY_PROMPTER(h);
}

// A connection that fails loads nothing. One that works starts the load from the patch folder: a
// missing file says so; a file there is published whole, and a second click while it runs starts no
// second load.
void PetPanelUiTest::connectionTestLoadsTheItemTableOnce() {
    TempDir dir;
    UiHarness h;
    QVERIFY(h.start());
    auto* status = h.find<QLabel>("ItemLoadStatusLabel");
    auto* bar = h.find<QProgressBar>("ItemLoadProgressBar");
    ItemTableStore& store = h.state.itemTable;
    const auto empty = store.snapshot();
    setGbkText(h.find<QLineEdit>("PatchClientDirField"), gbkPathText(dir / "patch") + "\\");

    h.setText("MsgSQLDB", "no_such_db");
    h.prompter.expectMessage("连接失败", "工具提示", MessageIcon::Error);
    click(h, "TestConnectionButton");
    QVERIFY(status->text().isEmpty());
    QCOMPARE(h.state.workers.running(), 0);
    VERIFY_PROMPTER(h);

    h.setText("MsgSQLDB", "my");
    h.prompter.expectMessage("连接成功", "工具提示", MessageIcon::Information);
    h.prompter.expectMessage("找不到指定文件itemtype.dat", "工具提示", MessageIcon::Information);
    click(h, "TestConnectionButton");
    QTRY_VERIFY(h.prompter.verify());
    QCOMPARE(status->text(), u("读取失败..."));
    QVERIFY(store.snapshot() == empty);

    std::vector<int32_t> ids;
    std::vector<std::string> records;
    for (int32_t id = 1000; id < 1300; ++id) {
        ids.push_back(id);
        records.push_back(itemRecord(id, "item"));
    }
    std::filesystem::create_directories(dir / "patch" / "ini");
    QVERIFY(writeFileAtomically(dir / "patch" / "ini" / "itemtype.dat", itemFile(300, ids, records)));

    // Hold the table's writers back, so the load is still running when the operator clicks again.
    std::promise<void> holding, release;
    std::thread writer([&] {
        store.replaceFrom([&](const ItemTable& current) {
            holding.set_value();
            release.get_future().wait();
            return std::make_shared<const ItemTable>(current);
        });
    });
    holding.get_future().wait();
    h.prompter.expectMessage("连接成功", "工具提示", MessageIcon::Information);
    h.prompter.expectMessage("连接成功", "工具提示", MessageIcon::Information);
    click(h, "TestConnectionButton");
    click(h, "TestConnectionButton");
    QCOMPARE(status->text(), u("正在读取itemtype.dat请稍等....."));
    // The connection tests' own jobs end just after their answers came: what stays is the one load.
    QTRY_COMPARE(h.state.workers.running(), 1);
    release.set_value();
    writer.join();

    QTRY_COMPARE(status->text(), u("读取完毕..."));
    QCOMPARE(bar->value(), 100);
    QCOMPARE(store.snapshot()->recordCount(), 300u);
    QVERIFY(store.snapshot()->findById(1299) == std::optional<std::size_t>(299));
    QTRY_COMPARE(h.state.workers.running(), 0);
    VERIFY_PROMPTER(h);
}

QTEST_MAIN(PetPanelUiTest)
#include "PetPanelUiTest.moc"
