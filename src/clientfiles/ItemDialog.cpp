#include "clientfiles/ItemDialog.h"

#include "clientfiles/ItemEditing.h"
#include "core/Gbk.h"
#include "core/TextNumbers.h"
#include "ui/Forms.h"
#include "ui/GbkQt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

enum class Control { Edit, Pair, Profession, Monopoly };

// The dialog's fields in its order, two to a line. A pair is two edit boxes, low "-" high.
struct DialogField {
    const char* label;
    Control control;
    ItemField field;
    ItemField high = ItemField::Id; // the pair's second field
};
const DialogField kFields[] = {
    {"编号：", Control::Edit, ItemField::Id},
    {"名称：", Control::Edit, ItemField::Name},
    {"职业：", Control::Profession, ItemField::ReqProfession},
    {"等级：", Control::Edit, ItemField::ReqLevel},
    {"金币：", Control::Edit, ItemField::Price},
    {"魔石：", Control::Edit, ItemField::Emoney},
    {"脚本：", Control::Edit, ItemField::IdAction},
    {"攻击：", Control::Pair, ItemField::AttackMin, ItemField::AttackMax},
    {"持久：", Control::Pair, ItemField::Amount, ItemField::AmountLimit},
    {"魔攻：", Control::Pair, ItemField::MagicAtkMin, ItemField::MagicAtkMax},
    {"防御：", Control::Edit, ItemField::Defense},
    {"躲避：", Control::Edit, ItemField::Dodge},
    {"魔防：", Control::Edit, ItemField::MagicDef},
    {"命中：", Control::Edit, ItemField::Hitrate},
    {"类：", Control::Monopoly, ItemField::Monopoly},
    {"攻击速度：", Control::Edit, ItemField::AtkSpeed},
    {"力量：", Control::Edit, ItemField::AbleMask},
    {"精神：", Control::Edit, ItemField::SoulValue},
    {"体质：", Control::Edit, ItemField::Weight},
};

const char* const kDescriptionLabel = "物品介绍:";

QString withoutColon(const char* label) {
    QString text = ui(label);
    while (text.endsWith(QChar(0xFF1A)) || text.endsWith(':')) text.chop(1);
    return text;
}

QString objectNameOf(ItemField field) {
    return QString::fromLatin1(itemFieldColumn(field).data(), static_cast<qsizetype>(itemFieldColumn(field).size()));
}

// The cell of the row that fills a field ("" when the row has none).
const std::string& cellOf(const Cells& row, ItemField field) {
    static const std::string none;
    const auto cell = static_cast<std::size_t>(itemListCell(field));
    return cell < row.size() ? row[cell] : none;
}

} // namespace

