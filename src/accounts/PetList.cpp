/*
 * Reads the pet table of the client's SynTotemPillar.ini and derives preview rows for one pet.
 * loadPetList checks and reads the file, and parsePetFile splits it into lines, keeping those that
 * parsePetLine turns into exactly eight fields. buildPetPreview derives ids from a pet's id with
 * leftChars and rightChars, which cut on character starts so that a double-byte character is never
 * split.
 */
#include "accounts/PetList.h"

#include "core/FileIO.h"
#include "core/Gbk.h"
#include "core/NativePath.h"
#include "core/TextNumbers.h"

#include <filesystem>

namespace orvane {
namespace {

constexpr std::string_view kHeaderField = ";ITEMTYPE";

// Byte offsets at which the characters of a GBK text start, and its size at the end.
std::vector<std::size_t> charStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    // Example: "a", one double-byte character and "b" give starts {0, 1, 3, 4}. The final entry is
    // the size, so a text of n characters has n + 1 entries.
    for (std::size_t pos = 0; pos < text.size(); pos += gbkCharLength(text, pos)) starts.push_back(pos);
    starts.push_back(text.size());
    return starts;
}

// The first / last n characters; never half of a double-byte character. A shorter text is taken whole.
std::string leftChars(std::string_view text, std::size_t n) {
    const auto starts = charStarts(text);
    // With starts {0, 1, 3, 4}, n = 2 cuts at byte 3. Any n of 3 or more clamps to the last entry
    // and keeps the whole text.
    return std::string(text.substr(0, starts[std::min(n, starts.size() - 1)]));
}

std::string rightChars(std::string_view text, std::size_t n) {
    const auto starts = charStarts(text);
    const std::size_t count = starts.size() - 1;
    // With the same starts, count is 3 and n = 2 begins at starts[1], byte 1. Any n above count
    // begins at byte 0.
    return std::string(text.substr(starts[count - std::min(n, count)]));
}

} // namespace

std::optional<PetRow> parsePetLine(std::string_view line) {
    // Neither "=" nor a space can be the second byte of a double-byte character, so bytes will do.
    PetRow fields;
    std::size_t count = 0;
    std::size_t start = 0;
    // The <= lets a field end exactly at the end of the line. An empty line breaks at once with no
    // fields and is refused.
    while (start <= line.size()) {
        std::size_t stop = start;
        while (stop < line.size() && line[stop] != ' ' && line[stop] != '=') ++stop;
        if (stop == line.size() && start == stop) break; // nothing after the last separator
        // A ninth field refuses the line without scanning the rest.
        if (count == fields.size()) return std::nullopt;
        fields[count++] = std::string(line.substr(start, stop - start));
        start = stop + 1;
    }
    if (count != fields.size()) return std::nullopt;
    return fields;
}

std::string petFileText(std::string_view clientDirectory) {
    return std::string(clientDirectory) + "\\ini\\SynTotemPillar.ini";
}

PetFile parsePetFile(std::string_view bytes) {
    PetFile file;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t lf = bytes.find('\n', pos);
        const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        std::string_view line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Without a final LF, pos passes the size and the loop ends. A file ending in LF counts no
        // empty line after it, so "x\r\ny" and "x\r\ny\n" both count 2 lines.
        pos = end + 1;
        ++file.lineCount;
        auto fields = parsePetLine(line);
        // The header and any line without eight fields still count in lineCount but are not
        // listed.
        if (fields && (*fields)[0] != kHeaderField) file.pets.push_back(std::move(*fields));
    }
    return file;
}

PetFile loadPetList(std::string_view clientDirectory) {
    const auto failed = [](const char* text) {
        PetFile file;
        file.failure = AccountMessage{gbk(text), gbk("信息："), AccountMessage::Icon::Error};
        return file;
    };
    const auto path = nativePath(petFileText(clientDirectory));
    std::error_code ec;
    // A failing existence check reports the file as missing instead of throwing.
    if (!std::filesystem::exists(path, ec)) return failed("找不到指定文件SynTotemPillar.ini");
    const auto bytes = readWholeFile(path);
    if (!bytes) return failed("无法读取文件SynTotemPillar.ini");
    return parsePetFile(*bytes);
}

std::string petCountText(std::size_t lines) { return decimalText(static_cast<int64_t>(lines)) + gbk("个"); }

const std::array<const char*, kPetPreviewColumns> kPetPreviewHeadings = {
    "宝宝ID",   "宝宝名称", "职业",     "等级",     "防御",     "魔防",     "命中",     "躲避",     "攻击L",
    "攻击H",    "魔攻L",    "魔攻H",    "持久L",    "持久H",    "魔石",     "金币",     "脚本ID",   "智慧骑士",
    "雷霆骑士", "斗魂骑士", "圣战骑士", "光辉骑士", "守护骑士", "载诀骑士", "永恒骑士", "圣光骑士", "神耀骑士",
    "末日骑士", "攻击速度", "力量",     "敏捷",     "目标",     "体质",     "精神",     "宝宝介绍",
};

std::vector<PetPreviewRow> buildPetPreview(const PetRow& pet) {
    const std::string& id = pet[0];
    // Example: id "1072345" gives "1072345", "1072341" and "1072342"; then the tail "345" adds
    // "1079345", "1079341" and "1079342", six rows in all.
    std::vector<std::string> ids = {id, leftChars(id, 6) + "1", leftChars(id, 6) + "2"};
    const std::string prefix = leftChars(id, 4);
    if (prefix == "1072" || prefix == "1071") {
        const std::string tail = rightChars(id, 3);
        ids.push_back("1079" + tail);
        ids.push_back("1079" + leftChars(tail, 2) + "1");
        ids.push_back("1079" + leftChars(tail, 2) + "2");
    }
    std::vector<PetPreviewRow> rows;
    for (auto& rowId : ids) {
        PetPreviewRow row;
        row.fill("0");
        row[0] = std::move(rowId);
        row[1] = pet[7];
        row[12] = "1"; // durability, low and high
        row[13] = "1";
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace orvane
