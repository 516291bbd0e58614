#pragma once
// The one list component for every report list: a view over rows of GBK cells. Cells are decoded for
// display only when painted, rows have one height, rows arrive in batches and column widths are set
// from the headings, never measured over the rows, so a list of 200,000 rows fills and scrolls
// without stalls.
//
// Like a data grid, a list sorts by a heading click (ascending, descending, load order), narrows to
// the rows containing a typed text (Ctrl+F), copies the selected rows (Ctrl+C) and exports what it
// shows to a CSV file. The panels never see that: every row number of ListView's own API is the row's
// place in load order, and the "selected row" is the row the operator sees selected.

#include "core/GridRows.h"
#include "core/PackedRow.h"
#include "db/RowLoader.h"
#include "ui/Throttle.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QLineEdit;

namespace orvane {

// One column of a list: its heading, its starting width in pixels (0: as wide as the heading) and
// whether it is hidden. A column is widened to fit the first rows of each fill either way.
struct ColumnSpec {
    QString heading;
    int width = 0;
    bool hidden = false;
};

class Prompter;
class GridHeader;

// Rows in load order, shown sorted by a column or in load order and narrowed by a filter. Qt's side of
// the model (rowCount, index, data) counts rows as shown; cell, setCell, row and removeAt take rows in
// load order.
class GbkRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GbkRowModel(QStringList headings, QObject* parent = nullptr);

    // New headings; a different number of columns starts the model afresh.
    void setHeadings(QStringList headings);
    void setHeading(int column, const QString& heading);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void clear();
    // Empties the model and answers the rows it held.
    std::vector<PackedRow> takeRows();
    int append(Cells cells);
    void appendBatch(std::vector<Cells>&& rows);
    void appendBatch(std::vector<PackedRow>&& rows);
    void removeAt(int row);
    std::string_view cell(int row, int column) const;
    void setCell(int row, int column, std::string text);
    Cells row(int row) const;

    int totalRows() const { return static_cast<int>(m_rows.size()); }
    bool arranged() const { return m_sortColumn >= 0 || m_filtering; }
    int loadRow(int shownRow) const;
    int shownRow(int loadRow) const; // -1 when the filter hides it
    // The rows as shown, as load-order rows.
    RowOrder shownOrder() const;
    std::span<const PackedRow> rows() const { return m_rows; }

    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_sortDescending; }
    // Column -1 shows the load order. The model starts afresh (the caller keeps the selection).
    void setSort(int column, bool descending);
    // Shows only the rows with a cell of `columns` that matches; nothing: every row.
    void setFilter(std::optional<CellFilter> filter, std::vector<std::size_t> columns);

private:
    // Recomputes the shown rows from the sort and the filter (after a change of the rows themselves).
    void rearrange(bool sortAgain);

    QStringList m_headings;
    std::vector<PackedRow> m_rows;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    bool m_filtering = false;
    CellFilter m_filter;
    std::vector<std::size_t> m_filterColumns;
    RowOrder m_sorted; // every row in sorted order; empty in load order
    RowOrder m_shown;  // the rows shown, when arranged
};

class ListView : public QTableView {
    Q_OBJECT
public:
    // objectName is the list's own name; headings are the column captions (UTF-8).
    ListView(const QString& objectName, const QStringList& headings, QWidget* parent = nullptr);

    // Headings, widths and hidden columns all at once; the rows stay when the count stays.
    void setColumns(const std::vector<ColumnSpec>& columns);
    // Fitting the columns to the rows widens none past the list's own width: a list that fits its page
    // at its starting widths keeps fitting it, whatever long texts it shows.
    void setFitWithinWidth(bool on) { m_fitWithinWidth = on; }
    void setHeading(int column, const QString& heading);
    QString heading(int column) const;
    QHeaderView* header() const { return horizontalHeader(); }

    void clear();
    // Empties the list as clear() does and answers its rows, for the caller to let go of elsewhere.
    std::vector<PackedRow> takeRows();
    int append(Cells cells); // answers the new row's index
    void appendBatch(std::vector<Cells>&& rows);
    void appendBatch(std::vector<PackedRow>&& rows);
    void removeRow(int row);
    std::string cell(int row, int column) const;
    void setCell(int row, int column, std::string text);
    Cells rowCells(int row) const { return m_model->row(row); }
    int rowCount() const;
    int columnCount() const;
    int selectedRow() const;      // -1: none
    void setSelectedRow(int row); // -1 clears the selection
    void scrollToRow(int row);
    // The first row from the top whose cell in that column equals the text byte for byte, or -1.
    int findRow(int column, const std::string& text) const;

    // The colour behind the selected row, whose text is then RGB(128, 0, 128). Lists without one draw
    // the selection as every other view does.
    void setSelectedRowColour(const QColor& background);
    std::optional<QColor> selectedRowColour() const { return m_selectedColour; }

    // Grid functions, as the heading clicks, keys and context menu reach them.
    // Column -1: load order.
    void sortBy(int column, Qt::SortOrder order);
    // The filter field shown and given the text (GBK); an empty text shows every row again.
    void filterBy(const std::string& text);
    void clearFilter(); // and hides the field
    int shownRowCount() const { return m_model->rowCount(); }
    // The selected rows (or every row shown) as tab-separated text, in the order shown.
    QString copyText(bool allRows = false) const;
    void copySelection();
    void exportCsv();
    // Copies carry the headings as first line.
    void setCopyWithHeadings(bool on);
    // Where export asks for the file and reports; by default the main window's.
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }

    void doItemsLayout() override;

signals:
    // The operator picked a row (selection changed to a row, or a click on the current one).
    void rowPicked(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class SelectedRowDelegate;
    // Widens the columns to fit the rows [first, rowCount()) while a fill is in its first rows.
    void fitColumns(int first);
    int selectedShownRow() const; // the selected row's place as shown, -1: none
    void headingClicked(int column);
    void showFilterField();
    void applyFilter();
    void updateCount();
    // Runs a change of the shown rows and selects again what was selected, without a new pick.
    template <class Change> void keepSelection(Change&& change);
    // Appends a batch of either kind of row: sorted or filtered lists place the rows and keep the selection.
    template <class Rows> void appendRows(Rows&& rows);
    // The last row the view has room for at its scroll position (there may be fewer rows).
    int lastRowInView() const;
    std::vector<std::size_t> shownColumns() const;
    std::vector<std::string> headingTexts() const;
    Prompter* prompter();

    GbkRowModel* m_model;
    GridHeader* m_header;
    QWidget* m_filterBar = nullptr;
    QLineEdit* m_filterField = nullptr;
    QLabel* m_filterCount = nullptr;
    std::vector<int> m_minimumWidths;
    std::optional<QColor> m_selectedColour;
    Prompter* m_prompter = nullptr;
    bool m_copyHeadings = false;
    bool m_fitWithinWidth = false;
    bool m_rearranging = false;
    // Set while the only change since the last layout is rows appended below a full view.
    bool m_appendedOutOfView = false;
    Throttle m_followRows{100, [this] { updateGeometries(); }}; // the scroll bar follows appended rows
};

// The text colour of a selected row in a coloured list.
inline QColor selectedRowTextColour() { return QColor(128, 0, 128); }

} // namespace orvane
