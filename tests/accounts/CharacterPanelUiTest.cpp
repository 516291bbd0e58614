// The character panel and the registration group, driven through the real window against the demo
// data: every message the operator sees is scripted, every write is checked in the database.

#include "UiHarness.h"
#include "accounts/PasswordDigest.h"
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "ui/ListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

const std::string kSalt = "\xD1\xCE\xD6\xB5"
                          "Orvane#2024";

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// A click on the box itself: a check box takes clicks on its indicator and caption only.
void toggle(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    UiHarness::settle();
}

} // namespace

class CharacterPanelUiTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void searchesFillThePanel();
    void searchesThatCannotRunOrFindNobody();
    void modifyWritesWhatTheFieldsShow();
    void gmBoxTagsAndUntagsTheName();
    void professionComboAfterASearchByName();
    void giveButtonsReplaceTheAmountOnScreenOnly();
    void registration();

private:
    // A started, connected window showing the panel.
    bool open(UiHarness& h) {
        if (!h.start() || !h.connect()) return false;
        return h.find<QWidget>("CharacterPanel") != nullptr;
    }
    static QString text(UiHarness& h, const char* field) { return h.find<QLineEdit>(field)->text(); }
    // Each field against its expected text (UTF-8), naming the field that differs.
    static void expectFields(UiHarness& h, std::initializer_list<std::pair<const char*, const char*>> expected) {
        for (const auto& [field, value] : expected)
            QVERIFY2(text(h, field) == u(value), qPrintable(QString("%1: %2").arg(field, text(h, field))));
    }
    static void click(UiHarness& h, const char* button) {
        QTest::mouseClick(h.find<QPushButton>(button), Qt::LeftButton);
        UiHarness::settle();
    }
    static void searchAccount(UiHarness& h, const char* account) {
        h.setText("AccountSearchField", account);
        click(h, "QueryByAccountButton");
    }
    static void searchName(UiHarness& h, const char* name) {
        h.setText("CharacterNameField", name);
        click(h, "QueryByNameButton");
    }
    static std::string user(const char* column, const char* id) {
        DatabaseSession session;
        return queryValue(connectGame(session), std::string("select ") + column + " from cq_user where id=" + id);
    }
    static std::string account(const char* column, const std::string& name) {
        DatabaseSession session;
        auto c = connectAccount(session);
        return queryValue(c, std::string("select ") + column + " from account where name='" +
                                 DatabaseSession::escape(c, name) + "'");
    }
};

void CharacterPanelUiTest::init() { reloadDemoData(); }

void CharacterPanelUiTest::searchesFillThePanel() {
    UiHarness h;
    QVERIFY(open(h));
    auto* list = h.find<ListView>("CharacterList");
    auto* combo = h.find<QComboBox>("ProfessionCombo");
    auto* gm = h.find<QCheckBox>("GmCheckBox");
    QVERIFY(list && combo && gm);
    QCOMPARE(combo->count(), 3);
    // Ids come from searches only: a typed account id would make Modify write to nobody. "物攻:" and
    // "精神:" share their columns with "力量:" and "魔攻:", which the server keeps.
    for (const char* shownOnly :
         {"AccountIdField", "ProfessionCodeField", "LoginIpField", "LifeField", "AttackField", "SpiritField"})
        QVERIFY2(h.find<QLineEdit>(shownOnly)->isReadOnly(), shownOnly);

    // "b" is found in "cab" first: the field then names the account shown.
    searchAccount(h, "b");
    expectFields(h, {{"AccountSearchField", "cab"},
                     {"AccountIdField", "7"},
                     {"CharacterNameField", "风[PM]云"},
                     {"SuperpassField", "778899"},
                     {"LoginIpField", "10.0.0.7"},
                     {"VipField", "2"},
                     {"LevelField", "110"},
                     {"EmoneyField", "88000"},
                     {"AttackField", "200"},
                     {"StrengthField", "200"},
                     {"SpiritField", "120"},
                     {"MagicAttackField", "120"},
                     {"LifeField", "7200"},
                     {"MaxLifeField", "7200"},
                     {"RecordYField", "188"}});
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->cell(0, 0), gbk("风[PM]云"));
    QCOMPARE(combo->currentText(), u("异能者"));
    QVERIFY(gm->isChecked());

    searchAccount(h, "xiaolong");
    QCOMPARE(text(h, "AccountIdField"), u("120"));
    QCOMPARE(text(h, "CharacterNameField"), u("小龙[PM]"));

    // By name: the account is the one with the character's exact id, and the profession code shows.
    searchName(h, "战神");
    expectFields(h, {{"CharacterNameField", "战神无双"},
                     {"AccountIdField", "12"},
                     {"AccountSearchField", "ab"},
                     {"SuperpassField", "123456"},
                     {"ProfessionCodeField", "20"},
                     {"PkField", "12"}});
    QCOMPARE(combo->currentText(), u("战士"));
    QVERIFY(!gm->isChecked());
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->cell(0, 0), gbk("战神无双"));
    VERIFY_PROMPTER(h);
}

