#pragma once
// The frame every panel lives in: the connection bar, the navigation menu, the pages, the status bar.

#include "db/ConnectRules.h"
#include "db/ConnectionSettings.h"
#include "ui/PanelContext.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace orvane {

struct AppState;
class ListView;
class PanelContext;
class Prompter;
class DialogPrompter;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kPageCount = 16;

    // The prompter may be a test's scripted double; without one the window uses real dialogs.
    MainWindow(AppState& state, Prompter* prompter = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppState& state() { return m_state; }
    Prompter& prompter() { return *m_prompter; }
    // What the panels see of the window.
    PanelContext& context() { return *m_context; }

    // The seven connection texts as the fields hold them now (GBK), with the file's character set.
    ConnectionSettings connectionSettings() const;
    QLineEdit* settingField(SettingKey key) const { return m_fields[static_cast<std::size_t>(key)]; }
    QPushButton* connectButton() const { return m_connectButton; }

    // The connection guard: false, after telling the operator, while the connect button offers to connect.
    bool requireConnection();
    // Selects and scrolls to the first row whose cell in `column` equals the text; no match clears
    // the selection.
    void searchList(ListView* list, const std::string& text, int column = 1);

    void showNavigationItem(int item);
    // Shows the page of that caption through its menu item; false when there is none.
    bool showPage(const QString& caption);
    int currentPage() const;
    QString pageCaption(int page) const;
    QWidget* page(int index) const;
    // A panel takes the place of a page's caption-only placeholder (inside the inner tab page for the
    // pages that have inner pages).
    void setPanel(int page, QWidget* panel);
    QTabWidget* innerPages(int page) const;
    QLabel* loadPercentLabel() const { return m_loadPercent; }
    // A panel's list that the window colours and empties (see ListRole).
    void registerList(ListView* list, const ListRole& role);
    void setStatusText(const QString& text);
    QString statusText() const;

    bool settingsLoaded() const { return m_settingsLoaded; }

    // Whether the window was closed: the program is ending, and nothing new starts.
    bool isClosed() const { return m_shutDown; }

signals:
    void settingsLoadFinished();
    // Once, when the window accepted its close: the program leaves its message loop.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void buildConnectionBar(QWidget* bar);
    void buildPages();
    void startSettingsLoad();
    void onConnectClicked();
    // The connect button's outcome reaches the window: fields, lists, status, caption and message.
    void connectAnswered(const ConnectOutcome& out);
    void clearLists(ConnectOutcome::Lists which);

    AppState& m_state;
    std::unique_ptr<DialogPrompter> m_ownPrompter;
    Prompter* m_prompter;
    PanelContext* m_context = nullptr;
    std::vector<std::pair<QPointer<ListView>, ListRole>> m_lists; // registered by the panels
    std::string m_sqlCharset = "binary";
    unsigned m_readTimeout = kDefaultReadTimeout;
    unsigned m_writeTimeout = kDefaultWriteTimeout;
    std::array<QLineEdit*, 7> m_fields{};
    QPushButton* m_connectButton = nullptr;
    QListWidget* m_navigation = nullptr;
    QStackedWidget* m_pages = nullptr;
    std::array<QWidget*, kPageCount> m_pageWidgets{};
    std::array<QTabWidget*, kPageCount> m_innerPages{};
    QLabel* m_status = nullptr;
    QLabel* m_loadPercent = nullptr;
    bool m_started = false;
    bool m_settingsLoaded = false;
    bool m_shutDown = false;
};

// Runs the message loop until the window is closed, whatever else is open or running then, and
// answers the program's exit status.
int runUntilClosed(MainWindow& window);

// How long a closing program waits for its workers before it lets them go.
inline constexpr std::chrono::milliseconds kShutdownWait{1000};

} // namespace orvane
