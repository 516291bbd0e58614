// The item file editor "物价编辑" and its dialog "物品信息", driven through the real main window: every
// change must reach the table (checked by its bytes) and the list, and every refusal must leave both
// as they were.

#include "ItemFileBytes.h"
#include "UiHarness.h"
#include "clientfiles/ItemDialog.h"
#include "clientfiles/ItemEditing.h"
#include "clientfiles/ItemTable.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "ui/ListView.h"
#include "ui/ProgressWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace orvane;
using namespace orvane::test;

namespace {

const char* const kQuestion = "选择是读取英文版商店\r\n选择否读取中文版商店";
const char* const kQuestionCaption = "中英文版商店";

// 1001 "剑": a mage's sword of class 1 with two class slots set and marked unused ranges;
// 1002 "盾" with a profession code and an item class that the dialog does not offer;
// 1003 "剑" again, so that a search by name has two rows to choose from.
std::string sword() {
    std::string r = itemRecord(1001, gbk("剑"));
    put(r, 20, le16(10));  // req_profession: mage
    put(r, 22, le16(10));  // req_level
    put(r, 32, le32(1));   // monopoly
    put(r, 36, le32(100)); // price
    put(r, 72, le16(3));   // atk_range
    put(r, 54, le32(500)); // life
    put(r, 80, le16(2));   // target
    put(r, 94, le16(41));  // official8
    put(r, 104, le16(90)); // official4
    put(r, 116, gbk("好剑"));
    for (auto [from, to] : {std::pair{26, 28}, {62, 68}, {78, 80}, {82, 84}, {110, 116}})
        for (int k = from; k < to; ++k) r[static_cast<std::size_t>(k)] = '\xAB';
    return r;
}
std::string shield() {
    std::string r = itemRecord(1002, gbk("盾"));
    put(r, 20, le16(11)); // a profession code the dialog does not offer
    put(r, 32, le32(2));  // an item class the dialog does not offer
    put(r, 36, le32(50));
    return r;
}
std::string threeItems() { return itemFile(3, {1001, 1002, 1003}, {sword(), shield(), itemRecord(1003, gbk("剑"))}); }

} // namespace

class ItemEditorUiTest : public QObject {
    Q_OBJECT
private slots:
    void openFileAnsweringNoListsEveryRecord();
    void closingTheProgressWindowKeepsTheTable();
    void percentageStepsThroughEveryWholeNumber();
    void addStartsFromTheSelectedItem();
    void modifyRewritesTheRecordAndItsRow();
    void valuesThatDoNotFitAreRefusedByName_data();
    void valuesThatDoNotFitAreRefusedByName();
    void aRowWhoseKeyFindsNothingIsLeftAlone();
    void deleteRemovesRecordIndexEntryAndRow();
    void searchByIdOrName();
    void englishFileSavesBackByteForByte();
    void damagedFileIsSaidOnceAndAskedBeforeSaving_data();
    void damagedFileIsSaidOnceAndAskedBeforeSaving();
    void cancelledDialogsChangeNothing();

private:
    struct Panel {
        UiHarness h;
        ListView* list = nullptr;

        bool start() {
            if (!h.start()) return false;
            h.window->showNavigationItem(11);
            list = h.find<ListView>("ItemList");
            return list != nullptr;
        }
        std::filesystem::path file(const char* name, const std::string& bytes) {
            auto path = h.dir / name;
            return writeFileAtomically(path, bytes) ? path : std::filesystem::path();
        }
        void click(const char* button) { QTest::mouseClick(h.find<QPushButton>(button), Qt::LeftButton); }
        // Opens the file; `said` is the message expected once it is read.
        void open(const std::filesystem::path& path, bool english = false, const char* said = nullptr) {
            h.prompter.expectOpenFile(path);
            h.prompter.expectYesNo(kQuestion, kQuestionCaption, english);
            if (said) h.prompter.expectMessage(said, "提示", MessageIcon::Error);
            click("OpenFileButton");
        }
        std::shared_ptr<const ItemTable> table() const { return h.state.itemTable.snapshot(); }
        QString percentLabel() const { return h.find<QLabel>("LoadPercentLabel")->text(); }