void CharacterPanelUiTest::searchesThatCannotRunOrFindNobody() {
    UiHarness h;
    QVERIFY(h.start());
    h.prompter.expectMessage("请输入要查询的账号", "工具提示", MessageIcon::Error);
    click(h, "QueryByAccountButton");
    h.prompter.expectMessage("请先连接数据库", "工具提示", MessageIcon::Error);
    searchAccount(h, "ab");
    QCOMPARE(text(h, "CharacterNameField"), QString());
    VERIFY_PROMPTER(h);

    QVERIFY(h.connect());
    searchAccount(h, "xiao");
    QCOMPARE(text(h, "MoneyField"), u("9999999"));

    // Nobody found: the previous player's values go, and Modify has nothing to write.
    h.prompter.expectMessage("没有找到该账号", "工具提示", MessageIcon::Information);
    searchAccount(h, "nosuch");
    QCOMPARE(text(h, "AccountSearchField"), u("nosuch"));
    for (const char* field : {"CharacterNameField", "MoneyField", "StrengthField", "SuperpassField", "AccountIdField"})
        QVERIFY2(text(h, field).isEmpty(), field);
    QCOMPARE(h.find<ListView>("CharacterList")->rowCount(), 0);
    QVERIFY(!h.find<QCheckBox>("GmCheckBox")->isChecked());
    QCOMPARE(h.find<QComboBox>("ProfessionCombo")->currentText(), QString());
    h.prompter.expectMessage("请先查询角色", "工具提示", MessageIcon::Error);
    click(h, "ModifyCharacterButton");

    h.prompter.expectMessage("没有找到该角色", "工具提示", MessageIcon::Information);
    searchAccount(h, "newbie");
    QCOMPARE(text(h, "AccountIdField"), u("140"));
    QCOMPARE(text(h, "SuperpassField"), u("000000"));
    QVERIFY(text(h, "CharacterNameField").isEmpty());

    searchAccount(h, "xiao");
    h.prompter.expectMessage("没有找到该角色", "工具提示", MessageIcon::Information);
    searchName(h, "无此人");
    QCOMPARE(text(h, "CharacterNameField"), u("无此人"));
    QVERIFY(text(h, "MoneyField").isEmpty());
    QVERIFY(text(h, "AccountSearchField").isEmpty());
    VERIFY_PROMPTER(h);
    QCOMPARE(user("money", "10000003"), std::string("9999999"));
}

void CharacterPanelUiTest::modifyWritesWhatTheFieldsShow() {
    UiHarness h;
    QVERIFY(open(h));
    searchAccount(h, "xiao");
    h.setText("AttackField", "10");
    h.setText("StrengthField", "20");
    h.setText("MoneyField", "777");
    h.setText("MaxLifeField", "5000");
    h.setText("SpouseField", "月下'独酌");
    h.setText("VipField", "7");
    h.setText("SuperpassField", "it's");
    h.prompter.expectMessage("恭喜你修改成功了", "工具提示", MessageIcon::None);
    click(h, "ModifyCharacterButton");
    VERIFY_PROMPTER(h);
    QCOMPARE(user("power", "10000003"), std::string("20"));
    QCOMPARE(user("money", "10000003"), std::string("777"));
    QCOMPARE(user("life", "10000003"), std::string("5000"));
    QCOMPARE(user("medal", "10000003"), gbk("月下'独酌"));
    QCOMPARE(account("VIP", "xiaolong"), std::string("7"));
    QCOMPARE(account("superpass", "xiaolong"), std::string("it's"));
    QCOMPARE(text(h, "LifeField"), u("5000"));
    QVERIFY(h.find<QCheckBox>("GmCheckBox")->isChecked());

    // A character GBK has no form for is refused before anything is sent, never stored as '?'.
    h.setText("SpouseField", "月😀");
    h.setText("MoneyField", "1");
    h.prompter.expectMessage("输入的内容含有无法保存的字符：配偶:", "工具提示", MessageIcon::Error);
    click(h, "ModifyCharacterButton");
    VERIFY_PROMPTER(h);
    QCOMPARE(user("medal", "10000003"), gbk("月下'独酌"));
    QCOMPARE(user("money", "10000003"), std::string("777"));
    QCOMPARE(text(h, "SpouseField"), u("月😀"));
    h.setText("SpouseField", "");

    // Another account's name typed over the one found is no account to write to.
    h.setText("AccountSearchField", "ab");
    h.prompter.expectMessage("账号与查询到的账号不一致，请重新查询", "工具提示", MessageIcon::Error);
    click(h, "ModifyCharacterButton");
    VERIFY_PROMPTER(h);
    QCOMPARE(account("superpass", "ab"), std::string("123456"));
    h.setText("AccountSearchField", "xiaolong");

    // A name whose last character the column cut in two cannot be retyped; a Modify of another value
    // keeps its bytes.
    {
        DatabaseSession session;
        QVERIFY(DatabaseSession::execute(connectGame(session),
                                         "update cq_user set name=unhex('D0A1C1FAD0') where id=10000003"));
    }
    searchAccount(h, "xiao");
    QVERIFY(text(h, "CharacterNameField").contains(QChar(0xFFFD)));
    h.setText("MoneyField", "778");
    h.prompter.expectMessage("恭喜你修改成功了", "工具提示", MessageIcon::None);
    click(h, "ModifyCharacterButton");
    VERIFY_PROMPTER(h);
    QCOMPARE(user("hex(name)", "10000003"), std::string("D0A1C1FAD0"));
    QCOMPARE(user("money", "10000003"), std::string("778"));

    // VIP is a tinyint: the account update fails, and that is a failed Modify, with the server's reason.
    h.setText("VipField", "300");
    h.prompter.expectMessage("对不起修改失败\nOut of range value for column 'VIP' at row 1", "工具提示",
                             MessageIcon::None);
    click(h, "ModifyCharacterButton");
    VERIFY_PROMPTER(h);
    QCOMPARE(account("VIP", "xiaolong"), std::string("7"));
}

