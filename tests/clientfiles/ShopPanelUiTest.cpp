// The shop editor "商店管理", driven through the real main window: every change must reach the shop
// file's bytes (or the item table's) and the goods list, and every refusal must leave both as they were.

#include "ItemFileBytes.h"
#include "ShopFileBytes.h"
#include "UiHarness.h"
#include "clientfiles/DuplicateSelector.h"
#include "clientfiles/ItemTable.h"
#include "clientfiles/ShopPanel.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "ui/ListView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

// Items 1001 "剑", 1002 "盾", 1003 "药" and 1004 "蛋", each with its price, magic-stone price and
// description; 1001 stands twice, the second time with other prices, which the shop must not show.
std::string item(int32_t id, const char* name, int32_t price, int32_t emoney, const char* description) {
    std::string r = itemRecord(id, gbk(name));
    put(r, 36, le32(price));
    put(r, 84, le32(emoney));
    put(r, 116, gbk(description));
    return r;
}
std::string itemBytes() {
    return itemFile(5, {1001, 1002, 1003, 1004, 1001},
                    {item(1001, "剑", 100, 10, "好剑"), item(1002, "盾", 50, 5, "坚盾"), item(1003, "药", 7, 1, "回血"),
                     item(1004, "蛋", 0, 99, "幻兽蛋"), item(1001, "剑", 1, 1, "假剑")});
}

const std::string kVipA = vipEntry(1001, "item", "hot", "new", gbk("描述甲"));
const std::string kVipB = vipEntry(1002, "weapons", "HOT", "NEW", "null");
const std::string kVipC = vipEntry(1003, "recommend", "null", "null", "null");

// 101 "铁匠": three goods; 102 "药师": one of three is no item; the VIP shop: three entries; then bytes
// nobody reads.
std::string shopBytes(const std::vector<std::string>& vip = {kVipA, kVipB, kVipC}) {
    return shopFile(3,
                    {ordinaryShop(101, gbk("铁匠"), {1001, 1002, 1003}),
                     ordinaryShop(102, gbk("药师"), {1003, 9999, 1001}), vipShop(gbk("商城"), vip)},
                    "tail");
}
constexpr std::size_t kVipGoods = 4 + (28 + 12) * 2 + 28; // the address of the VIP shop's first entry
std::string address(std::size_t i) { return std::to_string(kVipGoods + 452 * i); }

enum ShopRow { Smith, Apothecary, Vip };

} // namespace

class ShopPanelUiTest : public QObject {
    Q_OBJECT
private slots:
    void rootDirectoryListsShopsAndNamesMissingFiles();
    void aShopPickedBeforeTheItemTableIsWholeSendsToTheItemEditor_data();
    void aShopPickedBeforeTheItemTableIsWholeSendsToTheItemEditor();
    void goodsShowTheItemTablesValuesAndTheVipLabels();
    void invalidGoodsAreRemovedOnYesAndKeptOnNo();
    void vipInvalidGoodsRemovedRefreshTheAddresses();
    void aGoodsRowPickedDuringAVipPassTurnsTheRestIntoAddresses();
    void anotherShopPickedDuringAPassGetsTheListToItself();
    void addRefusesWhatItCannotAdd();
    void vipAddTwiceFillsTheDuplicateSelector();
    void deleteRemovesTheEntryOfTheRow();
    void moveExchangesEntriesInTheFile();
    void modifyWritesPricesAndTheVipEntry();
    void saveWritesTheImageThroughTheDialog();
    void goodsListKeepsFittingItsPage();

private:
    struct Panel {
        UiHarness h;
        ShopPanel* panel = nullptr;
        ListView* shops = nullptr;
        ListView* goods = nullptr;