        // Presses `opener`; while the item dialog it opens is up, runs `act` on it, then closes it
        // with "取消" if `act` left it open. False when no dialog opened.
        bool withDialog(const char* opener, const std::function<void(ItemDialog&)>& act) {
            bool opened = false;
            QTimer::singleShot(0, h.window.get(), [&] {
                auto* dialog = h.window->findChild<ItemDialog*>("ItemDialog");
                if (!dialog) return;
                opened = true;
                act(*dialog);
                if (dialog->isVisible())
                    QTest::mouseClick(dialog->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
            });
            click(opener);
            QCoreApplication::processEvents(); // the timer runs here when nothing opened
            return opened;
        }
    };

    static void setField(ItemDialog& d, const char* name, const QString& text) {
        if (auto* edit = d.findChild<QLineEdit*>(name))
            edit->setText(text);
        else if (auto* box = d.findChild<QPlainTextEdit*>(name))
            box->setPlainText(text);
        else
            QFAIL(name);
    }
    static void press(ItemDialog& d, const char* button) {
        QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
    }
};

void ItemEditorUiTest::openFileAnsweringNoListsEveryRecord() {
    Panel p;
    QVERIFY(p.start());
    const auto path = p.file("items.dat", threeItems());
    p.list->append({"stale"});
    p.open(path);
    QCOMPARE(p.h.prompter.lastFilter(), QString("itemtype.dat (*.dat)"));
    QCOMPARE(p.h.prompter.lastInitial(), p.h.dir / "itemtype.dat");
    QCOMPARE(p.list->rowCount(), 3);
    QCOMPARE(p.list->columnCount(), 38);
    for (int r = 0; r < 3; ++r) QCOMPARE(p.list->cell(r, 0), std::to_string(r + 1));
    QCOMPARE(p.list->rowCells(0), itemRowCells(1, decodeRecord(sword())));
    QCOMPARE(p.list->cell(1, 1), std::string("1002"));
    QCOMPARE(p.percentLabel(), QString("100%"));
    QCOMPARE(p.table()->recordCount(), 3u);
    QVERIFY(p.h.window->findChildren<ProgressWindow*>().isEmpty());

    // Cancelling the file dialog asks nothing and changes nothing.
    p.h.prompter.expectOpenFile(std::nullopt);
    p.click("OpenFileButton");
    QCOMPARE(p.list->rowCount(), 3);

    // An empty file empties table and list; the percentage stays as the last load left it.
    p.open(p.file("empty.dat", ""));
    QCOMPARE(p.list->rowCount(), 0);
    QVERIFY(!p.table()->isLoaded());
    QCOMPARE(p.percentLabel(), QString("100%"));
    VERIFY_PROMPTER(p.h);
}

void ItemEditorUiTest::closingTheProgressWindowKeepsTheTable() {
    Panel p;
    QVERIFY(p.start());
    p.open(p.file("items.dat", threeItems()));
    const auto before = p.table();

    std::vector<int32_t> ids;
    std::vector<std::string> records;
    for (int32_t id = 1; id <= 50000; ++id) {
        ids.push_back(id);
        records.push_back(itemRecord(id, "x"));
    }
    const auto big = p.file("big.dat", itemFile(50000, ids, records));
    // Closed in the middle: once the first rows of the new file are in the list.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (p.list->rowCount() == 0 || p.list->cell(0, 1) != "1") return;
        for (auto* window : p.h.window->findChildren<ProgressWindow*>())
            if (window->isVisible()) window->cancelLoad();
    });
    closer.start(1);
    p.open(big);
    closer.stop();
    // Whatever the worker had under way must not land afterwards.
    QTest::qWait(200);
    QVERIFY(QTest::qWaitFor([&] { return p.h.state.workers.running() == 0; }, 5000));
    QTest::qWait(50);

    // The load stopped: the table is the one from before, and list and percentage show it again.
    QCOMPARE(p.table(), before);
    QCOMPARE(p.list->rowCount(), 3);
    QCOMPARE(p.list->rowCells(2), itemRowCells(3, decodeRecord(itemRecord(1003, gbk("剑")))));
    QCOMPARE(p.percentLabel(), QString("100%"));
    VERIFY_PROMPTER(p.h);
}

