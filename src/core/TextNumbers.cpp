/*
 * Turns cell and field texts into numbers and dates, and numbers back into text. Typed texts first
 * have GBK full-width ASCII and ideographic spaces folded to ASCII, while field texts are read as
 * they come. Every integer reader then goes through leadingInteger, which reads blanks, a sign and
 * leading digits and clamps at the target type's bounds. Dates and times are read by cursor
 * helpers that advance one shared position, and a result counts only when the whole text was used
 * and its parts are in range.
 */
#include "core/TextNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orvane {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Folds GBK full-width ASCII (A3A1..A3FE) and the ideographic space (A1A1) into ASCII.
std::string foldFullWidth(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (i + 1 < text.size()) {
            auto t = static_cast<unsigned char>(text[i + 1]);
            if (c == 0xA3 && t >= 0xA1 && t <= 0xFE) {
                // The trail byte minus 0x80 is the ASCII byte: A3 B1 gives 0xB1 - 0x80 = 0x31, the
                // digit 1.
                out.push_back(static_cast<char>(t - 0x80));
                ++i;
                continue;
            }
            if (c == 0xA1 && t == 0xA1) {
                out.push_back(' ');
                ++i;
                continue;
            }
            // Taking the trail byte along keeps it from being read as the lead byte of an A3 or A1
            // pair.
            if (c >= 0x81 && c <= 0xFE) { // another double-byte character: keep it whole
                out.push_back(static_cast<char>(c));
                out.push_back(static_cast<char>(t));
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// Blanks, sign, digits; clamps at the given bounds instead of overflowing.
int64_t leadingInteger(std::string_view text, int64_t lo, int64_t hi) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    bool clamped = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (clamped) continue;
        int digit = text[i] - '0';
        // The check comes before multiplying: value*10 + digit exceeds hi exactly when value > (hi
        // - digit)/10. Example with int32 bounds: 214748364 followed by 8 gives (2147483647 -
        // 8)/10 = 214748363, so the value clamps to 2147483647. Negative values build downward, so
        // lo itself stays reachable.
        if (!negative && value > (hi - digit) / 10) {
            value = hi;
            clamped = true;
        } else if (negative && value < (lo + digit) / 10) {
            value = lo;
            clamped = true;
        } else {
            value = value * 10 + (negative ? -digit : digit);
        }
    }
    // No digits give 0, and trailing text is ignored: "-" gives 0 and "12kg" gives 12.
    return value;
}

} // namespace

int64_t parseInt64Text(std::string_view text) {
    return leadingInteger(foldFullWidth(text), std::numeric_limits<int64_t>::min(),
                          std::numeric_limits<int64_t>::max());
}

// The whole trimmed text must be an optional sign and digits, so "12kg", "+" and "" give nothing.
// Too many digits still clamp rather than fail.
std::optional<int64_t> wholeNumberText(std::string_view text) {
    const std::string folded = foldFullWidth(text);
    std::string_view number = folded;
    while (!number.empty() && isBlank(number.front())) number.remove_prefix(1);
    while (!number.empty() && isBlank(number.back())) number.remove_suffix(1);
    const std::size_t digits = !number.empty() && (number.front() == '+' || number.front() == '-') ? 1 : 0;
    if (digits == number.size()) return std::nullopt;
    for (std::size_t i = digits; i < number.size(); ++i)
        if (number[i] < '0' || number[i] > '9') return std::nullopt;
    return leadingInteger(number, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

int32_t parseIntText(std::string_view text) {
    return static_cast<int32_t>(
        leadingInteger(foldFullWidth(text), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::string decimalText(int64_t value) { return std::to_string(value); }

int32_t fieldToInt32(std::string_view text) {
    return static_cast<int32_t>(
        leadingInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int16_t fieldToInt16(std::string_view text) { return static_cast<int16_t>(fieldToInt32(text)); }

int64_t fieldToInt64(std::string_view text) {
    return leadingInteger(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

// The sign is taken by hand because from_chars accepts '-' but not '+'. A text without a number
// gives 0, and so does one beyond double's range, since from_chars then leaves value untouched.
double fieldToDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double value = 0;
    auto rest = text.substr(i);
    auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0;
    return negative ? -value : value;
}

// Only a text starting with '0' is false: empty is true, and "0.5" is false.
bool fieldToBool(std::string_view text) { return text.empty() || text.front() != '0'; }

std::string fieldToText(std::string_view bytes) {
    auto zero = bytes.find('\0');
    return std::string(zero == std::string_view::npos ? bytes : bytes.substr(0, zero));
}

namespace {

// At most nine digits are read, so value stays within int. A tenth digit is left in place, where
// it fails the next separator or the end check.
bool readNumber(std::string_view text, std::size_t& pos, int& out) {
    std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 9)
        value = value * 10 + (text[pos++] - '0');
    out = value;
    return pos > start;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool parseDate(std::string_view text, std::size_t& pos, DateTime& dt) {
    return readNumber(text, pos, dt.year) && expect(text, pos, '-') && readNumber(text, pos, dt.month) &&
           expect(text, pos, '-') && readNumber(text, pos, dt.day);
}

bool parseTime(std::string_view text, std::size_t& pos, DateTime& dt) {
    if (!(readNumber(text, pos, dt.hour) && expect(text, pos, ':') && readNumber(text, pos, dt.minute) &&
          expect(text, pos, ':') && readNumber(text, pos, dt.second)))
        return false;
    // The fraction is read and dropped, and a bare '.' is accepted too.
    if (expect(text, pos, '.')) {
        int fraction = 0;
        readNumber(text, pos, fraction);
    }
    return true;
}

// Month and day may be zero, so "0000-00-00" parses. The year is not checked, and days are not
// matched to their months.
bool plausible(const DateTime& dt) {
    return dt.month >= 0 && dt.month <= 12 && dt.day >= 0 && dt.day <= 31 && dt.hour >= 0 && dt.hour < 24 &&
           dt.minute >= 0 && dt.minute < 60 && dt.second >= 0 && dt.second < 60;
}

} // namespace

DateTime fieldToDateTime(std::string_view text, SqlTimeKind kind) {
    DateTime dt;
    std::size_t pos = 0;
    bool ok = false;
    switch (kind) {
    case SqlTimeKind::Date: ok = parseDate(text, pos, dt); break;
    case SqlTimeKind::DateTime:
        ok = parseDate(text, pos, dt) && expect(text, pos, ' ') && parseTime(text, pos, dt);
        break;
    case SqlTimeKind::Time:
        // A time alone gets the date 2000-01-01.
        dt.year = 2000;
        dt.month = 1;
        dt.day = 1;
        ok = parseTime(text, pos, dt);
        break;
    case SqlTimeKind::Other:
        // A text column holding a date: take the longest form that parses.
        ok = parseDate(text, pos, dt);
        if (ok && expect(text, pos, ' ')) ok = parseTime(text, pos, dt);
        break;
    }
    // Leftover text or any failed part gives DateTime{}; only a full match is marked valid.
    if (!ok || pos != text.size() || !plausible(dt)) return DateTime{};
    dt.valid = true;
    return dt;
}

// Whole values under 1e15 in size print as integers, e.g. 3.0 as "3", and the bound keeps the long
// long conversion exact. Other values take up to 15 significant digits with trailing zeros
// dropped, e.g. 0.1 as "0.1".
std::string shortDecimalText(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

} // namespace orvane
