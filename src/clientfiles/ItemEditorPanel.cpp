/*
 * Builds the item page: a list fed from the shared item table store, an action group, a search
 * group and a button that opens the sync window. Opening a file decodes it on a worker through
 * runProgressLoad into a fresh table, and that table replaces the store's only when the load ran
 * to its end. Refreshing redraws the list from the current snapshot in time slices. Add, modify
 * and delete call the ItemEditing functions first and touch the list only when the outcome is
 * done, so a refused edit leaves both the table and the list as they were. Saving asks first when
 * the loaded file had a fault.
 */
#include "clientfiles/ItemEditorPanel.h"

#include "clientfiles/ItemDialog.h"
#include "clientfiles/ItemEditing.h"
#include "clientfiles/ItemTable.h"
#include "clientfiles/SyncWindow.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"
#include "ui/PanelContext.h"
#include "ui/ProgressWindow.h"
#include "ui/Prompter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <stop_token>

namespace orvane {
namespace {

const char* const kFileFilter = "itemtype.dat (*.dat)";

// Cell 0 is the running number and the rest follow fieldAt order, so index itemListCell(field)
// lands on that field's column; only Id, Name and Description get fixed widths.
std::vector<ColumnSpec> itemListColumns() {
    std::vector<ColumnSpec> columns{{ui("编号")}};
    for (std::size_t k = 0; k < kItemFieldCount; ++k) columns.push_back({toQ(itemFieldHeading(fieldAt(k)))});
    columns[static_cast<std::size_t>(itemListCell(ItemField::Id))].width = 80;
    columns[static_cast<std::size_t>(itemListCell(ItemField::Name))].width = 120;
    columns[static_cast<std::size_t>(itemListCell(ItemField::Description))].width = 240;
    return columns;
}

QPushButton* namedButton(const char* objectName, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(ui(caption), parent);
    button->setObjectName(objectName);
    return button;
}

// Why an add or a modify did not happen. `failed` ends the message ("修改失败").
void tellNotDone(Prompter& prompter, const ItemDialog& dialog, const ItemEditOutcome& outcome, std::size_t recordSize,
                 const char* failed) {
    std::string text;
    switch (outcome.status) {
    // Done produces no message at all.
    case ItemEditStatus::Done: return;
    case ItemEditStatus::Refused:
        // The refused field is named by the dialog's own label for it; a label GBK cannot hold
        // gives an empty name instead of dropping the message.
        text = gbk("〖") + fromQ(dialog.fieldLabel(*outcome.refused)).value_or(std::string()) + gbk("〗只能填写") +
               itemFieldLimitText(*outcome.refused, recordSize);
        break;
    case ItemEditStatus::NotFound: text = gbk("未找到该物品"); break;
    case ItemEditStatus::TableFull: text = gbk("物品数量已达上限"); break;
    }
    prompter.message(text + "," + gbk(failed), gbk("工具提示"), MessageIcon::Error);
}

} // namespace

// The list gets stretch factor 1 in the vertical layout, so it takes all the height the bottom row
// leaves.
ItemEditorPanel::ItemEditorPanel(PanelContext& context, ItemTableStore& table, QLabel* percentLabel,
                                 std::filesystem::path appDir, QWidget* parent)
    : QWidget(parent), m_context(context), m_table(table), m_percentLabel(percentLabel), m_appDir(std::move(appDir)) {
    setObjectName("ItemEditorPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_list = new ListView("ItemList", QStringList(), this);
    m_list->setColumns(itemListColumns());
    // The list takes what its page has; a fixed width would push its right edge and scroll bar off it.
    m_list->setMinimumHeight(200);
    layout->addWidget(m_list, 1);

    auto* bottom = new QHBoxLayout();
    layout->addLayout(bottom);
    auto* left = new QVBoxLayout();
    bottom->addLayout(left, 1);
    auto* sync = namedButton("SyncButton", "校正服务端", this);
    connect(sync, &QPushButton::clicked, this, &ItemEditorPanel::openSyncWindow);
    left->addWidget(sync, 0, Qt::AlignLeft);
    auto* actions = new QGroupBox(ui("操作区"), this);
    actions->setObjectName("ActionGroup");
    auto* row = new QHBoxLayout(actions);
    struct Action {
        const char* objectName;
        const char* caption;
        void (ItemEditorPanel::*run)();
    };
    const Action buttons[] = {
        {"OpenFileButton", "打开文件", &ItemEditorPanel::openItemFile},
        {"AddButton", "添加", &ItemEditorPanel::openItemDialog},
        {"RefreshButton", "刷新", &ItemEditorPanel::refreshItemList},
        {"EditButton", "编辑", &ItemEditorPanel::editItem},
        {"DeleteButton", "删除", &ItemEditorPanel::deleteItem},
        {"SaveButton", "保存", &ItemEditorPanel::saveItemTable},
    };
    // Each button calls its member through a member pointer copied into the lambda, so the local
    // array may go out of scope once the constructor returns.
    for (const auto& action : buttons) {
        auto* button = namedButton(action.objectName, action.caption, actions);
        connect(button, &QPushButton::clicked, this, [this, run = action.run] { (this->*run)(); });
        row->addWidget(button);
    }
    left->addWidget(actions);

    auto* search = new QGroupBox(ui("查找物品"), this);
    search->setObjectName("ItemSearchGroup");
    auto* searchRow = new QHBoxLayout(search);
    m_searchMode = new QComboBox(search);
    m_searchMode->setObjectName("ItemSearchMode");
    m_searchMode->addItem(ui("ID查找"));
    m_searchMode->addItem(ui("名字查找"));
    m_searchText = new QLineEdit(search);
    m_searchText->setObjectName("ItemSearchText");
    // Room for an item's name or a seven-digit id.
    m_searchText->setMinimumWidth(m_searchText->fontMetrics().horizontalAdvance(ui("最长的物品名称")) + 12);
    auto* find = namedButton("ItemSearchButton", "查找", search);
    connect(find, &QPushButton::clicked, this, &ItemEditorPanel::searchItemList);
    connect(m_searchText, &QLineEdit::returnPressed, this, &ItemEditorPanel::searchItemList);
    searchRow->addWidget(m_searchMode);
    searchRow->addWidget(m_searchText, 1);
    searchRow->addWidget(find);
    bottom->addWidget(search, 0, Qt::AlignBottom);

    // A double-click acts like the Edit button, which opens the dialog only once a table is
    // loaded.
    connect(m_list, &QAbstractItemView::doubleClicked, this, &ItemEditorPanel::editItem);
}

void ItemEditorPanel::showLoadedPercent(int percent) { m_percentLabel->setText(QString::number(percent) + "%"); }

// Answering yes reads records of kEnglishItemRecordSize bytes, no reads kItemRecordSize; that size
// is used for every record of the file.
void ItemEditorPanel::openItemFile() {
    Prompter& prompter = m_context.prompter();
    const auto path = prompter.openFile(gbk("打开文件"), ui(kFileFilter), m_appDir / "itemtype.dat");
    if (!path) return;
    const bool english = prompter.askYesNo(gbk("选择是读取英文版商店\r\n选择否读取中文版商店"), gbk("中英文版商店"));
    const std::size_t recordSize = english ? kEnglishItemRecordSize : kItemRecordSize;

    // The new table is built on the worker and published whole once every row is in the list; the
    // shop editor and the other screens keep seeing the old one until then.
    auto loaded = std::make_shared<ItemTable>();
    // The new table carries over the current table's loaded percent.
    loaded->setLoadedPercent(m_table.snapshot()->loadedPercent());
    ProgressLoad load;
    load.title = ui("正在读取.....");
    load.progress = ProgressRule::percent("%");
    // runProgressLoad waits while the worker runs, and the panel may be destroyed meanwhile; the
    // percent callback and the code after the load check `self` before touching members.
    QPointer<ItemEditorPanel> self(this);
    // Kept so a cancelled load can put the label back.
    const QString shownBefore = m_percentLabel->text();
    load.onPercent = [self](int percent) {
        if (self) self->showLoadedPercent(percent);
    };
    // The producer runs on a worker and captures only the path, the record size and the new table,
    // never the panel.
    load.produce = [file = *path, recordSize, loaded](RowSink& sink, const std::atomic<bool>&) {
        LoadResult result;
        result.statementOk = true;
        // A file that cannot be read loads as an empty table.
        auto bytes = readWholeFile(file);
        std::stop_source stop;
        RowArena arena;
        // Each record is decoded into the arena and pushed with its index and the total; a refused
        // push requests a stop, and loadItemBytes sees it through the token and stops early.
        const bool complete = loaded->loadItemBytes(
            bytes ? std::move(*bytes) : std::string(), recordSize,
            [&](std::size_t i, std::size_t n, std::string_view record) {
                result.rowCount = n;
                if (sink.push(i, n, decodeRecordRow(i, record, &arena)))
                    ++result.delivered;
                else
                    stop.request_stop();
            },
            stop.get_token());
        // Cancelled when loadItemBytes did not finish or the sink refused a row; a file that
        // cannot be read still loads as an empty, complete table.
        result.cancelled = !complete || stop.stop_requested();
        return result;
    };
    const auto result = runProgressLoad(m_context.dialogParent(), m_context.workers(), m_list, load);
    if (!self) return;
    if (result.cancelled) {
        // Closed before the end: the table stays as it was, and the list and the percentage show it
        // again.
        m_percentLabel->setText(shownBefore);
        refreshItemList();
        return;
    }
    // Read before the move, because `loaded` is null once it has been moved into the store.
    const ItemFileFault fault = loaded->fileFault();
    m_table.replace(std::move(loaded));
    // A message appears only for a file whose bytes disagree with its count; a whole file gives no
    // text.
    if (const auto text = itemFileFaultText(fault))
        m_context.prompter().message(*text, gbk("提示"), MessageIcon::Error);
}

// Records are decoded with running numbers from 1, and each batch goes to the list once 30 ms have
// passed in the current slice. The last record always flushes because i + 1 equals total there.
// With zero records the list is only cleared.
void ItemEditorPanel::refreshItemList() {
    const auto table = m_table.snapshot();
    m_list->clear();
    QPointer<ItemEditorPanel> self(this);
    const std::size_t total = table->recordCount();
    std::vector<PackedRow> batch;
    RowArena arena;
    QElapsedTimer slice;
    slice.start();
    for (std::size_t i = 0; i < total; ++i) {
        batch.push_back(decodeRecordRow(i + 1, table->recordAt(i), &arena));
        if (i + 1 < total && slice.elapsed() < 30) continue;
        m_list->appendBatch(std::move(batch));
        batch = {};
        // A long table: the window keeps painting between slices; the operator's clicks wait until
        // the list is whole, so nothing acts on a half-filled list.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // processEvents may run code that destroys the panel; stop without touching members when
        // it did.
        if (!self) return;
        slice.restart();
    }
}

// Add reaches openItemDialog directly; only Edit and double-click need a loaded table.
void ItemEditorPanel::editItem() {
    if (!m_table.snapshot()->isLoaded()) return;
    openItemDialog();
}

void ItemEditorPanel::openItemDialog() {
    // With no row selected the dialog opens with empty cells.
    const int row = m_list->selectedRow();
    QPointer<ItemDialog> dialog =
        new ItemDialog(row >= 0 ? m_list->rowCells(row) : Cells{}, m_context.prompter(), m_context.dialogParent());
    // While exec runs, the dialog's add and modify signals come back to this panel with the dialog
    // itself.
    connect(dialog, &ItemDialog::addClicked, this, [this, dialog] { addFromDialog(*dialog); });
    connect(dialog, &ItemDialog::modifyClicked, this, [this, dialog] { modifyFromDialog(*dialog); });
    dialog->exec();
    delete dialog.data(); // gone already when the main window went while it was open
}

void ItemEditorPanel::openSyncWindow() {
    QPointer<SyncWindow> window = new SyncWindow(m_context, m_table, m_context.dialogParent());
    window->exec();
    delete window.data(); // gone already when the main window went while it was open
}

void ItemEditorPanel::addFromDialog(ItemDialog& dialog) {
    Prompter& prompter = m_context.prompter();
    // carriesItem is checked before the texts, so an empty id or name gets this message.
    if (!dialog.carriesItem()) {
        prompter.message(gbk("请输入ID和名称数据"), gbk("错误"), MessageIcon::Error);
        return;
    }
    const auto texts = dialog.texts();
    // When texts() yields nothing this returns without a message of its own.
    if (!texts) return;
    const auto outcome = orvane::addItem(m_table, *texts);
    if (!outcome.done()) {
        tellNotDone(prompter, dialog, outcome, m_table.snapshot()->recordSize(), "添加失败");
        return;
    }
    // addItem puts the record after the last one, so the row gets the next running number: with
    // 120 rows the new row shows "121". The dialog stays open after an add.
    m_list->append(itemRowCells(static_cast<std::size_t>(m_list->rowCount()) + 1, *texts));
    prompter.message(gbk("添加成功"), gbk("信息："), MessageIcon::None);
}

void ItemEditorPanel::modifyFromDialog(ItemDialog& dialog) {
    if (!m_table.snapshot()->isLoaded()) return;
    const auto texts = dialog.texts();
    if (!texts) return;
    // The key is the item as the row shows it, before this change.
    const int row = m_list->selectedRow();
    // Starting at NotFound makes a missing selection report "未找到该物品".
    ItemEditOutcome outcome{ItemEditStatus::NotFound, {}};
    // Cells 1 and 2 of the selected row are passed as its id and name.
    if (row >= 0) outcome = orvane::modifyItem(m_table, m_list->cell(row, 1), m_list->cell(row, 2), *texts);
    if (!outcome.done()) {
        tellNotDone(m_context.prompter(), dialog, outcome, m_table.snapshot()->recordSize(), "修改失败");
        return;
    }
    // Only the 37 field cells are rewritten; cell 0 keeps its running number. Accepting closes the
    // dialog only after a change that went through.
    for (std::size_t k = 0; k < kItemFieldCount; ++k) m_list->setCell(row, static_cast<int>(k) + 1, (*texts)[k]);
    dialog.accept();
}

void ItemEditorPanel::deleteItem() {
    if (!m_table.snapshot()->isLoaded()) return;
    const int row = m_list->selectedRow();
    if (row < 0) return;
    Prompter& prompter = m_context.prompter();
    // Any outcome other than done is reported as not found.
    if (!orvane::deleteItem(m_table, m_list->cell(row, 1), m_list->cell(row, 2)).done()) {
        prompter.message(gbk("未找到该物品,删除失败"), gbk("工具提示"), MessageIcon::Error);
        return;
    }
    m_list->removeRow(row);
    // With no selection, a repeated Delete returns at the row check until a row is chosen again.
    m_list->setSelectedRow(-1);
    prompter.message(gbk("删除成功"), gbk("信息："), MessageIcon::None);
}

void ItemEditorPanel::searchItemList() {
    // With no current entry in the mode box the search uses column 2, the name; a mode text
    // matching neither entry ends the search.
    int column = 2;
    if (m_searchMode->currentIndex() >= 0) {
        const QString mode = m_searchMode->currentText();
        if (mode == ui("ID查找"))
            column = 1;
        else if (mode != ui("名字查找"))
            return;
    }
    // A character GBK cannot hold is in no cell: nothing matches.
    const auto text = fromQ(m_searchText->text());
    if (!text) {
        m_list->setSelectedRow(-1);
        return;
    }
    // The matching and selection are done by searchList on the chosen column.
    m_context.searchList(m_list, *text, column);
}

void ItemEditorPanel::saveItemTable() {
    // One snapshot serves the fault check and the save, so the table written is the one the
    // question was about.
    const auto table = m_table.snapshot();
    if (!table->isLoaded()) return;
    Prompter& prompter = m_context.prompter();
    // Saved, such a table gives a file without what its source lacked: the operator decides.
    if (table->fileFault() != ItemFileFault::None && !prompter.askYesNo(itemFileSaveQuestion(), gbk("工具提示")))
        return;
    // The dialog proposes "_itemtype.dat" with extension "dat".
    const auto path = prompter.saveFile(gbk("保存文件"), ui(kFileFilter), "dat", "_itemtype.dat");
    if (!path) return;
    if (table->saveItemFile(*path))
        prompter.message("OK", gbk("信息："), MessageIcon::None);
    else
        prompter.message(gbk("输出〖 itemtype.dat文件  〗失败！"), gbk("信息："), MessageIcon::None);
}

} // namespace orvane
