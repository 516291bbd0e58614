/*
 * Builds the monster panel as a plain editor panel over the monster-type table.
 */
#include "gamedata/MonsterPanel.h"

#include "gamedata/MonsterTypes.h"

namespace orvane {

MonsterPanel::MonsterPanel(PanelContext& context, QWidget* parent) : EditorPanel(context, monsterTypeTable(), parent) {
    setObjectName("MonsterPanel");
}

} // namespace orvane
