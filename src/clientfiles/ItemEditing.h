#pragma once
// What the item editor does to the program-wide item table, without its screens: the item list's
// columns, the item dialog's choices, and add, modify and delete as the dialog and the list ask for
// them. Every change is checked before it reaches the table and is published in one step, so a value
// that does not fit its field or a key that finds nothing leaves the table exactly as it was.

#include "clientfiles/ItemTable.h"
#include "core/CodeTable.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The item list: cell 0 ("编号") is a running number, cells 1 to 37 the texts of decodeRecord under
// the headings of their fields (itemFieldHeading).
inline constexpr std::size_t kItemListColumns = kItemFieldCount + 1;
// The list cell that shows a field.
constexpr int itemListCell(ItemField field) { return static_cast<int>(fieldNumber(field)) + 1; }

// A row of the list: the running number as decimal text, then the 37 texts (moved from when they
// are a temporary, as in a load of 60,000 rows).
std::vector<std::string> itemRowCells(std::size_t number, const ItemTexts& texts);
std::vector<std::string> itemRowCells(std::size_t number, ItemTexts&& texts);
// The 37 texts of a row (cells 1 to 37; missing cells are empty).
ItemTexts itemRowTexts(const std::vector<std::string>& cells);

// The entries of the dialog's item class combo box ("类："): the class is shown as its own code. The
// dialog's professions are itemProfessions().
const CodeTable& itemClassChoices();

// The eleven class check boxes in the dialog's order: the slot each one sets and the code it writes
// when ticked (0 when not).
struct ClassBox {
    const char* label;
    ItemField field;
    int code;
};
inline constexpr std::array<ClassBox, 11> kClassBoxes{{
    {"守护骑士", ItemField::Official1, 60},
    {"裁决骑士", ItemField::Official2, 70},
    {"永恒骑士", ItemField::Official3, 80},
    {"圣光骑士", ItemField::Official4, 90},
    {"神耀骑士", ItemField::Official5, 100},
    {"末日骑士", ItemField::Official6, 110},
    {"斗魂骑士", ItemField::Official7, 31},
    {"圣战骑士", ItemField::Official8, 41},
    {"光辉骑士", ItemField::Official9, 51},
    {"智慧骑士", ItemField::Official10, 11},
    {"雷霆骑士", ItemField::Official11, 21},
}};

enum class ItemEditStatus {
    Done,
    Refused,   // a value does not fit its field (`refused` names it); nothing changed
    NotFound,  // no record has the row's key; nothing changed
    TableFull, // the count cannot grow any more; nothing changed
};

struct ItemEditOutcome {
    ItemEditStatus status = ItemEditStatus::Done;
    std::optional<ItemField> refused;
    bool done() const { return status == ItemEditStatus::Done; }
};

// Adds a record built from the dialog's 37 texts after the last record; the index takes the typed id.
ItemEditOutcome addItem(ItemTableStore& store, const ItemTexts& texts);

// Rewrites the first record whose key is the row's (its id text through the typed-number rule and its
// name as it stands) with the dialog's 37 texts; the unused ranges keep their bytes.
ItemEditOutcome modifyItem(ItemTableStore& store, std::string_view rowId, std::string_view rowName,
                           const ItemTexts& texts);

// Removes the first record whose key is the row's.
ItemEditOutcome deleteItem(ItemTableStore& store, std::string_view rowId, std::string_view rowName);

// What is said once after a file was read whose bytes disagree with its count (nothing for a whole
// file), and what is asked before a table read from such a file is saved, as GBK.
std::optional<std::string> itemFileFaultText(ItemFileFault fault);
std::string itemFileSaveQuestion();

// What a refused field may hold, for the message that names it (GBK): "0到65535之间的整数",
// "不超过16个字节的文字" and the like.
std::string itemFieldLimitText(ItemField field, std::size_t recordSize);

} // namespace orvane
