#pragma once
// The icon of a message box. The logic names it in the outcomes it hands to its panel; the panel's
// prompter shows it.

namespace orvane {

enum class MessageIcon { None, Information, Error, Question };

} // namespace orvane
