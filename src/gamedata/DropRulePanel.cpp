#include "gamedata/DropRulePanel.h"

#include "core/Gbk.h"
#include "gamedata/EditorPanel.h"
#include "ui/Forms.h"
#include "ui/GbkQt.h"
#include "ui/ListLoad.h"
#include "ui/ListView.h"
#include "ui/PanelContext.h"
#include "ui/Prompter.h"
#include "ui/ScreenWork.h"
#include "ui/Workers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

const QColor kPickerColour(0, 224, 128);
const QColor kSlotColour(255, 128, 192);

std::vector<ColumnSpec> columnSpecs(const std::vector<DropListColumn>& columns, std::vector<int> widths = {}) {
    std::vector<ColumnSpec> specs;
    for (std::size_t c = 0; c < columns.size(); ++c)
        specs.push_back({toQ(columns[c].heading), c < widths.size() ? widths[c] : 0, columns[c].hidden});
    return specs;
}

ListView* makeList(const char* objectName, const std::vector<ColumnSpec>& columns, QWidget* parent) {
    auto* list = new ListView(QString::fromUtf8(objectName), {}, parent);
    list->setColumns(columns);
    return list;
}

std::vector<FormField> dropFields() {
    std::vector<FormField> fields;
    for (const auto& f : dropSettingFields()) fields.push_back({f.caption, f.objectName, -1, FieldKind::ReadOnly});
    return fields;
}

// A list over its search field and button and a row of its own buttons, as each of the rule list and
// the two pickers stands.
struct ListSearch {
    const char* caption;
    const char* fieldName;
    const char* buttonName;
};
QVBoxLayout* searchedList(ListView* list, const ListSearch& search, QLineEdit*& field,
                          const std::function<void()>& onSearch, std::initializer_list<QPushButton*> buttons,
                          QWidget* parent) {
    auto* column = new QVBoxLayout();
    column->addWidget(list, 1);
    // The field and its button stacked: the pickers are narrow, and a button's caption must show whole.
    field = new QLineEdit(parent);
    field->setObjectName(QString::fromUtf8(search.fieldName));
    auto* button = pushButton(search.caption, search.buttonName, parent);
    QObject::connect(button, &QPushButton::clicked, parent, onSearch);
    column->addWidget(field);
    column->addWidget(button);
    auto* below = new QHBoxLayout();
    for (QPushButton* b : buttons) below->addWidget(b);
    column->addLayout(below);
    return column;
}

Message readFailed() { return {gbk("读取失败,请检查数据库！"), gbk("工具提示"), MessageIcon::Error}; }

std::string ruleIdOf(const Cells& rule) {
    return rule.size() > static_cast<std::size_t>(kRuleId) ? rule[kRuleId] : std::string();
}

} // namespace

