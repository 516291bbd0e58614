#include "ui/ListView.h"

#include "core/FileIO.h"
#include "core/Gbk.h"
#include "core/ProcessMemory.h"
#include "ui/GbkQt.h"
#include "ui/MainWindow.h"
#include "ui/Prompter.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace orvane {

GbkRowModel::GbkRowModel(QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), m_headings(std::move(headings)) {}

void GbkRowModel::setHeadings(QStringList headings) {
    if (headings.size() != m_headings.size()) {
        beginResetModel();
        m_headings = std::move(headings);
        m_sortColumn = -1;
        m_filtering = false;
        m_sorted.clear();
        m_shown.clear();
        endResetModel();
        return;
    }
    m_headings = std::move(headings);
    if (!m_headings.isEmpty()) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_headings.size()) - 1);
}

void GbkRowModel::setHeading(int column, const QString& heading) {
    if (column < 0 || column >= m_headings.size()) return;
    m_headings[column] = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int GbkRowModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(arranged() ? m_shown.size() : m_rows.size());
}

int GbkRowModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_headings.size(); }

QVariant GbkRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const auto row = static_cast<std::size_t>(loadRow(index.row()));
    return toQ(std::string(m_rows[row].cell(static_cast<std::size_t>(index.column()))));
}

QVariant GbkRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headings.size())
        return m_headings[section];
    return {};
}

void GbkRowModel::clear() { takeRows(); }

std::vector<PackedRow> GbkRowModel::takeRows() {
    // A new fill starts in load order and unfiltered: rows then arrive without being sorted in.
    std::vector<PackedRow> rows;
    if (m_rows.empty() && !arranged()) return rows;
    beginResetModel();
    rows.swap(m_rows);
    m_sortColumn = -1;
    m_filtering = false;
    m_sorted = {};
    m_shown = {};
    endResetModel();
    return rows;
}

int GbkRowModel::append(Cells cells) {
    int row = static_cast<int>(m_rows.size());
    if (arranged()) {
        m_rows.emplace_back(cells);
        rearrange(true);
        return row;
    }
    beginInsertRows({}, row, row);
    m_rows.emplace_back(cells);
    endInsertRows();
    return row;
}

void GbkRowModel::appendBatch(std::vector<Cells>&& rows) {
    std::vector<PackedRow> packed;
    packed.reserve(rows.size());
    for (const auto& cells : rows) packed.emplace_back(cells);
    rows.clear();
    appendBatch(std::move(packed));
}

