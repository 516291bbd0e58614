#pragma once
// Codes stored in the game's tables and the names a screen shows for them, one table per meaning.
// A screen that shows other names for the same codes has its own view of the same table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct CodeChoice {
    std::string code;  // as stored, decimal text
    std::string label; // GBK, as the screen shows it
};

class CodeTable {
public:
    explicit CodeTable(std::vector<CodeChoice> choices) : m_choices(std::move(choices)) {}

    // In the order the screen lists them.
    const std::vector<CodeChoice>& choices() const { return m_choices; }
    std::optional<std::string> labelOf(std::string_view code) const;
    std::optional<std::string> codeOf(std::string_view label) const;

private:
    std::vector<CodeChoice> m_choices;
};

// Professions (cq_user.profession, the item's req_profession): 10 mage, 20 warrior, 30 psionic.
// The character panel lists "战士", "法师", "异能者"; the item dialog "无", "魔法师", "战士", "异能者",
// where "无" (0) is an item any profession may use.
const CodeTable& characterProfessions();
const CodeTable& itemProfessions();

} // namespace orvane
