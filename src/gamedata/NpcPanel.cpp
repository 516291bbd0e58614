/*
 * Builds the NPC page. On the left, the NPC list sits over a reference list that is filled with
 * either drop monsters or goods. On the right are the NPC form with a read-only map box and
 * Modify, the dialogue and action step lists, a read-only line view and the script-entry form.
 * readNpcs loads the NPC list and the map box together. Picking an NPC fills the form and entry at
 * once, then fetches its steps and map off screen and shows them in showDetails. m_mapId and
 * m_mapFound are shared by showNpc, showDetails and fillMaps through selectMap, so the box agrees
 * whichever of the map list or the details arrives last. Modify sends the picked row and the typed
 * texts, then reloads.
 */
#include "gamedata/NpcPanel.h"

#include "core/Gbk.h"
#include "gamedata/EditorPanel.h"
#include "gamedata/NpcScripts.h"
#include "ui/Forms.h"
#include "ui/GbkQt.h"
#include "ui/ListLoad.h"
#include "ui/ListView.h"
#include "ui/PanelContext.h"
#include "ui/Prompter.h"
#include "ui/ScreenWork.h"
#include "ui/Workers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Positions of the two entry fields, in scriptEntryFields' order: name, then id.
enum EntryField : std::size_t { kEntryName, kEntryId };

// Shown through m_entry as {name, id}, matching this order.
std::vector<FormField> scriptEntryFields() {
    return {{gbk("名称:"), "ScriptEntryNameField"}, {gbk("脚本入口ID:"), "ScriptEntryIdField"}};
}

// A list of the page over an editor table's columns, hidden ones included.
ListView* tableList(const EditorTable& table, QWidget* parent) {
    std::vector<ColumnSpec> columns;
    // Hidden columns are created too, so each row keeps every cell and rowCells returns them all.
    for (const auto& c : table.columns) columns.push_back({toQ(c.heading), 0, c.hidden});
    auto* list = new ListView(QString::fromUtf8(table.listObjectName), {}, parent);
    list->setColumns(columns);
    return list;
}

// A list of script steps: the step's action id (hidden) and its text under the heading.
ListView* stepList(const char* objectName, const char* heading, QWidget* parent) {
    auto* list = new ListView(QString::fromUtf8(objectName), {}, parent);
    // Column 0 holds the step's id and is hidden; column 1 holds the text that showLine reads with
    // cell(row, 1).
    list->setColumns({{ui("ID"), 0, true}, {ui(heading), 0, false}});
    list->horizontalHeader()->setStretchLastSection(true);
    return list;
}

void appendSteps(ListView* list, const std::vector<ActionStep>& steps) {
    std::vector<Cells> rows;
    // Each step becomes two cells, id then param, matching stepList's columns.
    for (const auto& step : steps) rows.push_back({step.id, step.param});
    list->appendBatch(std::move(rows));
}

// A load of one of the page's lists on the worker pool; a select that cannot run is reported.
ListLoad listLoad(PanelContext& context, EditorRowsLoader loader, const std::optional<Message>& failed) {
    ListLoad load = editorRowsLoad(context, std::move(loader));
    // The prompter is captured by reference, so the context must outlive the load; failed is
    // copied.
    load.onFinished = [&prompter = context.prompter(), failed](const LoadResult& result) {
        // Speaks only when the select failed and the load was not cancelled, so a load replaced by
        // a newer one stays silent; it also needs a message to exist.
        if (!result.statementOk && !result.cancelled && failed) prompter.tell(*failed);
    };
    return load;
}

} // namespace

