#pragma once
// The page "物价编辑": the operator's view of the client item table. It opens an itemtype.dat into the
// program-wide table, lists every record, searches the list, adds, changes and deletes items through
// the item dialog and saves the table. The panel keeps no data of its own: every change goes to the
// table first and is then mirrored in the list.

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvane {

class ItemDialog;
class ItemTableStore;
class ListView;
class MainWindow;

class ItemEditorPanel : public QWidget {
    Q_OBJECT
public:
    explicit ItemEditorPanel(MainWindow& window, QWidget* parent = nullptr);

    ListView* itemList() const { return m_list; }

    void openItemFile();
    void refreshItemList();
    void editItem();
    void openItemDialog();
    void deleteItem();
    void searchItemList();
    void saveItemTable();

private:
    void addFromDialog(ItemDialog& dialog);
    void modifyFromDialog(ItemDialog& dialog);
    void showLoadedPercent(int percent);

    MainWindow& m_window;
    ItemTableStore& m_table;
    ListView* m_list;
    QComboBox* m_searchMode;
    QLineEdit* m_searchText;
};

// Puts the panel on its page of the main window.
void installItemEditorPanel(MainWindow& window);

} // namespace orvane