void ItemEditorUiTest::percentageStepsThroughEveryWholeNumber() {
    Panel p;
    QVERIFY(p.start());
    // Every text the label shows, looked at before each event the loop handles.
    struct Trail : QObject {
        QLabel* label;
        QStringList texts;
        explicit Trail(QLabel* l) : label(l) { qApp->installEventFilter(this); }
        ~Trail() override { qApp->removeEventFilter(this); }
        void note() {
            if (texts.isEmpty() || texts.back() != label->text()) texts << label->text();
        }
        bool eventFilter(QObject*, QEvent*) override {
            note();
            return false;
        }
    } trail(p.h.find<QLabel>("LoadPercentLabel"));
    p.open(p.file("items.dat", threeItems()));
    trail.note();
    QCOMPARE(trail.texts, (QStringList{"", "33%", "66%", "100%"}));
    VERIFY_PROMPTER(p.h);
}

void ItemEditorUiTest::addStartsFromTheSelectedItem() {
    Panel p;
    QVERIFY(p.start());
    p.open(p.file("items.dat", threeItems()));

    // No row selected: the dialog carries no item and add refuses.
    p.list->setSelectedRow(-1);
    p.h.prompter.expectMessage("请输入ID和名称数据", "错误", MessageIcon::Error);
    QVERIFY(p.withDialog("AddButton", [](ItemDialog& d) { press(d, "AddItemButton"); }));
    QCOMPARE(p.table()->recordCount(), 3u);
    VERIFY_PROMPTER(p.h);

    p.list->setSelectedRow(0);
    bool stayedOpen = false;
    p.h.prompter.expectMessage("添加成功", "信息：", MessageIcon::None);
    QVERIFY(p.withDialog("AddButton", [&](ItemDialog& d) {
        setField(d, "id", "2001");
        setField(d, "req_level", "007");
        for (auto* box : d.findChildren<QCheckBox*>()) box->setChecked(box->objectName() == "official8");
        press(d, "AddItemButton");
        stayedOpen = d.isVisible();
    }));
    VERIFY_PROMPTER(p.h);
    QVERIFY(stayedOpen);

    auto table = p.table();
    QCOMPARE(table->recordCount(), 4u);
    QCOMPARE(table->count(), 4);
    QCOMPARE(table->index(), (std::vector<int32_t>{1001, 1002, 1003, 2001}));
    const auto added = decodeRecord(table->recordAt(3));
    QCOMPARE(added[fieldNumber(ItemField::Id)], std::string("2001"));
    QCOMPARE(added[fieldNumber(ItemField::ReqLevel)], std::string("7"));
    for (const auto& box : kClassBoxes)
        QCOMPARE(added[fieldNumber(box.field)], std::string(box.field == ItemField::Official8 ? "41" : "0"));
    // The values the dialog does not show come with the item it started from.
    QCOMPARE(added[fieldNumber(ItemField::AtkRange)], std::string("3"));
    QCOMPARE(added[fieldNumber(ItemField::Life)], std::string("500"));
    QCOMPARE(added[fieldNumber(ItemField::Target)], std::string("2"));
    QCOMPARE(added[fieldNumber(ItemField::Description)], gbk("好剑"));
    // A record built from nothing has zeros in the unused ranges.
    QCOMPARE(table->recordAt(3)[26], '\0');

    // The new row shows the texts as typed, the selection stays; a refresh shows the table's values.
    QCOMPARE(p.list->rowCount(), 4);
    QCOMPARE(p.list->cell(3, 0), std::string("4"));
    QCOMPARE(p.list->cell(3, 1), std::string("2001"));
    QCOMPARE(p.list->cell(3, itemListCell(ItemField::ReqLevel)), std::string("007"));
    QCOMPARE(p.list->selectedRow(), 0);
    p.click("RefreshButton");
    QCOMPARE(p.list->rowCount(), 4);
    QCOMPARE(p.list->cell(3, itemListCell(ItemField::ReqLevel)), std::string("7"));
    VERIFY_PROMPTER(p.h);
}

