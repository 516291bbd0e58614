#include "core/GridRows.h"

#include "core/Gbk.h"

#include <algorithm>
#include <charconv>

namespace orvane {

namespace {

// The same rule as gbkCharLength, inline: the filter runs it for every byte of every cell.
inline std::size_t charLength(std::string_view text, std::size_t pos) {
    if (pos + 1 < text.size() && isGbkLeadByte(static_cast<unsigned char>(text[pos]))) {
        const auto trail = static_cast<unsigned char>(text[pos + 1]);
        if (trail >= 0x40 && trail != 0x7F && trail != 0xFF) return 2;
    }
    return 1;
}

inline char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool parseInteger(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// A whole cell that is a number as a spreadsheet reads one: a sign, digits, a fraction ("-5", "+1.5").
bool isPlainNumber(std::string_view field) {
    std::size_t i = !field.empty() && (field.front() == '+' || field.front() == '-') ? 1 : 0;
    auto digitsFrom = [&] {
        const std::size_t start = i;
        while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
        return i - start;
    };
    std::size_t digits = digitsFrom();
    if (i < field.size() && field[i] == '.') {
        ++i;
        const std::size_t fraction = digitsFrom();
        if (fraction == 0) return false;
        digits += fraction;
    }
    return digits > 0 && i == field.size();
}

// Names come from players: a cell that a spreadsheet would run as a formula ("=HYPERLINK(...)",
// "@A1", a leading tab or carriage return) is opened as text instead.
bool runsAsFormula(std::string_view field) {
    return !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos &&
           !isPlainNumber(field);
}

void appendField(std::string& out, std::string_view cell, char delimiter, FormulaCells formulas) {
    std::string defused;
    if (formulas == FormulaCells::Defused && runsAsFormula(cell)) defused = "'" + std::string(cell);
    const std::string_view field = defused.empty() ? cell : std::string_view(defused);
    const bool quoted = field.find_first_of(std::string_view{"\"\r\n"}) != std::string_view::npos ||
                        field.find(delimiter) != std::string_view::npos;
    if (!quoted) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

bool isIntegerColumn(std::span<const PackedRow> rows, std::size_t column) {
    bool any = false;
    for (const auto& row : rows) {
        const std::string_view cell = row.cell(column);
        if (cell.empty()) continue;
        std::int64_t value = 0;
        if (!parseInteger(cell, value)) return false;
        any = true;
    }
    return any;
}

RowOrder sortedRows(std::span<const PackedRow> rows, std::size_t column, bool descending) {
    const std::size_t n = rows.size();
    RowOrder order(n);

    // Integer keys first; the first cell that is no integer makes it a text column. Ties fall back on
    // the row index, so the result is the same as a stable sort's.
    struct NumberKey {
        std::int64_t value;
        std::uint32_t row;
        bool present;
    };
    std::vector<NumberKey> numbers;
    numbers.reserve(n);
    bool integers = false;
    for (std::uint32_t r = 0; r < n; ++r) {
        const std::string_view cell = rows[r].cell(column);
        NumberKey key{0, r, !cell.empty()};
        if (key.present) {
            if (!parseInteger(cell, key.value)) break;
            integers = true;
        }
        numbers.push_back(key);
    }
    if (integers && numbers.size() == n) {
        std::sort(numbers.begin(), numbers.end(), [descending](const NumberKey& a, const NumberKey& b) {
            if (a.present != b.present || a.value != b.value) {
                const bool less = a.present != b.present ? !a.present : a.value < b.value;
                return descending ? !less : less;
            }
            return a.row < b.row;
        });
        for (std::size_t i = 0; i < n; ++i) order[i] = numbers[i].row;
        return order;
    }
    numbers = {};

    // string_view compares bytes as unsigned char, which is GBK's byte order.
    std::vector<std::pair<std::string_view, std::uint32_t>> texts;
    texts.reserve(n);
    for (std::uint32_t r = 0; r < n; ++r) texts.emplace_back(rows[r].cell(column), r);
    std::sort(texts.begin(), texts.end(), [descending](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first);
        if (c != 0) return descending ? c > 0 : c < 0;
        return a.second < b.second;
    });
    for (std::size_t i = 0; i < n; ++i) order[i] = texts[i].second;
    return order;
}

CellFilter::CellFilter(std::string_view gbkText) {
    m_folded.reserve(gbkText.size());
    for (std::size_t pos = 0; pos < gbkText.size();) {
        const std::size_t len = charLength(gbkText, pos);
        if (len == 1)
            m_folded += foldAscii(gbkText[pos]);
        else
            m_folded.append(gbkText.substr(pos, len));
        pos += len;
    }
}

CellFilter CellFilter::matchingNothing() {
    CellFilter filter;
    filter.m_nothing = true;
    return filter;
}

bool CellFilter::matches(std::string_view cell) const {
    if (m_nothing) return false;
    const std::size_t n = m_folded.size();
    if (n == 0) return true;
    for (std::size_t pos = 0; pos + n <= cell.size(); pos += charLength(cell, pos)) {
        // Both sides step a whole character at a time from a character boundary: a double-byte
        // character must equal the text's byte for byte, a single byte equals it folded.
        std::size_t j = 0;
        while (j < n) {
            const std::size_t at = pos + j;
            if (charLength(cell, at) == 2) {
                if (j + 1 >= n || cell[at] != m_folded[j] || cell[at + 1] != m_folded[j + 1]) break;
                j += 2;
            } else {
                if (foldAscii(cell[at]) != m_folded[j]) break;
                ++j;
            }
        }
        if (j == n) return true;
    }
    return false;
}

bool CellFilter::matches(const PackedRow& row, std::span<const std::size_t> columns) const {
    for (std::size_t column : columns)
        if (matches(row.cell(column))) return true;
    return false;
}

RowOrder filterRows(std::span<const PackedRow> rows, const RowOrder& order, std::span<const std::size_t> columns,
                    const CellFilter& filter) {
    RowOrder kept;
    if (order.empty()) {
        for (std::uint32_t r = 0; r < rows.size(); ++r)
            if (filter.matches(rows[r], columns)) kept.push_back(r);
    } else {
        for (std::uint32_t r : order)
            if (filter.matches(rows[r], columns)) kept.push_back(r);
    }
    return kept;
}

std::string delimitedText(std::span<const PackedRow> rows, const RowOrder& order, std::span<const std::size_t> columns,
                          const std::vector<std::string>& headings, char delimiter, std::string_view lineEnd,
                          FormulaCells formulas) {
    std::string out;
    auto record = [&](auto&& fieldAt) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) out += delimiter;
            appendField(out, fieldAt(columns[i]), delimiter, formulas);
        }
        out += lineEnd;
    };
    if (!headings.empty())
        record([&](std::size_t c) { return c < headings.size() ? std::string_view(headings[c]) : std::string_view(); });
    for (std::uint32_t r : order) record([&](std::size_t c) { return rows[r].cell(c); });
    return out;
}

std::string csvFile(std::span<const PackedRow> rows, const RowOrder& order, std::span<const std::size_t> columns,
                    const std::vector<std::string>& headings, CsvEncoding encoding) {
    std::string text = delimitedText(rows, order, columns, headings, ',', "\r\n", FormulaCells::Defused);
    if (encoding == CsvEncoding::Gbk) return text;
    // Converted as a whole: quotes, commas and line ends are single bytes no GBK character contains,
    // and a byte that is no GBK becomes U+FFFD on its own, so the structure comes through unchanged.
    return "\xEF\xBB\xBF" + gbkToUtf8(text);
}

} // namespace orvane
