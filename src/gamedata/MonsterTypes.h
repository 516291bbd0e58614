#pragma once
// The monster-type editor: the rows of cq_monstertype, one list row and one form field per column.

#include "gamedata/EditorTable.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The 18 list cells, which are also the 18 form fields (field i shows cell i).
enum MonsterColumn : int {
    kMonsterId,
    kMonsterName,
    kMonsterType,
    kMonsterLookface,
    kMonsterLife,
    kMonsterAttackMin,
    kMonsterAttackMax,
    kMonsterDodge,
    kMonsterAttackRange,
    kMonsterViewRange,
    kMonsterAttackSpeed,
    kMonsterLevel,
    kMonsterAttackUser,
    kMonsterAction,
    kMonsterHitRate,
    kMonsterSizeAdd,
    kMonsterDefence,
    kMonsterMagicDef,
    kMonsterColumnCount
};

// The editor's description: list, form, statements, endpoints and messages.
const EditorTable& monsterTypeTable();

// Every monster type in id order, each as its 18 cells with its progress.
LoadResult loadMonsterTypes(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                            const std::atomic<bool>* cancel = nullptr);

// The 18 form texts for a picked list row.
FieldTexts fillMonsterFields(const Cells& row);

// The UPDATE for the 18 form texts.
std::string buildMonsterUpdateSql(const FieldTexts& fields, const Escaper& escape);
EditOutcome updateMonsterType(DatabaseSession& session, const ConnectionSettings& settings, const FieldTexts& fields);

// The delete for the text of the id field; nothing when it is no integer.
std::optional<std::string> buildMonsterDeleteSql(std::string_view id);
EditOutcome deleteMonsterType(DatabaseSession& session, const ConnectionSettings& settings, std::string_view id);

} // namespace orvane
