#include "ui/MainWindow.h"

#include "clientfiles/ItemEditorPanel.h"

// Every panel that exists takes its page here.

namespace orvane {

void installPanels(MainWindow& window) {
    installItemEditorPanel(window);
}

} // namespace orvane
