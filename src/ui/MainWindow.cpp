#include "ui/MainWindow.h"

#include "core/Gbk.h"
#include "ui/AppState.h"
#include "ui/Forms.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"
#include "ui/NativeClose.h"
#include "ui/PanelContext.h"
#include "ui/ProgressWindow.h"
#include "ui/Prompter.h"
#include "ui/ScreenWork.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvane {
namespace {

const char* const kPageCaptions[MainWindow::kPageCount] = {
    "账号管理", "爆率设置", "怪物设置", "物品设置", "物品品质", "抽奖设置", "刷怪设置", "NPC脚本",
    "公告设置", "统计清理", "商店物品", "物价编辑", "多区设置", "添加宝宝", "关于工具", "操作记录"};

// The menu's items and the page each shows. The multi-zone page and the journal come last, after the
// pages operators reach most.
struct NavItem {
    const char* text;
    int page;
};
const NavItem kNavigation[] = {{"账号物品", 0},  {"爆率设置", 1},  {"怪物设置", 2},  {"物品设置", 3},
                               {"物品品质", 4},  {"抽奖设置", 5},  {"刷怪设置", 6},  {"NPC脚本", 7},
                               {"公告设置", 8},  {"统计清理", 9},  {"商店物品", 10}, {"物品价格", 11},
                               {"添加宝宝", 13}, {"关于工具", 14}, {"多区设置", 12}, {"操作记录", 15}};

const char* const kAccountInnerPages[] = {"人物管理", "装备管理", "技能管理", "角色物品转移",
                                          "幻兽属性", "幻兽刷星", "军团管理"};

struct SettingFieldSpec {
    SettingKey key;
    int row;
    int column;
};
// First row: AccSQLHost, MsgSQLDA, AccSQLUser; second row: AccSQLPass, AccSQLPort, MsgSQLDC, MsgSQLDB.
const SettingFieldSpec kSettingFields[] = {{SettingKey::AccSQLHost, 0, 0}, {SettingKey::MsgSQLDA, 0, 1},
                                           {SettingKey::AccSQLUser, 0, 2}, {SettingKey::AccSQLPass, 1, 0},
                                           {SettingKey::AccSQLPort, 1, 1}, {SettingKey::MsgSQLDC, 1, 2},
                                           {SettingKey::MsgSQLDB, 1, 3}};

} // namespace

MainWindow::MainWindow(AppState& state, Prompter* prompter, QWidget* parent) : QMainWindow(parent), m_state(state) {
    setObjectName("MainWindow");
    if (!prompter) {
        m_ownPrompter = std::make_unique<DialogPrompter>(this);
        prompter = m_ownPrompter.get();
    }
    m_prompter = prompter;
    m_context = new PanelContext(*this);
    setWindowTitle(ui("Orvane GM 工具"));

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(4, 4, 4, 0);
    auto* bar = new QWidget(central);
    bar->setObjectName("ConnectionBar");
    buildConnectionBar(bar);
    outer->addWidget(bar);

    auto* middle = new QHBoxLayout();
    m_navigation = new QListWidget(central);
    m_navigation->setObjectName("NavigationMenu");
    m_navigation->setFixedWidth(144);
    for (const auto& item : kNavigation) m_navigation->addItem(ui(item.text));
    middle->addWidget(m_navigation);
    m_pages = new QStackedWidget(central);
    m_pages->setObjectName("MainPages");
    m_pages->setMinimumSize(632, 496);
    middle->addWidget(m_pages, 1);
    outer->addLayout(middle, 1);
    setCentralWidget(central);
    buildPages();

    auto* status = new QStatusBar(this);
    status->setObjectName("StatusBar");
    m_status = new QLabel(status);
    m_status->setObjectName("StatusText");
    status->addWidget(m_status, 1);
    m_loadPercent = new QLabel(status);
    m_loadPercent->setObjectName("LoadPercentLabel");
    m_loadPercent->setMinimumSize(40, 24);
    status->addPermanentWidget(m_loadPercent);
    setStatusBar(status);

    connect(m_navigation, &QListWidget::currentRowChanged, this, [this](int item) { showNavigationItem(item); });
    // Keyboard and accessibility tools may select an entry without making it current.
    connect(m_navigation, &QListWidget::itemSelectionChanged, this, [this] {
        const auto chosen = m_navigation->selectedItems();
        if (!chosen.isEmpty()) showNavigationItem(m_navigation->row(chosen.first()));
    });
    m_navigation->setCurrentRow(0);
    // Large enough that the widest panels show their lists and fields whole.
    resize(980, 700);
}

MainWindow::~MainWindow() {
    // Workers stop posting before any widget goes; the current connection closes with the window.
    m_state.workers.shutdown(kShutdownWait);
    m_state.session->closeConnection();
}