void GbkRowModel::appendBatch(std::vector<PackedRow>&& rows) {
    if (rows.empty()) return;
    if (arranged()) {
        // Rows added to a sorted or filtered list take their places among the others.
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        rearrange(true);
        return;
    }
    int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    if (m_rows.empty() && rows.capacity() >= m_rows.capacity()) {
        m_rows = std::move(rows);
    } else {
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    endInsertRows();
}

void GbkRowModel::removeAt(int row) {
    if (row < 0 || row >= totalRows()) return;
    const int shown = shownRow(row);
    if (shown >= 0) beginRemoveRows({}, shown, shown);
    m_rows.erase(m_rows.begin() + row);
    const auto gone = static_cast<std::uint32_t>(row);
    for (RowOrder* order : {&m_sorted, &m_shown}) {
        std::erase(*order, gone);
        for (auto& r : *order)
            if (r > gone) --r;
    }
    if (shown >= 0) endRemoveRows();
}

std::string_view GbkRowModel::cell(int row, int column) const {
    if (row < 0 || row >= totalRows() || column < 0 || column >= columnCount()) return {};
    return m_rows[static_cast<std::size_t>(row)].cell(static_cast<std::size_t>(column));
}

Cells GbkRowModel::row(int row) const {
    return m_rows[static_cast<std::size_t>(row)].cells(static_cast<std::size_t>(m_headings.size()));
}

void GbkRowModel::setCell(int row, int column, std::string text) {
    if (row < 0 || row >= totalRows() || column < 0 || column >= columnCount()) return;
    m_rows[static_cast<std::size_t>(row)].setCell(static_cast<std::size_t>(column), text);
    // The row stays where it is shown, even when its new text would sort or filter it elsewhere: a
    // row the operator just changed does not jump away from under the selection.
    const int shown = shownRow(row);
    if (shown >= 0) emit dataChanged(index(shown, column), index(shown, column));
}

int GbkRowModel::loadRow(int shownRow) const {
    if (!arranged()) return shownRow;
    if (shownRow < 0 || shownRow >= static_cast<int>(m_shown.size())) return -1;
    return static_cast<int>(m_shown[static_cast<std::size_t>(shownRow)]);
}

int GbkRowModel::shownRow(int loadRow) const {
    if (loadRow < 0 || loadRow >= totalRows()) return -1;
    if (!arranged()) return loadRow;
    const auto at = std::find(m_shown.begin(), m_shown.end(), static_cast<std::uint32_t>(loadRow));
    return at == m_shown.end() ? -1 : static_cast<int>(at - m_shown.begin());
}

RowOrder GbkRowModel::shownOrder() const {
    if (arranged()) return m_shown;
    RowOrder order(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    return order;
}

void GbkRowModel::setSort(int column, bool descending) {
    m_sortColumn = column >= 0 && column < columnCount() ? column : -1;
    m_sortDescending = descending;
    rearrange(true);
}

void GbkRowModel::setFilter(std::optional<CellFilter> filter, std::vector<std::size_t> columns) {
    m_filtering = filter.has_value() && !filter->empty();
    m_filter = m_filtering ? *filter : CellFilter();
    m_filterColumns = std::move(columns);
    rearrange(false);
}

void GbkRowModel::rearrange(bool sortAgain) {
    beginResetModel();
    if (sortAgain)
        m_sorted = m_sortColumn >= 0 ? sortedRows(m_rows, static_cast<std::size_t>(m_sortColumn), m_sortDescending)
                                     : RowOrder{};
    if (m_filtering) {
        m_shown = filterRows(m_rows, m_sorted, m_filterColumns, m_filter);
    } else if (m_sortColumn >= 0) {
        m_shown = m_sorted;
    } else {
        m_shown = {};
    }
    endResetModel();
}

// The heading row, with room above the headings for the filter field while it is shown.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    void setBar(QWidget* bar) {
        m_bar = bar;
        bar->setParent(this);
        placeBar();
    }
    // Makes room for the bar (or takes it back) and tells the table to lay its header out again.
    void showBar(bool on) {
        m_barHeight = on ? m_bar->sizeHint().height() : 0;
        setViewportMargins(0, m_barHeight, 0, 0);
        m_bar->setVisible(on);
        placeBar();
        updateGeometry();
    }
    QSize sizeHint() const override {
        QSize size = QHeaderView::sizeHint();
        size.rheight() += m_barHeight;
        return size;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QHeaderView::resizeEvent(event);
        placeBar();
    }

private:
    void placeBar() {
        if (m_bar) m_bar->setGeometry(0, 0, width(), m_barHeight);
    }
    QWidget* m_bar = nullptr;
    int m_barHeight = 0;
};

