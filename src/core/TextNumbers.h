#pragma once
// How texts become numbers: the rule for what the operator types, and the field conversions that
// turn a database value's text into the type the caller asks for.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// A number typed by the operator: GBK full-width forms of ASCII characters count as their ASCII forms
// (the ideographic space counts as a blank); then optional leading blanks, an optional sign and decimal
// digits up to the first other character. No digits give 0. Values beyond 32 bits are clamped.
int32_t parseIntText(std::string_view text);

// The same number, without the 32-bit clamp, so that callers can refuse values that do not fit a field.
int64_t parseInt64Text(std::string_view text);

// A text that is a whole number and nothing else: by the same rule (full-width forms, blanks before it,
// a sign, digits; blanks after it are allowed too), but nothing for a text without digits or with any
// other character ("", "abc", "12abc", "1.5"), where the rule above would read 0 or the leading digits.
// Values beyond 64 bits are clamped, for the caller's range check to refuse.
std::optional<int64_t> wholeNumberText(std::string_view text);

// Number to its decimal text.
std::string decimalText(int64_t value);

// Field conversions of a database value's text.
int32_t fieldToInt32(std::string_view text);     // blanks, sign, digits; no digits give 0
int16_t fieldToInt16(std::string_view text);     // as 32-bit, truncated to 16 bits
int64_t fieldToInt64(std::string_view text);     // the same rule in 64 bits
double fieldToDouble(std::string_view text);     // longest leading decimal floating-point number, else 0
bool fieldToBool(std::string_view text);         // true unless the first character is '0'
std::string fieldToText(std::string_view bytes); // the bytes up to the first zero byte

enum class SqlTimeKind { Date, DateTime, Time, Other };

struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool valid = false; // false is the empty date
    bool operator==(const DateTime&) const = default;
};

// DATE gets the time 0:0:0, DATETIME and TIMESTAMP are taken as they are, TIME gets the date 2000-1-1;
// anything unparsable gives the empty date.
DateTime fieldToDateTime(std::string_view text, SqlTimeKind kind);

// Text of a number that a spinner or a typed field shows: no fractional part when the value is whole.
std::string shortDecimalText(double value);

} // namespace orvane
