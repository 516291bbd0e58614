/*
 * Supplies the data side of the drop-rule page: the selects and column maps behind the rule list
 * and the three pickers, the look-up that turns one rule row into its slot rows and monster
 * settings, and the UPDATEs that clear or fill a slot or change a chance. Every loader goes
 * through loadFiltered, where a filter may drop a row or rewrite its cells before the row is cut
 * to the list's width. showDropRule runs the item look-up and then the settings look-up on one
 * connection of its own. Each change first checks the rule id, the slot number and the pick, and
 * refuses with a message when one is missing. It then sends one UPDATE keyed by the rule id
 * through the shared editor operation. When that matches, it answers what the screen should show.
 */
#include "gamedata/DropRules.h"

#include "core/Gbk.h"

#include <algorithm>
#include <limits>

namespace orvane {

// The joined row holds the columns of both tables, so the rule cells are read by column name, not
// by position.
const char* const kDropRuleSelect =
    "select * from  cq_dropitemrule,cq_monstertype where cq_dropitemrule.group_id=cq_monstertype.id";
const char* const kEquipmentPickerSelect = "select * from cq_itemtype order by id ";
const char* const kItemPickerSelect = "select * from cq_itemtype order by id";
const char* const kMonsterPickerSelect = "select * from cq_monstertype  order by id";

namespace {

const std::string& tip() { return gbk("工具提示"); }

Message note(const char* utf8) { return {gbk(utf8), tip(), MessageIcon::None}; }

// A missing or negative index yields a reference to one static empty string, so callers can hold a
// const reference without copying, and an absent cell reads as "".
const std::string& cellOf(const Cells& cells, int index) {
    static const std::string none;
    return index >= 0 && static_cast<std::size_t>(index) < cells.size() ? cells[static_cast<std::size_t>(index)] : none;
}

// The item id a slot cell holds; nothing for an empty slot (0 or no text) or a text that is no id.
std::optional<int64_t> slotItemId(std::string_view text) {
    // "1001" gives 1001, while "-5" passes this test and is then turned away as not positive.
    if (!isIntegerText(text)) return std::nullopt;
    int64_t id = fieldToInt64(text);
    if (id <= 0) return std::nullopt;
    return id;
}

// ---- Loading ----------------------------------------------------------------------------------------

// Keeps a row (possibly rewriting its cells) or leaves it out.
using RowFilter = std::function<bool(Cells&)>;

// The column after a picker row's three cells: what the picker leaves rows out by.
constexpr std::size_t kFilterCell = 3;

// Runs a select on its own connection; each row's cells are cut to `width` after the filter has seen
// the extra columns it needs.
LoadResult loadFiltered(DatabaseSession& session, const ConnectionSettings& settings, SettingKey host,
                        const char* select, const std::vector<CellColumn>& columns, std::size_t width,
                        const RowFilter& keep, const EditorRowHandler& onRow, const std::atomic<bool>* cancel) {
    // Counts only the rows the filter kept, while the progress below is still measured over every
    // row the select returned.
    uint64_t delivered = 0;
    LoadResult result = loadRows(
        session, settings, host, SettingKey::MsgSQLDB, select, columns,
        [&](uint64_t i, uint64_t n, Cells&& cells) {
            // A refused row answers true, as a taken row may, so leaving a row out never ends the
            // load.
            if (keep && !keep(cells)) return true;
            // The cut comes after the filter because the equipment filter reads the fourth cell,
            // which the list never shows.
            cells.resize(width);
            ++delivered;
            return onRow(std::move(cells), RowProgress{i, n, progressPercent(i, n)});
        },
        cancel);
    result.delivered = delivered;
    return result;
}

// Cells are addressed by position everywhere else, so this order must stay in step with the kRule
// indices: group id, monster name, the kDropSlotCount item columns, three empty cells, chance,
// then id.
std::vector<CellColumn> ruleCellColumns() {
    std::vector<CellColumn> c;
    c.push_back({"group_id", CellKind::Text});
    c.push_back({"name", CellKind::Text});
    for (int slot = 0; slot < kDropSlotCount; ++slot) c.push_back({"item" + std::to_string(slot), CellKind::Integer64});
    // Cells 17 to 19 are kept empty: no result column has an empty name.
    for (int spare = 0; spare < 3; ++spare) c.push_back({"", CellKind::Text});
    c.push_back({"chance", CellKind::Text});
    // The first `id` of the joined row is the rule's own.
    c.push_back({"id", CellKind::Integer64});
    return c;
}

struct ProfessionName {
    int64_t code;
    const char* name;
};
// Shared by the equipment filter, the slot's profession text and assignedSlotCells. A code not
// listed here gets no name and no suffix.
constexpr ProfessionName kProfessions[] = {{20, "战士"}, {10, "法师"}, {30, "异能者"}};

// A name "Blade" with code 20 becomes "Blade(" followed by the GBK name and ")"; assignedSlotCells
// strips exactly this form again.
std::string equipmentSuffix(std::string_view name) { return "(" + std::string(name) + ")"; }

// ---- Changes ----------------------------------------------------------------------------------------

struct ChangeMessages {
    EditorMessages update; // modified, modifyFailed, modifyMissing
    Message noSlot;
};

Message pickRuleFirst() { return note("请先在左边选择一个怪物！"); }

EditorMessages updateMessages(const char* done, const char* failed, const char* missing) {
    EditorMessages m;
    m.modified = note(done);
    m.modifyFailed = note(failed);
    m.modifyMissing = note(missing);
    return m;
}

// Built once on first use and handed out by reference, so SlotChange values copy from one shared
// set.
const ChangeMessages& clearMessages() {
    static const ChangeMessages m{updateMessages("删除爆率成功", "删除爆率失败", "删除爆率失败,没有找到该怪物爆率！"),
                                  note("请先选择要删除的物品编号！")};
    return m;
}

const ChangeMessages& assignMessages() {
    static const ChangeMessages m{updateMessages("修改爆率成功", "修改爆率失败", "修改爆率失败,没有找到该怪物爆率！"),
                                  note("请先选择要修改的物品编号！")};
    return m;
}

const EditorMessages& chanceMessages() {
    static const EditorMessages m = updateMessages("修改成功", "修改失败", "修改失败,没有找到该怪物爆率！");
    return m;
}

// One column of one rule, written through the shared editor operation: the value is field 0, the rule
// id field 1.
EditorTable ruleColumnUpdate(std::string column, const EditorMessages& messages) {
    EditorTable t;
    UpdateStatement u;
    u.table = "cq_dropitemrule";
    u.assignments = {{std::move(column), 0}};
    u.keyColumn = "id";
    u.key = {KeySource::From::Field, 1};
    t.update = std::move(u);
    t.modify = {SettingKey::MsgSQLDA, SettingKey::MsgSQLDB};
    t.messages = messages;
    return t;
}

// Screen slots count from 1 and columns from 0: slot 1 writes item0, slot 15 writes item14.
std::string slotColumn(int slot) { return "item" + std::to_string(slot - 1); }

// A refusal carries only its outcome and message, so applySlotChange touches no row and does not
// reload the rules.
SlotChange refused(const Message& message) { return {{EditStatus::Refused, message}, {}, -1, {}, false}; }

// Sends the slot's UPDATE and, when it matched the rule, says what the two rows show from now on.
SlotChange writeSlot(DatabaseSession& session, const ConnectionSettings& settings, const std::string& ruleId, int slot,
                     Cells shown, const ChangeMessages& messages, bool reloadRules) {
    SlotChange change;
    // The UPDATE writes the slot's item id cell. For a cleared slot that cell is "0".
    change.outcome = updateEditorRow(ruleColumnUpdate(slotColumn(slot), messages.update), session, settings,
                                     {shown[kSlotItemId], ruleId}, ruleId);
    // On failure only the outcome goes back, and the two rows keep what they showed.
    if (!change.outcome.ok()) return change;
    // Slot 3 maps to the rule cell kRuleFirstSlot + 2, the one loaded from item2.
    change.ruleCell = kRuleFirstSlot + slot - 1;
    change.ruleText = shown[kSlotItemId];
    change.slot = std::move(shown);
    change.reloadRules = reloadRules;
    return change;
}

// ---- Showing a rule ---------------------------------------------------------------------------------

// Runs a select on the connection and hands each row's cells over; false when it could not run.
bool selectRows(DatabaseSession& session, const ConnectionPtr& connection, const std::string& sql,
                const std::vector<CellColumn>& columns, const std::function<void(Cells&&)>& onRow) {
    // Answers false when the statement or its result fails. A select that returns no rows still
    // answers true without calling onRow.
    if (!DatabaseSession::execute(connection, sql)) return false;
    ResultPtr result = session.storeResult(connection);
    if (!result) return false;
    for (uint64_t i = 0; i < DatabaseSession::rowCount(result); ++i) {
        onRow(readCells(result, columns));
        // readCells takes the current row, so the cursor moves on only after that row's cells are
        // handed over.
        DatabaseSession::nextRow(result);
    }
    session.freeResult(result);
    return true;
}

// A listed code gives its name. Slot 3 with code 0 shows "0", slot 1 with code 0 shows nothing,
// and an unlisted code such as 40 shows nothing in any slot.
std::string slotProfession(int slot, int64_t code) {
    for (const auto& p : kProfessions)
        if (p.code == code) return gbk(p.name);
    // Six of the slots have always shown the code 0 itself; the others leave the cell empty.
    constexpr int kShowsZero[] = {2, 3, 4, 5, 14, 15};
    if (code == 0 && std::find(std::begin(kShowsZero), std::end(kShowsZero), slot) != std::end(kShowsZero)) return "0";
    return {};
}

} // namespace

// ---- Lists ------------------------------------------------------------------------------------------

const std::vector<DropListColumn>& dropRuleColumns() {
    static const std::vector<DropListColumn> columns = [] {
        // Every cell starts hidden. The group id and chance get headings but stay hidden, and only
        // the monster name and the rule id are shown.
        std::vector<DropListColumn> c(kRuleCellCount, DropListColumn{"", true});
        c[kRuleGroupId].heading = gbk("    怪物列表");
        c[kRuleMonsterName] = {gbk("怪物列表"), false};
        c[kRuleChance].heading = gbk("爆率");
        c[kRuleId] = {"id", false};
        return c;
    }();
    return columns;
}

const std::vector<DropListColumn>& dropSlotColumns() {
    static const std::vector<DropListColumn> columns = {
        {gbk("编号")}, {gbk("物品ID")}, {gbk("物品名称")}, {gbk("等级")}, {gbk("职业")}};
    return columns;
}

const std::string& itemPickerHeading(ItemPickerMode mode) {
    return gbk(mode == ItemPickerMode::Equipment ? "装备列表" : "物品列表");
}

// Any text other than the equipment heading, the empty one included, is taken as the item list.
ItemPickerMode itemPickerModeOf(std::string_view heading) {
    return heading == itemPickerHeading(ItemPickerMode::Equipment) ? ItemPickerMode::Equipment : ItemPickerMode::Items;
}

const std::vector<DropListColumn>& itemPickerColumns(ItemPickerMode mode) {
    auto make = [](ItemPickerMode m) {
        // The three columns are id, name and level, the positions kPickerId, kPickerName and
        // kPickerLevel read. The filter column kFilterCell comes after them and is cut off.
        return std::vector<DropListColumn>{{"", true}, {itemPickerHeading(m)}, {gbk("等级"), true}};
    };
    static const std::vector<DropListColumn> equipment = make(ItemPickerMode::Equipment);
    static const std::vector<DropListColumn> items = make(ItemPickerMode::Items);
    return mode == ItemPickerMode::Equipment ? equipment : items;
}

const std::vector<DropListColumn>& monsterPickerColumns() {
    static const std::vector<DropListColumn> columns = {{"", true}, {gbk("怪物列表")}};
    return columns;
}

const std::vector<DropSettingField>& dropSettingFields() {
    // The order here sets both the order of the columns showDropRule reads and the order in which
    // the panel's form fields receive them.
    static const std::vector<DropSettingField> fields = {
        {gbk("掉物品规则"), "DropMoneyMinField", "drop_money_min"},
        {gbk("掉钱最大值"), "DropMoneyMaxField", "drop_money_max"},
        {gbk("掉物品概率"), "DropItemChanceField", "drop_item_chance"},
        {gbk("物品概率一"), "ExplodeItemChance1Field", "explode_item_chance1"},
        {gbk("物品概率三"), "ExplodeItemChance3Field", "explode_item_chance3"},
        {gbk("掉钱最小值"), "DropItemRuleField", "drop_item_rule"},
        {gbk("掉钱最小值"), "DropMoneyChanceField", "drop_money_chance"},
        {gbk("物品概率二"), "DropEggCoeField", "drop_egg_coe"},
    };
    return fields;
}

// ---- Loaders ----------------------------------------------------------------------------------------

LoadResult loadDropRules(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                         const std::atomic<bool>* cancel) {
    // No filter, and each row is cut to kRuleCellCount. The columns are built once and reused by
    // later loads.
    static const std::vector<CellColumn> columns = ruleCellColumns();
    return loadFiltered(session, settings, SettingKey::AccSQLHost, kDropRuleSelect, columns, kRuleCellCount, {}, onRow,
                        cancel);
}

LoadResult loadEquipmentPicker(DatabaseSession& session, const ConnectionSettings& settings,
                               const EditorRowHandler& onRow, const std::atomic<bool>* cancel) {
    static const std::vector<CellColumn> columns = {
        {"id", CellKind::Integer64}, {"name", CellKind::Text}, {"level", CellKind::Integer}, {"req_profession"}};
    const RowFilter keep = [](Cells& cells) {
        const std::string& code = cells[kFilterCell];
        // Any code other than "0" is kept. A listed code also gets its profession suffix, and an
        // unlisted one keeps its bare name.
        if (code == "0") return false; // no profession: not equipment
        for (const auto& p : kProfessions)
            if (code == std::to_string(p.code)) cells[kPickerName] += equipmentSuffix(gbk(p.name));
        return true;
    };
    return loadFiltered(session, settings, SettingKey::AccSQLHost, kEquipmentPickerSelect, columns, kFilterCell, keep,
                        onRow, cancel);
}

LoadResult loadItemPicker(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                          const std::atomic<bool>* cancel) {
    static const std::vector<CellColumn> columns = {
        {"id", CellKind::Integer64}, {"name"}, {"req_level"}, {"id_action"}};
    // Only the exact text "0" drops a row; an empty cell is kept.
    const RowFilter keep = [](Cells& cells) { return cells[kFilterCell] != "0"; }; // no script: not an item
    return loadFiltered(session, settings, SettingKey::AccSQLHost, kItemPickerSelect, columns, kFilterCell, keep, onRow,
                        cancel);
}

LoadResult loadMonsterPicker(DatabaseSession& session, const ConnectionSettings& settings,
                             const EditorRowHandler& onRow, const std::atomic<bool>* cancel) {
    static const std::vector<CellColumn> columns = {{"id", CellKind::Integer64}, {"name"}};
    // Unlike the other loads it takes its host from MsgSQLDA, and it keeps two cells, id and name.
    return loadFiltered(session, settings, SettingKey::MsgSQLDA, kMonsterPickerSelect, columns, 2, {}, onRow, cancel);
}

// ---- Showing a rule ---------------------------------------------------------------------------------

std::optional<std::string> buildSlotLookupSql(const Cells& rule) {
    std::vector<int64_t> ids;
    for (int slot = 1; slot <= kDropSlotCount; ++slot) {
        std::optional<int64_t> id = slotItemId(cellOf(rule, kRuleFirstSlot + slot - 1));
        // Duplicates and empty slots are skipped, so slots holding 1001, 0, 1001 and 2002 give "in
        // (1001,2002)".
        if (id && std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
    }
    // Without an id there is no statement at all, so no select with an empty list is ever sent.
    if (ids.empty()) return std::nullopt;
    std::string sql = "select id,name,req_profession,req_level from cq_itemtype where id in (";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) sql += ',';
        // Each id was parsed to a number and is written back as decimal text, so only digits go
        // into the statement.
        sql += decimalText(ids[i]);
    }
    sql += ')';
    return sql;
}

