#pragma once
// Byte builders for hand-made itemtype.dat files. Offsets are written out in the tests themselves, from
// the documented record layout, so that a wrong offset in the codec shows up as a wrong byte.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::test {

inline std::string le16(uint16_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

inline std::string le32(int32_t value) {
    auto u = static_cast<uint32_t>(value);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
            static_cast<char>(u >> 24)};
}

// Overwrites bytes of a record in place.
inline std::string& put(std::string& record, std::size_t offset, std::string_view bytes) {
    record.replace(offset, bytes.size(), bytes);
    return record;
}

// A record of zeros with id and name (the name's bytes as given, terminator or not).
inline std::string itemRecord(int32_t id, std::string_view name, std::size_t size = 244) {
    std::string record(size, '\0');
    put(record, 0, le32(id));
    put(record, 4, name);
    return record;
}

// A whole file: count, index, the records back to back, then whatever follows.
inline std::string itemFile(int32_t count, const std::vector<int32_t>& index, const std::vector<std::string>& records,
                            std::string_view after = {}) {
    std::string bytes = le32(count);
    for (int32_t id : index) bytes += le32(id);
    for (const auto& record : records) bytes += record;
    bytes += after;
    return bytes;
}

} // namespace orvane::test