        // The window on the shop page with an item table loaded ("100%") and, when given, the
        // program folder's shop.dat and itemtype.dat.
        bool start(std::optional<std::string> shopDat = shopBytes(), bool itemFileThere = true) {
            if (!h.start()) return false;
            h.window->showNavigationItem(10);
            panel = h.find<ShopPanel>("ShopPanel");
            shops = h.find<ListView>("ShopList");
            goods = h.find<ListView>("GoodsList");
            if (shopDat && !writeFileAtomically(h.dir / "shop.dat", *shopDat)) return false;
            if (itemFileThere && !writeFileAtomically(h.dir / "itemtype.dat", itemBytes())) return false;
            auto table = std::make_shared<ItemTable>();
            table->loadItemBytes(itemBytes(), kItemRecordSize);
            h.state.itemTable.replace(std::move(table));
            h.window->loadPercentLabel()->setText("100%");
            return panel && shops && goods;
        }
        void expectDeleteQuestion(bool yes) { h.prompter.expectYesNo("是否对该物品进行删除?", "工具提示", yes); }
        void click(const char* button) { QTest::mouseClick(h.find<QPushButton>(button), Qt::LeftButton); }
        bool settled() {
            return QTest::qWaitFor([&] { return !panel->goodsPassRunning(); }, 5000);
        }
        // Picks a shop row and waits for its goods.
        bool pickShop(int row) {
            shops->setSelectedRow(row);
            return settled();
        }
        bool load() {
            click("ShopRootButton");
            return settled();
        }
        std::string image() const { return panel->shopFile()->image(); }
        QString text(const char* edit) const { return h.find<QLineEdit>(edit)->text(); }
        void type(const char* edit, const char* utf8) { h.find<QLineEdit>(edit)->setText(QString::fromUtf8(utf8)); }
        QCheckBox* check(const char* name) const { return h.find<QCheckBox>(name); }
        QRadioButton* radio(const char* name) const { return h.find<QRadioButton>(name); }
        DuplicateSelector* selector() const { return h.find<DuplicateSelector>("DuplicateSelector"); }
        QString invalidLabel() const { return h.find<QLabel>("InvalidGoodsLabel")->text(); }
        std::vector<std::string> column(int c) const {
            std::vector<std::string> cells;
            for (int r = 0; r < goods->rowCount(); ++r) cells.push_back(goods->cell(r, c));
            return cells;
        }
    };
};

void ShopPanelUiTest::rootDirectoryListsShopsAndNamesMissingFiles() {
    Panel p;
    QVERIFY(p.start(std::nullopt, false));
    QVERIFY(p.panel->isVisible());
    QCOMPARE(p.shops->heading(1), QString::fromUtf8("ID   NPC名称"));
    QVERIFY(p.shops->isColumnHidden(0));
    QVERIFY(p.goods->isColumnHidden(9));
    QCOMPARE(p.goods->columnCount(), 10);

    // Neither file: both named; nothing loaded, so save does nothing.
    p.h.prompter.expectMessage("系统找不到指定文件itemtype.dat", "提示", MessageIcon::Error);
    p.h.prompter.expectMessage("系统找不到指定文件shop.dat", "提示", MessageIcon::Error);
    QVERIFY(p.load());
    QCOMPARE(p.shops->rowCount(), 0);
    p.click("ShopSaveButton");
    VERIFY_PROMPTER(p.h);

    // shop.dat alone: the item table's file is still named, and the shops are listed, none picked.
    QVERIFY(writeFileAtomically(p.h.dir / "shop.dat", shopBytes()));
    p.h.prompter.expectMessage("系统找不到指定文件itemtype.dat", "提示", MessageIcon::Error);
    QVERIFY(p.load());
    QCOMPARE(p.shops->rowCount(), 3);
    QCOMPARE(p.shops->rowCells(0), (Cells{"1", "[101]" + gbk("铁匠")}));
    QCOMPARE(p.shops->rowCells(2), (Cells{"3", "[1207]" + gbk("商城")}));
    QCOMPARE(p.shops->selectedRow(), -1);

    // shop.dat gone again: the shops stay as they were.
    std::filesystem::remove(p.h.dir / "shop.dat");
    QVERIFY(writeFileAtomically(p.h.dir / "itemtype.dat", itemBytes()));
    p.h.prompter.expectMessage("系统找不到指定文件shop.dat", "提示", MessageIcon::Error);
    QVERIFY(p.load());
    QCOMPARE(p.shops->rowCount(), 3);
    QCOMPARE(p.image(), shopBytes());

    // A file whose second shop promises more goods than it holds: listed as far as it goes, and said.
    QVERIFY(writeFileAtomically(p.h.dir / "shop.dat",
                                shopFile(5, {ordinaryShop(7, "a", {1001}), shopHeader(8, "b", 3) + le32(1002)})));
    p.h.prompter.expectMessage("shop.dat文件不完整,只列出了文件中实有的商店和商品", "提示", MessageIcon::Error);
    QVERIFY(p.load());
    QCOMPARE(p.shops->rowCount(), 2);
    QVERIFY(p.pickShop(1));
    QCOMPARE(p.column(1), (std::vector<std::string>{"1002"}));
    VERIFY_PROMPTER(p.h);
}

