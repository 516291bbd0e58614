/*
 * Checks the item type and item addition editors against a live game database. It covers loading
 * both lists, writing edited fields back, and the messages for missing ids, refused values and
 * deletes. The ItemDb fixture connects, keeps copies of both tables under its own prefix and
 * reseeds them before each test; TearDown puts the copies back. Loaders hand each row to a
 * callback that the rows helper collects. The fixture's own connection reads single values back to
 * confirm what each edit stored.
 */
#include "TestSupport.h"
#include "core/Gbk.h"
#include "gamedata/ItemTypes.h"
#include "journal/WriteMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;
using orvane::test::queryValue;

namespace {

// Three item types out of id order: a warrior's, one any profession may use (0) and one with a code no
// entry of the profession box has (5); two additions of the first, one of an item type nobody has.
const char* const kSeed[] = {
    "delete from cq_itemaddition",
    "delete from cq_itemtype",
    "insert into cq_itemtype (id,name,req_profession,req_level,price,hitrate,attack_max,attack_min,magic_atk_max,"
    "magic_atk_min,defense,id_action,emoney,atk_speed,monopoly,dodge) values "
    "(410010,'sword',20,1,100,5,12,8,0,0,0,0,0,750,1,3),"
    "(111010,'helm',0,2,390,0,0,0,0,0,7,55,40,0,0,0),"
    "(500000,'odd',5,3,10,0,0,0,0,0,0,0,0,0,0,0)",
    "insert into cq_itemaddition (id,typeid,level,life,attack_max,attack_min,mgcatk_max,mgcatk_min,defense,magic_def)"
    " values (3,410010,2,0,29,23,0,0,0,2),(2,410010,1,0,11,8,0,0,0,1),(4,999999,1,0,1,1,1,1,1,1)",
};

const std::vector<std::string> kTables = {"cq_itemtype", "cq_itemaddition"};
// This prefix differs from the one the UI tests pass.
const char* const kKept = "orvane_kept_";

class ItemDb : public ::testing::Test {
protected:
    void SetUp() override {
        game = test::connectGame(session);
        ASSERT_TRUE(test::keepTables(kTables, kKept));
        // The connection's last error is printed with any statement that fails.
        for (const char* sql : kSeed) ASSERT_TRUE(DatabaseSession::execute(game, sql)) << game->lastError();
    }
    void TearDown() override { EXPECT_TRUE(test::restoreTables(kTables, kKept, true)); }

    std::vector<Cells> types() { return rows(loadItemTypes); }
    std::vector<Cells> additions() { return rows(loadItemAdditions); }
    // Runs a loader with a callback that moves each row into the result and returns true for every
    // row. A statement that fails fails the test through statementOk.
    template <typename Loader> std::vector<Cells> rows(Loader load) {
        std::vector<Cells> rows;
        EXPECT_TRUE(load(
                        session, settings,
                        [&](Cells&& c, const RowProgress&) {
                            rows.push_back(std::move(c));
                            return true;
                        },
                        nullptr)
                        .statementOk);
        return rows;
    }
    std::string value(const std::string& sql) { return queryValue(game, sql); }

    // The session serves the loaders and edit calls, while game is the fixture's own connection
    // for seeding and read-back.
    DatabaseSession session;
    ConnectionPtr game;
    ConnectionSettings settings = test::serverSettings();
};

} // namespace

TEST_F(ItemDb, ReadsBothListsInIdOrderWithTheirCells) {
    std::vector<Cells> rows = types();
    ASSERT_EQ(rows.size(), 3u);
    // Row 0 is 111010: its profession cell is empty for code 0, and the stored code "0" is the
    // last cell. The sword shows 战士 with code 20 last.
    EXPECT_EQ(rows[0],
              (Cells{"111010", "helm", "", "2", "390", "0", "0", "0", "0", "0", "7", "55", "40", "0", "0", "0", "0"}));
    EXPECT_EQ(rows[1], (Cells{"410010", "sword", gbk("战士"), "1", "100", "5", "12", "8", "0", "0", "0", "0", "0",
                              "750", "1", "3", "20"}));
    // Item 500000's unknown code 5 shows as an empty cell. Filling the form reads the code cell
    // instead, so the field gets "5", and the helm's field gets "0".
    EXPECT_EQ(rows[2][kItemTypeProfession], "");
    EXPECT_EQ(fillItemTypeFields(rows[2])[kItemTypeProfession], "5");
    EXPECT_EQ(fillItemTypeFields(rows[0])[kItemTypeProfession], "0");

    // Only additions whose item type exists, with the addition's own columns where both tables have one.
    EXPECT_EQ(additions(), (std::vector<Cells>{{"2", "sword", "1", "0", "11", "8", "0", "0", "0", "1", "410010"},
                                               {"3", "sword", "2", "0", "29", "23", "0", "0", "0", "2", "410010"}}));
}

