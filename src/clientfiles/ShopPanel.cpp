/*
 * Builds the shop editor page: a list of shops, the goods list of the picked shop, and an
 * operation area of buttons, text fields, mark check boxes and category radios. Loading shop.dat
 * puts a new ShopFile into m_shops and fills the shop list; picking a shop starts a goods pass on
 * a worker, which reads snapshots of the shop image and the item table and posts rows back in
 * batches to beginGoods, takeGoods and finishGoods. Each edit goes through m_shops.edit or
 * m_items.edit and then patches the visible rows or starts a new pass. m_mode decides whether a
 * pass rebuilds the list or, for the VIP shop, only rewrites each row's hidden entry address; Idle
 * makes startGoodsPass do nothing.
 */
#include "clientfiles/ShopPanel.h"

#include "clientfiles/DuplicateSelector.h"
#include "clientfiles/ItemEditing.h"
#include "clientfiles/ItemTable.h"
#include "core/Gbk.h"
#include "core/TextNumbers.h"
#include "ui/Forms.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"
#include "ui/PanelContext.h"
#include "ui/Prompter.h"
#include "ui/ScreenWork.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>
#include <functional>
#include <limits>
#include <system_error>
#include <utility>

namespace orvane {
namespace {

const char* const kShopFilter = "shop.dat (*.dat)";
// Rows a pass hands to the screen at a time: the first few at once, so the list shows them and the
// operator can pick one while the rest arrive; then larger batches, since every hand-over costs a
// wake-up of the screen thread and the window keeps answering either way.
constexpr std::size_t kFirstPassBatch = 200;
constexpr std::size_t kPassBatch = 1000;

// The category radios left to right, as indices into kGoodsCategories.
constexpr std::size_t kRadioOrder[] = {0, 2, 3, 1}; // 物品栏, 装备栏, 精品栏, 幻兽栏

std::vector<ColumnSpec> goodsColumns() {
    // The last column is one pixel wide and flagged hidden; kGoodsAddressCell, 9, is its index,
    // where VIP rows keep their entry address.
    return {{ui("编号"), 40},   {ui("ID"), 70},   {ui("名称"), 100}, {ui("魔石"), 70},      {ui("金币"), 70},
            {ui("所在栏"), 50}, {ui("新品"), 50}, {ui("热卖"), 50},  {ui("物品描述"), 100}, {ui("IN_ID"), 1, true}};
}

void say(Prompter& prompter, const char* text, const char* caption, MessageIcon icon) {
    prompter.message(gbk(text), gbk(caption), icon);
}

bool fileExists(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload turns an unreadable path into false instead of an exception.
    return std::filesystem::is_regular_file(path, error);
}

// A typed price, refused (not clamped) when it does not fit the item's 32-bit field.
std::optional<int32_t> priceFromText(std::string_view text) {
    const int64_t value = parseInt64Text(text);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::string priceRefusalText(const char* heading, std::size_t recordSize) {
    return gbk("〖") + gbk(heading) + gbk("〗只能填写") + itemFieldLimitText(ItemField::Emoney, recordSize);
}

} // namespace

ShopPanel::ShopPanel(PanelContext& context, ItemTableStore& itemTable, QLabel* percentLabel,
                     std::filesystem::path appDir, QWidget* parent)
    : QWidget(parent), m_context(context), m_items(itemTable), m_percentLabel(percentLabel),
      m_appDir(std::move(appDir)) {
    setObjectName("ShopPanel");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* left = new QVBoxLayout();
    auto* shopHeading = new QLabel(ui("  ID   NPC名称"), this);
    shopHeading->setObjectName("ShopListLabel");
    m_shopList = new ListView("ShopList", QStringList(), this);
    // Column 0 holds the hidden ordinal; selectedShop parses the shop back out of column 1's
    // "[id]name" text.
    m_shopList->setColumns({{ui("编号"), 1, true}, {ui("ID   NPC名称"), 150}});
    // Wide enough for "[10001]" and an NPC's name; the goods list's ten columns need the rest.
    m_shopList->setMinimumWidth(170);
    m_shopList->setMaximumWidth(260);
    shopHeading->setBuddy(m_shopList);
    left->addWidget(shopHeading);
    left->addWidget(m_shopList, 1);
    layout->addLayout(left);

    auto* right = new QVBoxLayout();
    layout->addLayout(right, 1);
    m_goodsList = new ListView("GoodsList", QStringList(), this);
    m_goodsList->setColumns(goodsColumns());
    // Long item names and descriptions widen their columns only as far as the page has room: the
    // operator reads the whole row without a sideways scroll bar.
    m_goodsList->setFitWithinWidth(true);
    m_goodsList->setMinimumHeight(200);
    right->addWidget(m_goodsList, 1);

    auto* operations = new QGroupBox(ui("操作区"), this);
    operations->setObjectName("ShopOperationGroup");
    right->addWidget(operations);
    auto* grid = new QGridLayout(operations);

    auto* buttons = new QHBoxLayout();
    struct Action {
        const char* caption;
        const char* objectName;
        std::function<void()> run;
    };
    // The buttons are laid out left to right in the order of this table.
    const Action actions[] = {
        {"根目录", "ShopRootButton", [this] { loadShopFile(); }},
        {"添加", "ShopAddButton", [this] { addGoods(); }},
        {"删除", "ShopDeleteButton", [this] { deleteGoods(); }},
        {"修改", "ShopModifyButton", [this] { modifyGoods(); }},
        {"上移", "ShopUpButton", [this] { moveGoods(Neighbour::Up); }},
        {"下移", "ShopDownButton", [this] { moveGoods(Neighbour::Down); }},
        {"保存", "ShopSaveButton", [this] { saveShopFile(); }},
    };
    for (const auto& action : actions) {
        auto* button = pushButton(action.caption, action.objectName, operations);
        connect(button, &QPushButton::clicked, this, action.run);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 0, 1, 6);

    auto field = [&](const char* caption, const char* objectName, int row, int column) {
        auto* edit = new QLineEdit(operations);
        edit->setObjectName(objectName);
        auto* label = new QLabel(ui(caption), operations);
        label->setBuddy(edit);
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
        return edit;
    };
    m_id = field("ID:", "GoodsIdField", 1, 0);
    m_name = field("名称:", "GoodsNameField", 1, 2);
    m_emoney = field("魔石:", "GoodsEmoneyField", 1, 4);

    auto* descriptionLabel = new QLabel(ui("描述:"), operations);
    m_description = new QPlainTextEdit(operations);
    m_description->setObjectName("GoodsDescriptionField");
    // Three lines of the current font plus 12 pixels.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 12);
    descriptionLabel->setBuddy(m_description);
    grid->addWidget(descriptionLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(m_description, 2, 1, 1, 3);
    auto* marks = new QVBoxLayout();
    m_hot = new QCheckBox(ui("热卖品"), operations);
    m_hot->setObjectName("GoodsHotCheck");
    m_new = new QCheckBox(ui("新物品"), operations);
    m_new->setObjectName("GoodsNewCheck");
    marks->addWidget(m_hot);
    marks->addWidget(m_new);
    marks->addStretch(1);
    grid->addLayout(marks, 2, 4, 1, 2);

    auto* categoryLabel = new QLabel(ui("栏位:"), operations);
    grid->addWidget(categoryLabel, 3, 0);
    auto* radios = new QHBoxLayout();
    m_categories = new QButtonGroup(this);
    const char* radioNames[] = {"CategoryItemRadio", "CategoryEggRadio", "CategoryEquipmentRadio",
                                "CategoryRecommendRadio"};
    // m_categoryRadios is indexed like kGoodsCategories, not by screen position, so categoryWord
    // and showVipEntry map a radio straight to its word; kRadioOrder only sets the left-to-right
    // order.
    m_categoryRadios.resize(std::size(kGoodsCategories));
    for (std::size_t k : kRadioOrder) {
        auto* radio = new QRadioButton(ui(std::string(kGoodsCategories[k].label).c_str()), operations);
        radio->setObjectName(radioNames[k]);
        m_categories->addButton(radio);
        m_categoryRadios[k] = radio;
        radios->addWidget(radio);
    }
    // The label's buddy is the leftmost radio.
    categoryLabel->setBuddy(m_categoryRadios[kRadioOrder[0]]);
    radios->addStretch(1);
    grid->addLayout(radios, 3, 1, 1, 3);
    m_invalidLabel = new QLabel(operations);
    m_invalidLabel->setObjectName("InvalidGoodsLabel");
    grid->addWidget(m_invalidLabel, 3, 4, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 1);

    // Working fields the operator never sees: the entry that modify and delete act on, and the gold
    // price that modify writes back with the magic-stone price.
    m_duplicates = new DuplicateSelector(this);
    m_duplicates->hide();
    m_gold = new QLineEdit(this);
    m_gold->setObjectName("GoodsGoldField");
    m_gold->hide();

    m_context.registerList(m_shopList, {QColor(0, 224, 128)});
    m_context.registerList(m_goodsList, {QColor(255, 128, 192)});
    connect(m_shopList, &ListView::rowPicked, this, &ShopPanel::shopPicked);
    // rowPicked also fires when swapRows moves the selection; m_moving keeps that from refilling
    // the fields and the duplicate selector in the middle of a move.
    connect(m_goodsList, &ListView::rowPicked, this, [this](int row) {
        if (!m_moving) goodsPicked(row);
    });
    // A double click on a goods row goes straight to the delete confirmation.
    connect(m_goodsList, &QAbstractItemView::doubleClicked, this, [this] { deleteGoods(); });
}

// The pass's posted work carries this panel's pointer, so its undelivered rows are dropped before
// the panel goes.
ShopPanel::~ShopPanel() { stopGoodsPass(); }

std::optional<ShopRowKey> ShopPanel::selectedShop() const {
    const int row = m_shopList->selectedRow();
    if (row < 0) return std::nullopt;
    // A row text that shopOfRowText cannot parse counts as no selection.
    return shopOfRowText(m_shopList->cell(row, 1));
}

bool ShopPanel::vipSelected() const {
    const auto shop = selectedShop();
    // Decided by the id in the row text alone, as ShopRecord::isVip decides it by id.
    return shop && shop->id == kVipShopId;
}

std::optional<std::string> ShopPanel::categoryWord() const {
    // Asked in the file's order of categories, whichever radio is checked.
    for (std::size_t k = 0; k < m_categoryRadios.size(); ++k)
        if (m_categoryRadios[k]->isChecked()) return std::string(kGoodsCategories[k].word);
    // No checked radio answers nothing; addGoods then refuses, while modifyGoods keeps the
    // category the entry already has.
    return std::nullopt;
}

void ShopPanel::loadShopFile() {
    Prompter& prompter = m_context.prompter();
    m_mode = LoaderMode::Full;
    // The pass works on the shop picked now, in the file as it is now.
    startGoodsPass();
    // A missing item table only warns; a missing shop.dat stops the load.
    if (!fileExists(m_appDir / "itemtype.dat"))
        say(prompter, "系统找不到指定文件itemtype.dat", "提示", MessageIcon::Error);
    if (!fileExists(m_appDir / "shop.dat")) {
        say(prompter, "系统找不到指定文件shop.dat", "提示", MessageIcon::Error);
        return;
    }
    ShopFile file;
    const auto list = file.loadShopFile(m_appDir);
    // A failed read returns before replace, so the previous image stays in m_shops.
    if (!list) {
        say(prompter, "无法读取文件shop.dat", "提示", MessageIcon::Error);
        return;
    }
    // Passes started from now on snapshot this image.
    m_shops.replace(std::make_shared<const ShopFile>(std::move(file)));
    m_invalidLabel->clear();
    m_shopList->clear();
    std::vector<Cells> rows;
    rows.reserve(list->shops.size());
    for (const auto& shop : list->shops)
        rows.push_back({decimalText(static_cast<int64_t>(shop.ordinal)), shopRowText(shop)});
    m_shopList->appendBatch(std::move(rows));
    // No shop is selected after a load, so no pass runs until the operator picks one.
    m_shopList->setSelectedRow(-1);
    if (list->incomplete) prompter.message(shopFileIncompleteText(), gbk("提示"), MessageIcon::Error);
}

void ShopPanel::shopPicked(int row) {
    if (row < 0) return;
    // A pick is refused until the percent label shows exactly "100%"; the operator is then sent to
    // the price editing page.
    if (m_percentLabel->text() != QStringLiteral("100%")) {
        say(m_context.prompter(), "请先把物品价格itemtype.dat读取完在操作", "工具提示", MessageIcon::Error);
        m_context.navigate(ui("物价编辑"));
        return;
    }
    m_mode = LoaderMode::Full;
    startGoodsPass();
}

void ShopPanel::stopGoodsPass() {
    if (m_passCancel) *m_passCancel = true;
    m_passCancel.reset();
    // Rows of the pass that are still on their way are dropped.
    dropOffScreenWork(this, "goods");
    m_passRunning = false;
}

void ShopPanel::startGoodsPass() {
    // At most one pass runs: any earlier one is stopped first, even when no new one starts.
    stopGoodsPass();
    const auto shop = selectedShop();
    // With no shop selected, or in Idle mode, nothing starts, so the list keeps the rows the
    // operator is working on.
    if (!shop || m_mode == LoaderMode::Idle) return;
    m_passRunning = true;
    struct PassEnd {
        bool finished = false; // every goods row went out
        ShopRowKey shop;
        bool vip = false;
    };
    m_passCancel = runOffScreen(
        m_context.workers(), this, "goods",
        [panel = this, shop = *shop, image = m_shops.snapshot(), items = m_items.snapshot()](WorkerJob& job) {
            // The shop is found by id alone, so of two shops with one id the pass shows the first.
            const auto found = image->findShop(shop.id);
            if (!found) return PassEnd{};
            const bool vip = found->isVip();
            // Posted ahead of the first batch, so the counters are reset and, in Full mode, the
            // list is cleared before rows arrive.
            job.post([panel] { panel->beginGoods(); });
            auto resolution = image->resolveGoods(*found, *items);
            std::vector<PassRow> batch;
            bool posted = false;
            for (std::size_t i = 0; i < resolution.goods.size(); ++i) {
                const auto& goods = resolution.goods[i];
                // An entry the table was not searched for (an empty table) is neither shown nor invalid.
                if (!goods.item && items->recordCount() == 0) continue;
                batch.push_back({goods.entry.address, goods.entry.itemId, goodsRowCells(goods, *items, vip)});
                // A batch goes out when it reaches 200 rows (1000 after the first) or at the last
                // entry. For 450 valid goods: 200 rows at i = 199, then 250 at i = 449.
                if (batch.size() < (posted ? kPassBatch : kFirstPassBatch) && i + 1 < resolution.goods.size()) continue;
                posted = true;
                // Cancellation is checked before each hand-over, so a stopped pass sends no
                // further batch and ends without finishGoods.
                if (job.cancel()) return PassEnd{};
                job.post([panel, vip, rows = std::move(batch)]() mutable { panel->takeGoods(vip, rows); });
                batch = {};
            }
            // Rows are left over only when the last entries were skipped by the empty-table test
            // above.
            if (!batch.empty())
                job.post([panel, vip, rows = std::move(batch)]() mutable { panel->takeGoods(vip, rows); });
            if (job.cancel()) return PassEnd{};
            return PassEnd{true, shop, vip};
        },
        [this](const PassEnd& end) {
            // Only a pass that ran to its end asks about invalid goods; a cancelled pass, or one
            // whose shop was not found, only clears the running state.
            if (end.finished)
                finishGoods(end.shop, end.vip);
            else
                endPass();
        },
        BusyShown::None);
}

void ShopPanel::endPass() {
    m_passRunning = false;
    m_passCancel.reset();
}

void ShopPanel::beginGoods() {
    // The running number restarts at 1 and the invalid ids of an earlier pass are dropped,
    // whatever the mode.
    m_passRowsDone = 0;
    m_invalid = {};
    // Outside Full mode the rows stay in place, since a VIP pass then only rewrites their
    // addresses.
    if (m_mode != LoaderMode::Full) return;
    m_goodsList->clear();
    // The label speaks of the shop shown: this pass sets it again when the shop has invalid goods.
    m_invalidLabel->clear();
}

void ShopPanel::takeGoods(bool vip, std::vector<PassRow>& rows) {
    std::vector<Cells> appended;
    for (auto& row : rows) {
        // Entries of the VIP shop met after the operator picked a goods row only bring the address of
        // the row already in its place; an ordinary shop's pass fills the list whatever the mode.
        const bool addressesOnly = vip && m_mode != LoaderMode::Full;
        if (!row.cells) {
            // An entry without an item gets no row; its id is collected only while rows are being
            // rebuilt.
            if (!addressesOnly) m_invalid.itemIds.push_back(row.itemId);
            continue;
        }
        // k counts only rows with an item, so it follows the list position of the entry's row: the
        // third valid entry belongs to row 2.
        const int k = ++m_passRowsDone;
        if (addressesOnly) {
            // Rows are paired by position; an entry beyond the list's last row is ignored.
            if (k <= m_goodsList->rowCount())
                m_goodsList->setCell(k - 1, kGoodsAddressCell, std::move((*row.cells)[kGoodsAddressCell]));
            continue;
        }
        (*row.cells)[0] = decimalText(k);
        appended.push_back(std::move(*row.cells));
    }
    m_invalid.vip = vip;
    if (!appended.empty()) m_goodsList->appendBatch(std::move(appended));
}

void ShopPanel::finishGoods(const ShopRowKey& shop, bool vip) {
    endPass();
    if (m_invalid.itemIds.empty()) {
        // Without invalid goods a later pass, unless something sets Full again, only refreshes VIP
        // addresses.
        m_mode = LoaderMode::AddressesOnly;
        return;
    }
    Prompter& prompter = m_context.prompter();
    const std::string count = decimalText(static_cast<int64_t>(m_invalid.itemIds.size()));
    m_invalidLabel->setText(toQ(gbk("该商店有 ") + count + gbk(" 个无效商品")));
    // m_invalid is emptied here; the local copy is what the removal below uses.
    const InvalidGoods invalid = std::exchange(m_invalid, {});
    if (!prompter.askYesNo(gbk("该商店有 ") + count + gbk(" 个无效商品,是否删除?"), gbk("无效商品"))) {
        // The list holds only the valid goods: nothing in it is to go, and the file keeps every entry.
        m_mode = LoaderMode::Idle;
        say(prompter, "由于含有无效商品数据,商品的上移和下移位置显示可能不准确", "信息：", MessageIcon::Information);
        return;
    }
    m_shops.edit([&](ShopFile& file) {
        // The shop is looked up again by id and name in the image being edited; a shop gone since
        // the pass removes nothing.
        const auto found = file.findShop(shop.id, shop.name);
        return found ? file.removeInvalidGoods(*found, invalid) : std::size_t{0};
    });
    say(prompter, "删除无效数据成功", "信息：", MessageIcon::None);
    m_invalidLabel->clear();
    m_mode = LoaderMode::AddressesOnly;
    // The VIP rows' entries have moved; a second pass brings their new addresses.
    if (vip) startGoodsPass();
}

void ShopPanel::showVipEntry(std::optional<std::size_t> address) {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while every radio is cleared.
    m_categories->setExclusive(false);
    for (auto* radio : m_categoryRadios) radio->setChecked(false);
    m_categories->setExclusive(true);
    if (!address) return;
    const auto image = m_shops.snapshot();
    // An address where the image cannot hold a whole entry leaves the controls cleared; the test
    // is split so the subtraction cannot wrap.
    if (*address > image->image().size() || image->image().size() - *address < kVipEntrySize) return;
    const auto entry = decodeVipEntry(*address, std::string_view(image->image()).substr(*address, kVipEntrySize));
    for (std::size_t k = 0; k < m_categoryRadios.size(); ++k)
        if (kGoodsCategories[k].word == entry.category) m_categoryRadios[k]->setChecked(true);
    // Only the exact words check the boxes, while the list's new label also accepts other letter
    // cases.
    m_new->setChecked(entry.newWord == kNewWord);
    m_hot->setChecked(entry.hot == kHotWord);
}

void ShopPanel::fillDuplicates(int row) {
    const auto image = m_shops.snapshot();
    const auto vipShop = image->findShop(kVipShopId);
    // The selector gets every entry of the first VIP shop in the current image, the row's id text
    // and the row's hidden address; its currentAddress is what modify and delete then act on.
    m_duplicates->fill(vipShop ? image->readGoods(*vipShop) : std::vector<GoodsEntry>{}, m_goodsList->cell(row, 1),
                       goodsAddressOfCell(m_goodsList->cell(row, kGoodsAddressCell)));
}

void ShopPanel::goodsPicked(int row) {
    if (row < 0 || row >= m_goodsList->rowCount()) return;
    // From here on passes do nothing until a load, a shop pick, an add or a modify sets Full
    // again.
    m_mode = LoaderMode::Idle;
    if (vipSelected()) {
        // Only a notice: the selector and the controls are still filled.
        if (!m_items.snapshot()->isLoaded())
            say(m_context.prompter(), "请先载入 itemtype.dat 文件", "信息：", MessageIcon::None);
        fillDuplicates(row);
        showVipEntry(m_duplicates->currentAddress());
    }
    setGbkText(m_id, m_goodsList->cell(row, 1));
    setGbkText(m_name, m_goodsList->cell(row, 2));
    setGbkText(m_emoney, m_goodsList->cell(row, 3));
    // The hidden gold field keeps the row's price so modify writes it back alongside the
    // magic-stone price.
    setGbkText(m_gold, m_goodsList->cell(row, 4));
    setGbkText(m_description, m_goodsList->cell(row, 8));
}

void ShopPanel::addGoods() {
    m_mode = LoaderMode::Full;
    const auto shop = selectedShop();
    if (!m_shops.snapshot()->isLoaded() || !shop) return;
    Prompter& prompter = m_context.prompter();
    const auto idText = readGbkField(m_id, gbk("ID"), prompter);
    if (!idText) return;
    const int row = m_goodsList->selectedRow();
    // An id equal to the selected row's, or an empty field with no row selected, counts as no new
    // id typed; the add is refused, and focus goes to the field when it is empty.
    if (*idText == (row >= 0 ? m_goodsList->cell(row, 1) : std::string())) {
        say(prompter, "请输入ID号", "信息：", MessageIcon::Error);
        if (idText->empty()) m_id->setFocus();
        return;
    }
    // A shop no longer in the image is passed over without a message.
    if (!m_shops.snapshot()->findShop(shop->id, shop->name)) return;
    const auto id = goodsIdFromText(*idText);
    if (!id) {
        prompter.message(vipFieldRefusalText(VipField::ItemId), gbk("提示"), MessageIcon::Error);
        return;
    }
    std::string entry;
    // Plain shops refuse an id they already hold; the VIP shop path has no such check.
    if (shop->id != kVipShopId) {
        const auto image = m_shops.snapshot();
        const auto found = image->findShop(shop->id, shop->name);
        for (const auto& goods : found ? image->readGoods(*found) : std::vector<GoodsEntry>{}) {
            if (goods.itemId != *id) continue;
            say(prompter, "该ID已添加", "信息：", MessageIcon::Information);
            return;
        }
        entry = goodsEntry(*id);
    } else {
        const auto category = categoryWord();
        if (!category) {
            say(prompter, "请选择物品所在栏位", "提示", MessageIcon::Information);
            return;
        }
        const auto description = readGbkField(m_description, gbk("物品描述"), prompter);
        if (!description) return;
        // Each mark is written as its word when checked, else as the no-mark word.
        const auto built = vipEntryFromTexts(*idText, *category, m_hot->isChecked() ? kHotWord : kNoMarkWord,
                                             m_new->isChecked() ? kNewWord : kNoMarkWord, *description);
        if (!built.accepted()) {
            prompter.message(vipFieldRefusalText(*built.refused), gbk("提示"), MessageIcon::Error);
            return;
        }
        entry = *built.entry;
    }
    // Looked up again inside the edit, on the image the edit changes, so the record matches it.
    const bool added = m_shops.edit([&](ShopFile& file) {
        const auto found = file.findShop(shop->id, shop->name);
        return found && file.insertGoodsFirst(*found, entry);
    });
    // A false answer covers a count that cannot grow, a wrong entry size, or the shop having gone.
    if (!added) {
        say(prompter, "该商店已无法再添加商品", "提示", MessageIcon::Error);
        return;
    }
    say(prompter, "添加成功", "信息：", MessageIcon::None);
    // Full mode was set above, so this pass rebuilds the list with the new entry first and every
    // running number moved on by one.
    startGoodsPass();
}

void ShopPanel::modifyGoods() {
    m_mode = LoaderMode::Full;
    // A running pass is stopped so its rows cannot overwrite the cells about to be changed.
    stopGoodsPass();
    const auto items = m_items.snapshot();
    if (!items->isLoaded()) return;
    Prompter& prompter = m_context.prompter();
    // Each field is read only if the one before it was, so the first field that cannot be read
    // stops the rest.
    const auto idText = readGbkField(m_id, gbk("ID"), prompter);
    const auto name = idText ? readGbkField(m_name, gbk("名称"), prompter) : std::nullopt;
    const auto emoneyText = name ? readGbkField(m_emoney, gbk("魔石"), prompter) : std::nullopt;
    const auto goldText = emoneyText ? readGbkField(m_gold, gbk("金币"), prompter) : std::nullopt;
    const auto description = goldText ? readGbkField(m_description, gbk("物品描述"), prompter) : std::nullopt;
    if (!description) return;
    const auto id = goodsIdFromText(*idText);
    const auto emoney = priceFromText(*emoneyText);
    const auto gold = priceFromText(*goldText);
    auto refuse = [&](std::string text) {
        prompter.message(text + gbk(",修改失败."), gbk("修改错误"), MessageIcon::Error);
    };
    if (!id) return refuse(vipFieldRefusalText(VipField::ItemId));
    if (!emoney) return refuse(priceRefusalText("魔石", items->recordSize()));
    if (!gold) return refuse(priceRefusalText("金币", items->recordSize()));

    const int row = m_goodsList->selectedRow();
    const bool vip = vipSelected() && row >= 0;
    // The VIP entry is built before anything changes, so that a description that does not fit leaves
    // the prices as they were too.
    std::string entry;
    std::string category;
    const auto address = m_duplicates->currentAddress();
    if (vip) {
        const auto image = m_shops.snapshot();
        std::string present;
        // When no radio is checked, the category already in the file is used; an address that
        // cannot hold a whole entry leaves that fallback empty.
        if (address && *address <= image->image().size() && image->image().size() - *address >= kVipEntrySize)
            present =
                decodeVipEntry(*address, std::string_view(image->image()).substr(*address, kVipEntrySize)).category;
        category = categoryWord().value_or(present);
        // The entry keeps the row's item id, not the typed one, so the ID field affects only which
        // item's prices change.
        const auto built =
            vipEntryFromTexts(m_goodsList->cell(row, 1), category, m_hot->isChecked() ? kHotWord : kNoMarkWord,
                              m_new->isChecked() ? kNewWord : kNoMarkWord, *description);
        if (!built.accepted()) return refuse(vipFieldRefusalText(*built.refused));
        entry = *built.entry;
    }

    const ItemKey key(*id, *name);
    // A false answer stops here, before the list or the shop file has changed.
    if (!m_items.edit([&](ItemTable& table) { return table.setPrices(key, *gold, *emoney); })) {
        say(prompter, "未找到数据地址,修改失败.", "修改错误", MessageIcon::Error);
        return;
    }
    if (row >= 0) {
        m_goodsList->setCell(row, 3, *emoneyText);
        m_goodsList->setCell(row, 4, *goldText);
    }
    if (vip) {
        // writeVipEntryAt refuses an address that no longer starts a VIP entry; the prices stay
        // changed and the entry stays as it was.
        const bool written =
            address && m_shops.edit([&](ShopFile& file) { return file.writeVipEntryAt(*address, entry); });
        if (!written) {
            say(prompter, "价格已修改,但未找到该商品的数据地址,栏位、标记和描述未修改", "修改错误", MessageIcon::Error);
            return;
        }
        m_goodsList->setCell(row, 5, categoryLabel(category));
        // What a reload of the shop shows: the label, or an empty cell.
        m_goodsList->setCell(row, 6, m_new->isChecked() ? newLabel(kNewWord) : std::string());
        m_goodsList->setCell(row, 7, m_hot->isChecked() ? hotLabel(kHotWord) : std::string());
        m_goodsList->setCell(row, 8, *description);
    }
    say(prompter, "修改成功", "信息：", MessageIcon::None);
}

void ShopPanel::deleteGoods() {
    Prompter& prompter = m_context.prompter();
    const int row = m_goodsList->selectedRow();
    if (vipSelected()) {
        m_mode = LoaderMode::Idle;
        // Without a loaded item table nothing is deleted.
        if (row < 0 || !m_items.snapshot()->isLoaded()) return;
        if (!prompter.askYesNo(gbk("是否对该物品进行删除?"), gbk("工具提示"))) return;
        const auto address = m_duplicates->currentAddress();
        // The entry is the one at the selector's current address, not necessarily the row's own
        // cell.
        if (!address || !m_shops.edit([&](ShopFile& file) { return file.removeVipEntryAt(*address); })) {
            say(prompter, "未找到该商品的数据地址,删除失败", "工具提示", MessageIcon::Error);
            return;
        }
        // Every entry behind the removed one moved forward by one entry.
        for (int r = 0; r < m_goodsList->rowCount(); ++r) {
            const auto moved = goodsAddressOfCell(m_goodsList->cell(r, kGoodsAddressCell));
            // Example: removing the entry at 1904 turns a row's 2356 into 1904, while a row at
            // 1452 keeps its address.
            if (moved && *moved > *address)
                m_goodsList->setCell(r, kGoodsAddressCell, decimalText(static_cast<int64_t>(*moved - kVipEntrySize)));
        }
        m_goodsList->removeRow(row);
        m_goodsList->setSelectedRow(-1);
        return;
    }
    const auto shop = selectedShop();
    if (!m_shops.snapshot()->isLoaded() || row < 0) return;
    if (!prompter.askYesNo(gbk("是否对该物品进行删除?"), gbk("工具提示"))) return;
    // Plain shops match by item id: the first entry in the file with that id is removed.
    const int32_t itemId = parseIntText(m_goodsList->cell(row, 1));
    const bool removed = shop && m_shops.edit([&](ShopFile& file) {
        const auto found = file.findShop(shop->id, shop->name);
        return found && file.removeFirstGoods(*found, itemId);
    });
    if (!removed) {
        say(prompter, "该商店中未找到此商品,删除失败", "工具提示", MessageIcon::Error);
        return;
    }
    m_goodsList->removeRow(row);
    m_goodsList->setSelectedRow(-1);
}

void ShopPanel::swapRows(int row, int other) {
    // Both rows are copied first, since they are overwritten cell by cell.
    const Cells a = m_goodsList->rowCells(row);
    const Cells b = m_goodsList->rowCells(other);
    for (int c = 0; c < m_goodsList->columnCount(); ++c) {
        m_goodsList->setCell(row, c, b[static_cast<std::size_t>(c)]);
        m_goodsList->setCell(other, c, a[static_cast<std::size_t>(c)]);
    }
    m_moving = true;
    // The selection follows the row to its new place.
    m_goodsList->setSelectedRow(other);
    m_moving = false;
}

void ShopPanel::moveGoods(Neighbour direction) {
    m_mode = LoaderMode::Idle;
    const int row = m_goodsList->selectedRow();
    const int other = direction == Neighbour::Up ? row - 1 : row + 1;
    // No selection, or a move past either end of the list, does nothing.
    if (row < 0 || other < 0 || other >= m_goodsList->rowCount()) return;
    const auto shop = selectedShop();
    if (!shop) return;
    const std::string idText = m_goodsList->cell(row, 1);
    // The file moves first: rows that moved without their entries would put the list and the file out
    // of step for every later move and delete.
    bool moved = false;
    if (shop->id == kVipShopId) {
        const auto address = goodsAddressOfCell(m_goodsList->cell(row, kGoodsAddressCell));
        moved = address && m_shops.edit([&](ShopFile& file) {
            const auto vipShop = file.findShop(kVipShopId);
            if (!vipShop) return false;
            // The row's address must still hold an entry with the row's id, so a stale address
            // moves nothing.
            for (const auto& goods : file.readGoods(*vipShop))
                if (goods.address == *address && decimalText(goods.itemId) == idText)
                    return file.swapWithNeighbour(*vipShop, *address, direction);
            return false;
        });
        if (moved) {
            // Each row keeps the address of its place, which now holds the other entry.
            const std::string rowAddress = m_goodsList->cell(row, kGoodsAddressCell);
            const std::string otherAddress = m_goodsList->cell(other, kGoodsAddressCell);
            swapRows(row, other);
            m_goodsList->setCell(row, kGoodsAddressCell, rowAddress);
            m_goodsList->setCell(other, kGoodsAddressCell, otherAddress);
            // The moved entry now lies at the other address: delete and modify must act on it, not on
            // the neighbour that took its old place.
            fillDuplicates(other);
        }
    } else {
        const int32_t itemId = parseIntText(idText);
        moved = m_shops.edit([&](ShopFile& file) {
            const auto found = file.findShop(shop->id, shop->name);
            if (!found) return false;
            for (const auto& goods : file.readGoods(*found))
                if (goods.itemId == itemId) return file.swapWithNeighbour(*found, goods.address, direction);
            return false;
        });
        // The rows swap only when the file did; a refused swap leaves both as they were.
        if (moved) swapRows(row, other);
    }
    // After a refused move the selection has not changed, and this only scrolls to it.
    m_goodsList->scrollToRow(m_goodsList->selectedRow());
}

void ShopPanel::saveShopFile() {
    // The image saved is this snapshot; an edit made after it is not in the written file.
    const auto file = m_shops.snapshot();
    if (!file->isLoaded()) return;
    Prompter& prompter = m_context.prompter();
    const auto path = prompter.saveFile(gbk("保存文件"), ui(kShopFilter), "dat", "shop.dat");
    if (!path) return;
    if (file->saveShopFile(*path))
        say(prompter, "保存成功", "信息：", MessageIcon::None);
    else
        say(prompter, "保存shop.dat失败,原文件未改动", "信息：", MessageIcon::Error);
}

} // namespace orvane
