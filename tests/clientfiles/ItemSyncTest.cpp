#include "clientfiles/ItemSync.h"
#include "ItemFileBytes.h"
#include "core/Gbk.h"

#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::itemRecord;
using orvane::test::le16;
using orvane::test::le32;
using orvane::test::put;

namespace {

// A record whose 34 paired fields all hold different values, written at the offsets of the record
// layout, so that a field read from the wrong place shows up in the statement.
std::string recordWithEveryValue() {
    std::string r = itemRecord(1001, gbk("剑"));
    put(r, 36, le32(500));     // price
    put(r, 84, le32(-1));      // emoney
    put(r, 40, le32(7000001)); // id_action
    put(r, 68, le16(11));      // magic_atk_max
    put(r, 50, le16(12));      // magic_atk_min
    put(r, 76, le16(13));      // hitrate
    put(r, 44, le16(65535));   // attack_max
    put(r, 46, le16(14));      // attack_min
    put(r, 48, le16(15));      // defense
    put(r, 32, le32(3));       // monopoly
    put(r, 20, le16(20));      // req_profession
    put(r, 22, le16(300));     // req_level
    put(r, 70, le16(16));      // magic_def
    put(r, 58, le16(17));      // amount
    put(r, 60, le16(18));      // amount_limit
    put(r, 52, le16(19));      // dodge
    put(r, 74, le16(21));      // atk_speed
    put(r, 54, le32(-5));      // life
    put(r, 72, le16(22));      // atk_range
    put(r, 80, le16(23));      // target
    put(r, 24, le16(24));      // able_mask
    put(r, 30, le16(25));      // soul_value
    put(r, 28, le16(26));      // weight
    put(r, 98, le16(60));      // official1
    put(r, 100, le16(70));     // official2
    put(r, 102, le16(80));     // official3
    put(r, 104, le16(90));     // official4
    put(r, 106, le16(100));    // official5
    put(r, 108, le16(110));    // official6
    put(r, 92, le16(31));      // official7
    put(r, 94, le16(41));      // official8
    put(r, 96, le16(51));      // official9
    put(r, 88, le16(11));      // official10
    put(r, 90, le16(21));      // official11
    // Bytes of the unused ranges take no part.
    put(r, 26, "\x7f\x7f");
    put(r, 62, "\x7f\x7f");
    return r;
}

} // namespace

// Plain input gives the statements as the server has always received them, byte for byte.
TEST(ItemSync, StatementsForPlainInput) {
    const std::string record = recordWithEveryValue();
    EXPECT_EQ(syncAssignments(record),
              "price='500',emoney='-1',id_action='7000001',magic_atk_max='11',magic_atk_min='12',hitrate='13',"
              "attack_max='65535',attack_min='14',defense='15',monopoly='3',req_profession='20',req_level='300',"
              "magic_def='16',amount='17',amount_limit='18',dodge='19',atk_speed='21',life='-5',atk_range='22',"
              "target='23',able_mask='24',soul_value='25',weight='26',official1='60',official2='70',"
              "official3='80',official4='90',official5='100',official6='110',official7='31',official8='41',"
              "official9='51',official10='11',official11='21'");
    EXPECT_EQ(syncCondition(1001, gbk("剑"), sqlEscape), "id='1001' AND name='" + gbk("剑") + "'");
    EXPECT_EQ(syncLookup(1001, gbk("剑"), sqlEscape),
              "select * from cq_itemtype where ID=' 1001' AND name='" + gbk("剑") + "'");
    EXPECT_EQ(syncSelect(), "select price,emoney,id_action,magic_atk_max,magic_atk_min,hitrate,attack_max,"
                            "attack_min,defense,monopoly,req_profession,req_level,magic_def,amount,amount_limit,"
                            "dodge,atk_speed,life,atk_range,target,able_mask,soul_value,weight,official1,"
                            "official2,official3,official4,official5,official6,official7,official8,official9,"
                            "official10,official11,id,name from cq_itemtype");
}

// A quote or a backslash in a name stays inside the literal: "錦" is E5 5C, its second byte a backslash.
TEST(ItemSync, NamesAreEscapedInEveryStatement) {
    EXPECT_EQ(syncCondition(7, "a'b", sqlEscape), "id='7' AND name='a\\'b'");
    EXPECT_EQ(syncCondition(729010, gbk("錦囊"), sqlEscape), "id='729010' AND name='\xE5\\\\" + gbk("囊") + "'");
    EXPECT_EQ(syncLookup(-1, "x\"y", sqlEscape), "select * from cq_itemtype where ID=' -1' AND name='x\\\"y'");
}

