/*
 * Builds the item dialog's controls from a field list, fills them from one item-list row, and
 * turns them back into item texts. dialogFields describes the visible and hidden fields.
 * FormBinder makes a control for each, and the constructor lays the visible ones out on a
 * two-column grid, placing an unlabelled field after the one before it. Class check boxes and a
 * description editor sit below the grid. texts() gathers the form's texts, the description and the
 * box codes into one ItemTexts indexed by each field's cell less one, and gives nothing once any
 * part is refused.
 */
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

#include <tuple>

namespace orvane {
namespace {

const char* const kDescriptionLabel = "物品介绍:";

QString objectNameOf(ItemField field) {
    return QString::fromLatin1(itemFieldColumn(field).data(), static_cast<qsizetype>(itemFieldColumn(field).size()));
}

// The caption without its colon, as messages name the field ("等级").
std::string withoutColon(const char* label) {
    std::string text(label);
    // Strips a full-width colon and then an ASCII one; the captions below end in the full-width
    // form.
    for (std::string_view colon : {"：", ":"})
        if (text.ends_with(colon)) text.resize(text.size() - colon.size());
    return gbk(text);
}

FormField field(const char* label, ItemField item, FieldKind kind = FieldKind::Edit, const CodeTable* codes = nullptr) {
    // Each field's object name is its column name, and its cell says which column of the item-list
    // row fills it.
    return {gbk(label), objectNameOf(item).toStdString(), itemListCell(item), kind, codes, withoutColon(label)};
}

// The dialog's fields in its order, two to a line; a field without a label stands beside the one
// before it, low "-" high. The hidden ones carry the row's values that the dialog does not show: its
// id and name as they were (the add operation checks them), and the three it writes back unchanged.
std::vector<FormField> dialogFields() {
    std::vector<FormField> fields = {
        field("编号：", ItemField::Id),
        field("名称：", ItemField::Name),
        field("职业：", ItemField::ReqProfession, FieldKind::Choice, &itemProfessions()),
        field("等级：", ItemField::ReqLevel),
        field("金币：", ItemField::Price),
        field("魔石：", ItemField::Emoney),
        field("脚本：", ItemField::IdAction),
    };
    // Each pair becomes two fields. The low one keeps the caption, while the high one has its
    // caption cleared so the layout puts it on the same line after a dash. The message names get
    // (低) or (高), so a refusal names the bound.
    for (auto [label, low, high] : {std::tuple{"攻击：", ItemField::AttackMin, ItemField::AttackMax},
                                    std::tuple{"持久：", ItemField::Amount, ItemField::AmountLimit},
                                    std::tuple{"魔攻：", ItemField::MagicAtkMin, ItemField::MagicAtkMax}}) {
        fields.push_back(field(label, low));
        fields.back().messageName += gbk("(低)");
        fields.push_back(field(label, high));
        fields.back().label.clear();
        fields.back().messageName += gbk("(高)");
    }
    for (auto [label, item] : {std::pair{"防御：", ItemField::Defense},
                               {"躲避：", ItemField::Dodge},
                               {"魔防：", ItemField::MagicDef},
                               {"命中：", ItemField::Hitrate}})
        fields.push_back(field(label, item));
    fields.push_back(field("类：", ItemField::Monopoly, FieldKind::Choice, &itemClassChoices()));
    for (auto [label, item] : {std::pair{"攻击速度：", ItemField::AtkSpeed},
                               {"力量：", ItemField::AbleMask},
                               {"精神：", ItemField::SoulValue},
                               {"体质：", ItemField::Weight}})
        fields.push_back(field(label, item));
    // These three are filled from the row and return in texts() as they were, with no visible
    // control.
    for (ItemField carried : {ItemField::AtkRange, ItemField::Life, ItemField::Target})
        fields.push_back(field("", carried, FieldKind::Hidden));
    // These read the same cells as the visible Id and Name, so they keep the row's values even
    // after the operator edits those boxes.
    fields.push_back({"", "CarriedId", itemListCell(ItemField::Id), FieldKind::Hidden});
    fields.push_back({"", "CarriedName", itemListCell(ItemField::Name), FieldKind::Hidden});
    return fields;
}

// The cell of the row that fills a field ("" when the row has none).
const std::string& cellOf(const Cells& row, int cell) {
    // A static empty string lets a short row return a reference; fields past the row's last cell
    // get empty text.
    static const std::string none;
    const auto k = static_cast<std::size_t>(cell);
    return k < row.size() ? row[k] : none;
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
    m_form = std::make_unique<FormBinder>(group, dialogFields(), prompter);
    m_carriedId = static_cast<std::size_t>(m_form->indexOf("CarriedId"));
    m_carriedName = static_cast<std::size_t>(m_form->indexOf("CarriedName"));
    int i = -1;
    QHBoxLayout* pair = nullptr;
    for (std::size_t f = 0; f < m_form->size(); ++f) {
        if (m_form->field(f).kind == FieldKind::Hidden) continue;
        // An unlabelled field joins the row layout of the labelled field before it. dialogFields
        // starts with a labelled field, so pair is set by then.
        if (!m_form->label(f)) {
            pair->addWidget(new QLabel("-", group));
            pair->addWidget(m_form->control(f));
            continue;
        }
        ++i;
        pair = new QHBoxLayout();
        pair->setContentsMargins(0, 0, 0, 0);
        pair->addWidget(m_form->control(f));
        const int line = i / 2, column = (i % 2) * 2;
        grid->addWidget(m_form->label(f), line, column, Qt::AlignRight);
        grid->addLayout(pair, line, column + 1);
    }
    ++i;
    auto* note = new QLabel(ui("注：等级256为性别男，512为性别女"), group);
    note->setObjectName("LevelNote");
    grid->addWidget(note, (i + 1) / 2, 0, 1, 4);

    auto* classes = new QGridLayout();
    layout->addLayout(classes);
    for (std::size_t k = 0; k < kClassBoxes.size(); ++k) {
        auto* box = new QCheckBox(ui(kClassBoxes[k].label), group);
        box->setObjectName(objectNameOf(kClassBoxes[k].field));
        // Six boxes per line, in the order of kClassBoxes, which texts() relies on when pairing
        // boxes with codes.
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
    // None of the three buttons is a default button, so pressing Enter in a field clicks none of
    // them.
    m_add->setAutoDefault(false);
    m_modify->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_add);
    buttons->addWidget(m_modify);
    buttons->addWidget(m_cancel);
    outer->addLayout(buttons);
    // Add and modify only re-emit the dialog's signals; the owning panel reacts to them.
    connect(m_add, &QPushButton::clicked, this, &ItemDialog::addClicked);
    connect(m_modify, &QPushButton::clicked, this, &ItemDialog::modifyClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Filling comes last, once every control that fill touches exists.
    fill(row);
}

void ItemDialog::fill(const Cells& row) {
    for (std::size_t f = 0; f < m_form->size(); ++f) m_form->setText(f, cellOf(row, m_form->field(f).cell));
    for (std::size_t k = 0; k < kClassBoxes.size(); ++k)
        m_classBoxes[k]->setChecked(cellOf(row, itemListCell(kClassBoxes[k].field)) != "0");
    setGbkText(m_description, cellOf(row, itemListCell(ItemField::Description)));
}

bool ItemDialog::carriesItem() const {
    // With no selected row, the carried cells are empty and the add operation has no item to
    // check.
    return !m_form->edit(m_carriedId)->text().isEmpty() && !m_form->edit(m_carriedName)->text().isEmpty();
}

QString ItemDialog::fieldLabel(ItemField field) const {
    // Hidden fields share cells with Id and Name and are skipped, so the caption comes from the
    // visible control.
    for (std::size_t f = 0; f < m_form->size(); ++f)
        if (m_form->field(f).cell == itemListCell(field) && m_form->field(f).kind != FieldKind::Hidden)
            return toQ(m_form->field(f).nameInMessages());
    if (field == ItemField::Description) return toQ(withoutColon(kDescriptionLabel));
    for (const auto& box : kClassBoxes)
        if (box.field == field) return ui(box.label);
    // A field with no control, such as AtkRange, is named by its table heading.
    return toQ(itemFieldHeading(field));
}

std::optional<ItemTexts> ItemDialog::texts() const {
    // A refusal in the form returns here, before the description is checked, so the operator sees
    // only one message.
    auto shown = m_form->texts();
    if (!shown) return std::nullopt;
    auto description =
        readGbkField(m_description, fromQ(fieldLabel(ItemField::Description)).value_or(std::string()), m_prompter);
    if (!description) return std::nullopt;

    ItemTexts texts;
    for (std::size_t f = 0; f < m_form->size(); ++f)
        if (f != m_carriedId && f != m_carriedName)
            texts[static_cast<std::size_t>(m_form->field(f).cell - 1)] = std::move((*shown)[f]);
    texts[fieldNumber(ItemField::Description)] = std::move(*description);
    // An unchecked box stores 0, and a checked one stores its class code.
    for (std::size_t k = 0; k < kClassBoxes.size(); ++k)
        texts[fieldNumber(kClassBoxes[k].field)] = decimalText(m_classBoxes[k]->isChecked() ? kClassBoxes[k].code : 0);
    return texts;
}

} // namespace orvane