// Draws the selected row of a coloured list: purple text on the list's own colour; other rows as usual
// (further rows selected for a copy with the usual highlight).
class SelectedRowDelegate : public QStyledItemDelegate {
public:
    SelectedRowDelegate(ListView* view, QColor background)
        : QStyledItemDelegate(view), m_view(view), m_bg(background) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.state &= ~QStyle::State_HasFocus;
        // The colour follows the selected row; the view's own highlight is not drawn behind it.
        if (index.row() == m_view->selectedShownRow()) {
            opt.state &= ~QStyle::State_Selected;
            painter->fillRect(opt.rect, m_bg);
            opt.backgroundBrush = QBrush(m_bg);
            opt.palette.setColor(QPalette::Text, selectedRowTextColour());
            opt.palette.setColor(QPalette::HighlightedText, selectedRowTextColour());
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    ListView* m_view;
    QColor m_bg;
};

namespace {

QStringList headingsOf(const std::vector<ColumnSpec>& columns) {
    QStringList headings;
    for (const auto& column : columns) headings << column.heading;
    return headings;
}

// A fill's first rows decide the widths; later rows never cost a measurement.
constexpr int kFitRows = 1000;
// A column of long texts (descriptions) is not widened past this by fitting.
constexpr int kMaxFitWidth = 320;
// Cells of the longest byte length measured per column: they stand for the widest.
constexpr int kMeasuredPerColumn = 4;

const char* const kUtf8Filter = "CSV UTF-8 (*.csv)";
const char* const kGbkFilter = "CSV GBK (*.csv)";

} // namespace

ListView::ListView(const QString& objectName, const QStringList& headings, QWidget* parent)
    : QTableView(parent), m_model(new GbkRowModel(headings, this)), m_header(new GridHeader(this)) {
    setObjectName(objectName);
    setHorizontalHeader(m_header);
    setModel(m_model);
    // Anything but rows appended out of view lays the list out and paints it again as usual.
    connect(m_model, &GbkRowModel::modelAboutToBeReset, this, [this] { m_appendedOutOfView = false; });
    connect(m_model, &GbkRowModel::layoutAboutToBeChanged, this, [this] { m_appendedOutOfView = false; });
    connect(m_model, &GbkRowModel::rowsAboutToBeRemoved, this, [this] { m_appendedOutOfView = false; });
    connect(m_model, &GbkRowModel::columnsAboutToBeInserted, this, [this] { m_appendedOutOfView = false; });
    connect(m_model, &GbkRowModel::columnsAboutToBeRemoved, this, [this] { m_appendedOutOfView = false; });
    // A table view keeps no item per row (a tree view lays every row out again after each batch):
    // rows of one fixed height, no row numbers, no grid, as a report list looks.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    // One row is the selected row a panel works on; Shift and Ctrl add rows for a copy.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    std::vector<ColumnSpec> columns;
    for (const auto& heading : headings) columns.push_back({heading});
    setColumns(columns);

    m_filterBar = new QWidget;
    m_filterBar->setObjectName("FilterBar");
    m_filterBar->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(m_filterBar);
    bar->setContentsMargins(2, 2, 6, 2);
    auto* label = new QLabel(ui("筛选:"), m_filterBar);
    m_filterField = new QLineEdit(m_filterBar);
    m_filterField->setObjectName("FilterField");
    m_filterField->setClearButtonEnabled(true);
    label->setBuddy(m_filterField);
    m_filterCount = new QLabel(m_filterBar);
    m_filterCount->setObjectName("FilterCount");
    bar->addWidget(label);
    bar->addWidget(m_filterField, 1);
    bar->addWidget(m_filterCount);
    m_header->setBar(m_filterBar);
    m_header->showBar(false);
    m_filterField->installEventFilter(this);
    connect(m_filterField, &QLineEdit::textChanged, this, [this] { applyFilter(); });

    connect(m_header, &QHeaderView::sectionClicked, this, &ListView::headingClicked);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        viewport()->update();
        if (current.isValid() && !m_rearranging) emit rowPicked(m_model->loadRow(current.row()));
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        const int row = m_model->loadRow(index.row());
        if (row == selectedRow()) emit rowPicked(row);
    });
}

void ListView::setColumns(const std::vector<ColumnSpec>& columns) {
    m_model->setHeadings(headingsOf(columns));
    const QFontMetrics metrics(font());
    m_minimumWidths.assign(columns.size(), 0);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int column = static_cast<int>(c);
        m_minimumWidths[c] =
            columns[c].width > 0 ? columns[c].width : std::max(48, metrics.horizontalAdvance(columns[c].heading) + 24);
        header()->resizeSection(column, m_minimumWidths[c]);
        setColumnHidden(column, columns[c].hidden);
    }
    if (m_model->sortColumn() < 0) header()->setSortIndicatorShown(false);
}

void ListView::setHeading(int column, const QString& heading) {
    if (column < 0 || column >= columnCount()) return;
    m_model->setHeading(column, heading);
    const int needed = std::max(48, QFontMetrics(font()).horizontalAdvance(heading) + 24);
    if (header()->sectionSize(column) < needed) header()->resizeSection(column, needed);
}

