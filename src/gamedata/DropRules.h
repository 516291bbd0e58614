#pragma once
// The drop-rule editor: the rows of cq_dropitemrule joined with their monster, the fifteen item slots
// of a rule, the two item pickers and the monster picker, and the changes to one slot or to the rule's
// chance. The screen reads its lists and fields, calls these functions and shows what they answer.
//
// Every text is GBK, except object names (UTF-8) and SQL identifiers (ASCII).

#include "gamedata/EditorTable.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

inline constexpr int kDropSlotCount = 15;

// The 22 cells of a drop-rule row. Only the monster name and the rule id are shown; the others sit in
// hidden columns for the other operations.
enum DropRuleCell : int {
    kRuleGroupId = 0,     // group_id: the id of the rule's monster
    kRuleMonsterName = 1, // name of the joined monster
    kRuleFirstSlot = 2,   // cells 2 ... 16: item0 ... item14, so slot k (1-based) is cell k + 1
    kRuleChance = 20,     // the rule's chance
    kRuleId = 21,
    kRuleCellCount = 22
};

// The five cells of a slot row.
enum DropSlotCell : int { kSlotNumber, kSlotItemId, kSlotItemName, kSlotLevel, kSlotProfession, kSlotCellCount };

// The cells of a row of either item picker (id, name, level) and of the monster picker (id, name).
enum PickerCell : int { kPickerId, kPickerName, kPickerLevel };

// The item picker holds either equipment or the other items, whichever list was loaded last.
enum class ItemPickerMode { Equipment, Items };

// One column of a list as the screen sets it up.
struct DropListColumn {
    std::string heading;
    bool hidden = false;
};

const std::vector<DropListColumn>& dropRuleColumns();
const std::vector<DropListColumn>& dropSlotColumns();
const std::vector<DropListColumn>& itemPickerColumns(ItemPickerMode mode);
const std::vector<DropListColumn>& monsterPickerColumns();

// The heading of the picker's name column tells which list it holds.
const std::string& itemPickerHeading(ItemPickerMode mode);
ItemPickerMode itemPickerModeOf(std::string_view heading);

// The monster's eight drop settings, in the order of the group's fields (two rows of two, left first).
// The captions are the ones operators know, even where they do not describe the column.
struct DropSettingField {
    std::string caption;
    std::string objectName;
    std::string column;
};
const std::vector<DropSettingField>& dropSettingFields();

// The selects of the loaders, as the server has always received them.
extern const char* const kDropRuleSelect;
extern const char* const kEquipmentPickerSelect;
extern const char* const kItemPickerSelect;
extern const char* const kMonsterPickerSelect;

// Loaders: each runs its select on a connection of its own and hands every row's cells, in result
// order, to onRow (progress counts the result's records, including those a picker leaves out). A false
// statementOk means nothing could be read; the screen leaves the list empty.
//
// The rules: 22 cells per row (AccSQLHost).
LoadResult loadDropRules(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                         const std::atomic<bool>* cancel = nullptr);
// Equipment: every item type with a profession, the profession's name appended to the name, "(战士)"
// (AccSQLHost).
LoadResult loadEquipmentPicker(DatabaseSession& session, const ConnectionSettings& settings,
                               const EditorRowHandler& onRow, const std::atomic<bool>* cancel = nullptr);
// Items: every item type with a script (AccSQLHost).
LoadResult loadItemPicker(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                          const std::atomic<bool>* cancel = nullptr);
// Monsters: id and name (MsgSQLDA).
LoadResult loadMonsterPicker(DatabaseSession& session, const ConnectionSettings& settings,
                             const EditorRowHandler& onRow, const std::atomic<bool>* cancel = nullptr);

// An item type as a slot shows it.
struct DropItem {
    std::string name;
    std::string level; // req_level
    int64_t profession = 0;
};
using DropItems = std::map<int64_t, DropItem>;

// The one select that looks up every item a rule row's slots hold, by exact id; nothing when every slot
// is empty.
std::optional<std::string> buildSlotLookupSql(const Cells& rule);
// The fifteen slot rows of a rule row, with the looked-up items. An empty slot shows only its number;
// a slot whose item is not among `items` shows its id alone.
std::vector<Cells> dropSlotRows(const Cells& rule, const DropItems& items);
// The monster's drop settings by its id; nothing when the id is no integer.
std::optional<std::string> buildDropSettingsSql(std::string_view groupId);

// What picking a rule shows.
struct DropRuleView {
    std::vector<Cells> slotRows;                  // fifteen rows
    std::optional<std::vector<std::string>> drop; // the eight settings' texts; nothing: not found or not read
    std::string chance;                           // "当前怪物爆率": the rule's own chance
    std::optional<Message> problem;               // the look-ups could not run
};
// Looks up the rule's items and its monster on a connection of its own (AccSQLHost).
DropRuleView showDropRule(DatabaseSession& session, const ConnectionSettings& settings, const Cells& rule);

// UPDATE `cq_dropitemrule` SET `item{slot-1}`='<item id>' WHERE(`id`='<rule id>'); nothing when the slot
// number is not 1 ... 15. Both values go through `escape`.
std::optional<std::string> buildSlotUpdateSql(int slot, std::string_view itemId, std::string_view ruleId,
                                              const Escaper& escape);
// UPDATE `cq_dropitemrule` SET `chance`='<chance>' WHERE(`id`='<rule id>')
std::string buildChanceUpdateSql(std::string_view chance, std::string_view ruleId, const Escaper& escape);

// The slot number of a slot row ("1" ... "15"), or nothing.
std::optional<int> slotNumberOf(const Cells& slot);

// The slot row's cells after taking a picker row: in equipment mode the name loses the profession
// suffix the loader gave it, which goes to the profession cell; a name without one keeps its text and
// the profession stays empty.
Cells assignedSlotCells(const Cells& slot, const Cells& picked, ItemPickerMode mode);

// The outcome of a slot change. Only when outcome.ok() does the screen write `slot` into the slot row
// and `ruleText` into the rule row's cell `ruleCell`; otherwise both rows stay as they were.
struct SlotChange {
    EditOutcome outcome;
    Cells slot;
    int ruleCell = -1;
    std::string ruleText;
    bool reloadRules = false; // the rule list is read again
};

// Empties the slot of a slot row in the rule (MsgSQLDA). `rule` or `slot` empty: nothing is selected.
SlotChange clearDropSlot(DatabaseSession& session, const ConnectionSettings& settings, const Cells& rule,
                         const Cells& slot);
// Puts the picked item into the slot (MsgSQLDA). `picked` empty: no picker row.
SlotChange assignDropSlot(DatabaseSession& session, const ConnectionSettings& settings, const Cells& rule,
                          const Cells& slot, const Cells& picked, ItemPickerMode mode);

// "修改": writes "当前怪物爆率" into the rule's chance (MsgSQLDA). On success the screen writes `chance`
// into the rule row's chance cell.
struct ChanceChange {
    EditOutcome outcome;
    std::string chance;
};
ChanceChange updateDropChance(DatabaseSession& session, const ConnectionSettings& settings, const Cells& rule,
                              std::string_view chanceText);

} // namespace orvane
