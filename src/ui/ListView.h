#pragma once
// The one list component for every report list: a view over rows of GBK cells. Cells are decoded for
// display only when painted, rows have one height, rows arrive in batches and column widths are set
// from the headings, never measured over the rows, so a list of 200,000 rows fills and scrolls
// without stalls.

#include "core/PackedRow.h"
#include "db/RowLoader.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One column of a list: its heading, its starting width in pixels (0: as wide as the heading) and
// whether it is hidden. A column is widened to fit the first rows of each fill either way.
struct ColumnSpec {
    QString heading;
    int width = 0;
    bool hidden = false;
};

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
    int append(Cells cells);
    void appendBatch(std::vector<Cells>&& rows);
    void appendBatch(std::vector<PackedRow>&& rows);
    void removeAt(int row);
    std::string_view cell(int row, int column) const;
    void setCell(int row, int column, std::string text);
    Cells row(int row) const;

private:
    QStringList m_headings;
    std::vector<PackedRow> m_rows;
};

class ListView : public QTableView {
    Q_OBJECT
public:
    // objectName is the list's own name; headings are the column captions (UTF-8).
    ListView(const QString& objectName, const QStringList& headings, QWidget* parent = nullptr);

    // Headings, widths and hidden columns all at once; the rows stay when the count stays.
    void setColumns(const std::vector<ColumnSpec>& columns);
    void setHeading(int column, const QString& heading);
    QString heading(int column) const;
    QHeaderView* header() const { return horizontalHeader(); }

    void clear();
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

signals:
    // The operator picked a row (selection changed to a row, or a click on the current one).
    void rowPicked(int row);

private:
    // Widens the columns to fit the rows [first, rowCount()) while a fill is in its first rows.
    void fitColumns(int first);

    GbkRowModel* m_model;
    std::vector<int> m_minimumWidths;
    std::optional<QColor> m_selectedColour;
};

// The text colour of a selected row in a coloured list.
inline QColor selectedRowTextColour() { return QColor(128, 0, 128); }

} // namespace orvane
