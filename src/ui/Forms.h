#pragma once
// Forms laid out from a table: one line per field (label, object name), every label the buddy of its
// field. And the small things every panel shares: reading a field as GBK, the number spinner.

#include <QString>

#include <optional>
#include <span>
#include <string>
#include <vector>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace orvane {

class Prompter;

struct FieldSpec {
    const char* label;      // UTF-8 caption beside the field
    const char* objectName; // the field's object name
};

// Adds label/field pairs to the grid, `pairsPerRow` pairs a row, starting at `firstRow`. Answers the
// fields in table order.
std::vector<QLineEdit*> addFieldGrid(QWidget* owner, QGridLayout* grid, std::span<const FieldSpec> fields,
                                     int pairsPerRow, int firstRow = 0);

// A field's text as GBK; nothing when the operator typed a character GBK cannot hold.
std::optional<std::string> gbkText(const QLineEdit* field);
void setGbkText(QLineEdit* field, const std::string& text);

// Reads all fields as GBK. When one holds a character GBK cannot hold, tells the operator (naming the
// field by its label) and answers nothing: nothing may be stored as '?'.
std::optional<std::vector<std::string>> readGbkFields(const std::vector<QLineEdit*>& fields, Prompter& prompter);
// The same for one text of any control: its GBK form, or nothing after telling the operator which
// field (by its label) holds a character GBK cannot hold.
std::optional<std::string> readGbkText(const QString& text, const QString& label, Prompter& prompter);

// The spinner: the field's text read as a decimal number (no number counts as 0), plus or minus one,
// written back without a fractional part when whole (7 → 8, 2.5 → 3.5, "" → 1 or -1).
void stepNumberField(QLineEdit* field, bool up);

// Puts a pair of small arrow buttons right of the field, in the given grid cell, wired to
// stepNumberField. Answers the widget holding them.
QWidget* attachSpinner(QLineEdit* field);

} // namespace orvane
