#pragma once
// Bringing the client's item table and the game database's cq_itemtype into step, in either direction,
// without a screen. An item takes part when cq_itemtype has a row with the same id (as numbers) and the
// same name (byte for byte); everything else is left as it is on both sides. Nothing is ever inserted
// or deleted.
//
// How the window drives it (on a worker, with its own cancel flag):
//   1. planSync: one select of cq_itemtype, matched in memory against a snapshot of the table. Nothing
//      changes yet. The plan says how many items match and, per item that would change, which values
//      change from what to what (syncPreviewSummary, syncChangeText, syncUnfitText).
//   2. The operator agrees: runSync carries the plan out, reporting progress and stopping after the
//      current item once cancel is raised; what was done stays done and is in the report.
//   3. syncClosingMessage(report) is the closing message.
// synchroniseItems does 1 and 2 without asking. synchroniseItemByItem is the plain way (one look-up per
// item, and an update per matched item), which gives the same result and stays for comparison.

#include "clientfiles/ItemTable.h"
#include "core/Message.h"
#include "db/ConnectionSettings.h"
#include "db/DatabaseSession.h"
#include "db/RowLoader.h"
#include "db/SqlEscape.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

enum class SyncDirection {
    ToClient,   // "同步数据库到客户端": database values rewrite the client's records in memory
    ToDatabase, // "同步客户端到数据库": the client's values are written into cq_itemtype
};

// The fields that travel, each paired with the cq_itemtype column of its name, in the order of the
// update's assignments and of the columns read. id and name identify an item and never change;
// description and the unused ranges of a record stay out.
inline constexpr std::size_t kSyncFieldCount = 34;
inline constexpr std::array<ItemField, kSyncFieldCount> kSyncFields{
    ItemField::Price,       ItemField::Emoney,    ItemField::IdAction,      ItemField::MagicAtkMax,
    ItemField::MagicAtkMin, ItemField::Hitrate,   ItemField::AttackMax,     ItemField::AttackMin,
    ItemField::Defense,     ItemField::Monopoly,  ItemField::ReqProfession, ItemField::ReqLevel,
    ItemField::MagicDef,    ItemField::Amount,    ItemField::AmountLimit,   ItemField::Dodge,
    ItemField::AtkSpeed,    ItemField::Life,      ItemField::AtkRange,      ItemField::Target,
    ItemField::AbleMask,    ItemField::SoulValue, ItemField::Weight,        ItemField::Official1,
    ItemField::Official2,   ItemField::Official3, ItemField::Official4,     ItemField::Official5,
    ItemField::Official6,   ItemField::Official7, ItemField::Official8,     ItemField::Official9,
    ItemField::Official10,  ItemField::Official11};

// Statements.
// The one select of the set-based way: the 34 columns in their order, then id and name.
std::string syncSelect();
// The look-up of one item: "select * from cq_itemtype where ID=' <id>' AND name='<name>'".
std::string syncLookup(int32_t id, std::string_view name, const Escaper& escape);
// "price='<v>',emoney='<v>',…,official11='<v>'": the record's 34 values as decodeRecord writes them.
std::string syncAssignments(std::string_view record);
// "id='<id>' AND name='<name>'".
std::string syncCondition(int32_t id, std::string_view name, const Escaper& escape);

// One value that changes: `from` is what the receiving side holds (nothing for a NULL in the
// database), `to` what it gets.
struct SyncValueChange {
    ItemField field;
    std::optional<int64_t> from;
    int64_t to;
    bool operator==(const SyncValueChange&) const = default;
};

// A matched item whose values differ, at its position in the table.
struct SyncItemChange {
    std::size_t position;
    int32_t id;
    std::string name;
    std::vector<SyncValueChange> values; // in the order of kSyncFields
    bool operator==(const SyncItemChange&) const = default;
};

// A database value that does not fit the client's field (a 16-bit field holds 0 to 65535); the item
// is left as it is.
struct SyncUnfitValue {
    std::size_t position;
    int32_t id;
    std::string name;
    ItemField field;
    int64_t value;
    bool operator==(const SyncUnfitValue&) const = default;
};

enum class SyncEnd {
    Done,         // every item was handled (some may have failed: see the report)
    Cancelled,    // stopped by the cancel flag; what was done before stays done
    NoConnection, // the game database could not be opened; nothing changed
    ReadFailed,   // cq_itemtype could not be read; nothing changed
    TableChanged, // the client table was replaced (a new load) since the plan; nothing changed
};