void ShopPanelUiTest::aShopPickedBeforeTheItemTableIsWholeSendsToTheItemEditor_data() {
    QTest::addColumn<QString>("percent");
    QTest::newRow("nothing yet") << QString();
    QTest::newRow("part way") << QString("99%");
    QTest::newRow("more than the text") << QString("100% ");
}

void ShopPanelUiTest::aShopPickedBeforeTheItemTableIsWholeSendsToTheItemEditor() {
    QFETCH(QString, percent);
    Panel p;
    QVERIFY(p.start());
    QVERIFY(p.load());
    p.h.window->loadPercentLabel()->setText(percent);
    p.h.prompter.expectMessage("请先把物品价格itemtype.dat读取完在操作", "工具提示", MessageIcon::Error);
    p.shops->setSelectedRow(Smith);
    QCOMPARE(p.h.window->currentPage(), 11);
    QVERIFY(!p.panel->goodsPassRunning());
    QTest::qWait(50);
    QCOMPARE(p.goods->rowCount(), 0);
    VERIFY_PROMPTER(p.h);
}

void ShopPanelUiTest::goodsShowTheItemTablesValuesAndTheVipLabels() {
    Panel p;
    QVERIFY(p.start());
    QVERIFY(p.load());
    QVERIFY(p.pickShop(Smith));
    // Names and prices from the first record of each id, not from the shop file.
    QCOMPARE(p.goods->rowCells(0), (Cells{"1", "1001", gbk("剑"), "10", "100", "", "", "", "", ""}));
    QCOMPARE(p.column(1), (std::vector<std::string>{"1001", "1002", "1003"}));
    QCOMPARE(p.panel->loaderMode(), ShopPanel::LoaderMode::AddressesOnly);

    QVERIFY(p.pickShop(Vip));
    QCOMPARE(p.goods->rowCount(), 3);
    QCOMPARE(p.goods->rowCells(0), (Cells{"1", "1001", gbk("剑"), "10", "100", gbk("物品栏"), gbk("新品"), gbk("热卖"),
                                          gbk("好剑"), address(0)}));
    // A category none of the four: empty; "HOT" is no mark; "NEW" is.
    QCOMPARE(p.goods->rowCells(1),
             (Cells{"2", "1002", gbk("盾"), "5", "50", "", gbk("新品"), "", gbk("坚盾"), address(1)}));
    QCOMPARE(p.goods->cell(2, 5), gbk("精品栏"));

    // Picking a row fills the fields from the row and the radios and marks from the entry: "NEW"
    // shows as new in the list, but only "new" ticks the box.
    p.goods->setSelectedRow(1);
    QCOMPARE(p.text("GoodsIdField"), QString("1002"));
    QCOMPARE(p.text("GoodsNameField"), QString::fromUtf8("盾"));
    QCOMPARE(p.text("GoodsEmoneyField"), QString("5"));
    QCOMPARE(p.text("GoodsGoldField"), QString("50"));
    QCOMPARE(p.h.find<QPlainTextEdit>("GoodsDescriptionField")->toPlainText(), QString::fromUtf8("坚盾"));
    QVERIFY(!p.check("GoodsNewCheck")->isChecked());
    QVERIFY(!p.check("GoodsHotCheck")->isChecked());
    for (const char* name :
         {"CategoryItemRadio", "CategoryEggRadio", "CategoryEquipmentRadio", "CategoryRecommendRadio"})
        QVERIFY(!p.radio(name)->isChecked());
    QCOMPARE(p.panel->loaderMode(), ShopPanel::LoaderMode::Idle);
    p.goods->setSelectedRow(0);
    QVERIFY(p.radio("CategoryItemRadio")->isChecked());
    QVERIFY(p.check("GoodsNewCheck")->isChecked());
    QVERIFY(p.check("GoodsHotCheck")->isChecked());

    // An item table that is not loaded: said when a VIP row is picked, and the fields are still filled.
    p.h.state.itemTable.replace(std::make_shared<ItemTable>());
    p.h.prompter.expectMessage("请先载入 itemtype.dat 文件", "信息：", MessageIcon::None);
    p.goods->setSelectedRow(2);
    QCOMPARE(p.text("GoodsIdField"), QString("1003"));
    QVERIFY(p.radio("CategoryRecommendRadio")->isChecked());
    VERIFY_PROMPTER(p.h);
}

