/*
 * Builds the exact-id select of one cq_action row and follows a chain of them through id_next on
 * the caller's connection, one select per step, collecting each row's id, param and id_next.
 */
#include "gamedata/ScriptActions.h"

#include "db/RowLoader.h"
#include "db/SqlEscape.h"

namespace orvane {

namespace {

// An id that ends a chain: not a number the look-up can send, or 0.
bool endsChain(std::string_view id) {
    if (!isIntegerText(id)) return true;
    // Integer text made only of signs and zeros, such as "0" or "-00", is zero.
    return id.find_first_not_of("+-0") == std::string_view::npos;
}

} // namespace

std::optional<std::string> buildActionLookupSql(std::string_view id) {
    if (!isIntegerText(id)) return std::nullopt;
    return "select * from cq_action where id=" + std::string(id);
}

ActionChain readActionChain(DatabaseSession& session, const ConnectionPtr& connection, std::string_view startId,
                            int maxSteps) {
    static const std::vector<CellColumn> columns = {{"id"}, {"param"}, {"id_next"}};
    ActionChain chain;
    // A null connection gives no steps and statementOk false.
    if (!connection) return chain;
    chain.statementOk = true;
    std::string id(startId);
    // Example: start 1000, whose id_next is 1001, whose id_next is 0, gives two steps.
    for (int step = 0; step < maxSteps && !endsChain(id); ++step) {
        std::optional<std::string> sql = buildActionLookupSql(id);
        if (!DatabaseSession::execute(connection, *sql)) {
            chain.statementOk = false;
            break;
        }
        ResultPtr result = session.storeResult(connection);
        if (!result) {
            chain.statementOk = false;
            break;
        }
        // No row for the id ends the chain with statementOk still true.
        const bool found = DatabaseSession::rowCount(result) > 0;
        if (found) {
            Cells cells = readCells(result, columns);
            chain.steps.push_back({std::move(cells[0]), std::move(cells[1]), std::move(cells[2])});
        }
        session.freeResult(result);
        if (!found) break;
        id = chain.steps.back().idNext;
    }
    return chain;
}

} // namespace orvane
