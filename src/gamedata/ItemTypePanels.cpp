/*
 * Two editor panels, each an EditorPanel over one item table; they differ only in that table and
 * their object name.
 */
#include "gamedata/ItemTypePanels.h"

#include "gamedata/ItemTypes.h"

namespace orvane {

ItemTypePanel::ItemTypePanel(PanelContext& context, QWidget* parent) : EditorPanel(context, itemTypeTable(), parent) {
    setObjectName("ItemTypePanel");
}

ItemAdditionPanel::ItemAdditionPanel(PanelContext& context, QWidget* parent)
    : EditorPanel(context, itemAdditionTable(), parent) {
    setObjectName("ItemAdditionPanel");
}

} // namespace orvane
