/*
 * Checks the cleanup tables and the run's text without a database server. The option table is
 * compared byte for byte against `kExpected`, whose UTF-8 literals are converted with `gbk` before
 * each comparison. The box table is checked against the page's column layout. A run with nothing
 * ticked is checked to log only its two closing lines. `cleanupQuestion` is checked to build the
 * confirmation text from the ticked options and the two database names in the settings.
 */
#include "core/Gbk.h"
#include "maintenance/CleanupOptions.h"
#include "maintenance/CleanupRun.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvane;

namespace {

// One expected option: caption and log line are written as UTF-8 and passed through `gbk` when
// compared, while the statements are plain ASCII and compared as they stand.
struct ExpectedOption {
    const char* caption;
    const char* logLine;
    std::vector<std::string> statements;
};

// The statements as the server receives them: three spaces on each side of "from", one at the end.
const ExpectedOption kExpected[kCleanupOptionCount] = {
    {"账号清理", "正在清理账号......\r\n", {"delete   from   account "}},
    {"物品清理", "正在清理人物物品......\r\n", {"delete   from   cq_item "}},
    {"爵位清理",
     "正在清理爵位......\r\n",
     {"delete   from   cq_special_status ", "delete   from   cq_donation_dynasort_rec "}},
    {"宝宝清理", "正在清理人物幻兽......\r\n", {"delete   from   cq_eudemon "}},
    {"家族清理", "正在清理家族......\r\n", {"delete   from   cq_family "}},
    {"技能清理", "正在清理技能......\r\n", {"delete   from   cq_magic "}},
    {"人物清理", "正在清理人物......\r\n", {"delete   from   cq_user "}},
    {"地位相关清理", "正在清理地位......\r\n", {"delete   from   cq_special_status "}},
    {"军团成员清理", "正在清理军团成员......\r\n", {"delete   from   cq_syndicate "}},
    {"家族成员清理", "正在清理家族成员......\r\n", {"delete   from   cq_family_attr "}},
    {"好友列表清理", "正在清理好友列表......\r\n", {"delete   from   cq_friend "}},
    {"商业伙伴清理", "正在清理商业伙伴......\r\n", {"delete   from   cq_trade "}},
    {"BB排名清理", "正在清理BB排名......\r\n", {"delete   from   cq_dyna_rank_rec "}},
    {"删除人物清理", "正在清理删除人物......\r\n", {"delete   from   cq_deluser "}},
    {"仇人数据清理", "正在清理仇人数据......\r\n", {"delete   from   cq_card "}},
    {"城堡数据清理", "正在清理城堡数据......\r\n", {"delete   from   cq_castleitem ", "delete   from   cq_castlemap "}},
    {"资料统计清理", "正在清理资料统计......\r\n", {"delete   from   cq_statistic "}},
    {"师傅存储文件", "正在清理师傅存储文件......\r\n", {"delete   from   cq_tutor "}},
    {"导师经验清理", "正在清理导师经验......\r\n", {"delete   from   cq_tutorexp "}},
    {"导师经验清理", "正在清理导师经验......\r\n", {"delete   from   cq_tutor_contributions "}},
    {"任务细节清理",
     "正在清理任务细节......\r\n",
     {"delete   from   cq_taskdetail ", "delete   from   cq_taskcomplete ", "delete   from   cq_taskdetail_timeout "}},
    {"PK项目表清理", "正在清理PK项目......\r\n", {"delete   from   cq_pk_item "}},
    {"PK点数表清理", "正在清理PK点数......\r\n", {"delete   from   cq_pk_bonus "}},
    {"魔法临时表清理", "正在清理魔法临时表......\r\n", {"delete   from   cq_magic_timeout "}},
    {"玩家快捷键清理",
     "正在清理玩家快捷键......\r\n",
     {"delete   from   cq_eudemon_auxrbn_rqr ", "delete   from   cq_eudemon_pk_type ",
      "delete   from   cq_eudemon_prize_list ", "delete   from   ccq_eudemon_timeout "}},
    {"广告日志清理",
     "正在清理广告日志......\r\n",
     {"delete   from   cq_ad_log ", "delete   from   cq_ad_queue ", "delete   from   cq_addresslist ",
      "delete   from   cq_advert_log ", "delete   from   cq_advert_queue "}},
    {"导师捐款清理", "正在清理导师捐款......\r\n", {"delete   from   cq_tutor_contributions2 "}},
    {"GM坚持罚清理", "正在清理GM坚持罚......\r\n", {"delete   from   cq_gm_checkpunish ", "delete   from   cq_gmpw "}},
    {"GM助手清理", "正在清理GM助手......\r\n", {"delete   from   cq_gm_assistant ", "delete   from   cq_gmpw "}},
    {"贸易清理", "正在清理商业伙伴......\r\n", {"delete   from   cq_trade "}},
    {"环保练功清理", "正在清理环保练功人物......\r\n", {"delete   from   cq_dup_name "}},
};

} // namespace

