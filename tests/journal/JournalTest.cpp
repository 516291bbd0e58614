/*
 * Exercises the journal: a SQLite file that records each database write as an entry holding where
 * it ran, its statement, key and the row images before and after. TestJournal keeps one Journal in
 * a temporary folder with a clock the test sets, and writes entries the way callers must, with
 * begin first and then finish with the outcome and after-images. The tests read entries back
 * through a fresh object, filter and describe them, and prune them by age and count. They also
 * check startJournal and readJournalSettings against a settings file, and check that planUndo and
 * runUndo refuse entries that cannot be taken back. Some tests open the file with sqlite3 directly
 * to count rows in its entry and image tables.
 */
#include "journal/Journal.h"
#include "TestSupport.h"
#include "core/FileIO.h"
#include "core/Gbk.h"
#include "db/ConnectionSettings.h"
#include "journal/JournaledWrite.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

using namespace orvane;
using orvane::test::TempDir;

namespace {

// A GBK name whose second byte is 0x5C, followed by both quotes and a backslash.
const std::string kTrickyName = std::string("\x95\x5C", 2) + "'\"\\";
// A binary value with a NUL, a 0x5C and a byte that is no character at all.
const std::string kBinary = std::string("\x00\x5C\xFF'", 4);

// Columns always come in the order id, name, note, data. A nullopt name or note stands for NULL
// and an empty string for an empty value, and data is always kBinary, so every image carries a NUL
// and a 0x5C byte.
ImageRow probeRow(const std::string& id, std::optional<std::string> name, std::optional<std::string> note) {
    return {{"id", id}, {"name", std::move(name)}, {"note", std::move(note)}, {"data", kBinary}};
}

// For id "7" this gives key "id=7" and condition "`id`='7'". The single before-row has kTrickyName
// as its name and a NULL note. No after-image is set, because tests hand one to finish instead.
JournalEntry updateEntry(const std::string& table, const std::string& id) {
    JournalEntry e;
    e.place = {"127.0.0.1:3306", "my"};
    e.table = table;
    e.key = "id=" + id;
    e.condition = "`id`='" + id + "'";
    e.statement = "UPDATE `" + table + "` SET `name`='x' WHERE " + e.condition;
    e.kind = JournalKind::Update;
    e.keyColumns = {"id"};
    e.before = {probeRow(id, kTrickyName, std::nullopt)};
    return e;
}

// A journal in a temporary folder whose clock the test sets.
struct TestJournal {
    TempDir dir;
    // The clock lambda reads this field through `this` at each call, so setting it before a write
    // stamps that entry with the chosen time.
    std::time_t clock = 1700000000;
    JournalSettings settings;
    std::unique_ptr<Journal> journal;