void CharacterPanelUiTest::gmBoxTagsAndUntagsTheName() {
    UiHarness h;
    QVERIFY(open(h));
    auto* gm = h.find<QCheckBox>("GmCheckBox");
    searchName(h, "[新手]飞鱼");
    QVERIFY(!gm->isChecked());
    h.setText("MoneyField", "1"); // not stored: the box reads the character back

    toggle(gm);
    QVERIFY(gm->isChecked());
    QCOMPARE(text(h, "CharacterNameField"), u("[新手]飞鱼[PM]"));
    QCOMPARE(user("name", "10000006"), gbk("[新手]飞鱼[PM]"));
    QCOMPARE(text(h, "MoneyField"), u("120"));
    QCOMPARE(h.find<ListView>("CharacterList")->cell(0, 0), gbk("[新手]飞鱼[PM]"));

    toggle(gm);
    QVERIFY(!gm->isChecked());
    QCOMPARE(text(h, "CharacterNameField"), u("[新手]飞鱼"));
    QCOMPARE(user("name", "10000006"), gbk("[新手]飞鱼"));
    QCOMPARE(text(h, "AccountSearchField"), u("feiyu"));

    // Before any search there is no character to tag: the box stays off.
    UiHarness fresh;
    QVERIFY(open(fresh));
    fresh.prompter.expectMessage("请先查询角色", "工具提示", MessageIcon::Error);
    toggle(fresh.find<QCheckBox>("GmCheckBox"));
    QVERIFY(!fresh.find<QCheckBox>("GmCheckBox")->isChecked());
    VERIFY_PROMPTER(fresh);
    VERIFY_PROMPTER(h);
}

void CharacterPanelUiTest::professionComboAfterASearchByName() {
    UiHarness h;
    QVERIFY(open(h));
    auto* combo = h.find<QComboBox>("ProfessionCombo");
    searchName(h, "流光小号");
    QCOMPARE(combo->currentText(), u("法师"));
    QCOMPARE(text(h, "ProfessionCodeField"), u("10"));

    // The operator picks "战士" with the keyboard, which is an item chosen like a mouse pick.
    combo->setFocus();
    h.prompter.expectMessage("恭喜你修改成功了", "工具提示", MessageIcon::None);
    QTest::keyClick(combo, Qt::Key_Home);
    UiHarness::settle();
    VERIFY_PROMPTER(h);
    QCOMPARE(combo->currentText(), u("战士"));
    QCOMPARE(text(h, "ProfessionCodeField"), u("20"));
    QCOMPARE(user("profession", "10000002"), std::string("20"));
    QCOMPARE(user("profession", "10000001"), std::string("20")); // the other character of account 112

    h.prompter.expectMessage("恭喜你修改成功了", "工具提示", MessageIcon::None);
    QTest::keyClick(combo, Qt::Key_End);
    UiHarness::settle();
    VERIFY_PROMPTER(h);
    QCOMPARE(user("profession", "10000002"), std::string("30"));
    QCOMPARE(user("profession", "10000001"), std::string("20"));

    // A field that cannot be read stops the change, and the combo shows what is stored.
    h.setText("SpouseField", "😀");
    h.prompter.expectMessage("输入的内容含有无法保存的字符：配偶:", "工具提示", MessageIcon::Error);
    QTest::keyClick(combo, Qt::Key_Home);
    UiHarness::settle();
    VERIFY_PROMPTER(h);
    QCOMPARE(combo->currentText(), u("异能者"));
    QCOMPARE(user("profession", "10000002"), std::string("30"));
}

