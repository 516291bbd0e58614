#include "maintenance/CleanupPanel.h"

#include "core/Gbk.h"
#include "ui/GbkQt.h"
#include "ui/PanelContext.h"
#include "ui/Prompter.h"
#include "ui/ScreenWork.h"
#include "ui/Workers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// A box without an action keeps its place on the page and a name for tests; it never decides anything.
QString boxName(const CleanupBox& box, int withoutAction) {
    if (box.option > 0) return QString("CleanupOption%1").arg(box.option);
    return QString("CleanupNoAction%1").arg(withoutAction);
}

// The line as the log field shows it: the field breaks lines itself.
QString shownLine(const std::string& line) {
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return toQ(std::string(text));
}

} // namespace

CleanupPanel::CleanupPanel(PanelContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    setObjectName("CleanupPanel");
    const CleanupPageTexts& texts = cleanupPageTexts();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* groups = new QHBoxLayout;
    groups->addWidget(buildGroup(CleanupGroup::Regular), 3);
    groups->addWidget(buildGroup(CleanupGroup::Special), 2);
    layout->addLayout(groups);

    auto* note = new QLabel(toQ(texts.note), this);
    note->setObjectName("CleanupNote");
    layout->addWidget(note);

    auto* actions = new QHBoxLayout;
    m_cleanupButton = new QPushButton(toQ(texts.button), this);
    m_cleanupButton->setObjectName("CleanupButton");
    actions->addWidget(m_cleanupButton);
    m_backupBox = new QCheckBox(toQ(texts.backupBox), this);
    m_backupBox->setObjectName("CleanupBackupBox");
    m_backupBox->setChecked(true);
    actions->addWidget(m_backupBox);
    int withoutAction = 0;
    for (const CleanupBox& box : cleanupBoxes()) {
        if (box.option == 0) ++withoutAction;
        if (box.group != CleanupGroup::None) continue;
        auto* check = new QCheckBox(toQ(box.caption), this);
        check->setObjectName(boxName(box, withoutAction));
        actions->addWidget(check);
    }
    actions->addStretch(1);
    layout->addLayout(actions);

    m_logView = new QPlainTextEdit(this);
    m_logView->setObjectName("CleanupLog");
    m_logView->setReadOnly(true);
    m_logView->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_logView, 1);

    connect(m_cleanupButton, &QPushButton::clicked, this, &CleanupPanel::cleanupClicked);
}

CleanupPanel::~CleanupPanel() {
    // A run of a page that is gone stops before its next option; its lines have nowhere to go.
    if (m_cancel) m_cancel->store(true);
}

QWidget* CleanupPanel::buildGroup(CleanupGroup group) {
    const CleanupPageTexts& texts = cleanupPageTexts();
    auto* box = new QGroupBox(toQ(group == CleanupGroup::Regular ? texts.regularGroup : texts.specialGroup), this);
    box->setObjectName(group == CleanupGroup::Regular ? "RegularCleanupGroup" : "SpecialCleanupGroup");
    auto* grid = new QGridLayout(box);
    int withoutAction = 0;
    for (const CleanupBox& entry : cleanupBoxes()) {
        if (entry.option == 0) ++withoutAction;
        if (entry.group != group) continue;
        auto* check = new QCheckBox(toQ(entry.caption), box);
        check->setObjectName(boxName(entry, withoutAction));
        grid->addWidget(check, entry.row - 1, entry.column - 1);
        if (entry.option > 0) m_optionBoxes.emplace_back(entry.option, check);
    }
    grid->setRowStretch(grid->rowCount(), 1);
    return box;
}

CleanupRequest CleanupPanel::request() const {
    CleanupRequest request;
    for (const auto& [option, box] : m_optionBoxes)
        if (box->isChecked()) request.options.insert(option);
    request.backup = m_backupBox->isChecked();
    return request;
}

void CleanupPanel::cleanupClicked() {
    if (m_running || !m_context.requireConnection()) return;
    const CleanupRequest wanted = request();
    const ConnectionSettings settings = m_context.connectionSettings();
    // Nothing ticked deletes nothing: there is nothing to ask about.
    if (!wanted.options.empty() && !m_context.prompter().askYesNo(cleanupQuestion(wanted, settings), gbk("工具提示")))
        return;

    m_log.clear();
    m_logView->clear();
    m_running = true;
    m_cleanupButton->setEnabled(false);

    // The run shows its own progress (the log) and its button waits for the end.
    m_cancel = runOffScreen(
        m_context.workers(), this, "cleanup",
        [session = m_context.session(), settings, wanted, panel = this](WorkerJob& job) {
            // Each line travels whole: a window closed in the middle of a run keeps whole lines only.
            return runCleanup(*session, settings, wanted, &job.cancel(),
                              [&](const std::string& line) { job.post([panel, line] { panel->appendLine(line); }); });
        },
        [this](const CleanupResult& result) { finish(result); }, BusyShown::None);
    if (m_cancel->load()) {
        // The pool takes no more work: the program is closing.
        m_running = false;
        m_cleanupButton->setEnabled(true);
    }
}

void CleanupPanel::appendLine(const std::string& line) {
    m_log += line;
    m_logView->appendPlainText(shownLine(line));
}

void CleanupPanel::finish(const CleanupResult& result) {
    m_running = false;
    m_cancel.reset();
    m_cleanupButton->setEnabled(true);
    if (!result.message.empty()) m_context.prompter().message(result.message, gbk("工具提示"), MessageIcon::Error);
}

} // namespace orvane