void ShopPanelUiTest::invalidGoodsAreRemovedOnYesAndKeptOnNo() {
    Panel p;
    QVERIFY(p.start());
    QVERIFY(p.load());

    // No: the file and the two valid rows stay, and the operator is warned about moves.
    p.h.prompter.expectYesNo("该商店有 1 个无效商品,是否删除?", "无效商品", false);
    p.h.prompter.expectMessage("由于含有无效商品数据,商品的上移和下移位置显示可能不准确", "信息：",
                               MessageIcon::Information);
    QVERIFY(p.pickShop(Apothecary));
    QCOMPARE(p.column(0), (std::vector<std::string>{"1", "2"}));
    QCOMPARE(p.column(1), (std::vector<std::string>{"1003", "1001"}));
    QCOMPARE(p.invalidLabel(), QString::fromUtf8("该商店有 1 个无效商品"));
    QCOMPARE(p.image(), shopBytes());
    QCOMPARE(p.panel->loaderMode(), ShopPanel::LoaderMode::Idle);

    // The label speaks of the shop shown: a shop without invalid goods clears it, and so does another
    // file loaded (which leaves no shop picked).
    QVERIFY(p.pickShop(Smith));
    QCOMPARE(p.invalidLabel(), QString());
    p.h.prompter.expectYesNo("该商店有 1 个无效商品,是否删除?", "无效商品", false);
    p.h.prompter.expectMessage("由于含有无效商品数据,商品的上移和下移位置显示可能不准确", "信息：",
                               MessageIcon::Information);
    QVERIFY(p.pickShop(Apothecary));
    QCOMPARE(p.invalidLabel(), QString::fromUtf8("该商店有 1 个无效商品"));
    p.shops->setSelectedRow(-1);
    QVERIFY(p.load());
    QCOMPARE(p.invalidLabel(), QString());

    // Yes: the entry leaves the file (the count falls from 3 to 2) and the rows stay; the shop has no
    // invalid goods any more, and the label says nothing.
    p.h.prompter.expectYesNo("该商店有 1 个无效商品,是否删除?", "无效商品", true);
    p.h.prompter.expectMessage("删除无效数据成功", "信息：", MessageIcon::None);
    QVERIFY(p.pickShop(Apothecary));
    QCOMPARE(p.invalidLabel(), QString());
    QCOMPARE(p.column(1), (std::vector<std::string>{"1003", "1001"}));
    QCOMPARE(p.image(),
             shopFile(3,
                      {ordinaryShop(101, gbk("铁匠"), {1001, 1002, 1003}), ordinaryShop(102, gbk("药师"), {1003, 1001}),
                       vipShop(gbk("商城"), {kVipA, kVipB, kVipC})},
                      "tail"));
    QCOMPARE(p.panel->loaderMode(), ShopPanel::LoaderMode::AddressesOnly);
    VERIFY_PROMPTER(p.h);
}

void ShopPanelUiTest::vipInvalidGoodsRemovedRefreshTheAddresses() {
    Panel p;
    const std::string invalid = vipEntry(9999, "item", "null", "null", "null");
    QVERIFY(p.start(shopBytes({invalid, kVipA, kVipB})));
    QVERIFY(p.load());
    p.h.prompter.expectYesNo("该商店有 1 个无效商品,是否删除?", "无效商品", true);
    p.h.prompter.expectMessage("删除无效数据成功", "信息：", MessageIcon::None);
    QVERIFY(p.pickShop(Vip));
    QVERIFY(p.settled()); // the refresh pass
    QCOMPARE(p.column(1), (std::vector<std::string>{"1001", "1002"}));
    QCOMPARE(p.column(9), (std::vector<std::string>{address(0), address(1)}));
    QCOMPARE(p.goods->cell(0, 5), gbk("物品栏"));
    QCOMPARE(p.image(), shopBytes({kVipA, kVipB}));
    VERIFY_PROMPTER(p.h);
}

void ShopPanelUiTest::aGoodsRowPickedDuringAVipPassTurnsTheRestIntoAddresses() {
    Panel p;
    std::vector<std::string> many;
    for (int i = 0; i < 700; ++i) many.push_back(vipEntry(1001 + i % 3, "item", "null", "null", "null"));
    QVERIFY(p.start(shopBytes(many)));
    QVERIFY(p.load());
    // The operator picks the first row as soon as rows are there; the pass goes on over the rest.
    bool picked = false;
    connect(p.goods->model(), &QAbstractItemModel::rowsInserted, this, [&] {
        if (picked) return;
        picked = true;
        p.goods->setSelectedRow(0);
    });
    QVERIFY(p.pickShop(Vip));
    QVERIFY(picked);
    const int filled = p.goods->rowCount();
    QVERIFY2(filled > 0 && filled < 700, qPrintable(QString::number(filled)));
    for (int r = 0; r < filled; ++r) QCOMPARE(p.goods->cell(r, 9), address(static_cast<std::size_t>(r)));
    QCOMPARE(p.panel->loaderMode(), ShopPanel::LoaderMode::AddressesOnly);
    VERIFY_PROMPTER(p.h);
}

