#include "ui/MainWindow.h"

#include "accounts/CharacterPanel.h"
#include "clientfiles/ItemEditorPanel.h"
#include "gamedata/MonsterPanel.h"

// Every panel that exists takes its page here.

namespace orvane {

void installPanels(MainWindow& window) {
    installCharacterPanel(window);
    window.setPanel(2, new MonsterPanel(window));
    installItemEditorPanel(window);
}

} // namespace orvane
