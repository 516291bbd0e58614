/*
 * Reads and writes little-endian integers and zero-padded texts in fixed-layout records, clamping
 * every access to the buffer.
 */
#include "clientfiles/FixedLayout.h"

#include <algorithm>
#include <limits>

namespace orvane {

uint32_t readLe(std::string_view bytes, std::size_t offset, std::size_t size) {
    uint32_t value = 0;
    for (std::size_t k = 0; k < size; ++k) {
        std::size_t at = offset + k;
        if (at >= bytes.size()) break;
        // Byte k fills bits 8k to 8k+7, so the bytes 0x34 0x12 read with size 2 give 0x1234.
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << (8 * k);
    }
    return value;
}

void writeLe(std::string& bytes, std::size_t offset, std::size_t size, uint32_t value) {
    for (std::size_t k = 0; k < size && offset + k < bytes.size(); ++k)
        bytes[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

int32_t readI32(std::string_view bytes, std::size_t offset) { return static_cast<int32_t>(readLe(bytes, offset, 4)); }

std::string le32(int64_t value) {
    std::string bytes(4, '\0');
    // The cast keeps the low 32 bits, so -1 becomes FF FF FF FF and 0x100000000 becomes four zero
    // bytes.
    writeLe(bytes, 0, 4, static_cast<uint32_t>(value));
    return bytes;
}

bool numberFits(FieldKind kind, int64_t value) {
    switch (kind) {
    case FieldKind::U16: return value >= 0 && value <= std::numeric_limits<uint16_t>::max();
    case FieldKind::I32:
        return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
    case FieldKind::Text: return false;
    }
    return false;
}

std::string_view fieldBytes(std::string_view record, const FixedField& field) {
    if (field.offset >= record.size()) return {};
    // A 16-byte field at offset 10 of a 20-byte record yields only the 10 bytes that remain.
    return record.substr(field.offset, std::min(field.size, record.size() - field.offset));
}

std::string_view fieldText(std::string_view record, const FixedField& field) {
    const auto bytes = fieldBytes(record, field);
    // When there is no zero byte, find returns npos, and substr then keeps every byte.
    return bytes.substr(0, bytes.find('\0'));
}

std::size_t textRoom(const FixedField& field, std::size_t recordSize) {
    if (field.offset >= recordSize) return 0;
    return std::min(field.size, recordSize - field.offset);
}

bool writeTextField(std::string& record, const FixedField& field, std::string_view text) {
    const std::size_t room = textRoom(field, record.size());
    if (text.size() > room) return false;
    // Returns before an iterator is formed at an offset that may lie past the end of the record.
    if (room == 0) return true;
    std::copy(text.begin(), text.end(), record.begin() + static_cast<std::ptrdiff_t>(field.offset));
    // Clears the rest of the field, so no bytes of a longer earlier text remain.
    std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(field.offset + text.size()), room - text.size(), '\0');
    return true;
}

} // namespace orvane