ItemDialog::ItemDialog(const Cells& row, Prompter& prompter, QWidget* parent) : QDialog(parent), m_prompter(prompter) {
    setObjectName("ItemDialog");
    setWindowTitle(ui("物品信息"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(ui("物品信息"), this);
    outer->addWidget(group);
    auto* layout = new QVBoxLayout(group);

    auto* grid = new QGridLayout();
    layout->addLayout(grid);
    auto newEdit = [group, this](ItemField field) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(objectNameOf(field));
        m_edits[fieldNumber(field)] = edit;
        return edit;
    };
    int i = 0;
    for (const auto& entry : kFields) {
        auto* label = new QLabel(ui(entry.label), group);
        QWidget* control = nullptr;
        switch (entry.control) {
        case Control::Edit: control = newEdit(entry.field); break;
        case Control::Pair: {
            control = new QWidget(group);
            auto* pair = new QHBoxLayout(control);
            pair->setContentsMargins(0, 0, 0, 0);
            auto* low = newEdit(entry.field);
            auto* high = newEdit(entry.high);
            pair->addWidget(low);
            pair->addWidget(new QLabel("-", control));
            pair->addWidget(high);
            label->setBuddy(low);
            break;
        }
        case Control::Profession:
            m_profession = new QComboBox(group);
            m_profession->setObjectName(objectNameOf(entry.field));
            for (const auto& choice : kProfessionChoices) m_profession->addItem(ui(choice.label));
            control = m_profession;
            break;
        case Control::Monopoly:
            m_monopoly = new QComboBox(group);
            m_monopoly->setObjectName(objectNameOf(entry.field));
            for (const char* choice : kMonopolyChoices) m_monopoly->addItem(ui(choice));
            control = m_monopoly;
            break;
        }
        if (!label->buddy()) label->setBuddy(control);
        const int line = i / 2, column = (i % 2) * 2;
        grid->addWidget(label, line, column, Qt::AlignRight);
        grid->addWidget(control, line, column + 1);
        ++i;
    }
    auto* note = new QLabel(ui("注：等级256为性别男，512为性别女"), group);
    note->setObjectName("LevelNote");
    grid->addWidget(note, (i + 1) / 2, 0, 1, 4);

    auto* classes = new QGridLayout();
    layout->addLayout(classes);
    for (std::size_t k = 0; k < kClassBoxes.size(); ++k) {
        auto* box = new QCheckBox(ui(kClassBoxes[k].label), group);
        box->setObjectName(objectNameOf(kClassBoxes[k].field));
        classes->addWidget(box, static_cast<int>(k / 6), static_cast<int>(k % 6));
        m_classBoxes.push_back(box);
    }

    auto* descriptionLabel = new QLabel(ui(kDescriptionLabel), group);
    m_description = new QPlainTextEdit(group);
    m_description->setObjectName(objectNameOf(ItemField::Description));
    m_description->setFixedHeight(72);
    descriptionLabel->setBuddy(m_description);
    layout->addWidget(descriptionLabel);
    layout->addWidget(m_description);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_add = new QPushButton(ui("添加"), this);
    m_add->setObjectName("AddItemButton");
    m_modify = new QPushButton(ui("修改"), this);
    m_modify->setObjectName("ModifyItemButton");
    m_cancel = new QPushButton(ui("取消"), this);
    m_cancel->setObjectName("CancelButton");
    m_add->setAutoDefault(false);
    m_modify->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_add);
    buttons->addWidget(m_modify);
    buttons->addWidget(m_cancel);
    outer->addLayout(buttons);
    connect(m_add, &QPushButton::clicked, this, &ItemDialog::addClicked);
    connect(m_modify, &QPushButton::clicked, this, &ItemDialog::modifyClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    fill(row);
}

void ItemDialog::fill(const Cells& row) {
    for (std::size_t k = 0; k < m_edits.size(); ++k) {
        if (!m_edits[k]) continue;
        const auto& cell = cellOf(row, fieldAt(k));
        m_edits[k]->setText(toQ(cell));
        m_edits[k]->setProperty("original", QVariant::fromValue(QByteArray::fromStdString(cell)));
        m_edits[k]->setProperty("shown", m_edits[k]->text());
    }

    // A code the choices do not hold (an item made by another tool) gets an entry of its own, so that
    // changing something else does not quietly turn it into the first choice.
    const auto& profession = cellOf(row, ItemField::ReqProfession);
    int choice = -1;
    for (std::size_t k = 0; k < kProfessionChoices.size(); ++k)
        if (profession == decimalText(kProfessionChoices[k].code)) choice = static_cast<int>(k);
    if (choice < 0 && !profession.empty()) {
        m_profession->addItem(toQ(profession));
        choice = m_profession->count() - 1;
    }
    if (choice >= 0) m_profession->setCurrentIndex(choice);

    const QString monopoly = toQ(cellOf(row, ItemField::Monopoly));
    choice = -1;
    for (int k = 0; k < m_monopoly->count() && choice < 0; ++k)
        if (m_monopoly->itemText(k).startsWith(monopoly, Qt::CaseInsensitive)) choice = k;
    if (choice < 0) {
        m_monopoly->addItem(monopoly);
        choice = m_monopoly->count() - 1;
    }
    m_monopoly->setCurrentIndex(choice);

    for (std::size_t k = 0; k < kClassBoxes.size(); ++k)
        m_classBoxes[k]->setChecked(cellOf(row, kClassBoxes[k].field) != "0");

    const auto& description = cellOf(row, ItemField::Description);
    m_description->setPlainText(toQ(description));
    m_description->setProperty("original", QVariant::fromValue(QByteArray::fromStdString(description)));
    m_description->setProperty("shown", m_description->toPlainText());

    m_carriedId = cellOf(row, ItemField::Id);
    m_carriedName = cellOf(row, ItemField::Name);
    m_carriedAtkRange = cellOf(row, ItemField::AtkRange);
    m_carriedLife = cellOf(row, ItemField::Life);
    m_carriedTarget = cellOf(row, ItemField::Target);
}

bool ItemDialog::carriesItem() const { return !m_carriedId.empty() && !m_carriedName.empty(); }

QString ItemDialog::fieldLabel(ItemField field) const {
    for (const auto& entry : kFields) {
        if (entry.field == field && entry.control != Control::Pair) return withoutColon(entry.label);
        if (entry.control == Control::Pair && (entry.field == field || entry.high == field))
            return withoutColon(entry.label) + ui(entry.field == field ? "(低)" : "(高)");
    }
    if (field == ItemField::Description) return withoutColon(kDescriptionLabel);
    for (const auto& box : kClassBoxes)
        if (box.field == field) return ui(box.label);
    return toQ(itemFieldHeading(field));
}

std::optional<ItemTexts> ItemDialog::texts() const {
    // The control's text as GBK: the bytes it was filled with while the operator left it alone.
    auto read = [this](const QWidget* control, const QString& text, ItemField field) -> std::optional<std::string> {
        if (text == control->property("shown").toString())
            return control->property("original").toByteArray().toStdString();
        return readGbkText(text, fieldLabel(field), m_prompter);
    };

    ItemTexts texts;
    for (std::size_t k = 0; k < m_edits.size(); ++k) {
        if (!m_edits[k]) continue;
        auto text = read(m_edits[k], m_edits[k]->text(), fieldAt(k));
        if (!text) return std::nullopt;
        texts[k] = std::move(*text);
    }
    auto description = read(m_description, m_description->toPlainText(), ItemField::Description);
    if (!description) return std::nullopt;
    texts[fieldNumber(ItemField::Description)] = std::move(*description);

    // The profession as its code; an entry of its own (a code the choices do not hold) is that code.
    auto& profession = texts[fieldNumber(ItemField::ReqProfession)];
    const int current = m_profession->currentIndex();
    if (current >= 0 && current < static_cast<int>(kProfessionChoices.size()))
        profession = decimalText(kProfessionChoices[static_cast<std::size_t>(current)].code);
    else
        profession = fromQ(m_profession->currentText()).value_or("0");
    texts[fieldNumber(ItemField::Monopoly)] = fromQ(m_monopoly->currentText()).value_or("0");
    for (std::size_t k = 0; k < kClassBoxes.size(); ++k)
        texts[fieldNumber(kClassBoxes[k].field)] = decimalText(m_classBoxes[k]->isChecked() ? kClassBoxes[k].code : 0);

    texts[fieldNumber(ItemField::AtkRange)] = m_carriedAtkRange;
    texts[fieldNumber(ItemField::Life)] = m_carriedLife;
    texts[fieldNumber(ItemField::Target)] = m_carriedTarget;
    return texts;
}

} // namespace orvane
