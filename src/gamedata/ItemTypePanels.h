#pragma once
// The "物品设置" panel over the item-type table and the "物品品质" panel over the addition table.

#include "gamedata/EditorPanel.h"

namespace orvane {

class ItemTypePanel : public EditorPanel {
    Q_OBJECT
public:
    explicit ItemTypePanel(PanelContext& context, QWidget* parent = nullptr);
};

class ItemAdditionPanel : public EditorPanel {
    Q_OBJECT
public:
    explicit ItemAdditionPanel(PanelContext& context, QWidget* parent = nullptr);
};

} // namespace orvane
