#pragma once
// What the list benchmarks load: 200,000 item types of bench_my, sixteen columns, as a game table's
// list holds them, and the list and progress load they fill.

#include "BenchDatabase.h"
#include "db/RowLoader.h"
#include "ui/ListView.h"
#include "ui/ProgressWindow.h"

#include <QCoreApplication>

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace orvane::bench {

inline const char* const kItemTypeSelect = "select * from cq_itemtype order by id limit 200000";

inline const std::vector<CellColumn>& itemTypeColumns() {
    static const std::vector<CellColumn> c = {{"id", CellKind::Integer},
                                              {"name", CellKind::Text},
                                              {"req_profession", CellKind::Integer},
                                              {"req_level", CellKind::Integer},
                                              {"price", CellKind::Integer},
                                              {"emoney", CellKind::Integer},
                                              {"id_action", CellKind::Integer},
                                              {"attack_min", CellKind::Integer},
                                              {"attack_max", CellKind::Integer},
                                              {"amount", CellKind::Integer},
                                              {"amount_limit", CellKind::Integer},
                                              {"magic_atk_min", CellKind::Integer},
                                              {"defense", CellKind::Integer},
                                              {"dodge", CellKind::Integer},
                                              {"magic_def", CellKind::Integer},
                                              {"hitrate", CellKind::Integer}};
    return c;
}

inline LoadResult loadItemTypeRows(DatabaseSession& session,
                                   const std::function<bool(uint64_t, uint64_t, Cells&&)>& onRow,
                                   const std::atomic<bool>* cancel = nullptr) {
    return loadRows(session, benchSettings(), SettingKey::MsgSQLDA, SettingKey::MsgSQLDB, kItemTypeSelect,
                    itemTypeColumns(), onRow, cancel);
}

// The list the rows go into, shown at 800 × 600 and painted once, as a window is before the operator
// starts a load.
inline std::unique_ptr<ListView> itemTypeList() {
    QStringList headings;
    for (const auto& c : itemTypeColumns()) headings << QString::fromStdString(c.column);
    auto list = std::make_unique<ListView>("BenchList", headings);
    list->resize(800, 600);
    list->show();
    QCoreApplication::processEvents();
    return list;
}

// The load that fills it through the progress window, rows handed on as they were packed.
inline ProgressLoad itemTypeLoad(const std::shared_ptr<DatabaseSession>& session) {
    ProgressLoad load;
    load.title = QString::fromUtf8("正在读取..");
    load.produce = [session](RowSink& sink, const std::atomic<bool>& cancel) {
        return loadPackedRows(
            *session, benchSettings(), SettingKey::MsgSQLDA, SettingKey::MsgSQLDB, kItemTypeSelect, itemTypeColumns(),
            [&](uint64_t i, uint64_t n, PackedRow&& row) { return sink.push(i, n, std::move(row)); }, &cancel);
    };
    return load;
}

// CPU time of the calling thread, in milliseconds.
inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace orvane::bench
