#pragma once
// Script actions: the rows of cq_action, chained through id_next, whose param holds each step's text.
// The NPC scripts and both announcement groups read chains of them.

#include "db/DatabaseSession.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The colour behind the selected row of the script pages' lists (NPCs, script steps, references, tips).
constexpr uint32_t kScriptListColour = 0x00E080;

// One step of a chain, as the server stores it (GBK text, ids as decimal text).
struct ActionStep {
    std::string id;
    std::string param;
    std::string idNext;
    bool operator==(const ActionStep&) const = default;
};

// The select of the action with exactly this id, or nothing when the id is no plain integer (it stands
// without quotes). A pattern match would take 11000 for 1000, so the id is compared as a number.
std::optional<std::string> buildActionLookupSql(std::string_view id);

struct ActionChain {
    bool statementOk = false; // false: a look-up could not be run
    std::vector<ActionStep> steps;
};

// Follows a chain from `startId` for at most `maxSteps` steps on `connection`. The chain ends at an
// id_next of 0 (or none) and at an id that no action has: what follows is left out, never filled with
// some other action.
ActionChain readActionChain(DatabaseSession& session, const ConnectionPtr& connection, std::string_view startId,
                            int maxSteps);

} // namespace orvane
