/*
 * Creates each of the program's panels and places it on its numbered page of the main window, all
 * built on the window's one panel context. The shop, item editor and pet panels also get the
 * program-wide item table from the application state. The shop and item editor additionally get
 * the window's load-percent label and the application folder.
 */
#include "app/Panels.h"

#include "accounts/CharacterPanel.h"
#include "accounts/PetPanel.h"
#include "clientfiles/ItemEditorPanel.h"
#include "clientfiles/ShopPanel.h"
#include "gamedata/AnnouncementPanel.h"
#include "gamedata/DropRulePanel.h"
#include "gamedata/GeneratorPanel.h"
#include "gamedata/ItemTypePanels.h"
#include "gamedata/LotteryPanel.h"
#include "gamedata/MonsterPanel.h"
#include "gamedata/NpcPanel.h"
#include "journal/JournalPanel.h"
#include "maintenance/CleanupPanel.h"
#include "maintenance/ZoneSettingsPanel.h"
#include "ui/AppState.h"
#include "ui/MainWindow.h"

namespace orvane {

void installPanels(MainWindow& window) {
    PanelContext& context = window.context();
    AppState& state = window.state();
    window.setPanel(0, new CharacterPanel(context));
    window.setPanel(1, new DropRulePanel(context));
    window.setPanel(2, new MonsterPanel(context));
    window.setPanel(3, new ItemTypePanel(context));
    window.setPanel(4, new ItemAdditionPanel(context));
    window.setPanel(5, new LotteryPanel(context));
    window.setPanel(6, new GeneratorPanel(context));
    window.setPanel(7, new NpcPanel(context));
    window.setPanel(8, new AnnouncementPanel(context));
    window.setPanel(9, new CleanupPanel(context));
    // The shop and the item editor get the same itemTable and the same load-percent label, so a
    // load started from either panel reports through one label.
    window.setPanel(10, new ShopPanel(context, state.itemTable, window.loadPercentLabel(), state.appDir));
    window.setPanel(11, new ItemEditorPanel(context, state.itemTable, window.loadPercentLabel(), state.appDir));
    window.setPanel(12, new ZoneSettingsPanel(context));
    window.setPanel(13, new PetPanel(context, state.itemTable));
    window.setPanel(15, new JournalPanel(context));
}

} // namespace orvane