void MainWindow::buildConnectionBar(QWidget* bar) {
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(0, 0, 0, 0);
    const ConnectionSettings defaults = ConnectionSettings::defaults();
    for (const auto& entry : kSettingFields) {
        auto* label = new QLabel(QString::fromLatin1(settingKeyName(entry.key)) + ":", bar);
        auto* field = new QLineEdit(toQ(defaults[entry.key]), bar);
        field->setObjectName(QString::fromLatin1(settingKeyName(entry.key)));
        if (entry.key == SettingKey::AccSQLPass) field->setEchoMode(QLineEdit::Password);
        label->setBuddy(field);
        grid->addWidget(label, entry.row, entry.column * 2, Qt::AlignRight);
        grid->addWidget(field, entry.row, entry.column * 2 + 1);
        m_fields[static_cast<std::size_t>(entry.key)] = field;
    }
    m_connectButton = new QPushButton(toQ(connectCaption()), bar);
    m_connectButton->setObjectName("ConnectButton");
    grid->addWidget(m_connectButton, 0, 7);
    connect(m_connectButton, &QPushButton::clicked, this, &MainWindow::onConnectClicked);
}

void MainWindow::buildPages() {
    for (int i = 0; i < kPageCount; ++i) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(QString("Page%1").arg(i));
        page->setProperty("caption", ui(kPageCaptions[i]));
        auto* layout = new QVBoxLayout(page);
        if (i == 0 || i == 9) {
            auto* tabs = new QTabWidget(page);
            tabs->setObjectName(i == 0 ? "AccountPages" : "CleanupPages");
            if (i == 0) {
                for (const char* caption : kAccountInnerPages) tabs->addTab(new QWidget(tabs), ui(caption));
            } else {
                tabs->addTab(new QWidget(tabs), ui("新区清理"));
            }
            for (int t = 0; t < tabs->count(); ++t) {
                auto* inner = new QVBoxLayout(tabs->widget(t));
                inner->setContentsMargins(4, 4, 4, 4);
            }
            layout->addWidget(tabs);
            m_innerPages[static_cast<std::size_t>(i)] = tabs;
        } else {
            // Until its panel exists, a page shows its caption and nothing else.
            auto* caption = new QLabel(ui(kPageCaptions[i]), page);
            caption->setObjectName("PageCaption");
            caption->setAlignment(Qt::AlignCenter);
            layout->addWidget(caption);
        }
        m_pages->addWidget(page);
        m_pageWidgets[static_cast<std::size_t>(i)] = page;
    }
}

void MainWindow::setPanel(int pageIndex, QWidget* panel) {
    if (pageIndex < 0 || pageIndex >= kPageCount) return;
    QWidget* target = m_pageWidgets[static_cast<std::size_t>(pageIndex)];
    if (auto* tabs = m_innerPages[static_cast<std::size_t>(pageIndex)]) target = tabs->widget(0);
    if (auto* placeholder = target->findChild<QLabel*>("PageCaption", Qt::FindDirectChildrenOnly)) delete placeholder;
    panel->setParent(target);
    target->layout()->addWidget(panel);
}

QTabWidget* MainWindow::innerPages(int pageIndex) const {
    if (pageIndex < 0 || pageIndex >= kPageCount) return nullptr;
    return m_innerPages[static_cast<std::size_t>(pageIndex)];
}

void MainWindow::registerList(ListView* list, const ListRole& role) {
    if (role.selectedColour) list->setSelectedRowColour(*role.selectedColour);
    m_lists.push_back({list, role});
}

void MainWindow::showNavigationItem(int item) {
    if (item < 0 || item >= static_cast<int>(std::size(kNavigation))) return;
    if (m_navigation->currentRow() != item) m_navigation->setCurrentRow(item);
    m_pages->setCurrentIndex(kNavigation[item].page);
}

bool MainWindow::showPage(const QString& caption) {
    for (int item = 0; item < static_cast<int>(std::size(kNavigation)); ++item) {
        if (ui(kPageCaptions[kNavigation[item].page]) == caption) {
            showNavigationItem(item);
            return true;
        }
    }
    return false;
}

int MainWindow::currentPage() const { return m_pages->currentIndex(); }

QString MainWindow::pageCaption(int pageIndex) const {
    if (pageIndex < 0 || pageIndex >= kPageCount) return {};
    return m_pageWidgets[static_cast<std::size_t>(pageIndex)]->property("caption").toString();
}

QWidget* MainWindow::page(int index) const {
    if (index < 0 || index >= kPageCount) return nullptr;
    return m_pageWidgets[static_cast<std::size_t>(index)];
}

void MainWindow::setStatusText(const QString& text) { m_status->setText(text); }
QString MainWindow::statusText() const { return m_status->text(); }

ConnectionSettings MainWindow::connectionSettings() const {
    ConnectionSettings settings;
    for (SettingKey key : kAllSettingKeys) {
        auto text = gbkText(settingField(key));
        if (!text) settings.unreadable = true;
        settings[key] = text.value_or(std::string());
    }
    settings.sqlCharset = m_sqlCharset;
    settings.readTimeout = m_readTimeout;
    settings.writeTimeout = m_writeTimeout;
    return settings;
}