    explicit TestJournal(JournalSettings s = {}) : settings(s) { reopen(); }
    void reopen() {
        // Replacing the object on the same file makes the reads that follow come from what was
        // stored, not from anything the previous object held.
        journal = std::make_unique<Journal>(dir / kJournalFileName, settings, [this] { return clock; });
    }
    // begin returns 0 and fills error when it fails; otherwise the entry is finished as Done with
    // one matched row and the given after-images.
    int64_t write(const JournalEntry& e, std::vector<ImageRow> after) {
        std::string error;
        int64_t id = journal->begin(e, error);
        EXPECT_NE(id, 0) << error;
        EXPECT_TRUE(journal->finish(id, JournalOutcome::Done, 1, {}, after, error)) << error;
        return id;
    }
    // The ids come back in the order entries returns them, which the tests expect to be newest
    // first. The limit of 1000 is above any count these tests write.
    std::vector<int64_t> ids(const JournalFilter& filter = {}) {
        std::string error;
        std::vector<int64_t> out;
        for (const auto& e : journal->entries(filter, 1000, error)) out.push_back(e.id);
        EXPECT_EQ(error, "");
        return out;
    }
};

// The before-images set row 8's name and note to empty strings while the after-images mix NULL and
// empty, so equal read-backs show the two are kept apart and kBinary survives byte for byte.
TEST(Journal, KeepsEveryByteAndTellsNullFromEmpty) {
    TestJournal t;
    ASSERT_FALSE(std::filesystem::exists(t.journal->file())) << "created before anything was written";

    JournalEntry e = updateEntry("cq_user", "7");
    e.before.push_back(probeRow("8", std::string(), std::string()));
    std::vector<ImageRow> after = {probeRow("7", std::string("x"), std::nullopt),
                                   probeRow("8", std::nullopt, std::string())};
    int64_t id = t.write(e, after);
    EXPECT_TRUE(std::filesystem::exists(t.journal->file()));

    // A fresh object reads what the first one wrote.
    t.reopen();
    std::string error;
    auto back = t.journal->entry(id, error);
    ASSERT_TRUE(back) << error;
    // The clock was not moved between the write and the read, so the stamp must equal it.
    EXPECT_EQ(back->when, t.clock);
    EXPECT_EQ(back->place, e.place);
    EXPECT_EQ(back->statement, e.statement);
    EXPECT_EQ(back->keyColumns, e.keyColumns);
    EXPECT_EQ(back->before, e.before);
    EXPECT_EQ(back->after, after);
    EXPECT_EQ(back->outcome, JournalOutcome::Done);
    EXPECT_EQ(back->matched, 1u);
}

// An update's after-image may be kept as its key and the cells it changed (what the writer keeps now) or
// whole (what journals written earlier hold): both read back as the whole row, in the row's column order,
// and a row whose key the update changed stays as it was written.
TEST(Journal, AnUpdatesAfterImageReadsBackWhole) {
    TestJournal t;
    JournalEntry e = updateEntry("cq_user", "7");
    e.before.push_back(probeRow("8", std::string("b"), std::string("n")));
    const std::vector<ImageRow> whole = {probeRow("7", std::string("x"), std::nullopt),
                                         probeRow("8", std::string("b"), std::nullopt)};
    // Row 7 keeps only its id and the new name "x", filled back from its before-row (kTrickyName →
    // x, note NULL, data kBinary) into whole[0]. Row 8 keeps only its note turned NULL, rebuilt
    // from name "b" into whole[1].
    const std::vector<ImageRow> changedOnly = {{{"id", "7"}, {"name", "x"}}, {{"id", "8"}, {"note", std::nullopt}}};
    // Id 9 matches no before-row, so no missing cells can be filled in and the row must come back
    // exactly as written.
    const std::vector<ImageRow> keyChanged = {probeRow("9", std::string("x"), std::nullopt)};
    std::string error;
    for (const auto& [after, expected] :
         {std::pair{whole, whole}, std::pair{changedOnly, whole}, std::pair{keyChanged, keyChanged}}) {
        // Each pass writes a new entry from the same e, so the three cases do not share images.
        auto back = t.journal->entry(t.write(e, after), error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->after, expected);
    }
}

// A group's entries are begun together and finished together; the ones whose statements were never
// sent leave nothing behind, images included.
TEST(Journal, AGroupIsBegunAndFinishedTogether) {
    TestJournal t;
    const std::vector<JournalEntry> group = {updateEntry("cq_itemtype", "1"), updateEntry("cq_itemtype", "2"),
                                             updateEntry("cq_itemtype", "3")};
    std::string error;
    // One id comes back per entry, in the group's order; a shorter result together with error
    // means the group was not begun.
    const std::vector<int64_t> ids = t.journal->beginMany(group, error);
    ASSERT_EQ(ids.size(), group.size()) << error;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        auto begun = t.journal->entry(ids[k], error);
        ASSERT_TRUE(begun) << error;
        EXPECT_EQ(begun->outcome, JournalOutcome::Pending);
        EXPECT_EQ(begun->key, group[k].key);
        EXPECT_EQ(begun->before, group[k].before);
    }