DropRulePanel::DropRulePanel(PanelContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    setObjectName("DropRulePanel");
    // Four lists side by side, each column's share after the width its cells need.
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(4, 4, 4, 4);

    // The rules, their search and "读取".
    m_rules = makeList("超级列表框4", columnSpecs(dropRuleColumns(), {0, 96}), this);
    auto* read = pushButton("读取", "DropReadButton", this);
    connect(read, &QPushButton::clicked, this, &DropRulePanel::readRules);
    columns->addLayout(searchedList(
                           m_rules, {"搜索怪物", "DropRuleSearchField", "DropRuleSearchButton"}, m_ruleSearch,
                           [this] { search(m_ruleSearch, m_rules); }, {read}, this),
                       16);

    // The slots, the monster's drop settings and the chance.
    auto* middle = new QVBoxLayout();
    m_slotRows = makeList("超级列表框2", columnSpecs(dropSlotColumns(), {36, 56, 100, 36, 48}), this);
    middle->addWidget(m_slotRows, 1);
    auto* dropGroup = new QGroupBox(ui("怪物物品爆率"), this);
    dropGroup->setObjectName("DropSettingsGroup");
    auto* dropGrid = new QGridLayout(dropGroup);
    m_drop = std::make_unique<FormBinder>(dropGroup, dropFields(), context.prompter());
    m_drop->layOut(dropGrid, {}, 2);
    middle->addWidget(dropGroup);
    auto* rateGroup = new QGroupBox(ui("爆率调节"), this);
    rateGroup->setObjectName("DropChanceGroup");
    auto* rateGrid = new QGridLayout(rateGroup);
    m_rate = std::make_unique<FormBinder>(
        rateGroup, std::vector<FormField>{{gbk("当前怪物爆率"), "DropChanceField", -1, FieldKind::Edit}},
        context.prompter());
    m_rate->layOut(rateGrid, {}, 1);
    auto* modify = pushButton("修改", "DropModifyButton", rateGroup);
    connect(modify, &QPushButton::clicked, this, &DropRulePanel::modifyChance);
    rateGrid->addWidget(modify, 0, 2);
    middle->addWidget(rateGroup);
    // Shown as it always was, with nothing to do.
    auto* remove = pushButton("删除怪物爆率", "DropDeleteButton", this);
    remove->setEnabled(false);
    middle->addWidget(remove);
    columns->addLayout(middle, 28);

    // The item picker with its two loads.
    m_items = makeList("超级列表框5", columnSpecs(itemPickerColumns(m_itemMode), {0, 150}), this);
    auto* equipment = pushButton("装备列表", "DropEquipmentListButton", this);
    auto* items = pushButton("物品列表", "DropItemListButton", this);
    connect(equipment, &QPushButton::clicked, this, [this] { loadItemPicker(ItemPickerMode::Equipment); });
    connect(items, &QPushButton::clicked, this, [this] { loadItemPicker(ItemPickerMode::Items); });
    columns->addLayout(searchedList(
                           m_items, {"搜索装备名称", "DropItemSearchField", "DropItemSearchButton"}, m_itemSearch,
                           [this] { search(m_itemSearch, m_items); }, {equipment, items}, this),
                       15);

    // The monster picker.
    m_monsters = makeList("超级列表框6", columnSpecs(monsterPickerColumns(), {0, 90}), this);
    auto* monsters = pushButton("怪物列表", "DropMonsterListButton", this);
    connect(monsters, &QPushButton::clicked, this, &DropRulePanel::loadMonsters);
    columns->addLayout(searchedList(
                           m_monsters, {"搜索怪物名称", "DropMonsterSearchField", "DropMonsterSearchButton"},
                           m_monsterSearch, [this] { search(m_monsterSearch, m_monsters); }, {monsters}, this),
                       11);

    connect(m_rules, &ListView::rowPicked, this, &DropRulePanel::showRule);
    connect(m_slotRows, &QAbstractItemView::doubleClicked, this, [this] { clearSlot(); });
    connect(m_items, &QAbstractItemView::doubleClicked, this, [this] { assignSlot(); });
    for (ListView* list : {m_rules, m_items, m_monsters}) context.registerList(list, {kPickerColour});
    context.registerList(m_slotRows, {kSlotColour});
}

DropRulePanel::~DropRulePanel() = default;

bool DropRulePanel::busy() const {
    return m_ruleLoad || m_itemLoad || m_monsterLoad || m_changeRunning || offScreenWorkRunning(this);
}

void DropRulePanel::tell(const std::optional<Message>& message) {
    if (message) m_context.prompter().tell(*message);
}

Cells DropRulePanel::selectedCells(ListView* list) const {
    const int row = list->selectedRow();
    return row >= 0 ? list->rowCells(row) : Cells{};
}

// ---- Loads --------------------------------------------------------------------------------------------

void DropRulePanel::startLoad(QPointer<ListLoader>& slot, ListView* list, ListLoad load) {
    // A second click starts over: the rows of the first load must not mix with the new ones.
    if (slot) slot->cancel();
    // A list that cannot be read says so: left empty, it would look like a table without rows.
    load.onFinished = [this](const LoadResult& result) {
        if (!result.statementOk && !result.cancelled) tell(readFailed());
    };
    slot = ListLoader::start(m_context.workers(), list, std::move(load));
}

void DropRulePanel::readRules() {
    if (!m_context.requireConnection()) return;
    startRuleLoad();
}

void DropRulePanel::startRuleLoad() { startLoad(m_ruleLoad, m_rules, editorRowsLoad(m_context, loadDropRules)); }

void DropRulePanel::loadItemPicker(ItemPickerMode mode) {
    if (!m_context.requireConnection()) return;
    // The heading tells the operator, and a double click, which list the picker holds.
    m_itemMode = mode;
    m_items->setHeading(kPickerName, toQ(itemPickerHeading(mode)));
    startLoad(m_itemLoad, m_items,
              editorRowsLoad(m_context,
                             mode == ItemPickerMode::Equipment ? orvane::loadEquipmentPicker : orvane::loadItemPicker));
}

void DropRulePanel::loadMonsters() {
    // Emptied even when the guard stops here; a load still running must not refill it.
    if (m_monsterLoad) m_monsterLoad->cancel();
    m_monsters->clear();
    if (!m_context.requireConnection()) return;
    startLoad(m_monsterLoad, m_monsters, editorRowsLoad(m_context, loadMonsterPicker));
}

void DropRulePanel::search(QLineEdit* field, ListView* list) {
    // What cannot be written in GBK is in no cell: no row matches.
    std::optional<std::string> text = gbkText(field);
    if (!text) {
        list->setSelectedRow(-1);
        return;
    }
    // Each list holds the name in its second column.
    m_context.searchList(list, *text, kPickerName);
}