void ItemEditorUiTest::modifyRewritesTheRecordAndItsRow() {
    Panel p;
    QVERIFY(p.start());
    p.open(p.file("items.dat", threeItems()));

    // Opened by a double click on the row: profession, id and one class box change.
    const QRect rect = p.list->visualRect(p.list->model()->index(0, 1));
    bool closed = false;
    QTimer::singleShot(0, p.h.window.get(), [&] {
        auto* d = p.h.window->findChild<ItemDialog*>("ItemDialog");
        QVERIFY(d);
        QCOMPARE(d->findChild<QComboBox*>("req_profession")->currentText(), QString::fromUtf8("魔法师"));
        QCOMPARE(d->findChild<QComboBox*>("monopoly")->currentText(), QString("1"));
        QVERIFY(d->findChild<QCheckBox*>("official4")->isChecked());
        d->findChild<QComboBox*>("req_profession")->setCurrentText(QString::fromUtf8("战士"));
        d->findChild<QCheckBox*>("official8")->setChecked(false);
        setField(*d, "id", "1101");
        press(*d, "ModifyItemButton");
        closed = !d->isVisible();
        if (!closed) d->reject();
    });
    QTest::mouseClick(p.list->viewport(), Qt::LeftButton, {}, rect.center()); // a double click follows a click
    QTest::mouseDClick(p.list->viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY2(closed, qPrintable(p.h.verifyReport()));

    std::string expected = sword();
    put(expected, 0, le32(1101));
    put(expected, 20, le16(20));
    put(expected, 94, le16(0));
    auto table = p.table();
    QCOMPARE(std::string(table->recordAt(0)), expected); // unused ranges kept, official4 still 90
    QCOMPARE(table->index(), (std::vector<int32_t>{1101, 1002, 1003}));
    QCOMPARE(p.list->cell(0, 1), std::string("1101"));
    QCOMPARE(p.list->cell(0, itemListCell(ItemField::ReqProfession)), std::string("20"));
    QCOMPARE(p.list->cell(0, itemListCell(ItemField::Official8)), std::string("0"));

    // Only the price of the shield changes: its profession 11 and class 2, which the dialog does not
    // offer, stay as they are.
    p.list->setSelectedRow(1);
    QVERIFY(p.withDialog("EditButton", [](ItemDialog& d) {
        setField(d, "price", QString::fromUtf8("７５")); // full-width digits count
        press(d, "ModifyItemButton");
    }));
    std::string shieldExpected = shield();
    put(shieldExpected, 36, le32(75));
    QCOMPARE(std::string(p.table()->recordAt(1)), shieldExpected);
    VERIFY_PROMPTER(p.h);
}

void ItemEditorUiTest::valuesThatDoNotFitAreRefusedByName_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("add");
    QTest::newRow("level above 65535") << "req_level"
                                       << "70000" << QString::fromUtf8("〖等级〗只能填写0到65535之间的整数,修改失败")
                                       << false;
    QTest::newRow("negative attack") << "attack_max"
                                     << "-1" << QString::fromUtf8("〖攻击(高)〗只能填写0到65535之间的整数,修改失败")
                                     << false;
    QTest::newRow("price beyond 32 bits")
        << "price"
        << "3000000000" << QString::fromUtf8("〖金币〗只能填写-2147483648到2147483647之间的整数,修改失败") << false;
    QTest::newRow("name of 18 bytes") << "name" << QString::fromUtf8("一二三四五六七八九")
                                      << QString::fromUtf8("〖名称〗只能填写不超过16个字节的文字,修改失败") << false;
    QTest::newRow("description of 129 bytes")
        << "description" << QString(129, 'd') << QString::fromUtf8("〖物品介绍〗只能填写不超过128个字节的文字,修改失败")
        << false;
    QTest::newRow("character without GBK form")
        << "name" << QString::fromUtf8("剑😀") << QString::fromUtf8("输入的内容含有无法保存的字符：名称") << false;
    QTest::newRow("added level above 65535")
        << "req_level"
        << "65536" << QString::fromUtf8("〖等级〗只能填写0到65535之间的整数,添加失败") << true;
}

