#pragma once
// Byte builders for hand-made shop.dat files. The offsets are written out here from the documented
// layout, not taken from the codec, so that a wrong offset in the codec shows up as a wrong byte.

#include "ItemFileBytes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::test {

// The four header bytes nobody interprets; a recognisable value, so that an edit that touches them shows.
inline constexpr std::string_view kUnknownHeaderBytes = "\x5A\xA5\x01\xFE";

// A shop header stating `goods` entries (which may be more or fewer than follow).
inline std::string shopHeader(int32_t id, std::string_view name, int32_t goods) {
    std::string header(28, '\0');
    put(header, 0, le32(id));
    put(header, 4, name);
    put(header, 20, kUnknownHeaderBytes);
    put(header, 24, le32(goods));
    return header;
}

// An ordinary shop: header and 4-byte item ids.
inline std::string ordinaryShop(int32_t id, std::string_view name, const std::vector<int32_t>& items) {
    std::string bytes = shopHeader(id, name, static_cast<int32_t>(items.size()));
    for (int32_t item : items) bytes += le32(item);
    return bytes;
}

inline std::string vipEntry(int32_t item, std::string_view category, std::string_view hot, std::string_view newWord,
                            std::string_view description) {
    std::string entry(452, '\0');
    put(entry, 0, le32(item));
    put(entry, 4, category);
    put(entry, 68, hot);
    put(entry, 132, newWord);
    put(entry, 196, description);
    return entry;
}

// The VIP shop (id 1207) with whole entries.
inline std::string vipShop(std::string_view name, const std::vector<std::string>& entries) {
    std::string bytes = shopHeader(1207, name, static_cast<int32_t>(entries.size()));
    for (const auto& entry : entries) bytes += entry;
    return bytes;
}

// A whole file: the shop count, the shops back to back, then whatever follows.
inline std::string shopFile(int32_t count, const std::vector<std::string>& shops, std::string_view after = {}) {
    std::string bytes = le32(count);
    for (const auto& shop : shops) bytes += shop;
    bytes += after;
    return bytes;
}

} // namespace orvane::test