bool MainWindow::requireConnection() {
    if (m_connectButton->text() == toQ(connectCaption())) {
        m_prompter->message(gbk("请先连接数据库"), gbk("工具提示"), MessageIcon::Error);
        return false;
    }
    return true;
}

void MainWindow::searchList(ListView* list, const std::string& text, int column) {
    int row = list->findRow(column, text);
    list->setSelectedRow(row);
    if (row >= 0) list->scrollToRow(row);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_started) {
        m_started = true;
        startSettingsLoad();
    }
}

void MainWindow::startSettingsLoad() {
    // The file is read (or created from the fields' defaults) on a worker; the values come back to
    // the fields through the UI thread.
    ConnectionSettings fields;
    for (SettingKey key : kAllSettingKeys) fields[key] = gbkText(settingField(key)).value_or(std::string());
    struct Loaded {
        ConnectionSettings fields;
        bool existed = false;
    };
    runOffScreen(
        m_state.workers, this, "settings",
        [fields, file = m_state.settingsFile()]() mutable {
            const bool existed = loadOrCreateSettings(file, fields);
            return Loaded{fields, existed};
        },
        [this](const Loaded& loaded) {
            if (loaded.existed) {
                for (SettingKey key : kAllSettingKeys) setGbkText(settingField(key), loaded.fields[key]);
            }
            // The character set and the timeouts are the file's alone (no field shows them): read here, once.
            if (!loaded.fields.sqlCharset.empty()) m_sqlCharset = loaded.fields.sqlCharset;
            m_readTimeout = loaded.fields.readTimeout;
            m_writeTimeout = loaded.fields.writeTimeout;
            m_settingsLoaded = true;
            emit settingsLoadFinished();
        },
        BusyShown::None);
}

void MainWindow::onConnectClicked() {
    const std::string caption = fromQ(m_connectButton->text()).value_or(std::string());
    // A field GBK cannot hold is named to the operator (by its label); nothing connects and nothing is
    // written.
    if (caption == connectCaption()) {
        for (SettingKey key : kAllSettingKeys)
            if (!readGbkField(settingField(key), std::string(settingKeyName(key)) + ":", *m_prompter)) return;
    }
    // Connecting waits for the server (up to the connect timeout for a host that does not answer): the
    // window goes on answering meanwhile, and the button shows that it works on it.
    runOffScreen(
        m_state.workers, m_connectButton->parentWidget(), "connect",
        [caption, fields = connectionSettings(), session = m_state.session] {
            return pressConnectButton(caption, fields, *session);
        },
        [this](const ConnectOutcome& out) { connectAnswered(out); });
}

void MainWindow::connectAnswered(const ConnectOutcome& out) {
    if (!out.acted) return;
    writeSettings(m_state.settingsFile(), out.fileWrites);
    if (out.listsToClear != ConnectOutcome::Lists::None) clearLists(out.listsToClear);
    if (out.fieldsEnabled)
        for (auto* field : m_fields) field->setEnabled(*out.fieldsEnabled);
    if (out.status) setStatusText(toQ(*out.status));
    m_connectButton->setText(toQ(out.caption));
    if (out.disableMonsterButtons) emit m_context->disconnected();
    if (!out.message.empty()) m_prompter->message(out.message, gbk("工具提示"), MessageIcon::Error);
}

void MainWindow::clearLists(ConnectOutcome::Lists which) {
    const bool afterHostError = which == ConnectOutcome::Lists::AfterHostError;
    for (const auto& [list, role] : m_lists)
        if (list && (afterHostError ? role.clearedAfterHostError : role.clearedOnDisconnect)) list->clear();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing is always allowed and asks nothing, whatever runs or shows: the running work is stopped,
    // the windows above this one go, and the program leaves its loop.
    event->accept();
    if (m_shutDown) return;
    m_shutDown = true;
    // Statements that wait on the server (a lock, a long delete) are stopped there; everything else
    // sees its cancel flag. Nothing reaches the screens after this, and nothing waits long for a worker.
    stopRunningStatements();
    m_state.workers.shutdown(kShutdownWait);
    // A progress window, a message box or a dialog still open runs a loop of its own: closing it
    // stops its load (a load whose worker was stopped sends no end any more) and ends that loop.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (dialog && dialog->isVisible()) dialog->reject();
    }
    m_state.session->closeConnection();
    emit closed();
}

bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    // Qt drops the desktop's close request while a modal window (a progress window, a message box)
    // blocks this one, and the desktop does not send it again: it is taken here, before that check.
    if (isNativeCloseRequest(eventType, message)) {
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        return true;
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}

int runUntilClosed(MainWindow& window) {
    // Every loop of the thread ends, the nested ones of modal windows included; a window left open
    // (or hidden but open) keeps nothing running.
    QObject::connect(&window, &MainWindow::closed, qApp, [] { QCoreApplication::exit(0); });
    return QCoreApplication::exec();
}

} // namespace orvane
