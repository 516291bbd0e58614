#pragma once
// The panel "商店管理" on the page "商店物品": the client's shop.dat, its shops, and the goods of the shop
// picked, resolved against the client item table that the item editor loads (names and prices come
// from there, not from the shop file). The operator adds, removes, reorders and changes goods, changes
// an item's magic-stone price in the item table, and saves the shop file under a name of his choice.
//
// The goods list is filled by a pass on a worker: it resolves the shop's entries against a snapshot of
// the shop file and of the item table, and hands the rows to the screen in batches. What the pass does
// with VIP rows depends on the loader mode at the moment they arrive: in Full it appends them; once the
// operator has picked a goods row it only refreshes the hidden address cells of the rows already there.

#include "clientfiles/ShopFile.h"

#include <QWidget>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace orvane {

class DuplicateSelector;
class ItemTableStore;
class ListView;
class PanelContext;

class ShopPanel : public QWidget {
    Q_OBJECT
public:
    enum class LoaderMode { Full, AddressesOnly, Idle };

    // `percentLabel` is the window's item-loading percentage, `appDir` the folder of shop.dat.
    ShopPanel(PanelContext& context, ItemTableStore& itemTable, QLabel* percentLabel, std::filesystem::path appDir,
              QWidget* parent = nullptr);
    ~ShopPanel() override;

    // "根目录".
    void loadShopFile();
    // A shop row was picked.
    void shopPicked(int row);
    // A goods row was picked: the operation fields take its values.
    void goodsPicked(int row);
    void addGoods();
    void modifyGoods();
    void deleteGoods();
    void moveGoods(Neighbour direction);
    void saveShopFile();

    LoaderMode loaderMode() const { return m_mode; }
    bool goodsPassRunning() const { return m_passRunning; }
    // The shop file as the panel holds it now.
    std::shared_ptr<const ShopFile> shopFile() const { return m_shops.snapshot(); }

private:
    // One resolved entry on its way to the list: its cells, or none when the item table lacks it.
    struct PassRow {
        std::size_t address = 0;
        int32_t itemId = 0;
        std::optional<std::vector<std::string>> cells;
    };

    void startGoodsPass();
    void stopGoodsPass();
    void beginGoods();
    void takeGoods(bool vip, std::vector<PassRow>& rows);
    void finishGoods(const ShopRowKey& shop, bool vip);
    void endPass();

    std::optional<ShopRowKey> selectedShop() const;
    bool vipSelected() const;
    std::optional<std::string> categoryWord() const;
    void fillDuplicates(int row);
    void showVipEntry(std::optional<std::size_t> address);
    void swapRows(int row, int other);

    PanelContext& m_context;
    ItemTableStore& m_items;
    QLabel* m_percentLabel;
    std::filesystem::path m_appDir;
    ShopFileStore m_shops;

    ListView* m_shopList;
    ListView* m_goodsList;
    QLineEdit* m_id;
    QLineEdit* m_name;
    QLineEdit* m_emoney;
    QLineEdit* m_gold;
    QPlainTextEdit* m_description;
    QCheckBox* m_hot;
    QCheckBox* m_new;
    QButtonGroup* m_categories;
    std::vector<QRadioButton*> m_categoryRadios; // in the order of kGoodsCategories
    QLabel* m_invalidLabel;
    DuplicateSelector* m_duplicates;

    // Written and read on the screen thread only: the pass hands its rows here and they are placed by
    // the mode of the moment they arrive.
    LoaderMode m_mode = LoaderMode::Full;
    bool m_passRunning = false;
    std::shared_ptr<std::atomic<bool>> m_passCancel;
    int m_passRowsDone = 0; // k, the valid entries the pass has met
    InvalidGoods m_invalid;
    bool m_moving = false; // a move sets the selection itself and must not refill the fields
};

} // namespace orvane
