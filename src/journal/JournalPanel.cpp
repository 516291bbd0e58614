/*
 * The journal page: it lists recorded entries newest first, filtered by table and by text, and
 * takes back a chosen one. reload reads the entries and the table list on a worker through
 * runOffScreen, and loaded refills the filter and the list on the UI thread. undoClicked plans the
 * undo on a worker, asks the yes/no question through the job's gate and runs it; undoFinished then
 * reports the result and reloads. m_undoing allows one undo at a time, and m_cancel lets the
 * destructor answer a waiting question No.
 */
#include "journal/JournalPanel.h"

#include "core/Gbk.h"
#include "core/TextNumbers.h"
#include "db/RowLoader.h"
#include "db/SqlEscape.h"
#include "journal/JournaledWrite.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"
#include "ui/PanelContext.h"
#include "ui/Prompter.h"
#include "ui/ScreenWork.h"
#include "ui/Workers.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// What changed comes last: it is the one text that may run long.
enum Column { IdColumn, TimeColumn, DatabaseColumn, TableColumn, KeyColumn, OutcomeColumn, ChangesColumn };

// QDateTime reads the seconds as local time of the machine, so the same entry can show a different
// time on another machine.
std::string timeText(std::time_t when) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(when))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

// Done shows the matched rows, except for a backup, which has no row count; Failed adds the
// recorded error. An undo entry also names what it takes back: Done, matched 3, undoes 12 gives
// "完成，3行（撤销第12条）".
std::string outcomeText(const JournalEntry& e) {
    std::string text;
    switch (e.outcome) {
    case JournalOutcome::Done:
        text = e.kind == JournalKind::Backup ? gbk("完成")
                                             : gbk("完成，") + decimalText(static_cast<int64_t>(e.matched)) + gbk("行");
        break;
    case JournalOutcome::Failed:
        // A backup was made; what failed is the wipe after it, statement by statement.
        text = (e.kind == JournalKind::Backup ? gbk("清理有语句失败：") : gbk("失败：")) + e.error;
        break;
    case JournalOutcome::Pending: text = gbk("结果没有记下"); break;
    case JournalOutcome::Unknown: text = gbk("结果未知：连接在语句发出后断开"); break;
    }
    if (e.undoes) text += gbk("（撤销第") + decimalText(e.undoes) + gbk("条）");
    return text;
}

// The cells follow the Column order, so IdColumn is the cell undoClicked reads back.
Cells entryCells(const JournalEntry& e) {
    return {decimalText(e.id), timeText(e.when), e.place.database, e.table, e.key, outcomeText(e), describeChanges(e)};
}

} // namespace

// error comes from the entries read only; a failed tables read just leaves the filter with fewer
// choices.
struct JournalPanel::Loaded {
    std::vector<Cells> rows;
    bool more = false; // there are older entries than the page shows
    std::vector<std::string> tables;
    std::string error;
};

JournalPanel::JournalPanel(PanelContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    setObjectName("JournalPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(ui("表："), this));
    m_tableFilter = new QComboBox(this);
    m_tableFilter->setObjectName("JournalTableFilter");
    m_tableFilter->setMinimumContentsLength(16);
    // The "all" item carries an empty byte array, which reload turns into an empty filter.table
    // meaning every table. Tables are kept as raw bytes so GBK names reach the filter unchanged.
    m_tableFilter->addItem(ui("全部"), QByteArray());
    filters->addWidget(m_tableFilter);
    filters->addWidget(new QLabel(ui("内容："), this));
    m_textFilter = new QLineEdit(this);
    m_textFilter->setObjectName("JournalTextFilter");
    filters->addWidget(m_textFilter, 1);
    m_reloadButton = new QPushButton(ui("刷新"), this);
    m_reloadButton->setObjectName("JournalReloadButton");
    filters->addWidget(m_reloadButton);
    m_undoButton = new QPushButton(ui("撤销"), this);
    m_undoButton->setObjectName("JournalUndoButton");
    filters->addWidget(m_undoButton);
    layout->addLayout(filters);

    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName("JournalCount");
    layout->addWidget(m_countLabel);

    m_list = new ListView("JournalList",
                          {ui("编号"), ui("时间"), ui("数据库"), ui("表"), ui("键"), ui("结果"), ui("修改内容")}, this);
    m_list->setColumns({{ui("编号"), 50},
                        {ui("时间"), 130},
                        {ui("数据库"), 70},
                        {ui("表"), 110},
                        {ui("键"), 110},
                        {ui("结果"), 110},
                        {ui("修改内容"), 460}});
    layout->addWidget(m_list, 1);

    connect(m_reloadButton, &QPushButton::clicked, this, &JournalPanel::reload);
    connect(m_textFilter, &QLineEdit::returnPressed, this, &JournalPanel::reload);
    // activated fires only on a user's choice, not on the clear, addItem and setCurrentIndex calls
    // in loaded, so refilling the box does not start another reload.
    connect(m_tableFilter, &QComboBox::activated, this, &JournalPanel::reload);
    connect(m_undoButton, &QPushButton::clicked, this, &JournalPanel::undoClicked);
}

JournalPanel::~JournalPanel() {
    // An undo still waiting for its question is answered No.
    if (m_cancel) m_cancel->store(true);
}

// Every showing of the page reads the journal again.
void JournalPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reload();
}

