#pragma once
// The pets of the client's ini\SynTotemPillar.ini and the rows the page prepares for one of them.
//
// "读  取": loadPetList(the client folder text) gives the pet rows, the file's line count for the
// count label, or the message to show. Picking a pet: buildPetPreview(its row).

#include "accounts/AccountMessage.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The eight fields of a pet line (GBK): field 0 is the pet's type id, field 7 its name.
using PetRow = std::array<std::string, 8>;

// A line becomes fields by turning every "=" into a space and splitting at every single space: two
// adjacent spaces give an empty field, a leading space an empty first field, and a trailing space no
// field. Only a line of exactly eight fields is a pet line.
std::optional<PetRow> parsePetLine(std::string_view line);

// The file's path text: the folder text followed by "\ini\SynTotemPillar.ini", joined as they stand.
std::string petFileText(std::string_view clientDirectory);

struct PetFile {
    std::vector<PetRow> pets;              // the pet lines in file order, without the ";ITEMTYPE" header
    std::size_t lineCount = 0;             // every line of the file, listed or not
    std::optional<AccountMessage> failure; // the file is missing or cannot be read; nothing listed
};

// The pets of a file's bytes. Lines end in CR LF; a bare LF ends a line too.
PetFile parsePetFile(std::string_view bytes);

PetFile loadPetList(std::string_view clientDirectory);

// The count label after a read: the number of lines followed by "个".
std::string petCountText(std::size_t lines);

constexpr std::size_t kPetPreviewColumns = 35;
using PetPreviewRow = std::array<std::string, kPetPreviewColumns>;

// The headings of the preview list (UTF-8, shown through gbk()).
extern const std::array<const char*, kPetPreviewColumns> kPetPreviewHeadings;

// The rows prepared for a pet: its id and the two variants ending in "1" and "2"; for an id starting
// "1072" or "1071" three more of the "1079…" family. Every row carries the name, "1" for both
// durability columns and "0" elsewhere.
std::vector<PetPreviewRow> buildPetPreview(const PetRow& pet);

} // namespace orvane