void ShopPanelUiTest::anotherShopPickedDuringAPassGetsTheListToItself() {
    Panel p;
    std::vector<std::string> many(700, kVipC);
    QVERIFY(p.start(shopBytes(many)));
    QVERIFY(p.load());
    bool picked = false;
    connect(p.goods->model(), &QAbstractItemModel::rowsInserted, this, [&] {
        if (picked) return;
        picked = true;
        p.shops->setSelectedRow(Smith);
    });
    QVERIFY(p.pickShop(Vip));
    QVERIFY(picked);
    QTest::qWait(100); // anything the first pass still had under way
    QCOMPARE(p.column(1), (std::vector<std::string>{"1001", "1002", "1003"}));
    QCOMPARE(p.column(0), (std::vector<std::string>{"1", "2", "3"}));
    VERIFY_PROMPTER(p.h);
}

void ShopPanelUiTest::addRefusesWhatItCannotAdd() {
    Panel p;
    QVERIFY(p.start());
    QVERIFY(p.load());
    // Nothing happens without a shop.
    p.type("GoodsIdField", "1004");
    p.click("ShopAddButton");
    QVERIFY(p.pickShop(Smith));

    struct Case {
        const char* id;
        int goodsRow;
        const char* message;
        const char* caption;
        MessageIcon icon;
    };
    const Case cases[] = {
        {"", -1, "请输入ID号", "信息：", MessageIcon::Error},
        {"1002", 1, "请输入ID号", "信息：", MessageIcon::Error}, // the picked row's own id
        {"1002", -1, "该ID已添加", "信息：", MessageIcon::Information},
        {"１００３", -1, "该ID已添加", "信息：", MessageIcon::Information}, // full-width digits
        {"4294967297", -1, "〖ID〗只能填写-2147483648到2147483647之间的整数", "提示", MessageIcon::Error},
        {"abc", -1, "〖ID〗只能填写-2147483648到2147483647之间的整数", "提示", MessageIcon::Error},
        {"1002x", -1, "〖ID〗只能填写-2147483648到2147483647之间的整数", "提示", MessageIcon::Error},
    };
    for (const auto& c : cases) {
        p.goods->setSelectedRow(c.goodsRow);
        p.type("GoodsIdField", c.id);
        p.h.prompter.expectMessage(c.message, c.caption, c.icon);
        p.click("ShopAddButton");
        QVERIFY2(p.h.prompter.verify(), c.id);
        QCOMPARE(p.image(), shopBytes());
    }

    // A new id goes in front of the shop's goods, and the list shows it first.
    p.goods->setSelectedRow(-1);
    p.type("GoodsIdField", "1004");
    p.h.prompter.expectMessage("添加成功", "信息：", MessageIcon::None);
    p.click("ShopAddButton");
    QVERIFY(p.settled());
    QCOMPARE(p.column(1), (std::vector<std::string>{"1004", "1001", "1002", "1003"}));
    QCOMPARE(p.image().substr(4, 44), ordinaryShop(101, gbk("铁匠"), {1004, 1001, 1002, 1003}));

    // VIP: a category is needed, and a description must fit its 256 bytes.
    QVERIFY(p.pickShop(Vip));
    p.goods->setSelectedRow(-1);
    p.radio("CategoryItemRadio")->setChecked(true);
    p.type("GoodsIdField", "1004");
    p.h.find<QPlainTextEdit>("GoodsDescriptionField")->setPlainText(QString(257, 'x'));
    p.h.prompter.expectMessage("〖物品描述〗只能填写不超过256个字节的文字", "提示", MessageIcon::Error);
    p.click("ShopAddButton");
    p.h.find<QPlainTextEdit>("GoodsDescriptionField")->setPlainText("x");
    p.type("GoodsIdField", "abc");
    p.h.prompter.expectMessage("〖ID〗只能填写-2147483648到2147483647之间的整数", "提示", MessageIcon::Error);
    p.click("ShopAddButton");
    p.type("GoodsIdField", "1004");
    auto* group = p.radio("CategoryItemRadio")->group();
    group->setExclusive(false);
    p.radio("CategoryItemRadio")->setChecked(false);
    group->setExclusive(true);
    p.h.prompter.expectMessage("请选择物品所在栏位", "提示", MessageIcon::Information);
    p.click("ShopAddButton");
    const auto before = p.image();
    QCOMPARE(before.substr(before.size() - 4 - 3 * 452), kVipA + kVipB + kVipC + "tail");
    VERIFY_PROMPTER(p.h);
}