void JournalPanel::reload() {
    JournalFilter filter;
    filter.table = m_tableFilter->currentData().toByteArray().toStdString();
    // fromQ gives nothing when the typed text holds a character GBK cannot write.
    std::optional<std::string> text = fromQ(m_textFilter->text());
    if (!text) {
        // A character GBK has no way to write is in no entry.
        m_list->clear();
        m_countLabel->setText(ui("没有符合条件的记录"));
        return;
    }
    filter.text = std::move(*text);

    // The filters may change while a read runs: the read of the last ones is the one shown.
    runOffScreen(
        m_context.workers(), this, "entries",
        [journal = m_context.journal(), filter] {
            Loaded result;
            // One entry more than is shown is asked for only to learn whether older ones exist: if
            // kShownEntries + 1 come back, more is set and the oldest is dropped.
            std::vector<JournalEntry> entries = journal->entries(filter, kShownEntries + 1, result.error);
            result.more = entries.size() > kShownEntries;
            if (result.more) entries.pop_back();
            result.rows.reserve(entries.size());
            for (const auto& e : entries) result.rows.push_back(entryCells(e));
            std::string tablesError;
            // The tables error is dropped on purpose: the list can still show without the filter
            // choices.
            result.tables = journal->tables(tablesError);
            return result;
        },
        [this](const Loaded& result) { loaded(result); }, BusyShown::Cursor);
}

// This runs on the UI thread with the worker's result; it is the only place the list and the table
// filter are filled.
void JournalPanel::loaded(const Loaded& result) {
    // The table filter offers every table the journal names; the chosen one stays chosen.
    const QByteArray chosen = m_tableFilter->currentData().toByteArray();
    m_tableFilter->clear();
    m_tableFilter->addItem(ui("全部"), QByteArray());
    for (const auto& table : result.tables)
        m_tableFilter->addItem(toQ(table), QByteArray(table.data(), static_cast<qsizetype>(table.size())));
    // A chosen table that the journal no longer names is added back as its own item, so the filter
    // the user set is kept. The empty "all" data is always found at index 0.
    const int index = m_tableFilter->findData(chosen);
    if (index >= 0) {
        m_tableFilter->setCurrentIndex(index);
    } else {
        m_tableFilter->addItem(toQ(chosen.toStdString()), chosen);
        m_tableFilter->setCurrentIndex(m_tableFilter->count() - 1);
    }

    m_list->clear();
    // result is const, so the rows are copied before being moved into the list.
    std::vector<Cells> rows = result.rows;
    const auto count = static_cast<int64_t>(rows.size());
    m_list->appendBatch(std::move(rows));
    std::string status;
    if (!result.error.empty())
        status = gbk("无法读取操作记录：") + result.error;
    else if (result.more)
        status = gbk("显示最新的") + decimalText(count) + gbk("条记录");
    else
        status = gbk("共") + decimalText(count) + gbk("条记录");
    // With journaling off the old entries can still be read, and the count says why no new ones
    // appear.
    if (!m_context.journal()->enabled()) status += gbk("（操作记录已关闭：Journal=0）");
    m_countLabel->setText(toQ(status));
}

void JournalPanel::undoClicked() {
    // Only one undo runs at a time; a click while one waits or runs is ignored.
    if (m_undoing) return;
    const int row = m_list->selectedRow();
    if (row < 0) {
        m_context.prompter().message(gbk("请先选择要撤销的记录"), gbk("工具提示"), MessageIcon::Information);
        return;
    }
    const std::string id = m_list->cell(row, IdColumn);
    // A row without a numeric id, or no usable connection, stops here before the busy state is
    // set.
    if (!isIntegerText(id) || !m_context.requireConnection()) return;

    m_undoing = true;
    updateButtons();
    struct Undone {
        bool ran = false;
        bool ok = false;
        std::string message;
    };
    // The returned flag is kept so the destructor can set it and the pending question is answered
    // No.
    m_cancel = runOffScreen(
        m_context.workers(), this, "undo",
        [journal = m_context.journal(), session = m_context.session(), settings = m_context.connectionSettings(),
         prompter = &m_context.prompter(), entryId = parseInt64Text(id)](WorkerJob& job) {
            Undone undone;
            const UndoPlan plan = planUndo(*journal, *session, settings, entryId);
            if (!plan.refusal.empty()) {
                undone.message = plan.refusal;
            } else if (job.gate().askYesNo(job.receiver(), *prompter, plan.question, gbk("工具提示"), job.cancel())) {
                const UndoOutcome outcome = runUndo(*journal, plan);
                undone.ran = true;
                undone.ok = outcome.ok;
                undone.message = outcome.message;
            }
            return undone;
        },
        [this](const Undone& undone) { undoFinished(undone.ran, undone.ok, undone.message); });
    // When the flag is already set on return, the busy state is cleared here at once rather than
    // waiting for undoFinished.
    if (m_cancel->load()) {
        m_undoing = false;
        updateButtons();
    }
}

void JournalPanel::undoFinished(bool ran, bool ok, const std::string& message) {
    m_undoing = false;
    m_cancel.reset();
    updateButtons();
    // The Error icon is used only for an undo that ran and failed; a refusal from planUndo is
    // shown as information.
    if (!message.empty())
        m_context.prompter().message(message, gbk("工具提示"),
                                     ok || !ran ? MessageIcon::Information : MessageIcon::Error);
    // What the undo wrote is an entry of its own, and a failed one may have written some of its steps.
    if (ran) reload();
}

// Only the undo button follows m_undoing; reload and the filters stay usable while an undo runs.
void JournalPanel::updateButtons() { m_undoButton->setEnabled(!m_undoing); }

} // namespace orvane