void CharacterPanelUiTest::giveButtonsReplaceTheAmountOnScreenOnly() {
    UiHarness h;
    QVERIFY(open(h));
    searchAccount(h, "xiao");
    h.setText("LevelField", "121"); // an edit not yet written survives the give buttons
    h.setText("GiveBonusEmoneyField", "500");
    h.prompter.expectMessage("添加成功", "信息：", MessageIcon::None);
    click(h, "GiveBonusEmoneyButton");
    h.setText("GiveEmoneyField", "42");
    h.prompter.expectMessage("添加成功", "信息：", MessageIcon::None);
    click(h, "GiveEmoneyButton");
    VERIFY_PROMPTER(h);
    QCOMPARE(text(h, "BonusEmoneyField"), u("500"));
    QCOMPARE(text(h, "EmoneyField"), u("42"));
    QCOMPARE(text(h, "LevelField"), u("121"));
    QCOMPARE(user("emoney", "10000003"), std::string("500000"));

    h.prompter.expectMessage("恭喜你修改成功了", "工具提示", MessageIcon::None);
    click(h, "ModifyCharacterButton");
    VERIFY_PROMPTER(h);
    QCOMPARE(user("emoney", "10000003"), std::string("42"));
    QCOMPARE(user("emoney2", "10000003"), std::string("500"));
}

void CharacterPanelUiTest::registration() {
    UiHarness h;
    QVERIFY(h.start());
    auto fill = [&h](const char* name, const char* password, const char* superCode) {
        h.setText("RegisterAccountField", name);
        h.setText("RegisterPasswordField", password);
        h.setText("RegisterSuperCodeField", superCode);
        click(h, "RegisterButton");
    };

    h.prompter.expectMessage("帐号密码超级码不得为空！", "工具提示", MessageIcon::Error);
    fill("  ", "secret", "1");
    // The account server digests passwords as characters: only plain ASCII ones can log in.
    h.prompter.expectMessage("密码只能使用英文字母、数字和符号！", "工具提示", MessageIcon::Error);
    fill("newguy", "密码1", "424242");
    h.prompter.expectMessage("请先连接数据库", "工具提示", MessageIcon::Error);
    fill("newguy", "secret", "424242");
    VERIFY_PROMPTER(h);
    QVERIFY(h.connect());

    // The settings file has no salt yet: refused, nothing sent.
    h.prompter.expectMessage("GetDataBase.ini 中的 PasswordSalt 必须是15个字节", "工具提示", MessageIcon::Error);
    fill("newguy", "secret", "424242");
    VERIFY_PROMPTER(h);
    QCOMPARE(account("count(*)", "newguy"), std::string("0"));

    // The salt is the operator's own line of the settings file: connecting again, which writes the
    // connection keys, keeps it.
    writeProfileString(h.dir / "GetDataBase.ini", "DataBase", "PasswordSalt", kSalt);
    click(h, "ConnectButton");
    QVERIFY(h.connect());
    h.prompter.expectMessage("注册成功！", "工具提示", MessageIcon::Information);
    fill(" newguy ", " secret ", " 424242 ");
    VERIFY_PROMPTER(h);
    QCOMPARE(account("password", "newguy"), passwordDigest("secret", kSalt));
    QCOMPARE(account("password", "newguy"), std::string("812cccf084c0efad92d817adef435e10"));
    QCOMPARE(account("superpass", "newguy"), std::string("424242"));

    h.prompter.expectMessage("该账号已存在", "工具提示", MessageIcon::Error);
    fill("newguy", "other", "1");
    h.prompter.expectMessage("该账号已存在", "工具提示", MessageIcon::Error);
    fill("ab", "other", "1");
    VERIFY_PROMPTER(h);
    QCOMPARE(account("password", "newguy"), std::string("812cccf084c0efad92d817adef435e10"));
    QCOMPARE(account("superpass", "ab"), std::string("123456"));
}

QTEST_MAIN(CharacterPanelUiTest)
#include "CharacterPanelUiTest.moc"