// ---- Showing a rule -----------------------------------------------------------------------------------

void DropRulePanel::showRule(int row) {
    m_slotRows->clear();
    m_slotRule.reset();
    // Only the rule picked last is looked up and shown; an empty pick drops what is still on its way.
    const Cells rule = row >= 0 && row < m_rules->rowCount() ? m_rules->rowCells(row) : Cells{};
    runOffScreen(
        m_context.workers(), this, "rule",
        [rule, session = m_context.session(), settings = m_context.connectionSettings()] {
            return rule.empty() ? std::optional<DropRuleView>() : showDropRule(*session, settings, rule);
        },
        [this, ruleId = rule.empty() ? std::string() : ruleIdOf(rule)](std::optional<DropRuleView> view) {
            if (!view) return;
            m_slotRule = ruleId;
            m_slotRows->appendBatch(std::move(view->slotRows));
            // Settings that could not be read are not left showing another monster's.
            const std::vector<std::string> drop = view->drop.value_or(std::vector<std::string>{});
            for (std::size_t f = 0; f < m_drop->size(); ++f)
                m_drop->setText(f, f < drop.size() ? drop[f] : std::string());
            m_rate->setText(0, view->chance);
            tell(view->problem);
        },
        BusyShown::Cursor);
}

// ---- Changes ------------------------------------------------------------------------------------------

void DropRulePanel::queueChange(Change change) {
    m_changes.push_back(std::move(change));
    if (!m_changeRunning) startNextChange();
}

void DropRulePanel::startNextChange() {
    if (m_changes.empty()) {
        m_changeRunning = false;
        return;
    }
    m_changeRunning = true;
    Change change = std::move(m_changes.front());
    m_changes.pop_front();
    // Changes run one after another in the order they were asked for, and each reports its own outcome.
    runOffScreen(
        m_context.workers(), this, "",
        [change = std::move(change), session = m_context.session(), settings = m_context.connectionSettings()] {
            return change(*session, settings);
        },
        [this](const std::function<void()>& apply) {
            apply();
            startNextChange();
        });
}

void DropRulePanel::applySlotChange(const SlotChange& change, const std::string& ruleId) {
    if (change.outcome.ok()) {
        // The slot row only while the slot list still shows the rule it belongs to.
        const int slotRow = m_slotRows->findRow(kSlotNumber, change.slot[kSlotNumber]);
        if (m_slotRule == ruleId && slotRow >= 0)
            for (int c = kSlotItemId; c < kSlotCellCount; ++c) m_slotRows->setCell(slotRow, c, change.slot[c]);
        // The rule row keeps what its slot holds now, wherever the list has it.
        const int ruleRow = m_rules->findRow(kRuleId, ruleId);
        if (ruleRow >= 0) m_rules->setCell(ruleRow, change.ruleCell, change.ruleText);
    }
    tell(change.outcome.message);
    if (change.reloadRules) startRuleLoad();
}

void DropRulePanel::clearSlot() {
    const Cells rule = selectedCells(m_rules);
    const Cells slot = selectedCells(m_slotRows);
    queueChange([this, rule, slot](DatabaseSession& session, const ConnectionSettings& settings) {
        auto change = std::make_shared<SlotChange>(clearDropSlot(session, settings, rule, slot));
        return [this, change, ruleId = ruleIdOf(rule)] { applySlotChange(*change, ruleId); };
    });
}

void DropRulePanel::assignSlot() {
    const Cells rule = selectedCells(m_rules);
    const Cells slot = selectedCells(m_slotRows);
    const Cells picked = selectedCells(m_items);
    const ItemPickerMode mode = m_itemMode;
    queueChange([this, rule, slot, picked, mode](DatabaseSession& session, const ConnectionSettings& settings) {
        auto change = std::make_shared<SlotChange>(assignDropSlot(session, settings, rule, slot, picked, mode));
        return [this, change, ruleId = ruleIdOf(rule)] { applySlotChange(*change, ruleId); };
    });
}

void DropRulePanel::modifyChance() {
    if (!m_context.requireConnection()) return;
    const std::optional<std::string> typed = m_rate->text(0);
    if (!typed) return;
    const Cells rule = selectedCells(m_rules);
    queueChange([this, rule, typed = *typed](DatabaseSession& session, const ConnectionSettings& settings) {
        auto change = std::make_shared<ChanceChange>(updateDropChance(session, settings, rule, typed));
        return [this, change, ruleId = ruleIdOf(rule)] {
            if (change->outcome.ok()) {
                const int row = m_rules->findRow(kRuleId, ruleId);
                if (row >= 0) m_rules->setCell(row, kRuleChance, change->chance);
            }
            tell(change->outcome.message);
        };
    });
}

} // namespace orvane
