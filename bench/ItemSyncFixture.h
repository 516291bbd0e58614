#pragma once
// The synchronisation benchmarks' data: 60,000 client records against a cq_itemtype of 60,000 rows of
// which 1% differ. Needs the throwaway server (scripts/testdb start).

#include "BenchDatabase.h"
#include "clientfiles/ItemSync.h"
#include "db/DatabaseSession.h"

#include <memory>
#include <string>

namespace orvane::bench {

inline constexpr int kItems = 60000;
inline constexpr std::size_t kDiffering = kItems / 100;
// Every hundredth row gets a price no client record holds (the fixture's prices are never negative).
inline const char* const kMakeDiffer = "update cq_itemtype set price=-1 where id % 100 = 0";

struct Fixture {
    ConnectionSettings settings = benchSettings();
    std::shared_ptr<const ItemTable> table;
    std::string error;

    Fixture() {
        prepareBenchDatabase("large_itemtype.sql");
        DatabaseSession session;
        auto connection = session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
        if (!DatabaseSession::execute(connection,
                                      "delete from cq_itemtype where id > " + std::to_string(1000000 + kItems))) {
            error = "cannot cut cq_itemtype to 60,000 rows";
            return;
        }
        // The client's table: the rows as they stand, in id order, before 1% of them change.
        DatabaseSession::execute(connection, syncSelect() + " order by id");
        auto result = session.storeResult(connection);
        auto built = std::make_shared<ItemTable>();
        for (uint64_t r = 0; r < DatabaseSession::rowCount(result); ++r, DatabaseSession::nextRow(result)) {
            ItemValues values;
            int64_t number = 0;
            std::string name;
            DatabaseSession::readField(result, "id", number);
            values.set(ItemField::Id, number);
            DatabaseSession::readField(result, "name", name);
            values.set(ItemField::Name, name);
            for (ItemField field : kSyncFields) {
                DatabaseSession::readField(result, std::string(itemFieldColumn(field)), number);
                values.set(field, number);
            }
            auto record = built->buildRecord(values);
            if (!record || !built->appendRecord(*record, static_cast<int32_t>(values.number(ItemField::Id)))) {
                error = "a fixture row does not fit a client record";
                return;
            }
        }
        table = built;
        if (table->recordCount() != kItems || !DatabaseSession::execute(connection, kMakeDiffer))
            error = "the fixture does not hold 60,000 rows";
    }
};

inline Fixture& fixture() {
    static Fixture f;
    return f;
}

inline void restoreDifferences(const ConnectionSettings& settings) {
    DatabaseSession session;
    DatabaseSession::execute(session.openConnection(settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB),
                             kMakeDiffer);
}

} // namespace orvane::bench
