/*
 * Builds the cleanup options and the page's check boxes once, from two static tables, turning
 * their UTF-8 texts into GBK. An option's number is its position in kOptions plus one, and boxes
 * refer to options by that number, with 0 for a box that does nothing. A box's row is counted from
 * the entries before it that share its group and column. Lookups return null, or an empty list,
 * for numbers outside 1…31.
 */
#include "maintenance/CleanupOptions.h"

#include "core/Gbk.h"

#include <initializer_list>

namespace orvane {

namespace {

// One entry of kOptions: the texts are UTF-8 and buildOptions converts them. The tables are
// emptied in the order listed.
struct OptionInfo {
    const char* caption; // UTF-8, turned into GBK once
    const char* subject; // the log line is "正在清理<subject>......"
    std::initializer_list<const char*> tables;
};

// In processing order; option 1 works on the account database, the others on the game database.
// "ccq_eudemon_timeout" is the name the option has always sent; a database without such a table
// reports that statement as failed and the option's other tables are still emptied. Options 12 and
// 30 write the same log line and empty the same table.
const OptionInfo kOptions[kCleanupOptionCount] = {
    {"账号清理", "账号", {"account"}},
    {"物品清理", "人物物品", {"cq_item"}},
    {"爵位清理", "爵位", {"cq_special_status", "cq_donation_dynasort_rec"}},
    {"宝宝清理", "人物幻兽", {"cq_eudemon"}},
    {"家族清理", "家族", {"cq_family"}},
    {"技能清理", "技能", {"cq_magic"}},
    {"人物清理", "人物", {"cq_user"}},
    {"地位相关清理", "地位", {"cq_special_status"}},
    {"军团成员清理", "军团成员", {"cq_syndicate"}},
    {"家族成员清理", "家族成员", {"cq_family_attr"}},
    {"好友列表清理", "好友列表", {"cq_friend"}},
    {"商业伙伴清理", "商业伙伴", {"cq_trade"}},
    {"BB排名清理", "BB排名", {"cq_dyna_rank_rec"}},
    {"删除人物清理", "删除人物", {"cq_deluser"}},
    {"仇人数据清理", "仇人数据", {"cq_card"}},
    {"城堡数据清理", "城堡数据", {"cq_castleitem", "cq_castlemap"}},
    {"资料统计清理", "资料统计", {"cq_statistic"}},
    {"师傅存储文件", "师傅存储文件", {"cq_tutor"}},
    {"导师经验清理", "导师经验", {"cq_tutorexp"}},
    {"导师经验清理", "导师经验", {"cq_tutor_contributions"}},
    {"任务细节清理", "任务细节", {"cq_taskdetail", "cq_taskcomplete", "cq_taskdetail_timeout"}},
    {"PK项目表清理", "PK项目", {"cq_pk_item"}},
    {"PK点数表清理", "PK点数", {"cq_pk_bonus"}},
    {"魔法临时表清理", "魔法临时表", {"cq_magic_timeout"}},
    {"玩家快捷键清理",
     "玩家快捷键",
     {"cq_eudemon_auxrbn_rqr", "cq_eudemon_pk_type", "cq_eudemon_prize_list", "ccq_eudemon_timeout"}},
    {"广告日志清理", "广告日志", {"cq_ad_log", "cq_ad_queue", "cq_addresslist", "cq_advert_log", "cq_advert_queue"}},
    {"导师捐款清理", "导师捐款", {"cq_tutor_contributions2"}},
    {"GM坚持罚清理", "GM坚持罚", {"cq_gm_checkpunish", "cq_gmpw"}},
    {"GM助手清理", "GM助手", {"cq_gm_assistant", "cq_gmpw"}},
    {"贸易清理", "商业伙伴", {"cq_trade"}},
    {"环保练功清理", "环保练功人物", {"cq_dup_name"}},
};

// Option 16 is "城堡数据清理" (cq_castleitem, cq_castlemap). buildOptions marks only it as also
// resetting identity tags.
constexpr int kIdentityTagOption = 16;

// Table order becomes run order through number = i + 1, and only option 1 targets the account
// database. Each table yields one statement, so statements[k] empties tables[k]. For example,
// option 3 gets two statements, one for cq_special_status and one for cq_donation_dynasort_rec.
std::vector<CleanupOption> buildOptions() {
    std::vector<CleanupOption> options;
    options.reserve(kCleanupOptionCount);
    for (int i = 0; i < kCleanupOptionCount; ++i) {
        const OptionInfo& info = kOptions[i];
        CleanupOption option;
        option.number = i + 1;
        option.caption = gbk(info.caption);
        // Prefix and subject are converted separately, and the ASCII dots and CR LF are appended
        // as they are. For option 1 the line is the GBK of "正在清理账号" followed by "......\r\n".
        option.logLine = gbk("正在清理") + gbk(info.subject) + "......\r\n";
        option.database = option.number == 1 ? CleanupDatabase::Account : CleanupDatabase::Game;
        for (const char* table : info.tables) {
            option.tables.emplace_back(table);
            // The three spaces around "from" and the trailing blank are part of the text, in the
            // form CleanupOption::statements describes.
            option.statements.push_back(std::string("delete   from   ") + table + " ");
        }
        option.resetsIdentityTags = option.number == kIdentityTagOption;
        options.push_back(std::move(option));
    }
    return options;
}

struct BoxInfo {
    CleanupGroup group;
    int column;
    int option; // 0: a box without an action
    const char* caption;
};

// Column by column, top to bottom; rows are counted from the order.
const BoxInfo kBoxes[] = {
    {CleanupGroup::Regular, 1, 1, "账号清理"},        {CleanupGroup::Regular, 1, 3, "爵位清理"},
    {CleanupGroup::Regular, 1, 4, "宝宝清理"},        {CleanupGroup::Regular, 1, 5, "家族清理"},
    {CleanupGroup::Regular, 1, 2, "物品清理"},        {CleanupGroup::Regular, 1, 6, "技能清理"},
    {CleanupGroup::Regular, 1, 14, "删除人物清理"},   {CleanupGroup::Regular, 1, 8, "地位相关清理"},
    {CleanupGroup::Regular, 2, 9, "军团成员清理"},    {CleanupGroup::Regular, 2, 10, "家族成员清理"},
    {CleanupGroup::Regular, 2, 11, "好友列表清理"},   {CleanupGroup::Regular, 2, 7, "人物清理"},
    {CleanupGroup::Regular, 2, 12, "商业伙伴清理"},   {CleanupGroup::Regular, 2, 13, "BB排名清理"},
    {CleanupGroup::Regular, 2, 15, "仇人数据清理"},   {CleanupGroup::Regular, 2, 16, "城堡数据清理"},
    {CleanupGroup::Regular, 3, 17, "资料统计清理"},   {CleanupGroup::Regular, 3, 18, "师傅存储文件"},
    {CleanupGroup::Regular, 3, 19, "导师经验清理"},   {CleanupGroup::Regular, 3, 20, "导师经验清理"},
    {CleanupGroup::Regular, 3, 21, "任务细节清理"},   {CleanupGroup::Regular, 3, 0, "技能经验清理"},
    {CleanupGroup::Regular, 3, 31, "环保练功清理"},   {CleanupGroup::Special, 1, 22, "PK项目表清理"},
    {CleanupGroup::Special, 1, 23, "PK点数表清理"},   {CleanupGroup::Special, 1, 24, "魔法临时表清理"},
    {CleanupGroup::Special, 1, 25, "玩家快捷键清理"}, {CleanupGroup::Special, 1, 0, "怀疑事件表清理"},
    {CleanupGroup::Special, 2, 26, "广告日志清理"},   {CleanupGroup::Special, 2, 28, "GM坚持罚清理"},
    {CleanupGroup::Special, 2, 29, "GM助手清理"},     {CleanupGroup::Special, 2, 27, "导师捐款清理"},
    {CleanupGroup::Special, 2, 30, "贸易清理"},       {CleanupGroup::None, 0, 0, "身份牌复位"},
};

// The row restarts at 1 whenever group or column differs from the previous entry, so one column's
// entries must be contiguous in kBoxes. For example, the eight Regular column-1 boxes get rows
// 1…8, and "军团成员清理" starts column 2 at row 1. "PK项目表清理" starts Special column 1 at row 1, and
// "身份牌复位" ends up as None, column 0, row 1.
std::vector<CleanupBox> buildBoxes() {
    std::vector<CleanupBox> boxes;
    for (const BoxInfo& info : kBoxes) {
        CleanupBox box;
        box.group = info.group;
        box.column = info.column;
        bool sameColumn = !boxes.empty() && boxes.back().group == info.group && boxes.back().column == info.column;
        box.row = sameColumn ? boxes.back().row + 1 : 1;
        box.caption = gbk(info.caption);
        box.option = info.option;
        boxes.push_back(std::move(box));
    }
    return boxes;
}

} // namespace

// A function-local static builds the list on the first call. Later calls return the same vector,
// so references and pointers into it stay valid for the rest of the program.
const std::vector<CleanupOption>& cleanupOptions() {
    static const std::vector<CleanupOption> options = buildOptions();
    return options;
}

// Numbers are 1-based. Zero, negatives and anything above 31 give nullptr, so a box's option 0
// finds nothing. Number 16 returns element 15.
const CleanupOption* cleanupOption(int number) {
    if (number < 1 || number > kCleanupOptionCount) return nullptr;
    return &cleanupOptions()[static_cast<std::size_t>(number - 1)];
}

// An unknown number gets a shared empty static, so the caller can loop over the result without a
// check and the reference outlives the call.
const std::vector<std::string>& cleanupStatements(int option) {
    static const std::vector<std::string> none;
    const CleanupOption* found = cleanupOption(option);
    return found ? found->statements : none;
}

const std::vector<CleanupBox>& cleanupBoxes() {
    static const std::vector<CleanupBox> boxes = buildBoxes();
    return boxes;
}

// The texts are converted once, in the order of CleanupPageTexts' fields: regular group, special
// group, button, backup box, note.
const CleanupPageTexts& cleanupPageTexts() {
    static const CleanupPageTexts texts{gbk("常规清理"), gbk("特别清理"), gbk("一键清理"), gbk("清理前备份"),
                                        gbk("特别清理有待测试使用后请坚持游戏有无异常")};
    return texts;
}

} // namespace orvane
