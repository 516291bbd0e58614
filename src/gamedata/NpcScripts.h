#pragma once
// The NPC page: the NPC list (cq_npc joined with its first action), an NPC's edit block, the first seven
// steps of its script, the map it stands on, and the two reference lists (monsters with drop rules,
// shop goods) that an operator looks script entry ids up in.

#include "gamedata/EditorTable.h"
#include "gamedata/ScriptActions.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The nine cells of an NPC list row. Cell 1 is hidden, 7 and 8 have no heading; all are kept, since the
// pick reads them.
enum NpcCell : int {
    kNpcName,
    kNpcCellX,
    kNpcCellY,
    kNpcTask,
    kNpcLookface,
    kNpcId,
    kNpcParam,
    kNpcIdNext,
    kNpcMapId,
    kNpcCellCount
};

// The fields of the edit block "NPC资料", in the order the statements and the panel index them. The key
// field is hidden: the id the NPC was picked with, which the UPDATE names it by.
enum NpcField : int {
    kNpcNameField,
    kNpcXField,
    kNpcYField,
    kNpcLookfaceField,
    kNpcIdField,
    kNpcTaskField, // shown only: the NPC's script is not changed here
    kNpcKeyField,
    kNpcFieldCount
};

// The three cells of a reference list row: a name, a second id, and the script entry id.
enum ReferenceCell : int { kReferenceName, kReferenceSecond, kReferenceEntry, kReferenceCellCount };

// How many steps of an NPC's script the page shows: dialogue first, then actions.
constexpr int kNpcDialogueSteps = 4;
constexpr int kNpcActionSteps = 3;

// The NPC list and its edit block, with the statements, endpoints and messages.
const EditorTable& npcTable();
// The reference list filled with the monsters that have drop rules, and with the shop goods.
const EditorTable& dropMonsterTable();
const EditorTable& goodsTable();
// Every map, for the choice box "所在地图:": cells name, id.
const EditorTable& mapTable();

// Each runs its select on its own connection and hands every row's cells over in result order.
LoadResult loadNpcs(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                    const std::atomic<bool>* cancel = nullptr);
LoadResult loadDropMonsters(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                            const std::atomic<bool>* cancel = nullptr);
LoadResult loadGoods(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                     const std::atomic<bool>* cancel = nullptr);
LoadResult loadMaps(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                    const std::atomic<bool>* cancel = nullptr);

// The text with its leading blanks removed, as names and dialogue lines are shown.
std::string withoutLeadingBlanks(std::string_view text);

// The edit block's texts for a picked NPC row (the name without its leading blanks).
FieldTexts fillNpcFields(const Cells& row);

// What "名称:" and "脚本入口ID:" show.
struct ScriptEntry {
    std::string name;
    std::string id;
    bool operator==(const ScriptEntry&) const = default;
};
// For a picked NPC: its name without leading blanks and its script id.
ScriptEntry npcScriptEntry(const Cells& npcRow);
// For a picked row of the reference list: its name and its entry id.
ScriptEntry referenceScriptEntry(const Cells& referenceRow);

// The text field beside the script lists shows a picked line: a dialogue line without its leading
// blanks, an action line as it is.
enum class ScriptList { Dialogue, Actions };
std::string scriptLineText(ScriptList list, std::string_view param);

// The select of the map with exactly this id; nothing when the id is no plain integer.
std::optional<std::string> buildMapLookupSql(std::string_view mapId);

// What a pick of an NPC shows besides its fields.
struct NpcDetails {
    bool statementOk = false;           // false: no connection, or a select failed
    std::vector<ActionStep> dialogue;   // steps 1-4 of its script, as far as the chain goes
    std::vector<ActionStep> actions;    // steps 5-7
    std::optional<std::string> mapName; // the name of the NPC's map; none when no map has its id
};
NpcDetails readNpcDetails(DatabaseSession& session, const ConnectionSettings& settings, const Cells& npcRow);

// The UPDATE of the picked NPC for the texts of the edit block (indexed by NpcField; the key field is
// taken from the picked row). Nothing when no NPC is picked. A name the operator left as shown keeps
// its stored leading blanks.
std::optional<std::string> buildNpcUpdateSql(const Cells& picked, const FieldTexts& typed, const Escaper& escape);
EditOutcome updateNpc(DatabaseSession& session, const ConnectionSettings& settings, const Cells& picked,
                      const FieldTexts& typed);

} // namespace orvane
