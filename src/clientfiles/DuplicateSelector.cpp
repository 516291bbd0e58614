/*
 * Fills a combo box with the VIP entries that match one item id, each item storing the entry's
 * address as its data, and reads that address back for any index.
 */
#include "clientfiles/DuplicateSelector.h"

#include "core/TextNumbers.h"
#include "ui/GbkQt.h"

namespace orvane {

DuplicateSelector::DuplicateSelector(QWidget* parent) : QComboBox(parent) { setObjectName("DuplicateSelector"); }

void DuplicateSelector::fill(const std::vector<GoodsEntry>& vipGoods, std::string_view idText,
                             std::optional<std::size_t> rowAddress) {
    clear();
    for (const auto& entry : vipGoods) {
        // The match is made on text, so idText must have exactly the form decimalText produces.
        const std::string text = decimalText(entry.itemId);
        if (text == idText) addItem(toQ(text), QVariant::fromValue<qulonglong>(entry.address));
    }
    // With no match, the list stays empty and currentIndex is -1, so currentAddress returns
    // nothing.
    if (count() == 0) return;
    setCurrentIndex(0);
    for (int i = 0; rowAddress && i < count(); ++i) {
        if (addressAt(i) != rowAddress) continue;
        setCurrentIndex(i);
        break;
    }
}

std::optional<std::size_t> DuplicateSelector::addressAt(int index) const {
    // An index outside the list, including -1, gives nothing rather than a default address.
    if (index < 0 || index >= count()) return std::nullopt;
    return static_cast<std::size_t>(itemData(index).toULongLong());
}

std::optional<std::size_t> DuplicateSelector::currentAddress() const { return addressAt(currentIndex()); }

} // namespace orvane
