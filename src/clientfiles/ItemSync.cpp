/*
 * Compares the client item table with rows of cq_itemtype matched by id and name, and copies the
 * differing values one way: into a copy of the client table published through the store, or into
 * the database as journaled updates. The set-based path first plans: planSync reads the whole
 * table once, keeps only rows whose id some record has, pairs each record with the first row of
 * the same id and name, and lists changes and unfit values. runSync then carries the plan out. The
 * item-by-item path looks up each record on its own and compares and writes it at once. Both paths
 * publish client changes only if the store still holds the table they started from, and both
 * gather failed and unknown ids in table order for the summary, preview rows and closing message
 * built at the end.
 */
#include "clientfiles/ItemSync.h"

#include "core/Gbk.h"
#include "core/TextNumbers.h"
#include "journal/JournaledWrite.h"

#include <algorithm>
#include <utility>

namespace orvane {
namespace {

constexpr const char* kTable = "cq_itemtype";
// In the set-based select, id and name follow the 34 columns.
constexpr int kIdColumn = static_cast<int>(kSyncFieldCount);
constexpr int kNameColumn = kIdColumn + 1;
// How many ids the closing message names before it says "等".
constexpr std::size_t kNamedFailures = 5;
// The same cap applies to the unfit lines of the closing message, which ends with "......" when
// there are more.
constexpr std::size_t kNamedUnfit = 5;

// A null pointer means the run can never be cancelled.
bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// A row's 34 values in kSyncFields order, with the ones that are NULL marked.
struct RowValues {
    // Bit k of `nulls` marks column k as NULL; the value of a NULL column stays 0.
    std::array<int64_t, kSyncFieldCount> value{};
    uint64_t nulls = 0;
    bool isNull(std::size_t k) const { return (nulls >> k) & 1U; }
};

// Where each of the 34 columns is in a result.
using SyncColumns = std::array<int, kSyncFieldCount>;

// `columns` maps each sync field to its result column. Example: a NULL in the column of field 3
// sets `nulls` to 8 and leaves value[3] at 0.
RowValues readRowValues(Result& result, const SyncColumns& columns) {
    RowValues row;
    for (std::size_t k = 0; k < kSyncFieldCount; ++k) {
        std::string_view bytes;
        bool isNull = true;
        result.cell(columns[k], bytes, isNull);
        if (isNull)
            row.nulls |= uint64_t{1} << k;
        else
            row.value[k] = fieldToInt64(bytes);
    }
    return row;
}

// A cell as text: its bytes up to the first zero byte, "" for NULL.
std::string_view cellText(Result& result, int column) {
    std::string_view bytes;
    bool isNull = true;
    // A failed cell read also gives "".
    if (!result.cell(column, bytes, isNull) || isNull) return {};
    return bytes.substr(0, bytes.find('\0'));
}

// NULL or a failed read gives 0, so such a row pairs only with a record whose id is 0.
int64_t cellNumber(Result& result, int column) {
    std::string_view bytes;
    bool isNull = true;
    if (!result.cell(column, bytes, isNull) || isNull) return 0;
    return fieldToInt64(bytes);
}

// The values a record holds, as a row of the database would after the record was written there.
RowValues recordValues(std::string_view record) {
    RowValues row;
    // A record has no NULLs, so `nulls` stays 0.
    for (std::size_t k = 0; k < kSyncFieldCount; ++k) row.value[k] = recordNumber(record, kSyncFields[k]);
    return row;
}

// What synchronising one matched record with its row changes. To the client a NULL is the number
// fields' empty value, 0, and a value the record's field cannot hold leaves the whole item alone; to the
// database a NULL differs from every value.
void compareItem(SyncDirection direction, std::size_t position, std::string_view record, const RowValues& row,
                 std::size_t recordSize, SyncItemChange& change, std::vector<SyncUnfitValue>& unfit) {
    // The item's id and name are copied from the record and its value list starts empty.
    change = SyncItemChange{position, recordId(record), std::string(recordName(record)), {}};
    for (std::size_t k = 0; k < kSyncFieldCount; ++k) {
        const ItemField field = kSyncFields[k];
        const int64_t held = recordNumber(record, field);
        // To the database a NULL counts as different from every value; the change goes from the
        // database's value (nullopt for NULL) to the record's.
        if (direction == SyncDirection::ToDatabase) {
            if (row.isNull(k))
                change.values.push_back({field, std::nullopt, held});
            else if (row.value[k] != held)
                change.values.push_back({field, row.value[k], held});
            continue;
        }
        // To the client a NULL reads as 0. Example: NULL against a record holding 0 gives no
        // change; NULL against 5 wants 0.
        const int64_t wanted = row.isNull(k) ? 0 : row.value[k];
        if (wanted == held) continue;
        // Fit is tested by setting the one value in a fresh ItemValues and asking firstUnfitField
        // at this record size; an unfit value is listed apart and kept out of the change.
        ItemValues one;
        one.set(field, wanted);
        if (firstUnfitField(one, recordSize))
            unfit.push_back({position, change.id, change.name, field, wanted});
        else
            change.values.push_back({field, held, wanted});
    }
}

// Writes the values into the record at the change's position.
bool rewriteItem(ItemTable& table, std::size_t position, const ItemValues& values) {
    // rewriteRecord builds a new record from the old one plus the values; false when either that
    // or replaceRecordAt fails.
    auto record = table.rewriteRecord(table.recordAt(position), values);
    return record && table.replaceRecordAt(position, *record);
}

// Reports progress once per whole percent.
class ProgressSteps {
public:
    // Holds the sink by reference, so the sink must outlive the object.
    explicit ProgressSteps(const SyncProgress& sink) : m_sink(sink) {}
    void operator()(std::size_t done, std::size_t total) {
        // Zero total counts as 100. Example: done 3 of 8 gives 37; m_shown starts at -1, so the
        // first call always reports.
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        if (percent == m_shown) return;
        m_shown = percent;
        if (m_sink) m_sink(percent);
    }

private:
    const SyncProgress& m_sink;
    int m_shown = -1;
};

Escaper escaperFor(const ConnectionPtr& connection) {
    // The connection is captured by value, so the escaper can be kept apart from the caller's
    // copy.
    return [connection](std::string_view text) { return DatabaseSession::escape(connection, text); };
}

// The update of one record: every synchronised column, by the record's id and name.
JournaledStatement syncUpdate(const Escaper& escape, std::string_view record) {
    // The condition is kept apart from the statement in the JournaledStatement.
    std::string condition = syncCondition(recordId(record), recordName(record), escape);
    std::string statement = std::string("update ") + kTable + " set " + syncAssignments(record) + " where " + condition;
    return {kTable, std::move(condition), std::move(statement)};
}

// What came of one item's update.
enum class Sent { Written, Failed, Unknown };

// Failed when the journal refused it, the server refused it or its row is gone, the first such reason
// going into the report; unknown when the connection was lost after it went out and its row could not
// tell.
Sent sentOutcome(const WriteOutcome& sent, SyncReport& report) {
    // Unknown is checked first. A statement that went through but matched no row counts as failed
    // because the row is gone.
    if (sent.status == WriteStatus::Unknown) return Sent::Unknown;
    if (sent.ok() && sent.matched > 0) return Sent::Written;
    // Only the first failure's text is kept.
    if (report.error.empty()) {
        if (sent.status == WriteStatus::Refused)
            report.error = sent.message;
        else
            report.error = sent.ok() ? gbk("数据库中已没有这一行") : sent.serverError;
    }
    return Sent::Failed;
}

// Sends the update of one record through the session's journal, so that each item's write can be
// taken back on its own.
Sent sendUpdate(DatabaseSession& session, const ConnectionPtr& connection, const ConnectionSettings& settings,
                const Escaper& escape, std::string_view record, SyncReport& report) {
    return sentOutcome(sessionWrite(session, connection, settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB,
                                    syncUpdate(escape, record)),
                       report);
}

// The failed ids of a run in table order: items with unfit values and items whose write failed.
void addFailure(std::vector<std::pair<std::size_t, int32_t>>& failures, std::size_t position, int32_t id) {
    failures.emplace_back(position, id);
}

// Unfit items are added before write failures, so ids are sorted by table position; a stable sort
// keeps the order of equal positions.
std::vector<int32_t> failedInOrder(std::vector<std::pair<std::size_t, int32_t>> failures) {
    std::stable_sort(failures.begin(), failures.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int32_t> ids;
    ids.reserve(failures.size());
    for (const auto& failure : failures) ids.push_back(failure.second);
    return ids;
}

void addUnfitFailures(const std::vector<SyncUnfitValue>& unfit,
                      std::vector<std::pair<std::size_t, int32_t>>& failures) {
    // compareItem pushes all unfit values of one item together, so comparing neighbours yields one
    // failure per item.
    for (std::size_t k = 0; k < unfit.size(); ++k)
        if (k == 0 || unfit[k].position != unfit[k - 1].position) addFailure(failures, unfit[k].position, unfit[k].id);
}

// One row of cq_itemtype kept for matching.
struct DatabaseRow {
    int64_t id;
    std::string name;
    RowValues values;
};

} // namespace

// The order of the select is what makes kIdColumn equal kSyncFieldCount and lets planSync map
// field k to column k.
std::string syncSelect() {
    std::string sql = "select ";
    for (ItemField field : kSyncFields) sql.append(itemFieldColumn(field)).append(",");
    return sql + "id,name from " + kTable;
}

std::string syncLookup(int32_t id, std::string_view name, const Escaper& escape) {
    // `select *` leaves the columns to be found by name through columnIndex.
    return std::string("select * from ") + kTable + " where ID=' " + decimalText(id) + "' AND name='" + escape(name) +
           "'";
}

// Each value is written as quoted decimal text, as in "price='500'", joined by commas in
// kSyncFields order.
std::string syncAssignments(std::string_view record) {
    std::string assignments;
    assignments.reserve(kSyncFieldCount * 20);
    for (ItemField field : kSyncFields) {
        if (!assignments.empty()) assignments += ',';
        assignments.append(itemFieldColumn(field)).append("='");
        assignments.append(decimalText(recordNumber(record, field))).append("'");
    }
    return assignments;
}

std::string syncCondition(int32_t id, std::string_view name, const Escaper& escape) {
    return "id='" + decimalText(id) + "' AND name='" + escape(name) + "'";
}

std::size_t SyncPlan::unfitItems() const {
    std::size_t items = 0;
    for (std::size_t k = 0; k < unfit.size(); ++k)
        if (k == 0 || unfit[k].position != unfit[k - 1].position) ++items;
    return items;
}

// plan.table keeps the snapshot; runSync compares its address with the store's current table. A
// null table becomes an empty one, and an empty table returns before any connection is opened.
SyncPlan planSync(DatabaseSession& session, const ConnectionSettings& settings, SyncDirection direction,
                  std::shared_ptr<const ItemTable> table, const std::atomic<bool>* cancel) {
    SyncPlan plan;
    plan.direction = direction;
    plan.table = table ? std::move(table) : std::make_shared<const ItemTable>();
    const ItemTable& items = *plan.table;
    plan.items = items.recordCount();
    if (plan.items == 0) return plan;

    auto connection = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    if (!connection) {
        plan.end = SyncEnd::NoConnection;
        return plan;
    }
    if (!DatabaseSession::execute(connection, syncSelect())) {
        plan.end = SyncEnd::ReadFailed;
        plan.error = connection->lastError();
        return plan;
    }
    ResultPtr result = session.storeResult(connection);
    if (!result) {
        plan.end = SyncEnd::ReadFailed;
        plan.error = connection->lastError();
        return plan;
    }

    // The records by id, so that only rows some record may match are kept.
    std::vector<std::pair<int64_t, std::size_t>> recordsById;
    recordsById.reserve(plan.items);
    for (std::size_t i = 0; i < plan.items; ++i) recordsById.emplace_back(recordId(items.recordAt(i)), i);
    std::sort(recordsById.begin(), recordsById.end());
    // The records' ids are sorted so membership is a binary search; lower_bound with index 0
    // reaches the first pair of an id.
    auto hasId = [&](int64_t id) {
        auto it = std::lower_bound(recordsById.begin(), recordsById.end(), std::pair<int64_t, std::size_t>(id, 0));
        return it != recordsById.end() && it->first == id;
    };

    SyncColumns columns;
    for (std::size_t k = 0; k < kSyncFieldCount; ++k) columns[k] = static_cast<int>(k);
    std::vector<DatabaseRow> rows;
    for (uint64_t r = 0; r < result->rowCount(); ++r, result->nextRow()) {
        // Cancel is checked once every 4096 rows, and the result is freed before returning.
        if (r % 4096 == 0 && cancelled(cancel)) {
            session.freeResult(result);
            plan.end = SyncEnd::Cancelled;
            return plan;
        }
        const int64_t id = cellNumber(*result, kIdColumn);
        // Rows whose id no record has are dropped before their values are read.
        if (!hasId(id)) continue;
        rows.push_back({id, std::string(cellText(*result, kNameColumn)), readRowValues(*result, columns)});
    }
    session.freeResult(result);

    // Rows by id in the order the server returned them: the first row with a record's name wins.
    std::vector<std::pair<int64_t, std::size_t>> rowsById;
    rowsById.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) rowsById.emplace_back(rows[r].id, r);
    // Sorting the (id, row index) pairs keeps the server's order among rows of one id, so the
    // first row with the record's name wins.
    std::sort(rowsById.begin(), rowsById.end());