QString ListView::heading(int column) const {
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void ListView::fitColumns(int first) {
    // Only a fill in load order: a sorted list shows other rows first than those just added.
    if (m_model->arranged()) return;
    const int end = std::min(rowCount(), kFitRows);
    if (first >= end) return;
    // What the shown columns may still take: the view's width without a horizontal scroll bar, less the
    // vertical one that enough rows bring.
    int room = 0;
    if (m_fitWithinWidth) {
        room = maximumViewportSize().width() - verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < columnCount(); ++c)
            if (!isColumnHidden(c)) room -= header()->sectionSize(c);
    }
    for (int c = 0; c < columnCount(); ++c) {
        if (isColumnHidden(c)) continue;
        std::size_t longest = 0;
        for (int r = first; r < end; ++r) longest = std::max(longest, m_model->cell(r, c).size());
        if (longest == 0) continue;
        const int current = header()->sectionSize(c);
        int width = current;
        int measured = 0;
        for (int r = first; r < end && measured < kMeasuredPerColumn; ++r) {
            if (m_model->cell(r, c).size() != longest) continue;
            ++measured;
            width = std::max(width, std::min(sizeHintForIndex(m_model->index(r, c)).width(), kMaxFitWidth));
        }
        if (m_fitWithinWidth) {
            width = std::min(width, current + std::max(room, 0));
            room -= width - current;
        }
        if (width != current) header()->resizeSection(c, width);
    }
}

void ListView::clear() {
    // A long list's memory goes back to the system with it (the operator disconnected, say).
    constexpr std::size_t kLongList = 10000;
    if (takeRows().size() >= kLongList) giveFreeMemoryBack();
}

std::vector<PackedRow> ListView::takeRows() {
    // A new fill starts in load order without a filter (sorting rows in as they arrive would make a
    // long load slow); the heading and the field say so.
    std::vector<PackedRow> rows = m_model->takeRows();
    header()->setSortIndicatorShown(false);
    if (m_filterBar->isVisible() || !m_filterField->text().isEmpty()) {
        const QSignalBlocker quiet(m_filterField);
        m_filterField->clear();
        m_header->showBar(false);
        updateGeometries();
    }
    return rows;
}

template <class Change> void ListView::keepSelection(Change&& change) {
    // The model starts afresh; the same rows are selected again by their load-order numbers, and the
    // panel is not told of a pick: its form keeps what the operator may have typed.
    const int current = selectedRow();
    std::vector<int> selected;
    for (const QModelIndex& index : selectionModel()->selectedRows()) selected.push_back(m_model->loadRow(index.row()));
    change();
    m_rearranging = true;
    std::vector<int> shown;
    // Many rows selected (Ctrl+A): one pass over the order instead of a search per row.
    std::vector<int> shownOf;
    if (selected.size() > 16) {
        shownOf.assign(static_cast<std::size_t>(m_model->totalRows()), -1);
        for (int s = 0; s < m_model->rowCount(); ++s) shownOf[static_cast<std::size_t>(m_model->loadRow(s))] = s;
    }
    for (int r : selected) {
        const int s = shownOf.empty() ? m_model->shownRow(r) : shownOf[static_cast<std::size_t>(r)];
        if (s >= 0) shown.push_back(s);
    }
    std::sort(shown.begin(), shown.end());
    QItemSelection selection;
    for (std::size_t i = 0; i < shown.size();) {
        std::size_t j = i;
        while (j + 1 < shown.size() && shown[j + 1] == shown[j] + 1) ++j;
        selection.select(m_model->index(shown[i], 0), m_model->index(shown[j], m_model->columnCount() - 1));
        i = j + 1;
    }
    const int currentShown = m_model->shownRow(current);
    if (currentShown >= 0) {
        selectionModel()->setCurrentIndex(m_model->index(currentShown, 0), QItemSelectionModel::NoUpdate);
        scrollTo(m_model->index(currentShown, 0));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_rearranging = false;
    viewport()->update();
}

// Rows added to a sorted or filtered list make the model start afresh; in load order they are
// simply inserted at the end.
int ListView::append(Cells cells) {
    int row = -1;
    if (m_model->arranged())
        keepSelection([&] { row = m_model->append(std::move(cells)); });
    else
        row = m_model->append(std::move(cells));
    fitColumns(row);
    updateCount();
    return row;
}

template <class Rows> void ListView::appendRows(Rows&& rows) {
    const int first = rowCount();
    if (m_model->arranged()) {
        keepSelection([&] { m_model->appendBatch(std::move(rows)); });
    } else {
        // Rows that arrive below a view already full of rows change nothing on screen but the scroll
        // bar: the layout that follows leaves the rows painted as they are (a long load would paint the
        // whole list again for every batch otherwise).
        const bool outOfView = first > 0 && isVisible() && first > lastRowInView();
        m_model->appendBatch(std::move(rows));
        m_appendedOutOfView = outOfView;
    }
    fitColumns(first);
    updateCount();
}

int ListView::lastRowInView() const {
    // Rows have one height and none is hidden: the place follows from the scroll offset alone (asking
    // the row header would make it add up every row's position again after each batch).
    const int height = std::max(1, verticalHeader()->defaultSectionSize());
    return (verticalHeader()->offset() + viewport()->height() - 1) / height;
}

void ListView::doItemsLayout() {
    if (!m_appendedOutOfView) {
        QTableView::doItemsLayout();
        m_followRows.restart();
        return;
    }
    m_appendedOutOfView = false;
    // Only the scroll bar shows that rows came; it follows a long load a few times a second.
    m_followRows.request();
}

void ListView::appendBatch(std::vector<Cells>&& rows) { appendRows(std::move(rows)); }

void ListView::appendBatch(std::vector<PackedRow>&& rows) { appendRows(std::move(rows)); }

void ListView::removeRow(int row) {
    m_model->removeAt(row);
    updateCount();
}

std::string ListView::cell(int row, int column) const { return std::string(m_model->cell(row, column)); }
void ListView::setCell(int row, int column, std::string text) { m_model->setCell(row, column, std::move(text)); }
int ListView::rowCount() const { return m_model->totalRows(); }
int ListView::columnCount() const { return m_model->columnCount(); }

int ListView::selectedShownRow() const {
    QModelIndex current = selectionModel()->currentIndex();
    if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), {})) return -1;
    return current.row();
}