// Option n sits at index n - 1 both in `cleanupOptions()` and in `kExpected`, so the loop also
// checks that the table is stored in processing order.
TEST(CleanupOptions, EveryOptionInProcessingOrderByteForByte) {
    const auto& options = cleanupOptions();
    ASSERT_EQ(options.size(), static_cast<std::size_t>(kCleanupOptionCount));
    for (int n = 1; n <= kCleanupOptionCount; ++n) {
        SCOPED_TRACE("option " + std::to_string(n));
        const ExpectedOption& expected = kExpected[n - 1];
        const CleanupOption& option = options[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(option.number, n);
        EXPECT_EQ(option.caption, gbk(expected.caption));
        EXPECT_EQ(option.logLine, gbk(expected.logLine));
        EXPECT_EQ(cleanupStatements(n), expected.statements);
        // Only option 1 works on the account database, and only option 16 resets the identity
        // tags; every other option must have neither.
        EXPECT_EQ(option.database, n == 1 ? CleanupDatabase::Account : CleanupDatabase::Game);
        EXPECT_EQ(option.resetsIdentityTags, n == 16);
    }
    // The options run 1 to 31, so 0 and 32 are the numbers just outside the range, and both must
    // give no statements.
    EXPECT_TRUE(cleanupStatements(0).empty());
    EXPECT_TRUE(cleanupStatements(32).empty());
}

// The page is laid out from the box table: every option must sit on exactly one box carrying its
// caption, the two "导师经验清理" boxes must decide their own options, and the boxes without an action
// must stay without one.
TEST(CleanupOptions, BoxesCarryTheirOptionsAndFillTheDocumentedColumns) {
    // Counts how many boxes carry each option, and how many boxes each (group, column) holds so
    // far.
    std::map<int, int> boxesPerOption;
    std::map<std::pair<CleanupGroup, int>, int> columnSizes;
    std::vector<std::string> withoutOption;
    for (const auto& box : cleanupBoxes()) {
        SCOPED_TRACE(gbkToUtf8(box.caption));
        int& size = columnSizes[{box.group, box.column}];
        // The counter is incremented before the comparison, so each box's row must equal its
        // position in its column in table order: the third box seen in Regular column 1 must have
        // row 3.
        EXPECT_EQ(box.row, ++size); // rows run 1, 2, 3 … down each column
        // Option 0 marks a box with no action; its caption is kept in UTF-8 so the expected list
        // below can be written as plain literals.
        if (box.option == 0) {
            withoutOption.push_back(gbkToUtf8(box.caption));
            continue;
        }
        ++boxesPerOption[box.option];
        ASSERT_NE(cleanupOption(box.option), nullptr);
        EXPECT_EQ(box.caption, cleanupOption(box.option)->caption);
    }
    // The map is only filled after `cleanupOption` has accepted the number, so a size equal to the
    // option count, together with a count of 1 per entry, means every option has exactly one box.
    EXPECT_EQ(boxesPerOption.size(), static_cast<std::size_t>(kCleanupOptionCount));
    for (const auto& [option, count] : boxesPerOption) EXPECT_EQ(count, 1) << "option " << option;
    EXPECT_EQ(withoutOption, (std::vector<std::string>{"技能经验清理", "怀疑事件表清理", "身份牌复位"}));

    // These sizes add up to 8 + 8 + 7 + 5 + 5 + 1 = 34 boxes, that is the 31 options plus the 3
    // boxes without one.
    const std::map<std::pair<CleanupGroup, int>, int> documented = {
        {{CleanupGroup::Regular, 1}, 8}, {{CleanupGroup::Regular, 2}, 8}, {{CleanupGroup::Regular, 3}, 7},
        {{CleanupGroup::Special, 1}, 5}, {{CleanupGroup::Special, 2}, 5}, {{CleanupGroup::None, 0}, 1}};
    EXPECT_EQ(columnSizes, documented);

    // Returns -1 when no box sits at that place, which keeps "no box there" apart from 0, a box
    // without an action.
    auto optionAt = [](CleanupGroup group, int column, int row) {
        for (const auto& box : cleanupBoxes())
            if (box.group == group && box.column == column && box.row == row) return box.option;
        return -1;
    };
    // The two boxes captioned "导师经验清理" sit at rows 3 and 4 of Regular column 3; since their
    // captions are equal, only these option numbers tell them apart.
    EXPECT_EQ(optionAt(CleanupGroup::Regular, 3, 3), 19);
    EXPECT_EQ(optionAt(CleanupGroup::Regular, 3, 4), 20);
}

// With nothing ticked there is nothing to connect for: the settings here reach no server at all, and
// the run still ends with exactly the two closing lines. Numbers that are no option count as nothing.
TEST(CleanupRun, NothingTickedLogsOnlyTheClosingLines) {
    // The settings point at port 1 on the local host, so ending as Done shows the run never needed
    // a connection.
    ConnectionSettings nowhere = ConnectionSettings::defaults();
    nowhere[SettingKey::AccSQLHost] = "127.0.0.1";
    nowhere[SettingKey::AccSQLPort] = "1";
    DatabaseSession session;
    // The second set holds only numbers that are no option (zero, one past the last, negative).
    // Each set is run with the backup both on and off, which makes four runs.
    for (const std::set<int>& ticked : {std::set<int>{}, std::set<int>{0, 32, -1}}) {
        for (bool backup : {true, false}) {
            std::string log;
            int calls = 0;
            CleanupResult result =
                runCleanup(session, nowhere, {ticked, backup}, nullptr, [&](const std::string& line) {
                    log += line;
                    ++calls;
                });
            // The callback is called once per line, so two calls show that the two lines came
            // separately rather than joined into one string.
            EXPECT_EQ(log, gbk("清理完成....\r\n身份牌目录复位完成\r\n"));
            EXPECT_EQ(calls, 2);
            EXPECT_EQ(result.end, CleanupEnd::Done);
            EXPECT_EQ(result.failedStatements, 0);
            EXPECT_TRUE(result.message.empty());
            EXPECT_TRUE(result.backupDatabases.empty());
        }
    }
}

// The question names each ticked option with the tables it empties, under the database it works on,
// and says whether a backup comes first. The two "导师经验清理" options are told apart by their tables.
TEST(CleanupRun, QuestionNamesOptionsTablesDatabasesAndBackup) {
    // As the expected text shows, `MsgSQLDC` names the account database and `MsgSQLDB` names the
    // game database.
    ConnectionSettings settings = ConnectionSettings::defaults();
    settings[SettingKey::MsgSQLDC] = "acc1";
    settings[SettingKey::MsgSQLDB] = "zone1";
    const std::string body = "确定要清理以下数据吗？删除后不能撤销。\n"
                             "\n"
                             "账号数据库 acc1：\n"
                             "    账号清理（account）\n"
                             "\n"
                             "游戏数据库 zone1：\n"
                             "    城堡数据清理（cq_castleitem、cq_castlemap，身份牌复位）\n"
                             "    导师经验清理（cq_tutorexp）\n"
                             "    导师经验清理（cq_tutor_contributions）\n"
                             "    贸易清理（cq_trade）\n"
                             "\n";
    // A `std::set` is iterated in number order, so the options are listed as 1 under the account
    // database, then 16, 19, 20 and 30 under the game database. Option 16 adds its identity-tag
    // note after its tables. With the backup ticked, the text names one backup database per
    // database that appears, using the date and time placeholder.
    EXPECT_EQ(cleanupQuestion({{30, 20, 1, 16, 19}, true}, settings),
              gbk(body + "清理前先把这些表备份到新数据库 acc1_bak_日期_时间、zone1_bak_日期_时间。"));
    EXPECT_EQ(cleanupQuestion({{30, 20, 1, 16, 19}, false}, settings),
              gbk(body + "没有勾选清理前备份，删除的数据将无法恢复！"));

    // Only the game database: the account database is not mentioned at all.
    EXPECT_EQ(cleanupQuestion({{2}, true}, settings), gbk("确定要清理以下数据吗？删除后不能撤销。\n"
                                                          "\n"
                                                          "游戏数据库 zone1：\n"
                                                          "    物品清理（cq_item）\n"
                                                          "\n"
                                                          "清理前先把这些表备份到新数据库 zone1_bak_日期_时间。"));
}
