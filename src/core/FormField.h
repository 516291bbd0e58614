#pragma once
// One field of a form, as every screen describes it: the label beside it, its object name, the list
// cell it shows and what kind of control it is. A form is a table of these, one line per field; the
// screen side builds one control per field from it (FormBinder).

#include "core/CodeTable.h"

#include <string>

namespace orvane {

enum class FieldKind {
    Edit,     // typed into and written back
    ReadOnly, // shown, never typed into: its value is not what gets written
    Hidden,   // carried without being shown
    Spinner,  // typed into, with arrows that step its own number
    Choice,   // a combo box over a code table: shows the label, holds the code
};

struct FormField {
    std::string label;      // GBK caption beside the field; empty for none
    std::string objectName; // UTF-8, the control's object name
    int cell = -1;          // the list cell a picked row copies into it; -1: none
    FieldKind kind = FieldKind::Edit;
    const CodeTable* codes = nullptr; // for Choice
    std::string messageName = {};     // GBK, how messages name the field; the label when empty

    const std::string& nameInMessages() const { return messageName.empty() ? label : messageName; }
};

} // namespace orvane