void ItemEditorUiTest::valuesThatDoNotFitAreRefusedByName() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(bool, add);
    Panel p;
    QVERIFY(p.start());
    p.open(p.file("items.dat", threeItems()));
    const auto before = p.table()->saveItemBytes();
    const auto rowBefore = p.list->rowCells(0);
    p.list->setSelectedRow(0);

    const QByteArray messageUtf8 = message.toUtf8();
    p.h.prompter.expectMessage(messageUtf8.constData(), "工具提示", MessageIcon::Error);
    bool stayedOpen = false;
    QVERIFY(p.withDialog("EditButton", [&](ItemDialog& d) {
        setField(d, field.toLatin1().constData(), value);
        press(d, add ? "AddItemButton" : "ModifyItemButton");
        stayedOpen = d.isVisible();
    }));
    VERIFY_PROMPTER(p.h);
    QVERIFY(stayedOpen);
    QCOMPARE(p.table()->saveItemBytes(), before);
    QCOMPARE(p.list->rowCount(), 3);
    QCOMPARE(p.list->rowCells(0), rowBefore);
}

void ItemEditorUiTest::aRowWhoseKeyFindsNothingIsLeftAlone() {
    Panel p;
    QVERIFY(p.start());
    // The name field holds "ABC", a terminator and other bytes: the row shows "ABC", whose key is not
    // the record's.
    p.open(p.file("items.dat", itemFile(1, {7}, {itemRecord(7, std::string("ABC\0XYZ", 7))})));
    const auto before = p.table()->saveItemBytes();
    QCOMPARE(p.list->cell(0, 2), std::string("ABC"));
    p.list->setSelectedRow(0);

    p.h.prompter.expectMessage("未找到该物品,修改失败", "工具提示", MessageIcon::Error);
    QVERIFY(p.withDialog("EditButton", [](ItemDialog& d) {
        setField(d, "price", "5");
        press(d, "ModifyItemButton");
    }));
    QCOMPARE(p.list->cell(0, itemListCell(ItemField::Price)), std::string("0"));

    p.h.prompter.expectMessage("未找到该物品,删除失败", "工具提示", MessageIcon::Error);
    p.click("DeleteButton");
    QCOMPARE(p.list->rowCount(), 1);
    QCOMPARE(p.table()->saveItemBytes(), before);
    VERIFY_PROMPTER(p.h);
}

void ItemEditorUiTest::deleteRemovesRecordIndexEntryAndRow() {
    Panel p;
    QVERIFY(p.start());
    p.open(p.file("items.dat", threeItems()));

    p.list->setSelectedRow(-1);
    p.click("DeleteButton"); // no row: nothing happens, nothing is said
    QCOMPARE(p.table()->recordCount(), 3u);

    p.list->setSelectedRow(0);
    p.h.prompter.expectMessage("删除成功", "信息：", MessageIcon::None);
    p.click("DeleteButton");
    VERIFY_PROMPTER(p.h);
    auto table = p.table();
    QCOMPARE(table->count(), 2);
    QCOMPARE(table->index(), (std::vector<int32_t>{1002, 1003}));
    QCOMPARE(std::string(table->recordAt(0)), shield());
    QCOMPARE(p.list->rowCount(), 2);
    QCOMPARE(p.list->cell(0, 0), std::string("2")); // running numbers stay
    QCOMPARE(p.list->cell(1, 1), std::string("1003"));
    QCOMPARE(p.list->selectedRow(), -1);
}

