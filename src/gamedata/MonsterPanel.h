#pragma once
// The "怪物设置" panel: the editor panel over the monster-type table.

#include "gamedata/EditorPanel.h"

namespace orvane {

class MonsterPanel : public EditorPanel {
    Q_OBJECT
public:
    explicit MonsterPanel(PanelContext& context, QWidget* parent = nullptr);
};

} // namespace orvane
