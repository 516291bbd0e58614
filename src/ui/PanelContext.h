#pragma once
// What a panel sees of the frame it lives in: the prompter, the session, the connection settings,
// the connection guard, navigation to another page, the workers, and a place to say which of its
// lists the frame colours and empties. Panels get this instead of the whole main window.

#include "db/ConnectionSettings.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace orvane {

class DatabaseSession;
class Journal;
class ListView;
class MainWindow;
class Prompter;
class WorkerPool;

// What a list is to the frame: the colour behind its selected row (none: drawn as every other view),
// and the connect-button outcomes that empty it.
struct ListRole {
    std::optional<QColor> selectedColour;
    bool clearedOnDisconnect = false;
    bool clearedAfterHostError = false;
};

class PanelContext : public QObject {
    Q_OBJECT
public:
    explicit PanelContext(MainWindow& window);

    Prompter& prompter() const;
    // Shared with the workers, which keep their share for as long as they run.
    std::shared_ptr<DatabaseSession> session() const;
    // The seven connection texts as the fields hold them now: read once at the start of an operation.
    ConnectionSettings connectionSettings() const;
    std::filesystem::path settingsFile() const;
    // The change journal of the installation (shared with the workers, like the session).
    std::shared_ptr<Journal> journal() const;
    WorkerPool& workers() const;
    // The window that dialogs and progress windows of a panel belong to.
    QWidget* dialogParent() const;

    // The connection guard: false, after telling the operator, while the connect button offers to connect.
    bool requireConnection() const;
    // Selects and scrolls to the first row whose cell in `column` equals the text; no match clears
    // the selection.
    void searchList(ListView* list, const std::string& text, int column = 1) const;
    // Shows the page of that caption ("物价编辑"); false when there is none.
    bool navigate(const QString& pageCaption) const;

    void registerList(ListView* list, const ListRole& role) const;

signals:
    // After a disconnect: panels reset what waits for their next Read.
    void disconnected();

private:
    MainWindow& m_window;
};

} // namespace orvane