int ListView::selectedRow() const {
    const int shown = selectedShownRow();
    return shown < 0 ? -1 : m_model->loadRow(shown);
}

void ListView::setSelectedRow(int row) {
    const int shown = m_model->shownRow(row);
    if (shown < 0) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        viewport()->update();
        return;
    }
    selectionModel()->setCurrentIndex(m_model->index(shown, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    viewport()->update();
}

void ListView::scrollToRow(int row) {
    const int shown = m_model->shownRow(row);
    if (shown >= 0) scrollTo(m_model->index(shown, 0), QAbstractItemView::PositionAtCenter);
}

int ListView::findRow(int column, const std::string& text) const {
    // From the top as the operator sees the list: the rows shown, in their order.
    for (int shown = 0; shown < m_model->rowCount(); ++shown) {
        const int r = m_model->loadRow(shown);
        if (m_model->cell(r, column) == text) return r;
    }
    return -1;
}

void ListView::setSelectedRowColour(const QColor& background) {
    m_selectedColour = background;
    setItemDelegate(new SelectedRowDelegate(this, background));
}

void ListView::headingClicked(int column) {
    // Ascending, descending, then the load order again.
    if (m_model->sortColumn() != column)
        sortBy(column, Qt::AscendingOrder);
    else if (!m_model->sortDescending())
        sortBy(column, Qt::DescendingOrder);
    else
        sortBy(-1, Qt::AscendingOrder);
}

void ListView::sortBy(int column, Qt::SortOrder order) {
    keepSelection([&] { m_model->setSort(column, order == Qt::DescendingOrder); });
    if (m_model->sortColumn() >= 0) {
        header()->setSortIndicator(m_model->sortColumn(), order);
        header()->setSortIndicatorShown(true);
    } else {
        header()->setSortIndicatorShown(false);
    }
}

std::vector<std::size_t> ListView::shownColumns() const {
    std::vector<std::size_t> columns;
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c)) columns.push_back(static_cast<std::size_t>(c));
    return columns;
}

std::vector<std::string> ListView::headingTexts() const {
    std::vector<std::string> texts;
    for (int c = 0; c < columnCount(); ++c) texts.push_back(fromQ(heading(c)).value_or(std::string()));
    return texts;
}

void ListView::showFilterField() {
    if (!m_filterBar->isVisible()) {
        m_header->showBar(true);
        updateGeometries();
    }
    m_filterField->setFocus(Qt::ShortcutFocusReason);
    m_filterField->selectAll();
}

void ListView::filterBy(const std::string& text) {
    showFilterField();
    m_filterField->setText(toQ(text)); // applies it
}

void ListView::clearFilter() {
    m_filterField->clear();
    m_header->showBar(false);
    updateGeometries();
    setFocus(Qt::OtherFocusReason);
}