NpcPanel::NpcPanel(PanelContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    setObjectName("NpcPanel");
    const EditorTable& table = npcTable();
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    // Left: the NPC list over the reference list, the three loaders below.
    auto* left = new QVBoxLayout();
    m_npcs = tableList(table, this);
    m_references = tableList(dropMonsterTable(), this);
    left->addWidget(m_npcs, 3);
    left->addWidget(m_references, 2);
    auto* loaders = new QHBoxLayout();
    auto* readNpcsButton = new QPushButton(toQ(table.buttons.read.caption), this);
    readNpcsButton->setObjectName(QString::fromUtf8(table.buttons.read.objectName));
    auto* readGoodsButton = pushButton("读取物品列表", "NpcGoodsReadButton", this);
    auto* readMonstersButton = pushButton("读取怪物列表", "NpcMonstersReadButton", this);
    for (auto* b : {readNpcsButton, readGoodsButton, readMonstersButton}) loaders->addWidget(b);
    loaders->addStretch(1);
    left->addLayout(loaders);
    outer->addLayout(left, 3);

    // Right: the edit block over the script view.
    auto* right = new QVBoxLayout();
    auto* npcGroup = new QGroupBox(ui("NPC资料"), this);
    auto* npcGrid = new QGridLayout(npcGroup);
    m_npcFields = std::make_unique<FormBinder>(npcGroup, table.fields, context.prompter());
    // mapRow is the grid row layOut returns. The map label, the map box and Modify go on that row,
    // below the fields.
    const int mapRow = m_npcFields->layOut(npcGrid, table.formOrder, 2);
    m_maps = new QComboBox(npcGroup);
    m_maps->setObjectName("NpcMapBox");
    // The map is shown, not written: the update leaves an NPC on its map.
    m_maps->setEnabled(false);
    auto* mapLabel = new QLabel(ui("所在地图:"), npcGroup);
    mapLabel->setBuddy(m_maps);
    npcGrid->addWidget(mapLabel, mapRow, 0, Qt::AlignRight);
    npcGrid->addWidget(m_maps, mapRow, 1);
    m_modify = new QPushButton(toQ(table.buttons.modify.caption), npcGroup);
    m_modify->setObjectName(QString::fromUtf8(table.buttons.modify.objectName));
    npcGrid->addWidget(m_modify, mapRow, 3);
    right->addWidget(npcGroup);

    auto* scriptGroup = new QGroupBox(ui("脚本修改"), this);
    auto* script = new QVBoxLayout(scriptGroup);
    m_dialogue = stepList("NpcDialogueList", "对话内容", scriptGroup);
    m_actions = stepList("NpcActionList", "动作内容(后面的数字没有把握不要修改)", scriptGroup);
    m_line = new QPlainTextEdit(scriptGroup);
    m_line->setObjectName("ScriptLineField");
    m_line->setReadOnly(true);
    m_line->setMaximumHeight(56);
    script->addWidget(m_dialogue, 4);
    script->addWidget(m_actions, 3);
    script->addWidget(m_line);
    auto* entryGroup = new QGroupBox(ui("动作内容(后面的数字没有把握不要修改)"), scriptGroup);
    auto* entryGrid = new QGridLayout(entryGroup);
    m_entry = std::make_unique<FormBinder>(entryGroup, scriptEntryFields(), context.prompter());
    m_entry->layOut(entryGrid, {}, 2);
    script->addWidget(entryGroup);
    right->addWidget(scriptGroup, 1);
    outer->addLayout(right, 2);

    // All four lists share one role and one colour.
    const ListRole role{QColor::fromRgb(kScriptListColour)};
    for (auto* list : {m_npcs, m_dialogue, m_actions, m_references}) context.registerList(list, role);

    connect(readNpcsButton, &QPushButton::clicked, this, &NpcPanel::readNpcs);
    connect(m_modify, &QPushButton::clicked, this, &NpcPanel::modifyNpc);
    connect(readMonstersButton, &QPushButton::clicked, this, &NpcPanel::readMonsters);
    connect(readGoodsButton, &QPushButton::clicked, this, &NpcPanel::readGoods);
    connect(m_npcs, &ListView::rowPicked, this, &NpcPanel::showNpc);
    auto showLine = [this](ListView* list, ScriptList kind) {
        // Each step list shows its picked step's text in the read-only line, rendered by
        // scriptLineText for that list's kind.
        connect(list, &ListView::rowPicked, this, [this, list, kind](int row) {
            // The bounds check drops picks outside the list, such as -1.
            if (row >= 0 && row < list->rowCount()) setGbkText(m_line, scriptLineText(kind, list->cell(row, 1)));
        });
    };
    showLine(m_dialogue, ScriptList::Dialogue);
    showLine(m_actions, ScriptList::Actions);
    connect(m_references, &ListView::rowPicked, this, [this](int row) {
        if (row < 0 || row >= m_references->rowCount()) return;
        // Picking a monster or a good puts the script entry taken from its row into the entry
        // form.
        const ScriptEntry entry = referenceScriptEntry(m_references->rowCells(row));
        m_entry->show({entry.name, entry.id});
    });
}

NpcPanel::~NpcPanel() = default;

void NpcPanel::readNpcs() {
    // Without a connection nothing is loaded.
    if (!m_context.requireConnection()) return;
    startNpcLoad();
}

