#pragma once
// A message box as the logic asks for it and a screen shows it: text, caption and icon, all as they
// stand. The logic never shows anything; it answers one of these and the screen hands it to its
// prompter.

#include "core/MessageIcon.h"

#include <string>

namespace orvane {

struct Message {
    using Icon = MessageIcon;

    std::string text;    // GBK
    std::string caption; // GBK: "工具提示", "信息：" …
    MessageIcon icon = MessageIcon::None;

    bool operator==(const Message&) const = default;
};

} // namespace orvane
