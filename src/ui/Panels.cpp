#include "ui/MainWindow.h"

#include "gamedata/MonsterPanel.h"

// Every panel that exists takes its page here.

namespace orvane {

void installPanels(MainWindow& window) {
    window.setPanel(2, new MonsterPanel(window));
}

} // namespace orvane
