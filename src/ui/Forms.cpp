/*
 * Moves GBK text between data and Qt controls without losing bytes. setGbkText records the shown
 * bytes and the text the control ended up with as properties. gbkText returns those bytes while
 * the text is unchanged, and otherwise converts what was typed. FormBinder creates one control per
 * FormField, with a label as its buddy, and lays them out in a grid. It moves texts, indexed like
 * the table, in and out of them through setText, show, text and texts. The remaining helpers give
 * a number field its arrows, fill a folder field from a dialog, and create named buttons.
 */
#include "ui/Forms.h"

#include "core/Gbk.h"
#include "core/NativePath.h"
#include "core/TextNumbers.h"
#include "ui/GbkQt.h"
#include "ui/Prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The bytes a control was shown with, and the text that showed them.
const char* const kShownBytes = "gbkShownBytes";
const char* const kShownText = "gbkShownText";

// The shown text is read back from the control after it is set, so the comparison in keptOrTyped
// uses exactly what the control holds.
void remember(QWidget* control, const std::string& bytes, const QString& shown) {
    control->setProperty(kShownBytes, QByteArray::fromStdString(bytes));
    control->setProperty(kShownText, shown);
}

// A control never set through setGbkText has no such property, so its text always goes through
// fromQ.
std::optional<std::string> keptOrTyped(const QWidget* control, const QString& now) {
    const QVariant shown = control->property(kShownText);
    // When the text is unchanged, the stored bytes come back even if they are not valid GBK.
    if (shown.isValid() && shown.toString() == now) return control->property(kShownBytes).toByteArray().toStdString();
    return fromQ(now);
}

std::optional<std::string> told(std::optional<std::string> text, const std::string& name, Prompter& prompter) {
    // The text passes through unchanged. Only a failed conversion produces a message, and it names
    // the field.
    if (!text) prompter.message(gbk("输入的内容含有无法保存的字符：") + name, gbk("工具提示"), MessageIcon::Error);
    return text;
}

} // namespace

void setGbkText(QLineEdit* field, const std::string& text) {
    field->setText(toQ(text));
    remember(field, text, field->text());
}

void setGbkText(QPlainTextEdit* field, const std::string& text) {
    field->setPlainText(toQ(text));
    remember(field, text, field->toPlainText());
}

std::optional<std::string> gbkText(const QLineEdit* field) { return keptOrTyped(field, field->text()); }
std::optional<std::string> gbkText(const QPlainTextEdit* field) { return keptOrTyped(field, field->toPlainText()); }

std::optional<std::string> readGbkField(const QLineEdit* field, const std::string& name, Prompter& prompter) {
    return told(gbkText(field), name, prompter);
}

std::optional<std::string> readGbkField(const QPlainTextEdit* field, const std::string& name, Prompter& prompter) {
    return told(gbkText(field), name, prompter);
}

void stepNumberField(QLineEdit* field, bool up) {
    // A text that fromQ cannot convert counts as empty, and therefore as 0.
    double value = fieldToDouble(fromQ(field->text()).value_or(std::string()));
    value += up ? 1.0 : -1.0;
    // The step writes with setText rather than setGbkText. The changed text no longer matches the
    // recorded one, so the next read converts it.
    field->setText(QString::fromStdString(shortDecimalText(value)));
}

QPushButton* pushButton(const char* caption, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(ui(caption), parent);
    button->setObjectName(objectName);
    return button;
}

void browseFolderInto(QLineEdit* field, const std::string& title, Prompter& prompter) {
    std::optional<std::filesystem::path> chosen = prompter.browseFolder(title);
    // A drive's root keeps its separator; any other folder is shown without one.
    while (chosen && chosen->has_relative_path() && !chosen->has_filename()) *chosen = chosen->parent_path();
    // setGbkText records the path's bytes, so reading the field back returns them unchanged.
    setGbkText(field, chosen ? gbkPathText(*chosen) : std::string());
}

QWidget* attachSpinner(QLineEdit* field) {
    auto* box = new QWidget(field->parentWidget());
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(box);
    up->setArrowType(Qt::UpArrow);
    // The arrow names depend on the field's object name, so the field must be named before this
    // call, as the FormBinder constructor does.
    up->setObjectName(field->objectName() + "Up");
    up->setFixedSize(16, 11);
    auto* down = new QToolButton(box);
    down->setArrowType(Qt::DownArrow);
    down->setObjectName(field->objectName() + "Down");
    down->setFixedSize(16, 11);
    layout->addWidget(up);
    layout->addWidget(down);
    // The field is the connection's context, so the arrows stop acting once the field is
    // destroyed.
    QObject::connect(up, &QToolButton::clicked, field, [field] { stepNumberField(field, true); });
    QObject::connect(down, &QToolButton::clicked, field, [field] { stepNumberField(field, false); });
    return box;
}

void makeShownOnly(QLineEdit* field) {
    field->setReadOnly(true);
    QPalette palette = field->palette();
    // The Base role is what the edit's background is painted with. Giving it the Window colour
    // makes the field look like part of the panel.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    field->setPalette(palette);
}