struct SyncPlan {
    SyncDirection direction = SyncDirection::ToClient;
    SyncEnd end = SyncEnd::Done; // anything but Done: no plan (nothing is to be run)
    std::string error;           // the server's words when the connection or the select failed
    std::shared_ptr<const ItemTable> table;
    std::size_t items = 0;   // records in the table
    std::size_t matched = 0; // records with a row of the same id and name
    std::vector<SyncItemChange> changes;
    std::vector<SyncUnfitValue> unfit; // database to client only; their items are not among `changes`

    std::size_t unmatched() const { return items - matched; }
    // Items left out because a value does not fit (each counted once).
    std::size_t unfitItems() const;
};

struct SyncReport {
    SyncDirection direction = SyncDirection::ToClient;
    SyncEnd end = SyncEnd::Done;
    std::string error;              // the server's words: connection, select, or the first refused update
    std::size_t items = 0;          // records in the table
    std::size_t synchronised = 0;   // matched items now in step with their row (written or already equal)
    std::size_t written = 0;        // of them, the ones whose values had to be written
    std::size_t unmatched = 0;      // no row with the same id and name: left out
    std::size_t notReached = 0;     // not handled because the run was cancelled
    std::vector<int32_t> failedIds; // items that failed, in table order
    // Items whose update went out before the connection was lost and whose row could not tell whether
    // it was written (in table order; not among failedIds).
    std::vector<int32_t> unknownIds;
    std::vector<SyncUnfitValue> unfit;

    std::size_t failed() const { return failedIds.size(); }
};

// Progress of a run as a percentage 0…100, called each time it changes, on the running thread.
using SyncProgress = std::function<void(int percent)>;

// Reads cq_itemtype once (a connection of its own with AccSQLHost and MsgSQLDB) and matches its rows
// against the table: the first row with the record's id and name wins. An empty table sends nothing.
// To the database, items with duplicates in the table are compared in table order as the rows would
// stand after the earlier ones were written, so the plan does what writing them one by one would do.
SyncPlan planSync(DatabaseSession& session, const ConnectionSettings& settings, SyncDirection direction,
                  std::shared_ptr<const ItemTable> table, const std::atomic<bool>* cancel = nullptr);

// Carries out a plan. To the client: the changed records are rewritten in a copy of the planned table,
// which is published whole (TableChanged, and nothing published, when the table has been replaced
// since). To the database: one update per changed item on one connection; an update the server
// refuses, or one whose row is gone, counts as failed and the run goes on.
SyncReport runSync(const SyncPlan& plan, ItemTableStore& store, DatabaseSession& session,
                   const ConnectionSettings& settings, const SyncProgress& progress = {},
                   const std::atomic<bool>* cancel = nullptr);

// planSync on the store's current table, then runSync, without asking anyone.
SyncReport synchroniseItems(ItemTableStore& store, DatabaseSession& session, const ConnectionSettings& settings,
                            SyncDirection direction, const SyncProgress& progress = {},
                            const std::atomic<bool>* cancel = nullptr);

// The plain way: for each record one look-up, and to the database one update for every matched item.
// Same checks, counts and result as the set-based way.
SyncReport synchroniseItemByItem(ItemTableStore& store, DatabaseSession& session, const ConnectionSettings& settings,
                                 SyncDirection direction, const SyncProgress& progress = {},
                                 const std::atomic<bool>* cancel = nullptr);

// Texts for the window (GBK).
// How many items match, how many would change, how many are left out and why.
std::string syncPreviewSummary(const SyncPlan& plan);
// "1001 剑：金币(price) 100→500，等级(req_level) 1→300"
std::string syncChangeText(const SyncItemChange& change);
// "1001 剑：攻击H(attack_max) 数据库中为70000，超出客户端字段的范围"
std::string syncUnfitText(const SyncUnfitValue& unfit);
// The preview list: one row per item that would change or is left out for a value that does not fit,
// in table order, with the cells id, name and what happens to it ("金币(price) 100→500，…").
std::vector<Cells> syncPreviewRows(const SyncPlan& plan);
// How the run ended, then how many items were synchronised, left out and failed. Only a run without
// failures opens with "同步完成,请及时保存数据!"; one with failures opens with their number
// ("同步没有全部完成：6个物品同步失败。"), a cancelled one with "同步已中止".
std::string syncClosingMessage(const SyncReport& report);
// The closing message as its box shows it: "完成" with the information icon when everything went
// through, "信息：" for a run cancelled without failures, and "工具提示" with the error icon as soon as
// anything failed or the run could not start.
Message syncClosing(const SyncReport& report);

} // namespace orvane
