#include "ui/Forms.h"

#include "core/Gbk.h"
#include "core/TextNumbers.h"
#include "ui/GbkQt.h"
#include "ui/Prompter.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

std::vector<QLineEdit*> addFieldGrid(QWidget* owner, QGridLayout* grid, std::span<const FieldSpec> fields,
                                     int pairsPerRow, int firstRow) {
    std::vector<QLineEdit*> edits;
    int i = 0;
    for (const auto& entry : fields) {
        auto* label = new QLabel(QString::fromUtf8(entry.label), owner);
        auto* edit = new QLineEdit(owner);
        edit->setObjectName(QString::fromUtf8(entry.objectName));
        label->setBuddy(edit);
        int row = firstRow + i / pairsPerRow;
        int column = (i % pairsPerRow) * 2;
        grid->addWidget(label, row, column, Qt::AlignRight);
        grid->addWidget(edit, row, column + 1);
        edits.push_back(edit);
        ++i;
    }
    return edits;
}

std::optional<std::string> gbkText(const QLineEdit* field) { return fromQ(field->text()); }

void setGbkText(QLineEdit* field, const std::string& text) { field->setText(toQ(text)); }

namespace {
QString labelOf(const QLineEdit* field) {
    if (auto* parent = field->parentWidget()) {
        for (auto* label : parent->findChildren<QLabel*>())
            if (label->buddy() == field) return label->text();
    }
    return field->objectName();
}
} // namespace

std::optional<std::vector<std::string>> readGbkFields(const std::vector<QLineEdit*>& fields, Prompter& prompter) {
    std::vector<std::string> texts;
    texts.reserve(fields.size());
    for (const auto* field : fields) {
        auto text = readGbkText(field->text(), labelOf(field), prompter);
        if (!text) return std::nullopt;
        texts.push_back(std::move(*text));
    }
    return texts;
}

std::optional<std::string> readGbkText(const QString& text, const QString& label, Prompter& prompter) {
    auto converted = fromQ(text);
    if (!converted)
        prompter.message(gbk("输入的内容含有无法保存的字符：") + fromQ(label).value_or(std::string()), gbk("工具提示"),
                         MessageIcon::Error);
    return converted;
}

void stepNumberField(QLineEdit* field, bool up) {
    double value = fieldToDouble(fromQ(field->text()).value_or(std::string()));
    value += up ? 1.0 : -1.0;
    field->setText(QString::fromStdString(shortDecimalText(value)));
}

QWidget* attachSpinner(QLineEdit* field) {
    auto* box = new QWidget(field->parentWidget());
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(box);
    up->setArrowType(Qt::UpArrow);
    up->setObjectName(field->objectName() + "Up");
    up->setFixedSize(16, 11);
    auto* down = new QToolButton(box);
    down->setArrowType(Qt::DownArrow);
    down->setObjectName(field->objectName() + "Down");
    down->setFixedSize(16, 11);
    layout->addWidget(up);
    layout->addWidget(down);
    QObject::connect(up, &QToolButton::clicked, field, [field] { stepNumberField(field, true); });
    QObject::connect(down, &QToolButton::clicked, field, [field] { stepNumberField(field, false); });
    return box;
}

} // namespace orvane
