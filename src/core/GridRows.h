#pragma once
// What a list does with its rows beyond showing them: the order of a column, the rows that contain a
// typed text, and the rows as delimited text for the clipboard or a CSV file. Rows are addressed by
// their index in load order; an order is a vector of such indices, top to bottom.

#include "core/PackedRow.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

using RowOrder = std::vector<std::uint32_t>;

// True when every cell of the column that is not empty is a whole number (optional minus sign and
// decimal digits, within 64 bits) and at least one cell is: such a column sorts by value.
bool isIntegerColumn(std::span<const PackedRow> rows, std::size_t column);

// The rows ordered by the column: by value for an integer column (empty cells first), otherwise by
// the cells' GBK bytes. Rows with equal cells keep their load order either way.
RowOrder sortedRows(std::span<const PackedRow> rows, std::size_t column, bool descending);

// The typed text a list is narrowed by: a cell matches when it contains the text, ASCII letters
// compared without regard to case. Only whole characters match: a double-byte character's trail byte
// is never taken for the ASCII letter it equals.
class CellFilter {
public:
    explicit CellFilter(std::string_view gbkText = {});
    // A text no cell can hold (one typed with a character GBK has not).
    static CellFilter matchingNothing();
    bool empty() const { return m_folded.empty() && !m_nothing; }
    bool matches(std::string_view cell) const;
    // Any of the given cells of the row.
    bool matches(const PackedRow& row, std::span<const std::size_t> columns) const;

private:
    std::string m_folded;
    bool m_nothing = false;
};

// The rows that match, in the order given (every row in its sorted place; empty for load order).
RowOrder filterRows(std::span<const PackedRow> rows, const RowOrder& order, std::span<const std::size_t> columns,
                    const CellFilter& filter);

// What becomes of a cell that begins with "=", "+", "-", "@", a tab or a carriage return and is not a
// plain number ("-5", "+1.5"): kept as it is, or defused with a leading apostrophe so that a
// spreadsheet shows it as text instead of running it as a formula.
enum class FormulaCells { Kept, Defused };

// One record per row of `order`, the given columns in the given order, fields separated by
// `delimiter` and quoted as CSV does it (RFC 4180): a field holding the delimiter, a quote, a carriage
// return or a line feed is put in quotes, with its quotes doubled. Headings, when given, make the first
// record. GBK bytes in, GBK bytes out (no trail byte equals any of those characters).
std::string delimitedText(std::span<const PackedRow> rows, const RowOrder& order, std::span<const std::size_t> columns,
                          const std::vector<std::string>& headings, char delimiter, std::string_view lineEnd,
                          FormulaCells formulas = FormulaCells::Kept);

enum class CsvEncoding { Utf8WithBom, Gbk };

// A CSV file's bytes: comma-separated, CRLF after every record, headings first, formula cells defused;
// UTF-8 with a byte-order mark (what spreadsheet programs take for UTF-8) or the GBK bytes as they are.
std::string csvFile(std::span<const PackedRow> rows, const RowOrder& order, std::span<const std::size_t> columns,
                    const std::vector<std::string>& headings, CsvEncoding encoding);

} // namespace orvane
