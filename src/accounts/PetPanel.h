#pragma once
// The page "添加宝宝": the pets of the client's ini\SynTotemPillar.ini, the rows prepared for the pet
// picked, and the game-database connection test that starts the background load of the client's item
// table from the patch folder. A viewer: nothing on this page writes a file or a database.

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QProgressBar;

namespace orvane {

class FormBinder;
class ItemTableStore;
class ListView;
class PanelContext;

class PetPanel : public QWidget {
    Q_OBJECT
public:
    // The connection test loads into the program-wide item table.
    PetPanel(PanelContext& context, ItemTableStore& itemTable, QWidget* parent = nullptr);
    ~PetPanel() override;

    // "读  取".
    void readPets();
    // A row of the pet list was picked.
    void showPreview(int row);
    // "测试数据库连接".
    void testConnection();
    // The answer of the connection test: its message, then the item table of the patch folder.
    void connectionTested(bool connected, const std::string& patchFolder);

    // The background load of the item table is running.
    bool itemLoadRunning() const { return m_itemLoadRunning; }

private:
    PanelContext& m_context;
    ItemTableStore& m_itemTable;
    std::unique_ptr<FormBinder> m_folders; // the official client and the patch folder
    ListView* m_pets;
    ListView* m_preview;
    QLabel* m_count;
    QLabel* m_loadStatus;
    QProgressBar* m_loadProgress;
    bool m_itemLoadRunning = false;
};

} // namespace orvane
