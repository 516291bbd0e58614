/*
 * Builds the benchmark settings aimed at bench_my, and rebuilds that database with the game schema
 * plus one fixture, skipping the rebuild when that fixture was the last one loaded.
 */
#include "BenchDatabase.h"

#include "TestSupport.h"
#include "db/DatabaseSession.h"

#include <set>

namespace orvane::bench {

ConnectionSettings benchSettings() {
    auto s = ConnectionSettings::defaults();
    s[SettingKey::MsgSQLDB] = "bench_my";
    return s;
}

void prepareBenchDatabase(const std::string& fixture) {
    static std::set<std::string> loaded;
    if (loaded.count(fixture)) return;
    DatabaseSession session;
    auto c = test::connectGame(session);
    DatabaseSession::execute(c, "drop database if exists bench_my");
    DatabaseSession::execute(c, "create database bench_my");
    test::loadFixture("bench_my", "game_schema.sql");
    test::loadFixture("bench_my", fixture);
    // Only the latest fixture is remembered, so loading A, then B, then A again rebuilds the
    // database three times.
    loaded = {fixture};
}

} // namespace orvane::bench
