#pragma once
// The program's panels, each on its page of the main window with the context it works in.

namespace orvane {

class MainWindow;

void installPanels(MainWindow& window);

} // namespace orvane
