#pragma once
// Forms: one control per field of a FormField table (FormBinder), every label the buddy of its
// control. And the small things every panel shares: reading a field as GBK, the number spinner.
//
// A field shown from GBK bytes gives those same bytes back while the operator leaves it alone, even
// when they are no valid GBK (a name cut inside a double-byte character by its column's length, a
// lone 0x80): such text shows as "�", and reading "�" back could only refuse the field or change it.
// Only a field the operator changed goes through the rules for typed text.

#include "core/FormField.h"

#include <QString>

#include <optional>
#include <span>
#include <string>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace orvane {

class Prompter;

// Shows GBK bytes and keeps them for reading back.
void setGbkText(QLineEdit* field, const std::string& text);
void setGbkText(QPlainTextEdit* field, const std::string& text);
// The field's bytes: those it was shown with while unchanged, else its text as GBK; nothing when the
// operator typed a character GBK cannot hold.
std::optional<std::string> gbkText(const QLineEdit* field);
std::optional<std::string> gbkText(const QPlainTextEdit* field);

// The same, telling the operator which field (named by `name`, GBK) holds a character GBK cannot
// hold: nothing may be stored as '?'.
std::optional<std::string> readGbkField(const QLineEdit* field, const std::string& name, Prompter& prompter);
std::optional<std::string> readGbkField(const QPlainTextEdit* field, const std::string& name, Prompter& prompter);

// The spinner: the field's text read as a decimal number (no number counts as 0), plus or minus one,
// written back without a fractional part when whole (7 → 8, 2.5 → 3.5, "" → 1 or -1).
void stepNumberField(QLineEdit* field, bool up);

// A pair of small arrow buttons for the field, wired to stepNumberField; the caller places it right
// of the field.
QWidget* attachSpinner(QLineEdit* field);

// A field the operator reads but does not type into, drawn on the window's background so that it does
// not look like one that gets written back.
void makeShownOnly(QLineEdit* field);

// A push button with its caption (UTF-8) and its object name.
QPushButton* pushButton(const char* caption, const char* objectName, QWidget* parent);

// A folder field's browse button: the chosen folder, without a trailing separator, replaces the
// field's text; a cancelled dialog leaves the field empty, which operators take as "no folder chosen".
void browseFolderInto(QLineEdit* field, const std::string& title, Prompter& prompter);

// One control per field, by its kind: an edit box (edit, read-only, hidden; a spinner with its
// arrows) or a combo box over the field's code table. The binder reads and shows the whole form as
// texts indexed like the table; a choice's text is its code.
class FormBinder {
public:
    FormBinder(QWidget* owner, std::vector<FormField> fields, Prompter& prompter);

    // Puts the visible fields as label/control pairs, `pairsPerRow` to a row from `firstRow`, in
    // `order` (field indices; every field in table order when empty). Answers the next free row.
    int layOut(QGridLayout* grid, std::span<const int> order, int pairsPerRow, int firstRow = 0);

    std::size_t size() const { return m_fields.size(); }
    const FormField& field(std::size_t index) const { return m_fields.at(index); }
    // -1 when no field has that object name.
    int indexOf(const char* objectName) const;
    QWidget* control(std::size_t index) const;
    QLineEdit* edit(std::size_t index) const;  // nullptr for a choice
    QComboBox* combo(std::size_t index) const; // nullptr unless a choice
    QLabel* label(std::size_t index) const;    // nullptr for a field without one

    // Nothing, after telling the operator, when a field holds a character GBK cannot hold.
    std::optional<std::string> text(std::size_t index) const;
    std::optional<std::vector<std::string>> texts() const;
    // A choice shows the label of the code; an empty code leaves it as it was, and a code its table
    // does not hold gets an entry of its own, so that changing another field keeps the stored code.
    void setText(std::size_t index, const std::string& text);
    // Every field from texts indexed like the table (missing texts count as empty).
    void show(const std::vector<std::string>& texts);

private:
    struct Control {
        QWidget* widget = nullptr;
        QLineEdit* edit = nullptr;
        QComboBox* combo = nullptr;
        QLabel* label = nullptr;
        QWidget* spinner = nullptr;
    };

    std::vector<FormField> m_fields;
    std::vector<Control> m_controls;
    Prompter& m_prompter;
};

} // namespace orvane