    const std::vector<ImageRow> after = {probeRow("1", std::string("x"), std::string())};
    const std::vector<JournalFinish> finished = {{ids[0], JournalOutcome::Done, 1, {}, after},
                                                 {ids[1], JournalOutcome::Failed, 0, "refused", {}}};
    // The subspan hands ids[2] over as never sent: it is neither Done nor Failed and must
    // disappear along with its before-image.
    ASSERT_TRUE(t.journal->finishMany(finished, std::span(ids).subspan(2), error)) << error;
    auto done = t.journal->entry(ids[0], error);
    auto failed = t.journal->entry(ids[1], error);
    ASSERT_TRUE(done && failed) << error;
    EXPECT_EQ(done->outcome, JournalOutcome::Done);
    EXPECT_EQ(done->after, after);
    EXPECT_EQ(failed->outcome, JournalOutcome::Failed);
    EXPECT_EQ(failed->error, "refused");
    // Only the two finished entries remain, newest first; ids[2] is gone from the listing.
    EXPECT_EQ(t.ids(), (std::vector<int64_t>{ids[1], ids[0]}));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(t.journal->file().string().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    // This counts image rows whose entry no longer exists. Zero shows that removing ids[2] took
    // its before-image with it.
    sqlite3_prepare_v2(db, "SELECT count(*) FROM image WHERE entry NOT IN (SELECT id FROM entry)", -1, &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(count, 0), 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

TEST(Journal, AJournalThatCannotBeWrittenSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& file)> spoil;
    };
    // Each spoil runs before anything is written. Because the file is only created on the first
    // write, the fault first shows at begin.
    std::vector<Case> cases = {
        {"a folder stands where the file goes", [](const auto& file) { std::filesystem::create_directory(file); }},
        {"the file is no database", [](const auto& file) { writeFileAtomically(file, std::string(4096, 'x')); }},
        {"the file comes from a newer tool",
         [](const auto& file) {
             sqlite3* db = nullptr;
             sqlite3_open(file.string().c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE entry(id); PRAGMA user_version=7", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    // Permissions mean nothing to root, nor a folder's read-only mark to Windows; the read-only folder
    // is checked where they do.
#ifndef _WIN32
    if (geteuid() != 0)
        cases.push_back({"the folder is read-only", [](const auto& file) {
                             std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_read |
                                                                                  std::filesystem::perms::owner_exec);
                         }});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestJournal t;
        c.spoil(t.journal->file());
        std::string error;
        EXPECT_EQ(t.journal->begin(updateEntry("cq_user", "1"), error), 0);
        EXPECT_NE(error, "");
        // The owner gets back every permission so the temporary folder can be removed after the
        // read-only case; for the other cases this changes nothing.
        std::filesystem::permissions(t.dir.path(), std::filesystem::perms::owner_all);
    }
}

// An entry survives if it is among the newest keepEntries or younger than keepDays. Example: with
// 90 days and a count of 1, ages 120, 95, 30 and 1 keep entries 4 and 3, since the count alone
// would keep only entry 4. With 7 days, ages 10, 8 and 6 keep only entry 3.
TEST(Journal, PrunesOnlyWhatIsBothOldAndBeyondTheNewest) {
    constexpr std::time_t kDay = 86400;
    struct Case {
        const char* what;
        int keepDays;
        int64_t keepEntries;
        std::vector<int> ageInDays; // of entries 1, 2, ... in the order written
        std::vector<int64_t> kept;  // newest first
    };
    const Case cases[] = {
        {"all old: the newest count stays", 90, 2, {200, 100, 91}, {3, 2}},
        {"all young: everything stays", 90, 1, {89, 10, 0}, {3, 2, 1}},
        {"the age keeps more than the count", 90, 1, {120, 95, 30, 1}, {4, 3}},
        {"the count keeps more than the age", 90, 3, {120, 95, 30, 1}, {4, 3, 2}},
        {"fewer entries than the count", 90, 10, {400, 300}, {2, 1}},
        {"a shorter age from the settings", 7, 1, {10, 8, 6}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fields go in the order enabled, keepDays, keepEntries, matching the fields compared
        // in SettingsFromTheSettingsFile.
        TestJournal t({true, c.keepDays, c.keepEntries});
        const std::time_t today = t.clock;
        for (std::size_t i = 0; i < c.ageInDays.size(); ++i) {
            // Each entry is stamped its age in days before today, and the clock goes back to today
            // before prune so ages are measured from there.
            t.clock = today - c.ageInDays[i] * kDay;
            t.write(updateEntry("cq_user", std::to_string(i + 1)), {});
        }
        t.clock = today;
        std::string error;
        // prune returns how many entries it removed: for the four-entry cases keeping two, that is
        // 2.
        EXPECT_EQ(t.journal->prune(error), static_cast<int64_t>(c.ageInDays.size() - c.kept.size()));
        EXPECT_EQ(error, "");
        EXPECT_EQ(t.ids(), c.kept);
        // The rows recorded with a pruned entry go with it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(t.journal->file().string().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* count = nullptr;
        // Every entry written here has one before-row from updateEntry, so the distinct entries
        // left in image must equal the number kept.
        sqlite3_prepare_v2(db, "SELECT count(DISTINCT entry) FROM image", -1, &count, nullptr);
        ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int64(count, 0), static_cast<int64_t>(c.kept.size()));
        sqlite3_finalize(count);
        sqlite3_close(db);
    }
}

TEST(Journal, StartUpReadsTheSettingsAndPrunes) {
    TestJournal t;
    // The entries are stamped 400 days before the real time, past the default 90 days. With
    // JournalKeepEntries=1, only the newest one, id=3, should outlive startup pruning.
    t.clock = std::time(nullptr) - 400 * 86400;
    for (const char* id : {"1", "2", "3"}) t.write(updateEntry("cq_user", id), {});
    // The test's own Journal is dropped before startJournal opens the same file.
    t.journal.reset();
    writeFileAtomically(t.dir / kSettingsFileName, "[DataBase]\nJournal=0\nJournalKeepEntries=1\n");

    std::string error;
    auto journal = startJournal(t.dir.path(), error);
    EXPECT_EQ(error, "");
    // Journal=0 turns writing off, yet pruning at startup still happened, as the single remaining
    // entry shows.
    EXPECT_FALSE(journal->enabled());
    EXPECT_EQ(journal->file(), t.dir / kJournalFileName);
    auto left = journal->entries({}, 10, error);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].key, "id=3");
}

// Pruning and listing a journal whose file was never created report nothing and do not create the
// file.
TEST(Journal, PruningAJournalNobodyWroteCreatesNothing) {
    TestJournal t;
    std::string error;
    EXPECT_EQ(t.journal->prune(error), 0);
    EXPECT_TRUE(t.journal->entries({}, 10, error).empty());
    EXPECT_EQ(error, "");
    EXPECT_FALSE(std::filesystem::exists(t.journal->file()));
}

TEST(Journal, SettingsFromTheSettingsFile) {
    struct Case {
        const char* lines;
        JournalSettings expected;
    };
    // The cases show that keys match regardless of case and surrounding spaces, and that
    // non-numeric, negative or zero values fall back to the defaults of 90 days and 100000
    // entries.
    const Case cases[] = {
        {"", {true, 90, 100000}},
        {"Journal=0\n", {false, 90, 100000}},
        {"journal = 0 \n", {false, 90, 100000}},
        {"Journal=1\nJournalKeepDays=30\nJournalKeepEntries=500\n", {true, 30, 500}},
        {"JournalKeepDays=abc\nJournalKeepEntries=-5\n", {true, 90, 100000}},
        {"JournalKeepDays=0\nJournalKeepEntries=0\n", {true, 90, 100000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        TempDir dir;
        auto file = dir / "GetDataBase.ini";
        // AccSQLHost sits in the same section to show that keys unrelated to the journal do not
        // disturb parsing.
        writeFileAtomically(file, std::string("[DataBase]\nAccSQLHost=127.0.0.1\n") + c.lines);
        auto s = readJournalSettings(file);
        EXPECT_EQ(s.enabled, c.expected.enabled);
        EXPECT_EQ(s.keepDays, c.expected.keepDays);
        EXPECT_EQ(s.keepEntries, c.expected.keepEntries);
    }
}

TEST(Journal, DescribesWhatEachEntryChanged) {
    TestJournal t;
    JournalEntry update = updateEntry("cq_user", "7");
    ImageRow after = probeRow("7", std::string("x"), std::string());
    t.write(update, {after});

    JournalEntry removal = updateEntry("cq_monstertype", "9");
    removal.kind = JournalKind::Delete;
    t.write(removal, {});

    JournalEntry failed = updateEntry("cq_npc", "3");
    std::string error;
    int64_t id = t.journal->begin(failed, error);
    t.journal->finish(id, JournalOutcome::Failed, 0, "Unknown column 'nmae'", {}, error);

    // This entry stays Pending, which describeChanges reports as an outcome that was never
    // recorded.
    t.journal->begin(updateEntry("cq_npc", "4"), error); // never finished
    t.journal->recordBackup({"127.0.0.1:3306", "my"}, "my_bak_20240101_120000", error);

    auto entries = t.journal->entries({}, 10, error);
    ASSERT_EQ(entries.size(), 5u);
    std::vector<std::string> described;
    for (const auto& e : entries) described.push_back(describeChanges(e));
    // Newest first: the backup, the pending entry, the failure with its server text, the delete,
    // then the update. The update lists only changed cells, so id and data are left out and a note
    // that went from NULL to empty shows nothing after the arrow.
    const std::vector<std::string> expected = {
        gbk("备份到 ") + "my_bak_20240101_120000",
        gbk("结果未记录"),
        gbk("失败：") + "Unknown column 'nmae'",
        gbk("删除"),
        "name: " + kTrickyName + gbk(" → ") + "x; note: NULL" + gbk(" → "),
    };
    EXPECT_EQ(described, expected);
}

TEST(Journal, FiltersByTableAndByText) {
    TestJournal t;
    const std::string lead = "\x81"; // a lead byte whose character ends in 'z'
    std::vector<int64_t> ids;
    for (auto [table, name] : std::vector<std::pair<std::string, std::string>>{
             {"cq_user", "zed"}, {"cq_npc", lead + "z"}, {"cq_user", gbk("稻草人")}, {"cq_npc", "Bob"}}) {
        // ids.size()+1 numbers the keys id=1 to id=4 in the order written, which the "id=4" case
        // relies on.
        JournalEntry e = updateEntry(table, std::to_string(ids.size() + 1));
        ids.push_back(t.write(e, {probeRow(std::to_string(ids.size() + 1), name, std::nullopt)}));
    }
    struct Case {
        JournalFilter filter;
        std::vector<int64_t> expected;
    };
    // A table filter matches the table name exactly, text also matches the key, and both together
    // must hold at once, so cq_npc with "zed" finds nothing.
    const Case cases[] = {
        {{}, {ids[3], ids[2], ids[1], ids[0]}},
        {{"cq_user", ""}, {ids[2], ids[0]}},
        {{"", "zed"}, {ids[0]}},
        {{"cq_npc", "zed"}, {}},
        {{"", gbk("草人")}, {ids[2]}},
        // "z" is found in zed, never inside the double-byte character that ends in it.
        {{"", "z"}, {ids[0]}},
        {{"", "id=4"}, {ids[3]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.table + "/" + c.filter.text);
        EXPECT_EQ(t.ids(c.filter), c.expected);
    }
}

TEST(Journal, UndoRefusesWhatCannotBeTakenBack) {
    TestJournal t;
    std::string error;
    int64_t backup = t.journal->recordBackup({"127.0.0.1:3306", "my"}, "my_bak_1", error);
    JournalEntry failedEntry = updateEntry("cq_user", "1");
    int64_t failed = t.journal->begin(failedEntry, error);
    t.journal->finish(failed, JournalOutcome::Failed, 0, "error", {}, error);
    JournalEntry keyless = updateEntry("cq_user", "2");
    // An entry without key columns stands for a table with no primary key.
    keyless.keyColumns.clear();
    int64_t noKey = t.write(keyless, {});
    JournalEntry elsewhere = updateEntry("cq_user", "3");
    elsewhere.place.server = "10.0.0.9:3306";
    // The only difference from the other entries is the server in its place.
    int64_t other = t.write(elsewhere, {});

    struct Case {
        int64_t id;
        std::string refusal;
    };
    const Case cases[] = {
        {backup, gbk("这是清理前的备份记录，数据请从备份库 ") + "my_bak_1" + gbk(" 恢复")},
        {failed, gbk("这次操作没有执行，无需撤销")},
        {noKey, gbk("这张表没有主键，无法撤销")},
        {other, gbk("这条记录属于另一台数据库服务器，无法在这里撤销")},
        {9999, gbk("操作记录中没有这一条")},
    };
    DatabaseSession session; // none of these gets as far as connecting
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Every refused plan carries no steps and no connection, and runUndo passes the refusal
        // back as its message. Id 9999 was never written.
        UndoPlan plan = planUndo(*t.journal, session, ConnectionSettings::defaults(), c.id);
        EXPECT_EQ(plan.refusal, c.refusal);
        EXPECT_TRUE(plan.steps.empty());
        EXPECT_FALSE(plan.connection);
        EXPECT_EQ(runUndo(*t.journal, plan).message, c.refusal);
    }
}

} // namespace
