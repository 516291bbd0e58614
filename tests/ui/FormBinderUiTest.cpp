// The form binder: one control per field kind, and the bytes of a field the operator did not touch
// coming back exactly as they were shown, valid GBK or not.

#include "ScriptedPrompter.h"
#include "core/CodeTable.h"
#include "core/Gbk.h"
#include "ui/Forms.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <QtTest>

using namespace orvane;
using namespace orvane::test;

namespace {

// "中" followed by the lead byte of a second character whose trail byte the column cut off, and a
// lone 0x80: neither is a GBK text, both show as "�".
const std::string kCutName = "\xD6\xD0\xB9";
const std::string kLoneByte = "a\x80"
                              "b";

enum Field { kName, kShown, kCarried, kCount, kProfession, kFieldCount };

std::vector<FormField> fields() {
    return {{gbk("名称:"), "NameField"},
            {gbk("地址:"), "ShownField", -1, FieldKind::ReadOnly},
            {"", "CarriedField", -1, FieldKind::Hidden},
            {gbk("次数:"), "CountField", -1, FieldKind::Spinner},
            {gbk("职业:"), "ProfessionField", -1, FieldKind::Choice, &characterProfessions()}};
}

struct Form {
    ScriptedPrompter prompter;
    QWidget owner;
    FormBinder binder{&owner, fields(), prompter};
    Form() {
        auto* grid = new QGridLayout(&owner);
        binder.layOut(grid, {}, 2);
    }
};

} // namespace

class FormBinderUiTest : public QObject {
    Q_OBJECT
private slots:
    void eachKindShowsAndGivesBackItsText();
    void untouchedBytesComeBackUnchanged();
    void editedFieldsFollowTheTypedTextRules();
};

void FormBinderUiTest::eachKindShowsAndGivesBackItsText() {
    Form f;
    f.binder.show({gbk("小鸡"), "10.0.0.7", "carried", "7", "30"});
    QCOMPARE(f.binder.edit(kName)->text(), QString::fromUtf8("小鸡"));
    QCOMPARE(f.binder.label(kName)->buddy(), f.binder.control(kName));
    QVERIFY(!f.binder.edit(kName)->isReadOnly());
    QVERIFY(f.binder.edit(kShown)->isReadOnly());
    QVERIFY(!f.binder.edit(kCarried)->isVisibleTo(&f.owner));
    QVERIFY(f.binder.label(kCarried) == nullptr);
    QCOMPARE(f.binder.combo(kProfession)->currentText(), QString::fromUtf8("异能者"));
    QCOMPARE(f.binder.combo(kProfession)->count(), 3);

    // The spinner steps its own field and nothing else.
    f.owner.findChild<QAbstractButton*>("CountFieldUp")->click();
    QCOMPARE(f.binder.edit(kCount)->text(), QString("8"));
    // The choice holds the code of the label chosen.
    f.binder.combo(kProfession)->setCurrentIndex(0);
    QCOMPARE(*f.binder.texts(), (std::vector<std::string>{gbk("小鸡"), "10.0.0.7", "carried", "8", "20"}));

    // A code the table does not hold keeps an entry of its own and comes back as it was; an empty one
    // leaves the choice alone.
    f.binder.setText(kProfession, "11");
    QCOMPARE(f.binder.combo(kProfession)->currentText(), QString("11"));
    QCOMPARE(*f.binder.text(kProfession), std::string("11"));
    f.binder.setText(kProfession, "");
    QCOMPARE(*f.binder.text(kProfession), std::string("11"));
    QVERIFY2(f.prompter.verify(), "no message expected");
}

void FormBinderUiTest::untouchedBytesComeBackUnchanged() {
    Form f;
    const std::vector<std::string> shown{kCutName, kLoneByte, kLoneByte, kCutName, "20"};
    f.binder.show(shown);
    QVERIFY(f.binder.edit(kName)->text().contains(QChar(0xFFFD)));
    QCOMPARE(*f.binder.texts(), shown);

    // Another field edited: the untouched ones still give their own bytes back.
    f.binder.edit(kShown)->setText("10.0.0.8");
    auto texts = f.binder.texts();
    QVERIFY(texts.has_value());
    QCOMPARE((*texts)[kName], kCutName);
    QCOMPARE((*texts)[kShown], std::string("10.0.0.8"));
    QCOMPARE((*texts)[kCarried], kLoneByte);
    QVERIFY2(f.prompter.verify(), "no message expected");
}

void FormBinderUiTest::editedFieldsFollowTheTypedTextRules() {
    Form f;
    f.binder.show({kCutName, "", "", "", "20"});
    // The operator replaces the broken name: what is typed is what is stored.
    f.binder.edit(kName)->setText(QString::fromUtf8("小鸡王"));
    QCOMPARE(*f.binder.text(kName), gbk("小鸡王"));
    // "�" typed into another text has no GBK form: refused, naming the field.
    f.binder.edit(kName)->setText(QString::fromUtf8("小\xEF\xBF\xBD"));
    f.prompter.expectMessage("输入的内容含有无法保存的字符：名称:", "工具提示", MessageIcon::Error);
    QVERIFY(!f.binder.texts().has_value());
    QString report;
    QVERIFY2(f.prompter.verify(&report), qPrintable(report));
}

QTEST_MAIN(FormBinderUiTest)
#include "FormBinderUiTest.moc"