std::vector<Cells> dropSlotRows(const Cells& rule, const DropItems& items) {
    std::vector<Cells> rows;
    // Always kDropSlotCount rows, numbered from 1, whatever the rule holds and whether the look-up
    // found anything.
    rows.reserve(kDropSlotCount);
    for (int slot = 1; slot <= kDropSlotCount; ++slot) {
        Cells row(kSlotCellCount);
        row[kSlotNumber] = std::to_string(slot);
        const std::string& held = cellOf(rule, kRuleFirstSlot + slot - 1);
        std::optional<int64_t> id = slotItemId(held);
        // Text that is no id, such as "abc", still shows in the id cell but gets no name, level or
        // profession.
        if (!held.empty() && held != "0") row[kSlotItemId] = held;
        if (id) {
            auto it = items.find(*id);
            if (it != items.end()) {
                row[kSlotItemName] = it->second.name;
                row[kSlotLevel] = it->second.level;
                row[kSlotProfession] = slotProfession(slot, it->second.profession);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::string> buildDropSettingsSql(std::string_view groupId) {
    // The group id goes into the statement as it stands, so anything other than integer text means
    // no settings look-up.
    if (!isIntegerText(groupId)) return std::nullopt;
    return "select * from cq_monstertype where id=" + std::string(groupId);
}

DropRuleView showDropRule(DatabaseSession& session, const ConnectionSettings& settings, const Cells& rule) {
    DropRuleView view;
    // The chance comes from the rule row already loaded, not from the database.
    view.chance = cellOf(rule, kRuleChance);
    DropItems items;
    bool ran = false;
    // Its own connection: whatever another operation left current may point anywhere, or be gone.
    if (ConnectionPtr connection = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB)) {
        ran = true;
        // A rule with no item in any slot skips this look-up and still counts as read.
        if (std::optional<std::string> sql = buildSlotLookupSql(rule)) {
            static const std::vector<CellColumn> columns = {{"id", CellKind::Integer64},
                                                            {"name"},
                                                            {"req_level", CellKind::Integer64},
                                                            {"req_profession", CellKind::Integer64}};
            ran = selectRows(session, connection, *sql, columns, [&](Cells&& c) {
                // Each found item keeps its name and level as text and its profession code as a
                // number for slotProfession.
                items[fieldToInt64(c[0])] = {std::move(c[1]), std::move(c[2]), fieldToInt64(c[3])};
            });
        }
        // The settings are looked up only when the item look-up ran. A group id that is no integer
        // skips it without a problem message.
        if (std::optional<std::string> sql = buildDropSettingsSql(cellOf(rule, kRuleGroupId)); sql && ran) {
            static const std::vector<CellColumn> columns = [] {
                std::vector<CellColumn> c;
                for (const auto& f : dropSettingFields()) c.push_back({f.column, CellKind::Integer64});
                return c;
            }();
            ran = selectRows(session, connection, *sql, columns, [&](Cells&& c) {
                // Only the first matching row is kept. With no match the settings stay empty, and
                // the panel then blanks its fields.
                if (!view.drop) view.drop = std::move(c);
            });
        }
    }
    // Slot rows are built even after a failure: the ids come from the rule itself, without names.
    view.slotRows = dropSlotRows(rule, items);
    // Set when the connection could not be opened or a select failed.
    if (!ran) view.problem = Message{gbk("读取失败,请检查数据库！"), tip(), MessageIcon::Error};
    return view;
}

// ---- Changes ----------------------------------------------------------------------------------------

std::optional<std::string> buildSlotUpdateSql(int slot, std::string_view itemId, std::string_view ruleId,
                                              const Escaper& escape) {
    // The messages are left empty because only the statement of the table description is used
    // here.
    if (slot < 1 || slot > kDropSlotCount) return std::nullopt;
    return buildUpdateSql(*ruleColumnUpdate(slotColumn(slot), {}).update, {std::string(itemId), std::string(ruleId)},
                          ruleId, escape);
}

std::string buildChanceUpdateSql(std::string_view chance, std::string_view ruleId, const Escaper& escape) {
    // No range check happens here; updateDropChance checks the typed text before it writes.
    return buildUpdateSql(*ruleColumnUpdate("chance", {}).update, {std::string(chance), std::string(ruleId)}, ruleId,
                          escape);
}

std::optional<int> slotNumberOf(const Cells& slot) {
    const std::string& text = cellOf(slot, kSlotNumber);
    // Only the exact texts "1" to "15" match, so "03" or " 3" gives nothing.
    for (int k = 1; k <= kDropSlotCount; ++k)
        if (text == std::to_string(k)) return k;
    return std::nullopt;
}

Cells assignedSlotCells(const Cells& slot, const Cells& picked, ItemPickerMode mode) {
    // The slot number is kept from the selected row, and the other cells are taken from the pick.
    Cells out = slot;
    out.resize(kSlotCellCount);
    out[kSlotItemId] = cellOf(picked, kPickerId);
    out[kSlotItemName] = cellOf(picked, kPickerName);
    out[kSlotLevel] = cellOf(picked, kPickerLevel);
    out[kSlotProfession].clear();
    if (mode != ItemPickerMode::Equipment) return out;
    // Only the suffix the equipment loader appends is split off: an item's own name may hold brackets
    // too, and a row of another profession code has no suffix at all.
    std::string& name = out[kSlotItemName];
    for (const auto& p : kProfessions) {
        const std::string suffix = equipmentSuffix(gbk(p.name));
        // Takes a profession from the name only when the name ends with that suffix: "Blade(" +
        // name + ")" becomes "Blade" with that profession. In item mode the cell stays empty.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            name.resize(name.size() - suffix.size());
            out[kSlotProfession] = gbk(p.name);
            break;
        }
    }
    return out;
}

SlotChange clearDropSlot(DatabaseSession& session, const ConnectionSettings& settings, const Cells& rule,
                         const Cells& slot) {
    const ChangeMessages& m = clearMessages();
    const std::string& ruleId = cellOf(rule, kRuleId);
    if (ruleId.empty()) return refused(pickRuleFirst());
    std::optional<int> k = slotNumberOf(slot);
    if (!k) return refused(m.noSlot);
    // A cleared slot shows 0 in every cell until the rule is picked again.
    Cells shown(kSlotCellCount, "0");
    shown[kSlotNumber] = cellOf(slot, kSlotNumber);
    // The rule list is reloaded after a clear, while an assignment only rewrites the rule's cell
    // in place.
    return writeSlot(session, settings, ruleId, *k, std::move(shown), m, true);
}

SlotChange assignDropSlot(DatabaseSession& session, const ConnectionSettings& settings, const Cells& rule,
                          const Cells& slot, const Cells& picked, ItemPickerMode mode) {
    const ChangeMessages& m = assignMessages();
    const std::string& ruleId = cellOf(rule, kRuleId);
    if (ruleId.empty()) return refused(pickRuleFirst());
    std::optional<int> k = slotNumberOf(slot);
    if (!k) return refused(m.noSlot);
    // The picked item's id is written straight into the slot, so an empty pick would clear the
    // slot instead.
    if (cellOf(picked, kPickerId).empty()) return refused(note("请先选择一件物品！"));
    return writeSlot(session, settings, ruleId, *k, assignedSlotCells(slot, picked, mode), m, false);
}

ChanceChange updateDropChance(DatabaseSession& session, const ConnectionSettings& settings, const Cells& rule,
                              std::string_view chanceText) {
    const std::string& ruleId = cellOf(rule, kRuleId);
    if (ruleId.empty()) return {{EditStatus::Refused, pickRuleFirst()}, {}};
    // chance is an unsigned 32-bit column.
    const std::string typed = trimSpaces(chanceText);
    // At most ten digits keeps the value inside int64 before the comparison; a sign, a decimal
    // point or an empty text is refused.
    const bool digits = !typed.empty() && typed.size() <= 10 &&
                        std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; });
    // "4294967296" is refused, and "4294967295" is the largest chance accepted.
    if (!digits || fieldToInt64(typed) > std::numeric_limits<uint32_t>::max())
        return {{EditStatus::Refused, note("修改失败,当前怪物爆率必须是整数！")}, {}};
    // Leading zeros are dropped: "  0042 " is written and shown as "42".
    const std::string chance = decimalText(fieldToInt64(typed));
    ChanceChange change;
    change.outcome =
        updateEditorRow(ruleColumnUpdate("chance", chanceMessages()), session, settings, {chance, ruleId}, ruleId);
    // The new chance is set only after a matching UPDATE, so a failure leaves the rule row
    // unchanged.
    if (change.outcome.ok()) change.chance = chance;
    return change;
}

} // namespace orvane
