#pragma once
// Fixed-layout binary records, as the client files keep them: where a field lives in a record and the
// one way of reading and writing its integers and texts. The item table and the shop file describe
// their records with these fields, so both read a cut-short record, a text without a terminator and a
// value too large for its field the same way.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

enum class FieldKind : std::uint8_t {
    U16,  // unsigned 16-bit, little-endian
    I32,  // signed 32-bit, little-endian
    Text, // GBK bytes from the start of the field, zero bytes to its end
};

// Where a field lives in its record.
struct FixedField {
    std::size_t offset;
    std::size_t size;
    FieldKind kind;
};

// Little-endian integers. Reading treats bytes past the end of the buffer as zero (a record cut short by
// the end of its file); writing never goes past the end of the buffer.
uint32_t readLe(std::string_view bytes, std::size_t offset, std::size_t size);
void writeLe(std::string& bytes, std::size_t offset, std::size_t size, uint32_t value);
int32_t readI32(std::string_view bytes, std::size_t offset);
// The four bytes of a 32-bit value (the low 32 bits of `value`).
std::string le32(int64_t value);

// True when the number has a representation in a field of this kind (never for a text field).
bool numberFits(FieldKind kind, int64_t value);

// The field's bytes that the record holds: fewer than the field's size when the record ends inside it.
std::string_view fieldBytes(std::string_view record, const FixedField& field);
// A text field's text: its bytes up to the first zero byte, or all of them when it holds none (a
// 16-byte name has no terminator).
std::string_view fieldText(std::string_view record, const FixedField& field);
// The room a text has in the field within a record of `recordSize` bytes.
std::size_t textRoom(const FixedField& field, std::size_t recordSize);
// Writes the text, then zero bytes to the end of the field. A text longer than its room is not cut to
// size (that would store another text): false, and nothing written.
bool writeTextField(std::string& record, const FixedField& field, std::string_view text);

} // namespace orvane
