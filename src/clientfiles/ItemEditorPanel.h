#pragma once
// The page "物价编辑": the operator's view of the client item table. It opens an itemtype.dat into the
// program-wide table, lists every record, searches the list, adds, changes and deletes items through
// the item dialog and saves the table. The panel keeps no data of its own: every change goes to the
// table first and is then mirrored in the list.

#include <QWidget>

#include <filesystem>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class ItemDialog;
class ItemTableStore;
class ListView;
class PanelContext;

class ItemEditorPanel : public QWidget {
    Q_OBJECT
public:
    // The panel works on the program-wide item table; `percentLabel` is the window's "LoadPercentLabel"
    // and `appDir` the folder the file dialogs start in.
    ItemEditorPanel(PanelContext& context, ItemTableStore& table, QLabel* percentLabel, std::filesystem::path appDir,
                    QWidget* parent = nullptr);

    ListView* itemList() const { return m_list; }

    void openItemFile();
    void refreshItemList();
    void editItem();
    void openItemDialog();
    void deleteItem();
    void searchItemList();
    void saveItemTable();
    void openSyncWindow();

private:
    void addFromDialog(ItemDialog& dialog);
    void modifyFromDialog(ItemDialog& dialog);
    void showLoadedPercent(int percent);

    PanelContext& m_context;
    ItemTableStore& m_table;
    QLabel* m_percentLabel;
    std::filesystem::path m_appDir;
    ListView* m_list;
    QComboBox* m_searchMode;
    QLineEdit* m_searchText;
};

} // namespace orvane
