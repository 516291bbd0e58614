#include "clientfiles/SyncWindow.h"

#include "clientfiles/ItemTable.h"
#include "core/Gbk.h"
#include "core/PackedRow.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"
#include "ui/PanelContext.h"
#include "ui/Prompter.h"
#include "ui/ScreenWork.h"
#include "ui/Workers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace orvane {

SyncWindow::SyncWindow(PanelContext& context, ItemTableStore& table, QWidget* parent)
    : QDialog(parent), m_context(context), m_table(table) {
    setObjectName("SyncWindow");
    setWindowTitle(ui("同步数据"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout();
    layout->addLayout(top);
    auto* left = new QVBoxLayout();
    top->addLayout(left, 1);
    auto* directions = new QGroupBox(this);
    directions->setObjectName("SyncDirectionGroup");
    auto* directionLayout = new QVBoxLayout(directions);
    m_toClient = new QRadioButton(ui("同步数据库到客户端"), directions);
    m_toClient->setObjectName("SyncToClientOption");
    m_toDatabase = new QRadioButton(ui("同步客户端到数据库"), directions);
    m_toDatabase->setObjectName("SyncToDatabaseOption");
    directionLayout->addWidget(m_toClient);
    directionLayout->addWidget(m_toDatabase);
    left->addWidget(directions);
    auto* warning = new QLabel(ui("注意:同步时将清除客户端在数据库内没有的物品"), this);
    warning->setObjectName("SyncWarningLabel");
    left->addWidget(warning);
    m_start = new QPushButton(ui("开始同步"), this);
    m_start->setObjectName("StartSyncButton");
    m_start->setMinimumSize(88, 72);
    top->addWidget(m_start, 0, Qt::AlignTop);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName("SyncProgressBar");
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    m_percent = new QLabel(this);
    m_percent->setObjectName("SyncPercentLabel");
    layout->addWidget(m_percent);

    // What a run would change, shown before anything does.
    auto* preview = new QGroupBox(ui("同步预览"), this);
    preview->setObjectName("SyncPreviewGroup");
    auto* previewLayout = new QVBoxLayout(preview);
    m_summary = new QLabel(preview);
    m_summary->setObjectName("SyncPreviewSummary");
    m_summary->setWordWrap(true);
    previewLayout->addWidget(m_summary);
    m_preview = new ListView("SyncPreviewList", QStringList(), preview);
    m_preview->setColumns({{ui("ID"), 80}, {ui("名称"), 120}, {ui("改动"), 400}});
    m_preview->header()->setStretchLastSection(true);
    m_preview->setMinimumHeight(160);
    previewLayout->addWidget(m_preview, 1);
    layout->addWidget(preview, 1);

    connect(m_start, &QPushButton::clicked, this, &SyncWindow::startClicked);
    // Room for the preview list of changed items beside the two options and the bar.
    resize(760, 480);
}

SyncWindow::~SyncWindow() {
    // A job of a window that is gone stops after its current item; what it posts is dropped.
    if (m_cancel) m_cancel->store(true);
}

void SyncWindow::setPhase(Phase phase) {
    m_phase = phase;
    const bool idle = phase == Phase::Idle;
    m_start->setEnabled(idle);
    m_toClient->setEnabled(idle);
    m_toDatabase->setEnabled(idle);
}

void SyncWindow::startClicked() {
    if (busy()) return;
    Prompter& prompter = m_context.prompter();
    if (!m_toClient->isChecked() && !m_toDatabase->isChecked()) {
        prompter.message(gbk("请选择数据同步方向"), gbk("信息："), MessageIcon::Information);
        return;
    }
    if (!m_context.requireConnection()) return;
    const SyncDirection direction = m_toClient->isChecked() ? SyncDirection::ToClient : SyncDirection::ToDatabase;

    m_bar->setValue(0);
    m_percent->clear();
    m_preview->clear();
    m_summary->setText(ui("正在读取数据库中的物品......"));
    setPhase(Phase::Planning);

    // What the planning answers: the plan with its preview rows, or the report of a plan that could
    // not be made (nothing runs then, the report only says why).
    struct Planned {
        std::shared_ptr<const SyncPlan> plan;
        std::vector<Cells> rows;
        std::optional<SyncReport> report;
    };
    m_cancel = runOffScreen(
        m_context.workers(), this, "sync",
        [session = m_context.session(), settings = m_context.connectionSettings(), direction,
         table = m_table.snapshot(), &store = m_table](WorkerJob& job) {
            Planned planned;
            planned.plan =
                std::make_shared<const SyncPlan>(planSync(*session, settings, direction, table, &job.cancel()));
            if (planned.plan->end != SyncEnd::Done)
                planned.report = runSync(*planned.plan, store, *session, settings);
            else // the preview's texts are made here, so that a plan of many changes costs the screen nothing
                planned.rows = syncPreviewRows(*planned.plan);
            return planned;
        },
        [this](Planned planned) {
            if (planned.report)
                finish(*planned.report);
            else
                planArrived(std::move(planned.plan), std::move(planned.rows));
        },
        BusyShown::None);
    // The pool takes no more work: the program is closing.
    if (m_cancel->load()) setPhase(Phase::Idle);
}

void SyncWindow::planArrived(std::shared_ptr<const SyncPlan> plan, std::vector<Cells> rows) {
    if (m_phase != Phase::Planning) return;
    const std::string summary = syncPreviewSummary(*plan);
    m_summary->setText(toQ(summary));
    m_preview->appendBatch(std::move(rows));
    // Nothing to write: there is nothing to agree to, and the run only reports.
    if (plan->changes.empty()) {
        run(std::move(plan));
        return;
    }
    setPhase(Phase::Asking);
    const bool yes = m_context.prompter().askYesNo(summary + "\n\n" + gbk("是否开始同步？"), gbk("同步数据"));
    if (m_phase != Phase::Asking) return;
    if (!yes) {
        // The preview stays for the operator to read; nothing was changed.
        m_cancel.reset();
        setPhase(Phase::Idle);
        return;
    }
    run(std::move(plan));
}

void SyncWindow::run(std::shared_ptr<const SyncPlan> plan) {
    setPhase(Phase::Running);
    m_cancel = runOffScreen(
        m_context.workers(), this, "sync",
        [plan, session = m_context.session(), settings = m_context.connectionSettings(), &store = m_table,
         window = this](WorkerJob& job) {
            return runSync(
                *plan, store, *session, settings,
                [&](int percent) { job.post([window, percent] { window->showPercent(percent); }); }, &job.cancel());
        },
        [this](const SyncReport& report) { finish(report); }, BusyShown::None);
    if (m_cancel->load()) setPhase(Phase::Idle);
}

void SyncWindow::showPercent(int percent) {
    m_bar->setValue(percent);
    m_percent->setText(QString::number(percent) + "%");
}

void SyncWindow::finish(const SyncReport& report) {
    if (m_phase == Phase::Idle) return; // closed while the plan was being made: nobody waits for it
    const bool closing = m_phase == Phase::Stopping;
    m_cancel.reset();
    setPhase(Phase::Idle);
    m_context.prompter().tell(syncClosing(report));
    if (closing || report.end == SyncEnd::Done || report.end == SyncEnd::Cancelled) {
        accept();
        return;
    }
    // Nothing could be done (no connection, cq_itemtype unreadable, the table reloaded meanwhile) and
    // nothing changed: the window stays for another try.
    m_summary->clear();
    m_preview->clear();
}

void SyncWindow::reject() {
    switch (m_phase) {
    case Phase::Running:
    case Phase::Stopping:
        // Once the program is closing, no report will come to wait for.
        if (m_context.workers().gate()->isOpen()) {
            if (m_phase == Phase::Running) {
                if (m_cancel) m_cancel->store(true);
                setPhase(Phase::Stopping);
                m_summary->setText(ui("正在停止同步，当前物品处理完后结束......"));
            }
            return;
        }
        break;
    case Phase::Planning:
    case Phase::Asking:
        if (m_cancel) m_cancel->store(true);
        m_cancel.reset();
        break;
    case Phase::Idle: break;
    }
    setPhase(Phase::Idle);
    QDialog::reject();
}

} // namespace orvane
