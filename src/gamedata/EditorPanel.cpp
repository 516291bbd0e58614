/*
 * Builds a game-data editor screen from an EditorTable and carries out its buttons. The
 * constructor creates the list, the form and the buttons, registers the list with the PanelContext
 * and connects the clicks to read, modify, remove and search. Read runs the table's loader inside
 * the progress window. Modify and Delete send their statements through runOffScreen and come back
 * on the panel with an EditOutcome whose message is shown. Each worker lambda captures the shared
 * table, the session and a copy of the connection settings of the moment; only the lambdas that
 * handle results capture the panel.
 */
#include "gamedata/EditorPanel.h"

#include "core/Gbk.h"
#include "ui/Forms.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"
#include "ui/PanelContext.h"
#include "ui/ProgressWindow.h"
#include "ui/Prompter.h"
#include "ui/ScreenWork.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

// The settings are copied when the load is made, not when it runs. Each row's index, count and
// cells go to the sink, and the sink's answer is what the loader gets back for that row.
ListLoad editorRowsLoad(PanelContext& context, EditorRowsLoader loader) {
    ListLoad load;
    load.produce = [loader = std::move(loader), session = context.session(),
                    settings = context.connectionSettings()](RowSink& sink, const std::atomic<bool>& cancel) {
        return loader(
            *session, settings,
            [&sink](Cells&& cells, const RowProgress& p) { return sink.push(p.index, p.count, std::move(cells)); },
            &cancel);
    };
    return load;
}

EditorPanel::EditorPanel(PanelContext& context, const EditorTable& table, QWidget* parent)
    : QWidget(parent), m_context(context), m_table(std::make_shared<const EditorTable>(table)) {
    const EditorTable& t = *m_table;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    QStringList headings;
    for (const auto& column : t.columns) headings << toQ(column.heading);
    m_list = new ListView(QString::fromUtf8(t.listObjectName), headings, this);
    // Hidden columns stay in the list, so rowCells still yields every cell index that the fields
    // and statements name; only their display is suppressed.
    for (std::size_t c = 0; c < t.columns.size(); ++c)
        if (t.columns[c].hidden) m_list->setColumnHidden(static_cast<int>(c), true);
    outer->addWidget(m_list, 1);

    m_form = std::make_unique<FormBinder>(this, t.fields, context.prompter());
    auto* grid = new QGridLayout();
    m_form->layOut(grid, t.formOrder, t.fieldsPerRow);
    outer->addLayout(grid);

    auto* bottom = new QHBoxLayout();
    QPushButton* readButton = addButton(t.buttons.read, this);
    QPushButton* modifyButton = addButton(t.buttons.modify, this);
    QPushButton* deleteButton = addButton(t.buttons.remove, this);
    QPushButton* addRowButton = addButton(t.buttons.add, this); // shown, but it has nothing to do
    if (readButton) connect(readButton, &QPushButton::clicked, this, &EditorPanel::read);
    if (modifyButton) connect(modifyButton, &QPushButton::clicked, this, &EditorPanel::modify);
    if (deleteButton) connect(deleteButton, &QPushButton::clicked, this, &EditorPanel::remove);
    for (auto* button : {readButton, modifyButton, deleteButton, addRowButton})
        if (button) bottom->addWidget(button);
    bottom->addStretch(1);
    // The search group exists only when the table gives the search button a caption; otherwise
    // m_searchField stays null and no search button can call searchRequested.
    if (!t.buttons.search.caption.empty()) {
        auto* group = new QGroupBox(toQ(t.searchGroupTitle), this);
        auto* row = new QHBoxLayout(group);
        row->setContentsMargins(6, 4, 6, 4);
        m_searchField = new QLineEdit(group);
        m_searchField->setObjectName(QString::fromUtf8(t.searchFieldObjectName));
        m_searchField->setText(toQ(t.searchFieldText));
        row->addWidget(m_searchField, 1);
        auto* b = addButton(t.buttons.search, group);
        connect(b, &QPushButton::clicked, this, &EditorPanel::search);
        row->addWidget(b);
        bottom->addWidget(group);
    }
    outer->addLayout(bottom);

    // The call goes through the virtual picked, so a subclass's override receives the picked row.
    connect(m_list, &ListView::rowPicked, this, [this](int row) { picked(row); });
    ListRole role;
    if (t.selectedRowColour) role.selectedColour = QColor::fromRgb(*t.selectedRowColour);
    role.clearedOnDisconnect = t.resetOnDisconnect;
    role.clearedAfterHostError = t.clearedAfterHostError;
    context.registerList(m_list, role);
    // Only tables that ask for a reset clear their list and disable their after-read buttons again
    // when the connection drops.
    if (t.resetOnDisconnect) connect(&context, &PanelContext::disconnected, this, &EditorPanel::afterDisconnect);
}

// An empty caption means the table has no such button: the answer is null, and every caller checks
// for that. Any button that is not Always starts disabled, but only AfterRead buttons are enabled
// again, by Read.
QPushButton* EditorPanel::addButton(const EditorButton& entry, QWidget* owner) {
    if (entry.caption.empty()) return nullptr;
    auto* button = new QPushButton(toQ(entry.caption), owner);
    button->setObjectName(QString::fromUtf8(entry.objectName));
    if (entry.enabled != EditorButton::Enabled::Always) button->setEnabled(false);
    if (entry.enabled == EditorButton::Enabled::AfterRead) m_waitingButtons.push_back(button);
    return button;
}

