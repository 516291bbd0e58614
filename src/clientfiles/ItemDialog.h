#pragma once
// The item dialog "物品信息": one window for adding and changing an item, always filled from the row
// selected in the item list. It turns its controls into the 37 texts the item editor works with; the
// panel decides what "添加" and "修改" do with them.

#include "clientfiles/ItemTable.h"
#include "db/RowLoader.h"
#include "ui/Forms.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvane {

class Prompter;

class ItemDialog : public QDialog {
    Q_OBJECT
public:
    // `row` is the selected row's cells (empty when no row is selected).
    ItemDialog(const Cells& row, Prompter& prompter, QWidget* parent = nullptr);

    // The add operation needs the item the dialog was opened on.
    bool carriesItem() const;
    // The 37 texts for the table and the list: the fields as typed, the profession code, the class
    // entry, the class codes and the carried values. Nothing, after telling the operator, when a field
    // holds a character GBK cannot hold.
    std::optional<ItemTexts> texts() const;
    // The caption of the control that edits a field ("等级"), for messages that name it.
    QString fieldLabel(ItemField field) const;

    QPushButton* addButton() const { return m_add; }
    QPushButton* modifyButton() const { return m_modify; }

signals:
    void addClicked();
    void modifyClicked();

private:
    void fill(const Cells& row);

    Prompter& m_prompter;
    std::unique_ptr<FormBinder> m_form; // the edit boxes, the two combo boxes and the carried values
    std::size_t m_carriedId = 0, m_carriedName = 0;
    QPlainTextEdit* m_description = nullptr;
    std::vector<QCheckBox*> m_classBoxes; // in the order of kClassBoxes
    QPushButton* m_add = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orvane
