#include "gamedata/MonsterPanel.h"

#include "gamedata/MonsterTypes.h"

namespace orvane {

MonsterPanel::MonsterPanel(MainWindow& window, QWidget* parent) : EditorPanel(window, monsterTypeTable(), parent) {
    setObjectName("MonsterPanel");
}

} // namespace orvane