// Every field lands in its own column (each gets a value no other has), the script id stays, and a
// name with a quote is stored as typed.
TEST_F(ItemDb, ModifyWritesEveryColumnFromItsField) {
    FieldTexts fields = fillItemTypeFields(types()[1]);
    // Fields 2 to 15 get 100 plus their index, so attack_max (field 6) gets "106". Profession is
    // then set to the real code 10, and the name to a text with a quote.
    for (int f = 2; f < kItemTypeFieldCount; ++f) fields[static_cast<std::size_t>(f)] = std::to_string(100 + f);
    fields[kItemTypeProfession] = "10";
    fields[kItemTypeName] = "it's";
    EditOutcome outcome = updateItemType(session, settings, fields);
    EXPECT_EQ(outcome.status, EditStatus::Done) << game->lastError();
    EXPECT_EQ(outcome.message, (Message{gbk("修改成功"), gbk("工具提示"), MessageIcon::None}));
    const char* const columns[kItemTypeFieldCount] = {
        "id",         "name",       "req_profession", "req_level",     "price",   "hitrate",
        "attack_max", "attack_min", "magic_atk_max",  "magic_atk_min", "defense", "id_action",
        "emoney",     "atk_speed",  "monopoly",       "dodge"};
    for (int f = 0; f < kItemTypeFieldCount; ++f) {
        // id_action is never written, so it keeps the seeded 0. Every other column must equal its
        // field, the id included.
        const std::string expected = f == kItemTypeAction ? "0" : fields[static_cast<std::size_t>(f)];
        EXPECT_EQ(value(std::string("select ") + columns[f] + " from cq_itemtype where id=410010"), expected)
            << columns[f];
    }

    FieldTexts addition = fillItemAdditionFields(additions()[1]);
    // Level through magic_def each get their own index. The read-back 2,3,...,9 pairs each column
    // with its field, while typeid stays 410010.
    for (int f = kAdditionLevel; f <= kAdditionMagicDef; ++f) addition[static_cast<std::size_t>(f)] = std::to_string(f);
    EXPECT_EQ(updateItemAddition(session, settings, addition).status, EditStatus::Done);
    EXPECT_EQ(value("select concat_ws(',',typeid,level,life,attack_max,attack_min,mgcatk_max,mgcatk_min,defense,"
                    "magic_def) from cq_itemaddition where id=3"),
              "410010,2,3,4,5,6,7,8,9");
    // Updating the addition leaves the item type's attack_max at the 106 written above.
    EXPECT_EQ(value("select attack_max from cq_itemtype where id=410010"), "106");
}

// A picked row written back unchanged stays as it was, a code outside the box included.
TEST_F(ItemDb, ModifyOfAnUnchangedRowKeepsIt) {
    const std::vector<Cells> before = types();
    // Each row is written back from the form it fills, item 500000 with its code 5 included, and
    // the list must read back the same.
    for (const Cells& row : before)
        EXPECT_EQ(updateItemType(session, settings, fillItemTypeFields(row)).status, EditStatus::Done);
    EXPECT_EQ(types(), before);
}

// A missing id is no success; a refused value and an id that is no integer change nothing.
TEST_F(ItemDb, FailuresAreReportedAndChangeNothing) {
    const EditorMessages& m = itemTypeTable().messages;
    FieldTexts fields = fillItemTypeFields(types()[1]);
    // Id 42 matches no row, giving modifyMissing.
    fields[kItemTypeId] = "42";
    EXPECT_EQ(updateItemType(session, settings, fields).message, m.modifyMissing);
    fields[kItemTypeId] = "410010";
    // The server refuses abc for an integer column. Its reason is appended to modifyFailed, and
    // req_level stays 1.
    fields[kItemTypeReqLevel] = "abc";
    EXPECT_EQ(updateItemType(session, settings, fields).message,
              withServerReason(*m.modifyFailed,
                               "Incorrect integer value: 'abc' for column `my`.`cq_itemtype`.`req_level` at row 1"));
    EXPECT_EQ(value("select req_level from cq_itemtype where id=410010"), "1");

    FieldTexts addition = fillItemAdditionFields(additions()[0]);
    addition[kAdditionLife] = "x";
    EXPECT_EQ(updateItemAddition(session, settings, addition).message->text,
              gbk("修改失败\nIncorrect integer value: 'x' for column `my`.`cq_itemaddition`.`life` at row 1"));
    addition[kAdditionLife] = "1";
    addition[kAdditionId] = "77";
    EXPECT_EQ(updateItemAddition(session, settings, addition).message, itemAdditionTable().messages.modifyMissing);

    // Non-integer and empty ids are refused and 42 is reported missing, all leaving three rows.
    // Only then is 500000 deleted, leaving two.
    EXPECT_EQ(deleteItemType(session, settings, "1 or 1=1").message, m.deleteRefused);
    EXPECT_EQ(deleteItemType(session, settings, "").status, EditStatus::Refused);
    EXPECT_EQ(deleteItemType(session, settings, "42").message, m.deleteMissing);
    EXPECT_EQ(value("select count(*) from cq_itemtype"), "3");
    EXPECT_EQ(deleteItemType(session, settings, "500000").message,
              (Message{gbk("删除成功"), gbk("信息："), MessageIcon::None}));
    EXPECT_EQ(value("select count(*) from cq_itemtype"), "2");
}