    for (std::size_t i = 0; i < plan.items; ++i) {
        const std::string_view record = items.recordAt(i);
        const int64_t id = recordId(record);
        const std::string_view name = recordName(record);
        DatabaseRow* row = nullptr;
        auto it = std::lower_bound(rowsById.begin(), rowsById.end(), std::pair<int64_t, std::size_t>(id, 0));
        for (; it != rowsById.end() && it->first == id; ++it) {
            if (rows[it->second].name == name) {
                row = &rows[it->second];
                break;
            }
        }
        if (!row) continue;
        ++plan.matched;
        SyncItemChange change;
        const std::size_t unfitBefore = plan.unfit.size();
        // compareItem appends to plan.unfit directly, so its size before and after shows whether
        // this item had an unfit value.
        compareItem(direction, i, record, row->values, items.recordSize(), change, plan.unfit);
        // An item with a value that does not fit is left alone as a whole.
        if (change.values.empty() || plan.unfit.size() != unfitBefore) continue;
        // The row as it stands once this record is written, for a later record with the same id and name.
        if (direction == SyncDirection::ToDatabase) row->values = recordValues(record);
        plan.changes.push_back(std::move(change));
    }
    return plan;
}

// A plan that did not end Done comes back as it is, carrying its end and error.
SyncReport runSync(const SyncPlan& plan, ItemTableStore& store, DatabaseSession& session,
                   const ConnectionSettings& settings, const SyncProgress& progress, const std::atomic<bool>* cancel) {
    SyncReport report;
    report.direction = plan.direction;
    report.end = plan.end;
    report.error = plan.error;
    report.items = plan.items;
    if (plan.end != SyncEnd::Done) return report;
    report.unmatched = plan.unmatched();
    report.unfit = plan.unfit;

    ProgressSteps steps(progress);
    const auto& changes = plan.changes;
    std::vector<std::pair<std::size_t, int32_t>> failures;
    std::vector<std::pair<std::size_t, int32_t>> unknowns; // sent, then the connection was lost: not known
    // Items with unfit values are failures before anything is written.
    addUnfitFailures(plan.unfit, failures);

    if (plan.direction == SyncDirection::ToClient && !changes.empty()) {
        // When the store now holds a different table than the plan's, the current snapshot is
        // returned unchanged and the run ends TableChanged. Otherwise the whole copy is edited and
        // returned, even after a cancel, so changes made before the cancel are published.
        store.replaceFrom([&](const ItemTable& current) -> std::shared_ptr<const ItemTable> {
            if (&current != plan.table.get()) {
                report.end = SyncEnd::TableChanged;
                return store.snapshot();
            }
            auto copy = std::make_shared<ItemTable>(current);
            for (std::size_t c = 0; c < changes.size(); ++c) {
                if (cancelled(cancel)) {
                    report.end = SyncEnd::Cancelled;
                    report.notReached = changes.size() - c;
                    break;
                }
                ItemValues values;
                // Only the changed fields are set.
                for (const auto& value : changes[c].values) values.set(value.field, value.to);
                if (rewriteItem(*copy, changes[c].position, values))
                    ++report.written;
                else
                    addFailure(failures, changes[c].position, changes[c].id);
                steps(c + 1, changes.size());
            }
            return copy;
        });
        if (report.end == SyncEnd::TableChanged) {
            report.unmatched = 0;
            report.unfit.clear();
            return report;
        }
    } else if (plan.direction == SyncDirection::ToDatabase && !changes.empty()) {
        auto connection = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
        if (!connection) {
            report.end = SyncEnd::NoConnection;
            report.unmatched = 0;
            return report;
        }
        const Escaper escape = escaperFor(connection);
        // The updates go out in groups: journaled, a group costs the journal's reads and writes once.
        std::vector<JournaledStatement> writes;
        for (std::size_t c = 0; c < changes.size();) {
            if (cancelled(cancel)) {
                report.end = SyncEnd::Cancelled;
                report.notReached = changes.size() - c;
                break;
            }
            // Each group takes the changes from c up to c + kWriteGroupSize - 1, or the rest.
            const std::size_t end = std::min(changes.size(), c + kWriteGroupSize);
            writes.clear();
            for (std::size_t k = c; k < end; ++k)
                writes.push_back(syncUpdate(escape, plan.table->recordAt(changes[k].position)));
            // A cancel stops the group after the current item, as between groups.
            const auto sent = sessionWrites(session, connection, settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB,
                                            writes, [&](std::size_t k) {
                                                steps(c + k + 1, changes.size());
                                                return !cancelled(cancel);
                                            });
            for (std::size_t k = 0; k < sent.size(); ++k) {
                switch (sentOutcome(sent[k], report)) {
                case Sent::Written: ++report.written; break;
                case Sent::Failed: addFailure(failures, changes[c + k].position, changes[c + k].id); break;
                case Sent::Unknown: addFailure(unknowns, changes[c + k].position, changes[c + k].id); break;
                }
            }
            // c advances only past what was sent, and the next pass stops at the cancel check.
            c += sent.size();
        }
    }
    // With nothing to change, progress is reported once as 100.
    if (changes.empty()) steps(1, 1);
    report.failedIds = failedInOrder(std::move(failures));
    report.unknownIds = failedInOrder(std::move(unknowns));
    // Matched items that are not failed, unknown or unreached count as synchronised, including
    // those with nothing to change. Example: 10 matched, 2 failed, 1 unknown, 0 not reached gives
    // 7.
    report.synchronised = plan.matched - report.failed() - report.unknownIds.size() - report.notReached;
    return report;
}

SyncReport synchroniseItems(ItemTableStore& store, DatabaseSession& session, const ConnectionSettings& settings,
                            SyncDirection direction, const SyncProgress& progress, const std::atomic<bool>* cancel) {
    const SyncPlan plan = planSync(session, settings, direction, store.snapshot(), cancel);
    return runSync(plan, store, session, settings, progress, cancel);
}

// Each record is looked up on the server by its own statement. To the client, all 34 values of the
// matched row are written, NULL as 0, into a copy that is published at the end.
SyncReport synchroniseItemByItem(ItemTableStore& store, DatabaseSession& session, const ConnectionSettings& settings,
                                 SyncDirection direction, const SyncProgress& progress,
                                 const std::atomic<bool>* cancel) {
    SyncReport report;
    report.direction = direction;
    const auto table = store.snapshot();
    const std::size_t n = table->recordCount();
    report.items = n;
    ProgressSteps steps(progress);
    if (n == 0) {
        steps(1, 1);
        return report;
    }
    auto connection = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    if (!connection) {
        report.end = SyncEnd::NoConnection;
        return report;
    }
    const Escaper escape = escaperFor(connection);
    std::shared_ptr<ItemTable> copy;
    if (direction == SyncDirection::ToClient) copy = std::make_shared<ItemTable>(*table);
    std::vector<std::pair<std::size_t, int32_t>> failures;
    std::vector<std::pair<std::size_t, int32_t>> unknowns;

    for (std::size_t i = 0; i < n; ++i) {
        if (cancelled(cancel)) {
            report.end = SyncEnd::Cancelled;
            report.notReached = n - i;
            break;
        }
        const std::string_view record = table->recordAt(i);
        const int32_t id = recordId(record);
        const std::string_view name = recordName(record);
        // A failed look-up counts the item as failed, keeps the first error and goes on with the
        // next record.
        if (!DatabaseSession::execute(connection, syncLookup(id, name, escape))) {
            if (report.error.empty()) report.error = connection->lastError();
            addFailure(failures, i, id);
            steps(i + 1, n);
            continue;
        }
        ResultPtr result = session.storeResult(connection);
        // The look-up compares names by the column's collation; the item matches only the first row
        // whose id and name are the record's own.
        bool found = false;
        RowValues row;
        if (result) {
            SyncColumns columns;
            for (std::size_t k = 0; k < kSyncFieldCount; ++k)
                columns[k] = result->columnIndex(itemFieldColumn(kSyncFields[k]));
            const int idColumn = result->columnIndex("id");
            const int nameColumn = result->columnIndex("name");
            // The loop stops at the first row with the record's own id and exact name bytes.
            for (uint64_t r = 0; r < result->rowCount() && !found; ++r, result->nextRow()) {
                if (cellNumber(*result, idColumn) != id || cellText(*result, nameColumn) != name) continue;
                row = readRowValues(*result, columns);
                found = true;
            }
            session.freeResult(result);
        }
        // No such row: the item counts as unmatched and is not compared.
        if (!found) {
            ++report.unmatched;
            steps(i + 1, n);
            continue;
        }
        SyncItemChange change;
        std::vector<SyncUnfitValue> unfit;
        compareItem(direction, i, record, row, table->recordSize(), change, unfit);
        bool done = false;
        if (direction == SyncDirection::ToClient) {
            if (unfit.empty()) {
                ItemValues values;
                for (std::size_t k = 0; k < kSyncFieldCount; ++k)
                    values.set(kSyncFields[k], row.isNull(k) ? 0 : row.value[k]);
                done = rewriteItem(*copy, i, values);
            }
        } else {
            const Sent sent = sendUpdate(session, connection, settings, escape, record, report);
            if (sent == Sent::Unknown) addFailure(unknowns, i, id);
            done = sent == Sent::Written;
        }
        // A done item counts as synchronised, and as written only when some value differed.
        // Otherwise it is a failure, unless it was just recorded as unknown.
        if (done) {
            ++report.synchronised;
            if (!change.values.empty()) ++report.written;
        } else if (unknowns.empty() || unknowns.back().first != i) {
            addFailure(failures, i, id);
        }
        // Unfit values are reported for either direction.
        report.unfit.insert(report.unfit.end(), unfit.begin(), unfit.end());
        steps(i + 1, n);
    }

    // A copy exists only when writing to the client. It is published even after a cancel, as long
    // as the store still holds the starting table.
    if (copy) {
        store.replaceFrom([&](const ItemTable& current) -> std::shared_ptr<const ItemTable> {
            if (&current != table.get()) {
                report.end = SyncEnd::TableChanged;
                return store.snapshot();
            }
            return copy;
        });
    }
    report.failedIds = failedInOrder(std::move(failures));
    report.unknownIds = failedInOrder(std::move(unknowns));
    return report;
}

namespace {

std::string count(std::size_t n) { return decimalText(static_cast<int64_t>(n)); }

std::string fieldLabel(ItemField field) {
    // A field reads as its heading with its column in brackets.
    return itemFieldHeading(field) + "(" + std::string(itemFieldColumn(field)) + ")";
}

std::string itemLabel(int32_t id, std::string_view name) { return decimalText(id) + " " + std::string(name); }

} // namespace

std::string syncPreviewSummary(const SyncPlan& plan) {
    // Counts for the preview: matched items, how many of them change, then unmatched and unfit
    // items when there are any.
    std::string text =
        gbk("共有") + count(plan.matched) + gbk("个物品在数据库中有ID和名称都相同的记录，其中") +
        count(plan.changes.size()) +
        (plan.direction == SyncDirection::ToClient ? gbk("个的数值将改写到客户端。") : gbk("个的数值将写入数据库。"));
    if (plan.unmatched() > 0)
        text += "\n" + count(plan.unmatched()) + gbk("个物品在数据库中没有ID和名称都相同的记录，不会同步。");
    if (!plan.unfit.empty())
        text += "\n" + count(plan.unfitItems()) + gbk("个物品在数据库中的数值超出客户端字段的范围，将保持不变。");
    return text;
}

namespace {

// What changes, without the item: "金币(price) 100→500，等级(req_level) 1→300".
std::string changedValuesText(const SyncItemChange& change) {
    std::string text;
    for (std::size_t k = 0; k < change.values.size(); ++k) {
        const auto& value = change.values[k];
        if (k > 0) text += gbk("，");
        text += fieldLabel(value.field) + " " + (value.from ? decimalText(*value.from) : std::string("NULL")) +
                gbk("→") + decimalText(value.to);
    }
    return text;
}

// "攻击H(attack_max) 在数据库中为70000，超出客户端字段的范围"
std::string unfitValueText(const SyncUnfitValue& unfit) {
    return fieldLabel(unfit.field) + gbk(" 在数据库中为") + decimalText(unfit.value) + gbk("，超出客户端字段的范围");
}

} // namespace

std::string syncChangeText(const SyncItemChange& change) {
    return itemLabel(change.id, change.name) + gbk("：") + changedValuesText(change);
}

std::string syncUnfitText(const SyncUnfitValue& unfit) {
    return itemLabel(unfit.id, unfit.name) + gbk("：") + unfitValueText(unfit);
}

// Both lists are merged by table position. An item's unfit values become one row joined by "，" and
// ending "，不同步"; every entry of that group carries the same id and name, so the last one read is
// used.
std::vector<Cells> syncPreviewRows(const SyncPlan& plan) {
    std::vector<Cells> rows;
    rows.reserve(plan.changes.size() + plan.unfit.size());
    auto change = plan.changes.begin();
    auto unfit = plan.unfit.begin();
    // Both lists are in table order and never name the same item: merge them.
    while (change != plan.changes.end() || unfit != plan.unfit.end()) {
        if (unfit == plan.unfit.end() || (change != plan.changes.end() && change->position < unfit->position)) {
            rows.push_back({decimalText(change->id), change->name, changedValuesText(*change)});
            ++change;
            continue;
        }
        std::string text;
        const std::size_t position = unfit->position;
        for (; unfit != plan.unfit.end() && unfit->position == position; ++unfit)
            text += (text.empty() ? std::string() : gbk("，")) + unfitValueText(*unfit);
        const auto& first = *(unfit - 1);
        rows.push_back({decimalText(first.id), first.name, text + gbk("，不同步")});
    }
    return rows;
}

namespace {
// The first items of a list by id, "等" after them when there are more.
std::string namedIds(const std::vector<int32_t>& ids) {
    // Example: seven ids give the first five joined by "、" and then "等".
    std::string text;
    for (std::size_t k = 0; k < ids.size() && k < kNamedFailures; ++k)
        text += (k > 0 ? gbk("、") : std::string()) + decimalText(ids[k]);
    if (ids.size() > kNamedFailures) text += gbk("等");
    return text;
}
} // namespace

std::string syncClosingMessage(const SyncReport& report) {
    // Runs that never got to write return fixed texts; Done and Cancelled go on to the counts.
    switch (report.end) {
    case SyncEnd::NoConnection: return gbk("连接游戏数据库失败，同步没有执行，没有修改任何数据");
    case SyncEnd::ReadFailed: return gbk("读取cq_itemtype失败，同步没有执行，没有修改任何数据：") + report.error;
    case SyncEnd::TableChanged: return gbk("客户端物品表已被重新读取，同步没有执行，请重新同步");
    case SyncEnd::Done:
    case SyncEnd::Cancelled: break;
    }
    // The first line says how the run ended: only a run where nothing failed and nothing is in doubt
    // opens as done.
    const bool failed = report.failed() > 0 || !report.unknownIds.empty();
    std::string failures;
    if (report.failed() > 0) failures = count(report.failed()) + gbk("个物品同步失败");
    if (!report.unknownIds.empty())
        failures +=
            (failures.empty() ? std::string() : gbk("，")) + count(report.unknownIds.size()) + gbk("个物品结果未知");
    failures += gbk("。");
    std::string text;
    if (report.end == SyncEnd::Cancelled)
        text = failed ? gbk("同步已中止：") + failures : gbk("同步已中止。");
    else
        text = failed ? gbk("同步没有全部完成：") + failures : gbk("同步完成,请及时保存数据!");
    // The second line gives the counts in every case, including items not reached and unmatched
    // items.
    text += "\n" + gbk("已同步") + count(report.synchronised) + gbk("个物品（其中") + count(report.written) +
            gbk("个有改动）");
    if (report.notReached > 0) text += gbk("，") + count(report.notReached) + gbk("个物品未处理");
    text += gbk("，") + count(report.unmatched) + gbk("个物品在数据库中没有ID和名称都相同的记录，未同步。");
    // The ids, unfit values and server error are listed only when something failed or is unknown.
    if (failed) {
        if (report.failed() > 0) text += "\n" + gbk("同步失败的物品：") + namedIds(report.failedIds);
        if (!report.unknownIds.empty())
            text += "\n" + gbk("结果未知的物品（语句发出后与服务器的连接断开，请核对这些行）：") +
                    namedIds(report.unknownIds);
        for (std::size_t k = 0; k < report.unfit.size() && k < kNamedUnfit; ++k)
            text += "\n" + syncUnfitText(report.unfit[k]);
        if (report.unfit.size() > kNamedUnfit) text += "\n......";
        if (!report.error.empty()) text += "\n" + gbk("服务器返回：") + report.error;
    }
    // What was rewritten in the client's table is in memory only, however the run ended.
    if ((failed || report.end == SyncEnd::Cancelled) && report.direction == SyncDirection::ToClient &&
        report.written > 0)
        text += "\n" + gbk("已同步的数据请及时保存!");
    return text;
}

// Errors and runs with failures keep "工具提示" and the error icon; a clean run takes "完成" when Done
// or "信息：" when Cancelled, with the information icon.
Message syncClosing(const SyncReport& report) {
    Message message{syncClosingMessage(report), gbk("工具提示"), MessageIcon::Error};
    if (report.end != SyncEnd::Done && report.end != SyncEnd::Cancelled) return message;
    // "完成" only for a run that went through: one with failures keeps "工具提示" and the error icon.
    if (report.failed() > 0 || !report.unknownIds.empty()) return message;
    message.caption = report.end == SyncEnd::Done ? gbk("完成") : gbk("信息：");
    message.icon = MessageIcon::Information;
    return message;
}

} // namespace orvane
