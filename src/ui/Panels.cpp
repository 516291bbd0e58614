#include "accounts/CharacterPanel.h"
#include "ui/MainWindow.h"

// Every panel that exists takes its page here.

namespace orvane {

void installPanels(MainWindow& window) {
    installCharacterPanel(window);
}

} // namespace orvane
