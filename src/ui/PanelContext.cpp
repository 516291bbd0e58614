/*
 * Gives a panel the parts of its main window it may use, by forwarding each call to the window it
 * was built with. It holds no state of its own: the session, journal, settings file and workers
 * are read from the window's state on every call, so a panel always sees what the window holds at
 * that moment.
 */
#include "ui/PanelContext.h"

#include "ui/AppState.h"
#include "ui/MainWindow.h"

namespace orvane {

// Parented to the window, so the context is deleted with the window and the reference it keeps
// does not outlive it.
PanelContext::PanelContext(MainWindow& window) : QObject(&window), m_window(window) {}

Prompter& PanelContext::prompter() const { return m_window.prompter(); }
std::shared_ptr<DatabaseSession> PanelContext::session() const { return m_window.state().session; }
ConnectionSettings PanelContext::connectionSettings() const { return m_window.connectionSettings(); }
std::shared_ptr<Journal> PanelContext::journal() const { return m_window.state().journal; }
std::filesystem::path PanelContext::settingsFile() const { return m_window.state().settingsFile(); }
WorkerPool& PanelContext::workers() const { return m_window.state().workers; }
QWidget* PanelContext::dialogParent() const { return &m_window; }
bool PanelContext::requireConnection() const { return m_window.requireConnection(); }

void PanelContext::searchList(ListView* list, const std::string& text, int column) const {
    m_window.searchList(list, text, column);
}

bool PanelContext::navigate(const QString& pageCaption) const { return m_window.showPage(pageCaption); }

void PanelContext::registerList(ListView* list, const ListRole& role) const { m_window.registerList(list, role); }

} // namespace orvane
