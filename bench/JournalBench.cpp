// What journaling costs one Modify: the monster editor's single-row UPDATE sent alone, against the same
// UPDATE through journaledWrite (primary key look-up, locked read of the row before, the journal's
// SQLite entry, the statement, the read after and the entry's outcome). The journal lies on the same
// disk as the program would. Needs the throwaway server (scripts/testdb start).
//
// Read the first two times side by side: the difference is the added time per edit, their quotient the
// ratio. The next two split the added time between the server and the journal file; the one after
// gives the journal's share per entry when the sync records a group of them at once. The last two are
// the item synchronisation of 60,000 items of which 600 change, written to the database by a session
// without a journal and by one with a journal (each of the 600 updates journaled, in groups); they run
// last, as their data replaces the monster types.

#include "BenchDatabase.h"
#include "ItemSyncFixture.h"
#include "TestSupport.h"
#include "clientfiles/ItemSync.h"
#include "db/DatabaseSession.h"
#include "journal/JournaledWrite.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

constexpr int kFirstId = 100001; // the large fixture's monster types
constexpr int kRows = 50000;

// The editor's statement for one row; the value changes each time so that every UPDATE writes.
JournaledStatement modify(int64_t n) {
    const std::string id = std::to_string(kFirstId + n % kRows);
    const std::string condition = "(`id`='" + id + "')";
    return {"cq_monstertype", condition,
            "UPDATE `cq_monstertype` SET `life`='" + std::to_string(1000 + n % 997) + "',`level`='" +
                std::to_string(n % 120) + "' WHERE" + condition};
}

ConnectionPtr benchConnection(DatabaseSession& session) {
    bench::prepareBenchDatabase("large_monstertype.sql");
    return session.openConnection(bench::benchSettings(), SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
}

void ModifyAlone(benchmark::State& state) {
    DatabaseSession session;
    auto c = benchConnection(session);
    if (!c) return state.SkipWithError("no connection");
    int64_t n = 0;
    for (auto _ : state) {
        if (!DatabaseSession::execute(c, modify(n++).statement) || DatabaseSession::matchedRows(c) != 1)
            return state.SkipWithError("modify failed");
    }
}

void ModifyJournaled(benchmark::State& state) {
    DatabaseSession session;
    auto c = benchConnection(session);
    if (!c) return state.SkipWithError("no connection");
    test::TempDir dir;
    Journal journal(dir / kJournalFileName, {});
    const JournalPlace place = journalPlace(bench::benchSettings(), SettingKey::AccSQLHost, SettingKey::MsgSQLDB);
    int64_t n = 0;
    for (auto _ : state) {
        WriteOutcome w = journaledWrite(journal, c, place, modify(n++));
        if (!w.ok() || w.matched != 1 || !w.entryId || !w.message.empty())
            return state.SkipWithError("journaled modify failed");
    }
    state.counters["entries"] = static_cast<double>(n);
}

// The server's share of the added time: the same Modify between a locked read before and a read after,
// in one transaction, without the journal.
void ModifyWithReads(benchmark::State& state) {
    DatabaseSession session;
    auto c = benchConnection(session);
    if (!c) return state.SkipWithError("no connection");
    int64_t n = 0;
    auto read = [&](const std::string& sql) {
        if (!DatabaseSession::execute(c, sql)) return false;
        auto r = session.storeResult(c);
        session.freeResult(r);
        return true;
    };
    for (auto _ : state) {
        const JournaledStatement w = modify(n++);
        const std::string select = "SELECT * FROM `cq_monstertype` WHERE " + w.condition;
        if (!DatabaseSession::execute(c, "START TRANSACTION") || !read(select + " FOR UPDATE") ||
            !DatabaseSession::execute(c, w.statement) || !read(select) || !DatabaseSession::execute(c, "COMMIT"))
            return state.SkipWithError("statements failed");
    }
}

// The journal's share: one entry of a monster type's 27 columns written before and finished after.
void JournalEntryOnly(benchmark::State& state) {
    test::TempDir dir;
    Journal journal(dir / kJournalFileName, {});
    JournalEntry e;
    e.table = "cq_monstertype";
    e.keyColumns = {"id"};
    e.before = {ImageRow(27, ImageCell{"attack_min", std::string("12345")})};
    std::string error;
    for (auto _ : state) {
        int64_t id = journal.begin(e, error);
        if (!id || !journal.finish(id, JournalOutcome::Done, 1, {}, e.before, error))
            return state.SkipWithError("journal failed");
    }
}

// The journal's share of a group of the sync: 200 entries of an item type's 37 columns begun together
// and finished together. Per entry it compares with JournalEntryOnly.
void JournalGroupOnly(benchmark::State& state) {
    test::TempDir dir;
    Journal journal(dir / kJournalFileName, {});
    JournalEntry e;
    e.table = "cq_itemtype";
    e.keyColumns = {"id"};
    e.before = {ImageRow(37, ImageCell{"attack_min", std::string("12345")})};
    const std::vector<JournalEntry> entries(kWriteGroupSize, e);
    std::string error;
    for (auto _ : state) {
        const std::vector<int64_t> ids = journal.beginMany(entries, error);
        std::vector<JournalFinish> finished;
        for (int64_t id : ids) finished.push_back({id, JournalOutcome::Done, 1, {}, e.before});
        if (ids.empty() || !journal.finishMany(finished, {}, error)) return state.SkipWithError("journal failed");
    }
    state.counters["entries"] = benchmark::Counter(static_cast<double>(state.iterations() * kWriteGroupSize),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void SyncToDatabase(benchmark::State& state, bool journaled) {
    auto& f = bench::fixture();
    if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
    test::TempDir dir;
    DatabaseSession session;
    if (journaled) session.setJournal(std::make_shared<Journal>(dir / kJournalFileName, JournalSettings{}));
    for (auto _ : state) {
        state.PauseTiming();
        ItemTableStore store;
        store.replace(f.table);
        state.ResumeTiming();
        const SyncReport report = synchroniseItems(store, session, f.settings, SyncDirection::ToDatabase, {}, nullptr);
        state.PauseTiming();
        if (report.end != SyncEnd::Done || report.written != bench::kDiffering || report.failed() != 0)
            state.SkipWithError("the run did not write 600 changes");
        bench::restoreDifferences(f.settings);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(ModifyAlone)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(ModifyJournaled)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(ModifyWithReads)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(JournalEntryOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(JournalGroupOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(SyncToDatabase, alone, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(SyncToDatabase, journaled, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
