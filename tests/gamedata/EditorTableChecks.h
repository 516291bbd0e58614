#pragma once
// Checks that hold for every editor table: what the operator sees in a field is what Modify writes to
// the column that field came from. A slip in one of these tables (a swapped field index, a column
// written twice, a field that picks the wrong cell) silently stores values in the wrong column, so
// every editor's test runs them.

#include "gamedata/EditorTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace orvane::test {

// `notWritten`: list columns that the editor's UPDATE deliberately leaves alone besides the key.
inline void expectEditorTableConsistent(const EditorTable& table, const std::set<std::string>& notWritten = {}) {
    const int fieldCount = static_cast<int>(table.fields.size());
    auto columnOfField = [&](int field) -> std::string {
        if (field < 0 || field >= fieldCount) return "<no such field>";
        int cell = table.fields[static_cast<std::size_t>(field)].cell;
        if (cell < 0 || cell >= static_cast<int>(table.columns.size())) return "";
        return table.columns[static_cast<std::size_t>(cell)].source.column;
    };

    // The form lays out every field exactly once.
    std::vector<int> order = table.formOrder;
    std::sort(order.begin(), order.end());
    std::vector<int> all(table.fields.size());
    for (int i = 0; i < fieldCount; ++i) all[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(order, all) << "formOrder is not a permutation of the fields";

    std::set<std::string> objectNames;
    for (const auto& f : table.fields) {
        EXPECT_FALSE(f.label.empty());
        EXPECT_TRUE(objectNames.insert(f.objectName).second) << "object name used twice: " << f.objectName;
    }

    if (table.update) {
        const UpdateStatement& u = *table.update;
        if (u.key.from == KeySource::From::Field)
            EXPECT_EQ(columnOfField(u.key.index), u.keyColumn) << "the condition does not use the key's field";
        else
            EXPECT_EQ(table.columns.at(static_cast<std::size_t>(u.key.index)).source.column, u.keyColumn);
        std::set<std::string> written;
        for (const auto& a : u.assignments) {
            EXPECT_TRUE(written.insert(a.column).second) << a.column << " is written twice";
            const std::string shown = columnOfField(a.field);
            // A field that no list cell fills (a hidden code) is the editor's own business.
            if (!shown.empty()) {
                EXPECT_EQ(shown, a.column) << "field " << a.field << " shows another column";
            }
        }
        for (const auto& c : table.columns) {
            const std::string& name = c.source.column;
            if (name == u.keyColumn || notWritten.count(name)) continue;
            EXPECT_TRUE(written.count(name)) << name << " is shown but Modify does not write it";
        }
    }
    if (table.erase) {
        EXPECT_EQ(columnOfField(table.erase->keyField), table.erase->keyColumn);
    }
}

} // namespace orvane::test
