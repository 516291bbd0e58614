/*
 * Looks codes and labels up by a linear scan of the table's choices, and builds both profession
 * tables from one shared list. professionView picks one screen's name and place through member
 * pointers, leaves out professions with no name there, and orders the rest by place; each table is
 * built on first use and then kept.
 */
#include "core/CodeTable.h"

#include "core/Gbk.h"

#include <algorithm>

namespace orvane {

std::optional<std::string> CodeTable::labelOf(std::string_view code) const {
    // The first matching choice wins, so a repeated code answers the label listed first.
    for (const auto& choice : m_choices)
        if (choice.code == code) return choice.label;
    return std::nullopt;
}

std::optional<std::string> CodeTable::codeOf(std::string_view label) const {
    for (const auto& choice : m_choices)
        if (choice.label == label) return choice.code;
    return std::nullopt;
}

namespace {

// Every profession once, with the name each screen gives it (nullptr: that screen does not list it)
// and its place in that screen's list.
struct Profession {
    const char* code;
    const char* characterName;
    int characterPlace;
    const char* itemName;
    int itemPlace;
};
constexpr Profession kProfessions[] = {
    {"0", nullptr, 0, "无", 0},
    {"10", "法师", 1, "魔法师", 1},
    {"20", "战士", 0, "战士", 2},
    {"30", "异能者", 2, "异能者", 3},
};

CodeTable professionView(const char* Profession::*name, int Profession::*place) {
    std::vector<std::pair<int, CodeChoice>> placed;
    for (const auto& p : kProfessions)
        if (p.*name) placed.push_back({p.*place, CodeChoice{p.code, gbk(p.*name)}});
    // For the character screen, code "0" has no name and drops out, and places 1, 0, 2 put codes
    // 10, 20, 30 in the order 20, 10, 30.
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CodeChoice> choices;
    for (auto& [place, choice] : placed) choices.push_back(std::move(choice));
    return CodeTable(std::move(choices));
}

} // namespace

const CodeTable& characterProfessions() {
    static const CodeTable table = professionView(&Profession::characterName, &Profession::characterPlace);
    return table;
}

const CodeTable& itemProfessions() {
    static const CodeTable table = professionView(&Profession::itemName, &Profession::itemPlace);
    return table;
}

} // namespace orvane
