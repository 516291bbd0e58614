#pragma once
// A message box that the accounts logic asks its panel to show. The logic never shows anything; the
// panel hands text, caption and icon to its prompter as they are.

#include <string>

namespace orvane {

struct AccountMessage {
    enum class Icon { None, Information, Error };

    std::string text;    // GBK
    std::string caption; // GBK: "工具提示" or "信息："
    Icon icon = Icon::None;

    bool operator==(const AccountMessage&) const = default;
};

} // namespace orvane