void ItemEditorUiTest::searchByIdOrName() {
    Panel p;
    QVERIFY(p.start());
    p.open(p.file("items.dat", threeItems()));
    auto* mode = p.h.find<QComboBox>("ItemSearchMode");
    auto* text = p.h.find<QLineEdit>("ItemSearchText");
    QCOMPARE(mode->currentText(), QString::fromUtf8("ID查找"));

    struct Case {
        const char* mode;
        const char* text;
        int row;
    };
    const Case cases[] = {
        {"名字查找", "剑", 0}, // the upper of two rows
        {"ID查找", "1003", 2},        {"名字查找", "盾", 1},
        {"名字查找", "无此物品", -1}, {"ID查找", "剑", -1}, // a name is not an id
        {"名字查找", "剑😀", -1},                            // a character GBK cannot hold matches nothing
    };
    for (const auto& c : cases) {
        p.list->setSelectedRow(1);
        mode->setCurrentText(QString::fromUtf8(c.mode));
        text->setText(QString::fromUtf8(c.text));
        p.click("ItemSearchButton");
        QVERIFY2(p.list->selectedRow() == c.row, c.text);
    }
    VERIFY_PROMPTER(p.h);
}

void ItemEditorUiTest::englishFileSavesBackByteForByte() {
    Panel p;
    QVERIFY(p.start());
    // Nothing loaded: save asks nothing.
    p.click("SaveButton");
    VERIFY_PROMPTER(p.h);

    const std::string description(100, 'e');
    std::string first = itemRecord(2001, "bow", 216);
    put(first, 116, description);
    const std::string bytes =
        itemFile(3, {2001, 2002, 2003}, {first, itemRecord(2002, "arrow", 216), le32(2003) + "cut"}, "TAIL");
    // The last record is cut short: listed as far as it goes, said, and asked about before each save.
    const char* const incomplete = "itemtype.dat文件不完整,只列出了文件中实有的物品";
    const char* const question = "这个物品表读自不完整的itemtype.dat文件,保存的文件只含列出的物品,是否保存?";
    p.open(p.file("english.dat", bytes), true, incomplete);
    QCOMPARE(p.list->rowCount(), 3);
    QCOMPARE(p.list->cell(0, itemListCell(ItemField::Description)), description);
    QCOMPARE(p.list->cell(2, 1), std::string("2003"));

    const auto target = p.h.dir / "saved.dat";
    p.h.prompter.expectYesNo(question, "工具提示", true);
    p.h.prompter.expectSaveFile(target);
    p.h.prompter.expectMessage("OK", "信息：", MessageIcon::None);
    p.click("SaveButton");
    VERIFY_PROMPTER(p.h);
    QCOMPARE(p.h.prompter.lastFilter(), QString("itemtype.dat (*.dat)"));
    QCOMPARE(p.h.prompter.lastSuffix(), QString("dat"));
    QCOMPARE(p.h.prompter.lastInitial(), std::filesystem::path("_itemtype.dat"));
    QCOMPARE(readWholeFile(target).value(), bytes);

    // An English item edited and saved keeps every record at 216 bytes.
    p.list->setSelectedRow(1);
    QVERIFY(p.withDialog("EditButton", [](ItemDialog& d) {
        setField(d, "description", QString(100, 'x'));
        press(d, "ModifyItemButton");
    }));
    p.h.prompter.expectYesNo(question, "工具提示", true);
    p.h.prompter.expectSaveFile(target);
    p.h.prompter.expectMessage("OK", "信息：", MessageIcon::None);
    p.click("SaveButton");
    std::string second = itemRecord(2002, "arrow", 216);
    put(second, 116, std::string(100, 'x'));
    QCOMPARE(readWholeFile(target).value(),
             itemFile(3, {2001, 2002, 2003}, {first, second, le32(2003) + "cut"}, "TAIL"));

    // A save that fails leaves the old file and says so; a cancelled save does nothing.
    std::filesystem::create_directory(p.h.dir / "folder.dat");
    p.h.prompter.expectYesNo(question, "工具提示", true);
    p.h.prompter.expectSaveFile(p.h.dir / "folder.dat");
    p.h.prompter.expectMessage("输出〖 itemtype.dat文件  〗失败！", "信息：", MessageIcon::None);
    p.click("SaveButton");
    p.h.prompter.expectYesNo(question, "工具提示", true);
    p.h.prompter.expectSaveFile(std::nullopt);
    p.click("SaveButton");
    VERIFY_PROMPTER(p.h);
}