void EditorPanel::setWaitingButtonsEnabled(bool enabled) {
    for (auto* b : m_waitingButtons) b->setEnabled(enabled);
}

void EditorPanel::afterDisconnect() {
    m_list->clear();
    setWaitingButtonsEnabled(false);
}

void EditorPanel::show(const std::optional<Message>& message) {
    if (message) m_context.prompter().tell(*message);
}

void EditorPanel::read() {
    if (!m_context.requireConnection()) return;
    // The after-read buttons are enabled before the load runs, so they stay enabled even when the
    // select then fails.
    setWaitingButtonsEnabled(true);

    ProgressLoad load;
    load.title = toQ(m_table->progressTitle);
    load.finalTitle = toQ(m_table->progressDoneTitle);
    load.produce = [table = m_table, session = m_context.session(),
                    settings = m_context.connectionSettings()](RowSink& sink, const std::atomic<bool>& cancel) {
        return loadEditorPackedRows(
            *table, *session, settings,
            [&sink](PackedRow&& row, const RowProgress& p) { return sink.push(p.index, p.count, std::move(row)); },
            &cancel);
    };
    // The progress load returns only when it has finished, and the list then holds whatever rows
    // arrived. A cancelled load therefore also reaches rowsArrived with the rows received so far.
    LoadResult result = runProgressLoad(m_context.dialogParent(), m_context.workers(), m_list, load);
    // A window the operator closed ends the load quietly; a select that could not run is reported.
    if (!result.statementOk && !result.cancelled)
        show(m_table->messages.loadFailed);
    else
        rowsArrived(0, m_list->rowCount());
}

void EditorPanel::rowsArrived(int, int) {}

void EditorPanel::picked(int row) {
    // The row must be inside the list; a stale or negative index leaves the form untouched.
    if (row < 0 || row >= m_list->rowCount()) return;
    const FieldTexts texts = fieldsFromCells(*m_table, m_list->rowCells(row));
    for (std::size_t f = 0; f < m_form->size(); ++f)
        if (m_table->fields[f].cell >= 0) m_form->setText(f, texts[f]);
}

void EditorPanel::modify() {
    if (!m_context.requireConnection()) return;
    std::optional<FieldTexts> texts = m_form->texts();
    // When the form yields no texts, or the table has no update statement, nothing is sent and
    // nothing is shown here.
    if (!texts || !m_table->update) return;
    const int row = m_list->selectedRow();
    const Cells picked = row >= 0 ? m_list->rowCells(row) : Cells{};
    // Depending on the table's key source, the key comes from one of the form's texts or from a
    // cell of the selected row. With no selection and a row key, the answer is nothing and
    // modifyNoRow is shown.
    std::optional<std::string> key = updateKey(*m_table->update, *texts, row >= 0 ? &picked : nullptr);
    if (!key) {
        show(m_table->messages.modifyNoRow);
        return;
    }
    runOffScreen(
        m_context.workers(), this, "modify",
        [table = m_table, session = m_context.session(), settings = m_context.connectionSettings(),
         texts = std::move(*texts),
         key = std::move(*key)] { return updateEditorRow(*table, *session, settings, texts, key); },
        [this](const EditOutcome& outcome) { show(outcome.message); });
}

void EditorPanel::remove() {
    if (!m_context.requireConnection() || !m_table->erase) return;
    // The id is taken from the form's key field, not from the selected row, so whatever the
    // operator typed there is what gets deleted.
    const int keyField = m_table->erase->keyField;
    // A character GBK cannot hold is no digit: such an id is refused like any other non-integer.
    const std::string id = gbkText(m_form->edit(static_cast<std::size_t>(keyField))).value_or("?");
    runOffScreen(
        m_context.workers(), this, "delete",
        [table = m_table, session = m_context.session(), settings = m_context.connectionSettings(), id] {
            return deleteEditorRow(*table, *session, settings, id);
        },
        [this, id](const EditOutcome& outcome) { removed(id, outcome); });
}

void EditorPanel::removed(const std::string& id, const EditOutcome& outcome) {
    if (outcome.ok()) {
        // The list loses the row that was deleted: the selected one when it shows that id (the usual
        // case), otherwise the first row that does. A row that is still in the table stays listed.
        const int keyCell = m_table->fields[static_cast<std::size_t>(m_table->erase->keyField)].cell;
        int row = m_list->selectedRow();
        // sameId compares integers by value, so a cell "007" matches the id "7". When the selected
        // row does not hold the id, the list is searched from the top.
        if (row < 0 || !sameId(m_list->cell(row, keyCell), id)) {
            row = -1;
            for (int r = 0; r < m_list->rowCount() && row < 0; ++r)
                if (sameId(m_list->cell(r, keyCell), id)) row = r;
        }
        // Nothing is picked afterwards: the view would make the next row current and the form would
        // show a monster nobody chose, for a second Delete to remove. The form keeps its texts.
        m_list->setSelectedRow(-1);
        if (row >= 0) m_list->removeRow(row);
    }
    show(outcome.message);
}

void EditorPanel::search() { searchRequested(); }

// By default this delegates to the context's list search over the table's searchColumn.
void EditorPanel::searchRequested() {
    // What cannot be written in GBK is in no cell: no row matches.
    std::optional<std::string> text = gbkText(m_searchField);
    if (!text) {
        m_list->setSelectedRow(-1);
        return;
    }
    m_context.searchList(m_list, *text, m_table->searchColumn);
}

} // namespace orvane
