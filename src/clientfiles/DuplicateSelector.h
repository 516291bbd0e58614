#pragma once
// The shop editor's working list of the VIP entries that carry one item id. The same item may stand in
// the VIP shop several times, under different categories or descriptions, and only the entry's address
// tells them apart: each item shows the id and carries the address, and the current item names the
// entry that modify and delete act on. The operator never sees it.

#include "clientfiles/ShopFile.h"

#include <QComboBox>

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane {

class DuplicateSelector : public QComboBox {
    Q_OBJECT
public:
    explicit DuplicateSelector(QWidget* parent = nullptr);

    // Lists the entries (in file order) whose item id, as decimal text, is `idText`, and makes current
    // the first whose address is `rowAddress`, else the first of all.
    void fill(const std::vector<GoodsEntry>& vipGoods, std::string_view idText, std::optional<std::size_t> rowAddress);
    // The address of the current item; nothing when the list is empty.
    std::optional<std::size_t> currentAddress() const;
    std::optional<std::size_t> addressAt(int index) const;
};

} // namespace orvane