void ShopPanelUiTest::vipAddTwiceFillsTheDuplicateSelector() {
    Panel p;
    QVERIFY(p.start());
    QVERIFY(p.load());
    QVERIFY(p.pickShop(Vip));
    p.goods->setSelectedRow(-1);
    p.type("GoodsIdField", "1004");
    p.radio("CategoryEggRadio")->setChecked(true);
    p.check("GoodsNewCheck")->setChecked(true);
    p.check("GoodsHotCheck")->setChecked(false);
    p.h.find<QPlainTextEdit>("GoodsDescriptionField")->setPlainText("  ");
    for (int i = 0; i < 2; ++i) {
        p.h.prompter.expectMessage("添加成功", "信息：", MessageIcon::None);
        p.click("ShopAddButton");
        QVERIFY(p.settled());
        p.goods->setSelectedRow(-1);
        p.type("GoodsIdField", "1004");
    }
    const std::string egg = vipEntry(1004, "egg", "null", "new", "null");
    QCOMPARE(p.image(), shopBytes({egg, egg, kVipA, kVipB, kVipC}));
    QCOMPARE(p.column(1), (std::vector<std::string>{"1004", "1004", "1001", "1002", "1003"}));
    QCOMPARE(p.goods->rowCells(0),
             (Cells{"1", "1004", gbk("蛋"), "99", "0", gbk("幻兽栏"), gbk("新品"), "", gbk("幻兽蛋"), address(0)}));

    // Either row lists both entries of the id, its own current.
    for (int row : {1, 0}) {
        p.goods->setSelectedRow(row);
        QCOMPARE(p.selector()->count(), 2);
        QCOMPARE(p.selector()->currentText(), QString("1004"));
        QCOMPARE(p.selector()->currentAddress(), std::optional<std::size_t>(kVipGoods + 452 * row));
        QVERIFY(p.radio("CategoryEggRadio")->isChecked());
    }
    VERIFY_PROMPTER(p.h);
}