// All controls are created as children of owner, so Qt deletes them with it. The binder only keeps
// pointers to them.
FormBinder::FormBinder(QWidget* owner, std::vector<FormField> fields, Prompter& prompter)
    : m_fields(std::move(fields)), m_prompter(prompter) {
    m_controls.resize(m_fields.size());
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const FormField& f = m_fields[i];
        Control& c = m_controls[i];
        if (f.kind == FieldKind::Choice) {
            c.combo = new QComboBox(owner);
            // A choice without a code table starts empty, and setText adds entries as codes
            // arrive.
            if (f.codes)
                for (const auto& choice : f.codes->choices())
                    c.combo->addItem(toQ(choice.label), QByteArray::fromStdString(choice.code));
            c.widget = c.combo;
        } else {
            c.edit = new QLineEdit(owner);
            c.edit->setObjectName(QString::fromUtf8(f.objectName)); // the spinner's arrows are named after it
            c.widget = c.edit;
            if (f.kind == FieldKind::ReadOnly) makeShownOnly(c.edit);
            if (f.kind == FieldKind::Hidden) c.edit->hide();
            if (f.kind == FieldKind::Spinner) c.spinner = attachSpinner(c.edit);
        }
        c.widget->setObjectName(QString::fromUtf8(f.objectName));
        // Hidden fields and fields with an empty label get no QLabel, and layOut then places only
        // the control.
        if (!f.label.empty() && f.kind != FieldKind::Hidden) {
            c.label = new QLabel(toQ(f.label), owner);
            c.label->setBuddy(c.widget);
        }
    }
}

int FormBinder::layOut(QGridLayout* grid, std::span<const int> order, int pairsPerRow, int firstRow) {
    std::vector<int> all;
    if (order.empty()) {
        for (std::size_t i = 0; i < m_fields.size(); ++i) all.push_back(static_cast<int>(i));
        // The span points at the local vector, which lives until the function returns.
        order = all;
    }
    int placed = 0;
    for (int index : order) {
        // at() throws for an index outside the table.
        const Control& c = m_controls.at(static_cast<std::size_t>(index));
        // A hidden field is skipped without taking a slot, so the fields after it close up.
        if (m_fields[static_cast<std::size_t>(index)].kind == FieldKind::Hidden) continue;
        const int row = firstRow + placed / pairsPerRow;
        // With two pairs per row, the fourth placed field (placed = 3) goes to row firstRow + 1.
        // Its label is in column 2 and its control in column 3.
        const int column = (placed % pairsPerRow) * 2;
        if (c.label) grid->addWidget(c.label, row, column, Qt::AlignRight);
        if (c.spinner) {
            auto* holder = new QHBoxLayout();
            holder->setSpacing(1);
            holder->addWidget(c.widget, 1);
            holder->addWidget(c.spinner);
            grid->addLayout(holder, row, column + 1);
        } else {
            grid->addWidget(c.widget, row, column + 1);
        }
        ++placed;
    }
    // This rounds up: 10 fields at one per row from row 0 give 10, and 3 fields at two per row
    // give firstRow + 2.
    return firstRow + (placed + pairsPerRow - 1) / pairsPerRow;
}

int FormBinder::indexOf(const char* objectName) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].objectName == objectName) return static_cast<int>(i);
    return -1;
}

QWidget* FormBinder::control(std::size_t index) const { return m_controls.at(index).widget; }
QLineEdit* FormBinder::edit(std::size_t index) const { return m_controls.at(index).edit; }
QComboBox* FormBinder::combo(std::size_t index) const { return m_controls.at(index).combo; }
QLabel* FormBinder::label(std::size_t index) const { return m_controls.at(index).label; }

std::optional<std::string> FormBinder::text(std::size_t index) const {
    const Control& c = m_controls.at(index);
    // Edit boxes, including read-only and hidden ones, go through the GBK check. A choice is never
    // refused.
    if (c.edit) return readGbkField(c.edit, m_fields[index].nameInMessages(), m_prompter);
    const int current = c.combo->currentIndex();
    // With no entry selected, a choice reads as an empty code.
    return current < 0 ? std::string() : c.combo->itemData(current).toByteArray().toStdString();
}

std::optional<std::vector<std::string>> FormBinder::texts() const {
    std::vector<std::string> all;
    all.reserve(m_fields.size());
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        auto one = text(i);
        // The read stops at the first field that fails. The operator gets one message, and the
        // later fields are not read.
        if (!one) return std::nullopt;
        all.push_back(std::move(*one));
    }
    return all;
}

void FormBinder::setText(std::size_t index, const std::string& text) {
    const Control& c = m_controls.at(index);
    if (c.edit) {
        setGbkText(c.edit, text);
        return;
    }
    // An empty text leaves the combo box as it was. For an edit box the text is always shown.
    if (text.empty()) return;
    int entry = c.combo->findData(QByteArray::fromStdString(text));
    if (entry < 0) {
        // An unknown code becomes its own entry, with the code as its label, so reading it back
        // gives the same code.
        c.combo->addItem(toQ(text), QByteArray::fromStdString(text));
        entry = c.combo->count() - 1;
    }
    c.combo->setCurrentIndex(entry);
}

void FormBinder::show(const std::vector<std::string>& texts) {
    // The static empty string lets missing positions be passed by reference. Texts beyond the
    // table's size are ignored.
    static const std::string none;
    for (std::size_t i = 0; i < m_fields.size(); ++i) setText(i, i < texts.size() ? texts[i] : none);
}

} // namespace orvane