void NpcPanel::startNpcLoad() {
    // Cancels the running NPC load first, so two loads never fill the same list.
    if (m_npcLoad) m_npcLoad->cancel();
    m_npcLoad =
        ListLoader::start(m_context.workers(), m_npcs, listLoad(m_context, loadNpcs, npcTable().messages.loadFailed));

    // The map box gets every map once per load; a failure here leaves it as it was, the list's own
    // load says what went wrong.
    runOffScreen(
        m_context.workers(), this, "maps",
        [session = m_context.session(), settings = m_context.connectionSettings()](WorkerJob& job) {
            // Starts engaged with an empty vector, so "no maps" and "no result" stay apart.
            std::optional<std::vector<Cells>> rows(std::in_place);
            LoadResult result = loadMaps(
                *session, settings,
                [&](Cells&& cells, const RowProgress&) {
                    // Returning true keeps the rows coming.
                    rows->push_back(std::move(cells));
                    return true;
                },
                &job.cancel());
            // A failed or cancelled read resets rows, and the callback then leaves the box as it
            // was.
            if (!result.statementOk || result.cancelled) rows.reset();
            return rows;
        },
        [this](const std::optional<std::vector<Cells>>& rows) {
            if (rows) fillMaps(*rows);
        },
        BusyShown::None);
}

void NpcPanel::fillMaps(const std::vector<Cells>& rows) {
    m_maps->clear();
    // Item text is cell 0 and item data is cell 1; selectMap finds the NPC's map by comparing this
    // data with m_mapId.
    for (const auto& row : rows) m_maps->addItem(toQ(row.at(0)), QByteArray::fromStdString(row.at(1)));
    selectMap();
}

void NpcPanel::selectMap() {
    // Shows no map until the details confirm one; findData also gives -1 when no map item has that
    // id.
    m_maps->setCurrentIndex(m_mapFound ? m_maps->findData(QByteArray::fromStdString(m_mapId)) : -1);
}

void NpcPanel::showNpc(int row) {
    if (row < 0 || row >= m_npcs->rowCount()) return;
    const Cells npc = m_npcs->rowCells(row);
    // Clears the old NPC's steps right away; the new ones arrive later from showDetails.
    m_dialogue->clear();
    m_actions->clear();
    m_npcFields->show(fillNpcFields(npc));
    const ScriptEntry entry = npcScriptEntry(npc);
    m_entry->show({entry.name, entry.id});
    // Kept for selectMap, which runs again when the maps or the details arrive.
    m_mapId = npc.at(kNpcMapId);
    // Unconfirmed until the details say the map has a name, so the box shows no map meanwhile.
    m_mapFound = false;
    selectMap();

    // The details of the NPC picked last are the ones shown.
    runOffScreen(
        m_context.workers(), this, "details",
        [npc, session = m_context.session(), settings = m_context.connectionSettings()] {
            return readNpcDetails(*session, settings, npc);
        },
        [this](const NpcDetails& details) { showDetails(details); }, BusyShown::Cursor);
}

void NpcPanel::showDetails(const NpcDetails& details) {
    // Steps are appended to the lists that showNpc cleared.
    appendSteps(m_dialogue, details.dialogue);
    appendSteps(m_actions, details.actions);
    // The map counts as found only when the details carry its name.
    m_mapFound = details.mapName.has_value();
    selectMap();
    // Empty lists would read as an NPC without a script.
    if (!details.statementOk && npcTable().messages.loadFailed)
        m_context.prompter().tell(*npcTable().messages.loadFailed);
}

void NpcPanel::modifyNpc() {
    if (!m_context.requireConnection()) return;
    // With no texts from the form, nothing is sent.
    std::optional<FieldTexts> typed = m_npcFields->texts();
    if (!typed) return;
    const int row = m_npcs->selectedRow();
    // With no row selected, an empty Cells goes along with the typed texts.
    const Cells picked = row >= 0 ? m_npcs->rowCells(row) : Cells{};
    runOffScreen(
        m_context.workers(), this, "modify",
        [picked, typed = *typed, session = m_context.session(), settings = m_context.connectionSettings()] {
            return updateNpc(*session, settings, picked, typed);
        },
        [this](const EditOutcome& outcome) {
            // Each outcome's message, if any, is told before the reload.
            if (outcome.message) m_context.prompter().tell(*outcome.message);
            // Whatever the server did, the list shows the NPCs as they are now.
            if (outcome.status != EditStatus::Refused) startNpcLoad();
        });
}

void NpcPanel::readMonsters() {
    if (!m_context.requireConnection()) return;
    // Drop monsters are loaded into the shared reference list, reporting with that table's load
    // message.
    startReferenceLoad(listLoad(m_context, loadDropMonsters, dropMonsterTable().messages.loadFailed));
}

void NpcPanel::readGoods() {
    if (!m_context.requireConnection()) return;
    // Goods go into the same list, reporting with the goods table's message.
    startReferenceLoad(listLoad(m_context, loadGoods, goodsTable().messages.loadFailed));
}

void NpcPanel::startReferenceLoad(ListLoad load) {
    // Both lists share one view: a load still running would mix its rows into the other's.
    if (m_referenceLoad) m_referenceLoad->cancel();
    // The new load replaces the handle, so the next call cancels this one.
    m_referenceLoad = ListLoader::start(m_context.workers(), m_references, std::move(load));
}

} // namespace orvane
