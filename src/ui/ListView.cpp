#include "ui/ListView.h"

#include "ui/GbkQt.h"

#include <QHeaderView>
#include <QPainter>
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
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GbkRowModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_headings.size(); }

QVariant GbkRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    return toQ(
        std::string(m_rows[static_cast<std::size_t>(index.row())].cell(static_cast<std::size_t>(index.column()))));
}

QVariant GbkRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headings.size())
        return m_headings[section];
    return {};
}

void GbkRowModel::clear() {
    if (m_rows.empty()) return;
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    endResetModel();
}

int GbkRowModel::append(Cells cells) {
    int row = static_cast<int>(m_rows.size());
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
    int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    if (m_rows.empty()) {
        m_rows = std::move(rows);
    } else {
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    endInsertRows();
}

void GbkRowModel::removeAt(int row) {
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

std::string_view GbkRowModel::cell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    return m_rows[static_cast<std::size_t>(row)].cell(static_cast<std::size_t>(column));
}

Cells GbkRowModel::row(int row) const {
    return m_rows[static_cast<std::size_t>(row)].cells(static_cast<std::size_t>(m_headings.size()));
}

void GbkRowModel::setCell(int row, int column, std::string text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    m_rows[static_cast<std::size_t>(row)].setCell(static_cast<std::size_t>(column), text);
    emit dataChanged(index(row, column), index(row, column));
}

namespace {

// Draws the selected row of a coloured list: purple text on the list's own colour; other rows as usual.
class SelectedRowDelegate : public QStyledItemDelegate {
public:
    SelectedRowDelegate(ListView* view, QColor background)
        : QStyledItemDelegate(view), m_view(view), m_bg(background) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // The view's own selection highlight is never drawn; the colour follows the selected row index.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (index.row() == m_view->selectedRow()) {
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

} // namespace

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

} // namespace

ListView::ListView(const QString& objectName, const QStringList& headings, QWidget* parent)
    : QTableView(parent), m_model(new GbkRowModel(headings, this)) {
    setObjectName(objectName);
    setModel(m_model);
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
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    std::vector<ColumnSpec> columns;
    for (const auto& heading : headings) columns.push_back({heading});
    setColumns(columns);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        viewport()->update();
        if (current.isValid()) emit rowPicked(current.row());
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() == selectedRow()) emit rowPicked(index.row());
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
    const int end = std::min(rowCount(), kFitRows);
    if (first >= end) return;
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
        if (width != current) header()->resizeSection(c, width);
    }
}

void ListView::clear() { m_model->clear(); }
int ListView::append(Cells cells) {
    const int row = m_model->append(std::move(cells));
    fitColumns(row);
    return row;
}

void ListView::appendBatch(std::vector<Cells>&& rows) {
    const int first = rowCount();
    m_model->appendBatch(std::move(rows));
    fitColumns(first);
}

void ListView::appendBatch(std::vector<PackedRow>&& rows) {
    const int first = rowCount();
    m_model->appendBatch(std::move(rows));
    fitColumns(first);
}
void ListView::removeRow(int row) { m_model->removeAt(row); }
std::string ListView::cell(int row, int column) const { return std::string(m_model->cell(row, column)); }
void ListView::setCell(int row, int column, std::string text) { m_model->setCell(row, column, std::move(text)); }
int ListView::rowCount() const { return m_model->rowCount(); }
int ListView::columnCount() const { return m_model->columnCount(); }

int ListView::selectedRow() const {
    QModelIndex current = selectionModel()->currentIndex();
    if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), {})) return -1;
    return current.row();
}

void ListView::setSelectedRow(int row) {
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        viewport()->update();
        return;
    }
    selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    viewport()->update();
}

void ListView::scrollToRow(int row) {
    if (row >= 0 && row < rowCount()) scrollTo(m_model->index(row, 0), QAbstractItemView::PositionAtCenter);
}

int ListView::findRow(int column, const std::string& text) const {
    for (int r = 0; r < rowCount(); ++r)
        if (m_model->cell(r, column) == text) return r;
    return -1;
}

void ListView::setSelectedRowColour(const QColor& background) {
    m_selectedColour = background;
    setItemDelegate(new SelectedRowDelegate(this, background));
}

} // namespace orvane
