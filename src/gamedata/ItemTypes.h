#pragma once
// The item editors of the game database: the item types of cq_itemtype, and the per-level bonuses of
// cq_itemaddition listed with the name of their item type.

#include "gamedata/EditorTable.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The 16 list cells of an item type, and one more, hidden: the stored profession code. The list shows
// the profession as a name; the form's profession box is filled from the code and writes the code of
// the entry the operator chose. Field i shows cell i, but the profession box shows the hidden code.
enum ItemTypeColumn : int {
    kItemTypeId,
    kItemTypeName,
    kItemTypeProfession,
    kItemTypeReqLevel,
    kItemTypePrice,
    kItemTypeHitRate,
    kItemTypeAttackMax,
    kItemTypeAttackMin,
    kItemTypeMagicAttackMax,
    kItemTypeMagicAttackMin,
    kItemTypeDefense,
    kItemTypeAction,
    kItemTypeEmoney,
    kItemTypeAttackSpeed,
    kItemTypeMonopoly,
    kItemTypeDodge,
    kItemTypeProfessionCode,
    kItemTypeColumnCount
};
constexpr int kItemTypeFieldCount = kItemTypeProfessionCode;

// The 11 list cells of an addition (the last one hidden), which are also its 11 form fields.
enum ItemAdditionColumn : int {
    kAdditionId,
    kAdditionItemName,
    kAdditionLevel,
    kAdditionLife,
    kAdditionAttackMax,
    kAdditionAttackMin,
    kAdditionMagicAttackMax,
    kAdditionMagicAttackMin,
    kAdditionDefense,
    kAdditionMagicDef,
    kAdditionTypeId,
    kAdditionColumnCount
};

const EditorTable& itemTypeTable();
const EditorTable& itemAdditionTable();

// The list cell of a stored profession code: the name of a warrior, mage or psionic, else empty.
std::string professionCell(std::string_view code);

// Every item type in id order, each as its list cells with its progress.
LoadResult loadItemTypes(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                         const std::atomic<bool>* cancel = nullptr);
FieldTexts fillItemTypeFields(const Cells& row);
std::string buildItemTypeUpdateSql(const FieldTexts& fields, const Escaper& escape);
EditOutcome updateItemType(DatabaseSession& session, const ConnectionSettings& settings, const FieldTexts& fields);
std::optional<std::string> buildItemTypeDeleteSql(std::string_view id);
EditOutcome deleteItemType(DatabaseSession& session, const ConnectionSettings& settings, std::string_view id);

// Every addition that has its item type, in addition id order.
LoadResult loadItemAdditions(DatabaseSession& session, const ConnectionSettings& settings,
                             const EditorRowHandler& onRow, const std::atomic<bool>* cancel = nullptr);
FieldTexts fillItemAdditionFields(const Cells& row);
std::string buildItemAdditionUpdateSql(const FieldTexts& fields, const Escaper& escape);
EditOutcome updateItemAddition(DatabaseSession& session, const ConnectionSettings& settings, const FieldTexts& fields);

} // namespace orvane