void ItemEditorUiTest::damagedFileIsSaidOnceAndAskedBeforeSaving_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message");
    const std::string three = threeItems();
    auto bytes = [](const std::string& file) { return QByteArray(file.data(), static_cast<int>(file.size())); };
    const QString cut = QString::fromUtf8("itemtype.dat文件不完整,只列出了文件中实有的物品");
    const QString count = QString::fromUtf8("itemtype.dat文件的物品数与文件大小不符,只列出了文件中实有的物品");
    std::string forged = three;
    put(forged, 0, le32(100000000));
    QTest::newRow("count 100,000,000") << bytes(forged) << 3 << count;
    put(forged, 0, le32(0x7FFFFFFF));
    QTest::newRow("count 0x7FFFFFFF") << bytes(forged) << 3 << count;
    QTest::newRow("cut inside the third record") << bytes(three.substr(0, three.size() - 100)) << 3 << cut;
    QTest::newRow("cut to 243 bytes") << bytes(three.substr(0, 243)) << 1 << cut;
}

// The records the file holds are listed and the operator is told once; saving asks first, and No
// writes nothing.
void ItemEditorUiTest::damagedFileIsSaidOnceAndAskedBeforeSaving() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(QString, message);
    Panel p;
    QVERIFY(p.start());
    const std::string file(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    p.open(p.file("damaged.dat", file), false, message.toUtf8().constData());
    QCOMPARE(p.list->rowCount(), rows);
    QCOMPARE(p.list->cell(0, 1), std::string("1001"));
    VERIFY_PROMPTER(p.h);

    const char* const question = "这个物品表读自不完整的itemtype.dat文件,保存的文件只含列出的物品,是否保存?";
    const auto target = p.h.dir / "saved.dat";
    p.h.prompter.expectYesNo(question, "工具提示", false);
    p.click("SaveButton");
    QVERIFY(!std::filesystem::exists(target));
    p.h.prompter.expectYesNo(question, "工具提示", true);
    p.h.prompter.expectSaveFile(target);
    p.h.prompter.expectMessage("OK", "信息：", MessageIcon::None);
    p.click("SaveButton");
    QCOMPARE(readWholeFile(target).value(), file);
    VERIFY_PROMPTER(p.h);
}

void ItemEditorUiTest::cancelledDialogsChangeNothing() {
    Panel p;
    QVERIFY(p.start());
    // "编辑" opens nothing while no table is loaded.
    QVERIFY(!p.withDialog("EditButton", [](ItemDialog&) {}));

    p.open(p.file("items.dat", threeItems()));
    const auto before = p.table()->saveItemBytes();
    p.list->setSelectedRow(0);
    QVERIFY(p.withDialog("EditButton", [](ItemDialog& d) {
        setField(d, "price", "999");
        d.findChild<QCheckBox*>("official1")->setChecked(true);
        press(d, "CancelButton");
    }));
    QCOMPARE(p.table()->saveItemBytes(), before);
    QCOMPARE(p.list->rowCells(0), itemRowCells(1, decodeRecord(sword())));
    VERIFY_PROMPTER(p.h);
}

QTEST_MAIN(ItemEditorUiTest)
#include "ItemEditorUiTest.moc"