void ListView::applyFilter() {
    const QString typed = m_filterField->text();
    std::optional<CellFilter> filter;
    if (!typed.isEmpty()) {
        // A character GBK cannot hold is in no cell.
        const auto text = fromQ(typed);
        filter = text ? CellFilter(*text) : CellFilter::matchingNothing();
    }
    keepSelection([&] { m_model->setFilter(filter, shownColumns()); });
    updateCount();
}

void ListView::updateCount() {
    if (!m_model->arranged() || m_filterField->text().isEmpty()) {
        m_filterCount->clear();
        return;
    }
    m_filterCount->setText(ui("显示 %1 / %2 行").arg(m_model->rowCount()).arg(m_model->totalRows()));
}

bool ListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_filterField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            clearFilter();
            return true;
        }
        // Down from the field goes to the rows.
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            setFocus(Qt::OtherFocusReason);
            if (selectedRow() < 0 && m_model->rowCount() > 0) setSelectedRow(m_model->loadRow(0));
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void ListView::keyPressEvent(QKeyEvent* event) {
    // The view's own Ctrl+C would copy one cell.
    if (event == QKeySequence::Copy) {
        copySelection();
        return;
    }
    if (event == QKeySequence::Find) {
        showFilterField();
        return;
    }
    if (event->key() == Qt::Key_Escape && (m_filterBar->isVisible() || !m_filterField->text().isEmpty())) {
        clearFilter();
        return;
    }
    QTableView::keyPressEvent(event);
}

QString ListView::copyText(bool allRows) const {
    RowOrder order;
    if (allRows) {
        order = m_model->shownOrder();
    } else {
        std::vector<int> shown;
        for (const QModelIndex& index : selectionModel()->selectedRows()) shown.push_back(index.row());
        std::sort(shown.begin(), shown.end());
        for (int s : shown) order.push_back(static_cast<std::uint32_t>(m_model->loadRow(s)));
    }
    const auto columns = shownColumns();
    const std::string text = delimitedText(m_model->rows(), order, columns,
                                           m_copyHeadings ? headingTexts() : std::vector<std::string>{}, '\t', "\n");
    return toQ(text);
}

void ListView::copySelection() {
    if (selectionModel()->selectedRows().isEmpty()) return;
    QGuiApplication::clipboard()->setText(copyText());
}

void ListView::setCopyWithHeadings(bool on) { m_copyHeadings = on; }

Prompter* ListView::prompter() {
    if (m_prompter) return m_prompter;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* window = qobject_cast<MainWindow*>(w)) return &window->prompter();
    return nullptr;
}

void ListView::exportCsv() {
    Prompter* asked = prompter();
    DialogPrompter own(this);
    Prompter& p = asked ? *asked : own;
    QString chosen;
    const auto path = p.saveFile(gbk("导出为CSV"), ui(kUtf8Filter) + ";;" + ui(kGbkFilter), "csv",
                                 pathFromQ(objectName() + ".csv"), &chosen);
    if (!path) return;
    const CsvEncoding encoding = chosen == ui(kGbkFilter) ? CsvEncoding::Gbk : CsvEncoding::Utf8WithBom;
    const std::string bytes = csvFile(m_model->rows(), m_model->shownOrder(), shownColumns(), headingTexts(), encoding);
    // Written beside the target and renamed over it: a failed write leaves no half file.
    if (!writeFileAtomically(*path, bytes)) {
        p.message(gbk("导出失败，文件没有写入：") + fromQ(pathToQ(*path)).value_or(std::string()), gbk("工具提示"),
                  MessageIcon::Error);
        return;
    }
    p.message(gbk("导出成功"), gbk("信息："), MessageIcon::None);
}

void ListView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(ui("复制"), this, &ListView::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(!selectionModel()->selectedRows().isEmpty());
    QAction* headings = menu.addAction(ui("复制时带标题"));
    headings->setCheckable(true);
    headings->setChecked(m_copyHeadings);
    connect(headings, &QAction::toggled, this, &ListView::setCopyWithHeadings);
    QAction* find = menu.addAction(ui("筛选…"), this, &ListView::showFilterField);
    find->setShortcut(QKeySequence::Find);
    menu.addSeparator();
    menu.addAction(ui("导出为CSV…"), this, &ListView::exportCsv);
    menu.exec(event->globalPos());
}

} // namespace orvane