// The closing message says what happened: how the run ended first, then counts, the first few failed
// ids, values that did not fit and the server's words. Only a run without failures opens as done (in
// the old words, byte for byte); what a run to the client rewrote is to be saved however it ended.
TEST(ItemSync, ClosingMessageCountsWhatHappened) {
    SyncReport done;
    done.direction = SyncDirection::ToDatabase;
    done.items = 2;
    done.synchronised = 1;
    done.written = 1;
    done.unmatched = 1;

    SyncReport failing = done;
    failing.failedIds = {11, 12, 13, 14, 15, 16, 17};
    failing.unfit = {{0, 11, "a", ItemField::AttackMax, 70000}};
    failing.error = "refused";
    SyncReport failingToClient = failing;
    failingToClient.direction = SyncDirection::ToClient;
    failingToClient.error.clear();

    SyncReport stopped = done;
    stopped.end = SyncEnd::Cancelled;
    stopped.notReached = 3;
    SyncReport stoppedFailing = stopped;
    stoppedFailing.failedIds = {11};
    stoppedFailing.direction = SyncDirection::ToClient;

    // Items whose connection was lost after their update went out, with rows that could not tell.
    SyncReport inDoubt = done;
    inDoubt.unknownIds = {21, 22};
    SyncReport failingInDoubt = inDoubt;
    failingInDoubt.failedIds = {11};

    const std::string counts = "已同步1个物品（其中1个有改动），1个物品在数据库中没有ID和名称都相同的记录，未同步。";
    const std::string stoppedCounts =
        "已同步1个物品（其中1个有改动），3个物品未处理，1个物品在数据库中没有ID和名称都相同的记录，未同步。";
    const std::string unfit = "11 a：攻击H(attack_max) 在数据库中为70000，超出客户端字段的范围";
    const std::pair<const SyncReport*, std::string> cases[] = {
        {&done, "同步完成,请及时保存数据!\n" + counts},
        {&failing, "同步没有全部完成：7个物品同步失败。\n" + counts + "\n同步失败的物品：11、12、13、14、15等\n" +
                       unfit + "\n服务器返回：refused"},
        {&failingToClient, "同步没有全部完成：7个物品同步失败。\n" + counts +
                               "\n同步失败的物品：11、12、13、14、15等\n" + unfit + "\n已同步的数据请及时保存!"},
        {&inDoubt, "同步没有全部完成：2个物品结果未知。\n" + counts +
                       "\n结果未知的物品（语句发出后与服务器的连接断开，请核对这些行）：21、22"},
        {&failingInDoubt,
         "同步没有全部完成：1个物品同步失败，2个物品结果未知。\n" + counts +
             "\n同步失败的物品：11\n结果未知的物品（语句发出后与服务器的连接断开，请核对这些行）：21、22"},
        {&stopped, "同步已中止。\n" + stoppedCounts},
        {&stoppedFailing,
         "同步已中止：1个物品同步失败。\n" + stoppedCounts + "\n同步失败的物品：11\n已同步的数据请及时保存!"},
    };
    for (const auto& [report, expected] : cases) EXPECT_EQ(gbkToUtf8(syncClosingMessage(*report)), expected);
}

// The preview lists changed items and items left out for a value that does not fit in table order,
// one row per item however many of its values are named.
TEST(ItemSync, PreviewRowsFollowTheTableOrder) {
    SyncPlan plan;
    plan.changes = {{0, 1001, gbk("剑"), {{ItemField::Price, 100, 500}, {ItemField::ReqLevel, 1, 300}}},
                    {3, 1004, "d", {{ItemField::Life, std::nullopt, -5}}}};
    plan.unfit = {{1, 1002, gbk("盾"), ItemField::AttackMax, 70000},
                  {1, 1002, gbk("盾"), ItemField::Defense, -1},
                  {2, 1003, "c", ItemField::ReqLevel, 65536}};
    std::vector<std::vector<std::string>> shown;
    for (const auto& row : syncPreviewRows(plan)) {
        shown.emplace_back();
        for (const auto& cell : row) shown.back().push_back(gbkToUtf8(cell));
    }
    const std::vector<std::vector<std::string>> expected = {
        {"1001", "剑", "金币(price) 100→500，等级(req_level) 1→300"},
        {"1002", "盾",
         "攻击H(attack_max) 在数据库中为70000，超出客户端字段的范围，防御(defense) "
         "在数据库中为-1，超出客户端字段的范围，不同步"},
        {"1003", "c", "等级(req_level) 在数据库中为65536，超出客户端字段的范围，不同步"},
        {"1004", "d", "加生命(life) NULL→-5"},
    };
    EXPECT_EQ(shown, expected);
}

// The box of the closing message: only a run that went through without a failure is told as plain
// information under "完成"; anything that failed carries "工具提示" and the error icon.
TEST(ItemSync, ClosingBoxSaysWhetherAnythingFailed) {
    struct Case {
        SyncEnd end;
        std::vector<int32_t> failed;
        const char* caption;
        MessageIcon icon;
        std::vector<int32_t> unknown = {};
    };
    const Case cases[] = {
        {SyncEnd::Done, {}, "完成", MessageIcon::Information},
        {SyncEnd::Done, {1002}, "工具提示", MessageIcon::Error},
        {SyncEnd::Done, {}, "工具提示", MessageIcon::Error, {1003}},
        {SyncEnd::Cancelled, {}, "信息：", MessageIcon::Information},
        {SyncEnd::Cancelled, {1002}, "工具提示", MessageIcon::Error},
        {SyncEnd::NoConnection, {}, "工具提示", MessageIcon::Error},
        {SyncEnd::ReadFailed, {}, "工具提示", MessageIcon::Error},
        {SyncEnd::TableChanged, {}, "工具提示", MessageIcon::Error},
    };
    for (const auto& c : cases) {
        SyncReport report;
        report.end = c.end;
        report.failedIds = c.failed;
        report.unknownIds = c.unknown;
        const Message box = syncClosing(report);
        SCOPED_TRACE(gbkToUtf8(box.text));
        EXPECT_EQ(box.text, syncClosingMessage(report));
        EXPECT_EQ(box.caption, gbk(c.caption));
        EXPECT_EQ(box.icon, c.icon);
    }
}
