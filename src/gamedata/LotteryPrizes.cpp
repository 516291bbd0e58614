/*
 * Describes the lottery prize editor as one EditorTable, built once from kColumns, and adds the
 * draw-count look-up. makeLotteryTable turns each column into a list cell and a form field, then
 * adds the buttons, the select, the delete by id and the messages. The load and delete functions
 * hand lotteryTable to the shared editor routines. The search modes map a GBK mode text to the
 * cell it matches. lookUpDrawCount builds its select with buildDrawCountSql, runs it, and cuts the
 * count out of the param with drawCountOf.
 */
#include "gamedata/LotteryPrizes.h"

#include "core/Gbk.h"
#include "core/TextNumbers.h"

namespace orvane {

namespace {

// One entry of kColumns: the database column, how its cell is read, the list heading, the form
// label and the field's object name. The entry's index is its LotteryColumn.
struct LotteryColumnInfo {
    const char* column;
    CellKind kind;
    const char* heading; // UTF-8
    const char* label;
    const char* objectName;
};

// The id and the type are numbers; every other column is shown as the server writes it.
constexpr LotteryColumnInfo kColumns[kLotteryColumnCount] = {
    {"id", CellKind::Integer64, "ID", "ID", "LotteryIdField"},
    {"rank", CellKind::Text, "优先权", "优 先 权:", "LotteryRankField"},
    {"chance", CellKind::Text, "幸运值", "幸 运 值:", "LotteryChanceField"},
    {"prize_name", CellKind::Text, "物品名称", "物品名称:", "LotteryPrizeNameField"},
    {"prize_item", CellKind::Text, "物品ID", "物品  ID:", "LotteryPrizeItemField"},
    {"color", CellKind::Text, "颜色", "物品颜色:", "LotteryColorField"},
    {"hole_num", CellKind::Text, "洞数", "物品洞数:", "LotteryHoleNumField"},
    {"addition_lev", CellKind::Text, "等级", "物品等级:", "LotteryAdditionLevField"},
    {"type", CellKind::Integer64, "类型", "物品类型:", "LotteryTypeField"},
    {"warghostexp", CellKind::Text, "战魂", "战    魂:", "LotteryWarGhostExpField"},
    {"fire_atk", CellKind::Text, "火", "火:", "LotteryFireAtkField"},
    {"wind_atk", CellKind::Text, "风", " 风:", "LotteryWindAtkField"},
    {"water_atk", CellKind::Text, "水", "水:", "LotteryWaterAtkField"},
    {"earth_atk", CellKind::Text, "土", "土:", "LotteryEarthAtkField"},
};

// A mode of the prize search. column is a LotteryColumn cell, so the third mode searches the id
// cell.
struct SearchMode {
    const char* name; // UTF-8
    int column;
};
constexpr SearchMode kSearchModes[] = {
    {"按物品名称查找", kLotteryPrizeName},
    {"按物品ID查找", kLotteryPrizeItem},
    {"按物品ID排序查找", kLotteryId},
};

EditorTable makeLotteryTable() {
    EditorTable t;
    t.listObjectName = "LotteryList";
    t.selectedRowColour = kEditorListColour;
    t.searchColumn = kLotteryPrizeName;
    for (int i = 0; i < kLotteryColumnCount; ++i) {
        const LotteryColumnInfo& c = kColumns[i];
        t.columns.push_back({gbk(c.heading), {c.column, c.kind}});
        // Field i shows cell i. Only the prize name is an Edit; the other 13 fields are spinners,
        // including those whose cell is text.
        t.fields.push_back(
            {gbk(c.label), c.objectName, i, i == kLotteryPrizeName ? FieldKind::Edit : FieldKind::Spinner});
    }
    for (int i = 0; i < kLotteryColumnCount; ++i) t.formOrder.push_back(i);
    // Fourteen fields at five to a row make rows of 5, 5 and 4.
    t.fieldsPerRow = 5;
    t.searchFieldObjectName = "LotterySearchField";
    t.searchGroupTitle = gbk("查找物品");
    // Delete and Search stay disabled until a Read; Read has no condition. No modify or add button
    // is set.
    const auto afterRead = EditorButton::Enabled::AfterRead;
    t.buttons.read = {gbk("读取"), "LotteryReadButton"};
    t.buttons.remove = {gbk("删除"), "LotteryDeleteButton", afterRead};
    t.buttons.search = {gbk("查 找"), "LotterySearchButton", afterRead};

    t.select = "select * from cq_lottery";
    t.load = {SettingKey::AccSQLHost, SettingKey::MsgSQLDB};
    t.progressTitle = gbk("正在读取.....");

    // The delete names the row by the id column and takes the value from field kLotteryId.
    t.erase = DeleteStatement{"cq_lottery", "id", kLotteryId};
    t.remove = {SettingKey::MsgSQLDA, SettingKey::MsgSQLDB};

    const std::string& tip = gbk("工具提示");
    t.messages.deleted = {gbk("删除成功"), gbk("信息："), MessageIcon::None};
    t.messages.deleteFailed = {gbk("删除失败"), tip, MessageIcon::None};
    t.messages.deleteRefused = {gbk("删除失败,ID必须是整数！"), tip, MessageIcon::None};
    t.messages.deleteMissing = {gbk("删除失败,没有找到该ID的奖品！"), tip, MessageIcon::None};
    t.messages.loadFailed = {gbk("读取失败,请检查数据库！"), tip, MessageIcon::Error};
    return t;
}

} // namespace

const EditorTable& lotteryTable() {
    // Built on the first call and kept; every function below reads this one instance.
    static const EditorTable table = makeLotteryTable();
    return table;
}

LoadResult loadLottery(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                       const std::atomic<bool>* cancel) {
    return loadEditorRows(lotteryTable(), session, settings, onRow, cancel);
}

std::optional<std::string> buildLotteryDeleteSql(std::string_view id) {
    return buildDeleteSql(*lotteryTable().erase, id);
}

EditOutcome deleteLotteryPrize(DatabaseSession& session, const ConnectionSettings& settings, std::string_view id) {
    return deleteEditorRow(lotteryTable(), session, settings, id);
}

const std::vector<std::string>& lotterySearchModes() {
    static const std::vector<std::string> modes = [] {
        std::vector<std::string> out;
        // Converted to GBK once, in kSearchModes order.
        for (const auto& m : kSearchModes) out.push_back(gbk(m.name));
        return out;
    }();
    return modes;
}

std::optional<int> lotterySearchColumn(std::string_view mode) {
    // Each call converts every name again and compares bytes, so mode must be the GBK text exactly
    // as lotterySearchModes gives it; the third mode's text yields kLotteryId.
    for (const auto& m : kSearchModes)
        if (gbk(m.name) == mode) return m.column;
    return std::nullopt;
}

std::optional<std::string> buildDrawCountSql(std::string_view actionId) {
    // The id stands without quotes: only a plain integer is sent.
    if (!isIntegerText(actionId)) return std::nullopt;
    // For "123" this gives: select * from cq_action where id=123.
    return "select * from cq_action where id=" + std::string(actionId);
}

std::string drawCountOf(std::string_view param) {
    // "=" is below every GBK trail byte, so the last one found is a real one.
    const std::size_t eq = param.rfind('=');
    // With no "=", the whole param is the count: "7" gives "7".
    if (eq == std::string_view::npos) return std::string(param);
    // For "a=b= 5" the last "=" is the second one, so count starts as " 5" and ends as "5". For
    // "x=" it is empty.
    std::string_view count = param.substr(eq + 1);
    while (!count.empty() && (count.front() == ' ' || count.front() == '\t')) count.remove_prefix(1);
    return std::string(count);
}

std::optional<DrawCount> lookUpDrawCount(DatabaseSession& session, const ConnectionSettings& settings,
                                         std::string_view actionId) {
    std::optional<std::string> sql = buildDrawCountSql(actionId);
    if (!sql) return std::nullopt;
    std::optional<DrawCount> found;
    // The handler gets the cells in this order: cells[0] is the id, cells[1] the param.
    const std::vector<CellColumn> columns = {{"id", CellKind::Integer64}, {"param", CellKind::Text}};
    loadRows(session, settings, SettingKey::AccSQLHost, SettingKey::MsgSQLDB, *sql, columns,
             [&](uint64_t, uint64_t, Cells&& cells) {
                 found = DrawCount{std::move(cells[0]), drawCountOf(cells[1])};
                 // The handler returns false once it holds the first row.
                 return false;
             });
    // found stays empty when no row arrived. loadRows's result is not checked, so a failed read
    // also gives nothing.
    return found;
}

} // namespace orvane