void ShopPanelUiTest::deleteRemovesTheEntryOfTheRow() {
    Panel p;
    QVERIFY(p.start());
    QVERIFY(p.load());
    QVERIFY(p.pickShop(Vip));

    // No: nothing goes.
    p.goods->setSelectedRow(1);
    p.expectDeleteQuestion(false);
    p.click("ShopDeleteButton");
    QCOMPARE(p.goods->rowCount(), 3);

    // The second of three: the third row's address falls by one entry, the first stays.
    p.expectDeleteQuestion(true);
    p.click("ShopDeleteButton");
    QCOMPARE(p.column(1), (std::vector<std::string>{"1001", "1003"}));
    QCOMPARE(p.column(9), (std::vector<std::string>{address(0), address(1)}));
    QCOMPARE(p.image(), shopBytes({kVipA, kVipC}));
    QCOMPARE(p.panel->loaderMode(), ShopPanel::LoaderMode::Idle);

    // A double click deletes too, after the same question.
    p.goods->setSelectedRow(1);
    const QRect cell = p.goods->visualRect(p.goods->model()->index(1, 1));
    p.expectDeleteQuestion(true);
    QTest::mouseClick(p.goods->viewport(), Qt::LeftButton, {}, cell.center()); // a double click follows a click
    QTest::mouseDClick(p.goods->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(p.column(1), (std::vector<std::string>{"1001"}));
    QCOMPARE(p.image(), shopBytes({kVipA}));

    // An ordinary shop: the first entry with the row's id goes.
    QVERIFY(p.pickShop(Smith));
    p.goods->setSelectedRow(1);
    p.expectDeleteQuestion(true);
    p.click("ShopDeleteButton");
    QCOMPARE(p.column(1), (std::vector<std::string>{"1001", "1003"}));
    QCOMPARE(p.image().substr(4, 36), ordinaryShop(101, gbk("铁匠"), {1001, 1003}));

    // A row whose entry is no longer in the shop stays, and the operator is told.
    p.goods->setCell(1, 1, "1002");
    p.goods->setSelectedRow(1);
    const auto before = p.image();
    p.expectDeleteQuestion(true);
    p.h.prompter.expectMessage("该商店中未找到此商品,删除失败", "工具提示", MessageIcon::Error);
    p.click("ShopDeleteButton");
    QCOMPARE(p.goods->rowCount(), 2);
    QCOMPARE(p.image(), before);
    VERIFY_PROMPTER(p.h);
}

void ShopPanelUiTest::moveExchangesEntriesInTheFile() {
    Panel p;
    QVERIFY(p.start());
    QVERIFY(p.load());
    QVERIFY(p.pickShop(Smith));

    // The ends do not move.
    p.goods->setSelectedRow(0);
    p.click("ShopUpButton");
    p.goods->setSelectedRow(2);
    p.click("ShopDownButton");
    QCOMPARE(p.image(), shopBytes());

    // Row 3 up: entries 2 and 3 of this shop change places, the numbers move with their rows.
    p.click("ShopUpButton");
    QCOMPARE(p.column(0), (std::vector<std::string>{"1", "3", "2"}));
    QCOMPARE(p.column(1), (std::vector<std::string>{"1001", "1003", "1002"}));
    QCOMPARE(p.goods->selectedRow(), 1);
    QCOMPARE(p.image(),
             shopFile(3,
                      {ordinaryShop(101, gbk("铁匠"), {1001, 1003, 1002}),
                       ordinaryShop(102, gbk("药师"), {1003, 9999, 1001}), vipShop(gbk("商城"), {kVipA, kVipB, kVipC})},
                      "tail"));
    QCOMPARE(p.panel->loaderMode(), ShopPanel::LoaderMode::Idle);

    // VIP: each row keeps the address of its place, and delete then acts on the moved entry.
    QVERIFY(p.pickShop(Vip));
    p.goods->setSelectedRow(0);
    p.click("ShopDownButton");
    QCOMPARE(p.column(1), (std::vector<std::string>{"1002", "1001", "1003"}));
    QCOMPARE(p.column(9), (std::vector<std::string>{address(0), address(1), address(2)}));
    const auto vipPart = [&] { return p.image().substr(kVipGoods - 28); };
    QCOMPARE(vipPart(), vipShop(gbk("商城"), {kVipB, kVipA, kVipC}) + "tail");
    p.expectDeleteQuestion(true);
    p.click("ShopDeleteButton");
    QCOMPARE(vipPart(), vipShop(gbk("商城"), {kVipB, kVipC}) + "tail");
    QCOMPARE(p.column(1), (std::vector<std::string>{"1002", "1003"}));
    VERIFY_PROMPTER(p.h);
}

void ShopPanelUiTest::modifyWritesPricesAndTheVipEntry() {
    Panel p;
    QVERIFY(p.start());
    QVERIFY(p.load());
    QVERIFY(p.pickShop(Smith));
    p.goods->setSelectedRow(1);
    const auto itemsBefore = p.h.state.itemTable.snapshot()->saveItemBytes();

    // A name one character off, or a price beyond 32 bits: nothing changes.
    p.type("GoodsNameField", "盾牌");
    p.h.prompter.expectMessage("未找到数据地址,修改失败.", "修改错误", MessageIcon::Error);
    p.click("ShopModifyButton");
    p.type("GoodsNameField", "盾");
    p.type("GoodsEmoneyField", "3000000000");
    p.h.prompter.expectMessage("〖魔石〗只能填写-2147483648到2147483647之间的整数,修改失败.", "修改错误",
                               MessageIcon::Error);
    p.click("ShopModifyButton");
    QCOMPARE(p.h.state.itemTable.snapshot()->saveItemBytes(), itemsBefore);
    QCOMPARE(p.goods->cell(1, 3), std::string("5"));

    // The magic-stone price reaches the item table and the row; the shop file is not touched.
    p.type("GoodsEmoneyField", "８8");
    p.h.prompter.expectMessage("修改成功", "信息：", MessageIcon::None);
    p.click("ShopModifyButton");
    const auto items = p.h.state.itemTable.snapshot();
    const auto shield = items->recordAt(1);
    QCOMPARE(shield.substr(36, 4), le32(50));
    QCOMPARE(shield.substr(84, 4), le32(88));
    QCOMPARE(p.goods->cell(1, 3), gbk("８8"));
    QCOMPARE(p.image(), shopBytes());

    // VIP: the entry at the row's address is rewritten; the new mark cleared shows as a reload would.
    QVERIFY(p.pickShop(Vip));
    p.goods->setSelectedRow(0);
    p.check("GoodsNewCheck")->setChecked(false);
    p.radio("CategoryRecommendRadio")->setChecked(true);
    p.h.find<QPlainTextEdit>("GoodsDescriptionField")->setPlainText(QString::fromUtf8("新描述"));
    p.h.prompter.expectMessage("修改成功", "信息：", MessageIcon::None);
    p.click("ShopModifyButton");
    QCOMPARE(p.image(), shopBytes({vipEntry(1001, "recommend", "hot", "null", gbk("新描述")), kVipB, kVipC}));
    QCOMPARE(p.goods->rowCells(0),
             (Cells{"1", "1001", gbk("剑"), "10", "100", gbk("精品栏"), "", gbk("热卖"), gbk("新描述"), address(0)}));
    VERIFY_PROMPTER(p.h);
}

void ShopPanelUiTest::saveWritesTheImageThroughTheDialog() {
    Panel p;
    QVERIFY(p.start());
    QVERIFY(p.load());
    const auto target = p.h.dir / "saved.dat";

    // Unchanged: the same bytes, through the dialog as the operator knows it.
    p.h.prompter.expectSaveFile(target);
    p.h.prompter.expectMessage("保存成功", "信息：", MessageIcon::None);
    p.click("ShopSaveButton");
    QCOMPARE(p.h.prompter.lastFilter(), QString("shop.dat (*.dat)"));
    QCOMPARE(p.h.prompter.lastSuffix(), QString("dat"));
    QCOMPARE(p.h.prompter.lastInitial(), std::filesystem::path("shop.dat"));
    QCOMPARE(readWholeFile(target), std::optional<std::string>(shopBytes()));

    // After a move, the moved bytes; a cancelled dialog writes nothing.
    QVERIFY(p.pickShop(Smith));
    p.goods->setSelectedRow(0);
    p.click("ShopDownButton");
    p.h.prompter.expectSaveFile(std::nullopt);
    p.click("ShopSaveButton");
    QCOMPARE(readWholeFile(target), std::optional<std::string>(shopBytes()));
    p.h.prompter.expectSaveFile(target);
    p.h.prompter.expectMessage("保存成功", "信息：", MessageIcon::None);
    p.click("ShopSaveButton");
    QCOMPARE(readWholeFile(target)->substr(4, 40), ordinaryShop(101, gbk("铁匠"), {1002, 1001, 1003}));

    // A target that cannot be written: said, and nothing else changes.
    p.h.prompter.expectSaveFile(p.h.dir / "no-such-folder" / "shop.dat");
    p.h.prompter.expectMessage("保存shop.dat失败,原文件未改动", "信息：", MessageIcon::Error);
    p.click("ShopSaveButton");
    VERIFY_PROMPTER(p.h);
}

// Long item names and descriptions at the window's default size: the goods list shows every column
// within its page, without a sideways scroll bar, for that shop and for the ones picked after it.
void ShopPanelUiTest::goodsListKeepsFittingItsPage() {
    Panel p;
    const char* const longName = "长长长长长长长长"; // 16 bytes, the whole name field
    const char* const longText = "一段很长很长很长很长很长很长很长很长很长很长很长很长很长很长的物品描述";
    const std::string vip = vipEntry(2001, "item", "hot", "new", "null");
    QVERIFY(p.start(shopFile(2, {ordinaryShop(201, gbk("长名"), {2001, 2002}), vipShop(gbk("商城"), {vip, vip})})));
    auto table = std::make_shared<ItemTable>();
    table->loadItemBytes(
        itemFile(2, {2001, 2002}, {item(2001, longName, 1000000, 1000000, longText), item(2002, longName, 2, 2, "")}),
        kItemRecordSize);
    p.h.state.itemTable.replace(std::move(table));
    QVERIFY(QTest::qWaitForWindowExposed(p.h.window.get()));
    QVERIFY(p.load());
    auto fits = [&] {
        QCoreApplication::processEvents();
        int widths = 0;
        for (int c = 0; c < p.goods->columnCount(); ++c)
            if (!p.goods->isColumnHidden(c)) widths += p.goods->columnWidth(c);
        return widths <= p.goods->viewport()->width() && p.goods->horizontalScrollBar()->maximum() == 0;
    };
    QVERIFY(fits());
    for (int shop : {1, 0, 1}) {
        QVERIFY(p.pickShop(shop));
        QCOMPARE(p.goods->rowCount(), 2);
        QVERIFY2(fits(), qPrintable(QString("shop %1").arg(shop)));
    }
    VERIFY_PROMPTER(p.h);
}

QTEST_MAIN(ShopPanelUiTest)
#include "ShopPanelUiTest.moc"
