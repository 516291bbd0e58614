/*
 * Reads and writes single keys of an INI file by loading the whole file on each call, splitting it
 * into lines that keep their byte offsets, and finding the first matching section and the first
 * matching key line in it. Writing splices new text into the original bytes at those offsets, so
 * every other byte, comments and line breaks included, stays as it was. Reads and writes share the
 * same helpers, so both agree on which line holds a key.
 */
#include "core/IniFile.h"

#include "core/FileIO.h"
#include "core/Gbk.h"

#include <optional>
#include <vector>

namespace orvane {
namespace {

constexpr std::size_t kMaxLine = 64 * 1024; // longer lines are not read as keys

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimBlanks(std::string_view s) {
    const char* blanks = " \t\r";
    auto b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

struct Line {
    std::string_view text; // without the line break
    std::size_t begin = 0; // offset of the line in the file
    std::size_t end = 0;   // offset just past the line break
};

// Each line keeps its own start and the start of the next one, so writers can splice by offset.
// Example: "a\r\nb" gives "a" at 0 to 3 and "b" at 3 to 4. A trailing line feed adds no empty
// line.
std::vector<Line> splitLines(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        auto nl = bytes.find('\n', pos);
        std::size_t stop = nl == std::string_view::npos ? bytes.size() : nl;
        std::size_t next = nl == std::string_view::npos ? bytes.size() : nl + 1;
        auto text = bytes.substr(pos, stop - pos);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        lines.push_back({text, pos, next});
        pos = next;
    }
    return lines;
}

// "[name]" gives name; anything else gives nothing.
std::optional<std::string_view> sectionName(std::string_view line) {
    auto t = trimBlanks(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    auto close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Text after the first ']' is ignored, so "[Main] ; note" names Main, and "[]" names the empty
    // section.
    return trimBlanks(t.substr(1, close - 1));
}

// "key=value" gives key and value; comments and other lines give nothing.
std::optional<std::pair<std::string_view, std::string_view>> keyValue(std::string_view line) {
    if (line.size() > kMaxLine) return std::nullopt;
    auto t = trimBlanks(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    auto eq = gbkFind(t, "=");
    // The first '=' splits the line, so "a = b=c" gives key "a" and value "b=c".
    if (eq == std::string_view::npos) return std::nullopt;
    auto key = trimBlanks(t.substr(0, eq));
    auto value = trimBlanks(t.substr(eq + 1));
    if (key.empty()) return std::nullopt;
    // Windows drops one pair of quotes around a value.
    if (value.size() >= 2 &&
        ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\'')))
        value = value.substr(1, value.size() - 2);
    return std::make_pair(key, value);
}

struct Located {
    std::optional<std::size_t> sectionLine; // index of the section header
    std::optional<std::size_t> keyLine;     // index of the key's line within that section
    std::size_t lastContentLine = 0;        // last non-blank line of the section (or its header)
};

// Stops at the first header after the matching section, so a later section of the same name is
// never seen. Within the section the first matching key wins, and later duplicates are ignored.
Located locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Located found;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i].text)) {
            if (found.sectionLine) break; // the first matching section is the one used
            inSection = profileNameEquals(*name, section);
            if (inSection) {
                found.sectionLine = i;
                found.lastContentLine = i;
            }
            continue;
        }
        if (!inSection) continue;
        // Blank lines do not count, so an added key goes right after the section's last entry and
        // before any blank lines.
        if (!trimBlanks(lines[i].text).empty()) found.lastContentLine = i;
        if (!found.keyLine) {
            if (auto kv = keyValue(lines[i].text); kv && profileNameEquals(kv->first, key)) found.keyLine = i;
        }
    }
    return found;
}

} // namespace

// Steps through a by whole characters: a double-byte character must equal b's two bytes exactly,
// and a single byte matches without regard to ASCII case.
bool profileNameEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size();) {
        std::size_t len = gbkCharLength(a, i);
        if (len == 2) {
            if (a.substr(i, 2) != b.substr(i, 2)) return false;
        } else if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
        i += len;
    }
    return true;
}

std::string readProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view defaultValue) {
    auto bytes = readWholeFile(file);
    if (!bytes) return std::string(defaultValue);
    auto lines = splitLines(*bytes);
    auto found = locate(lines, section, key);
    if (!found.keyLine) return std::string(defaultValue);
    // keyValue cannot fail here, because locate only records a line for which it gave a matching
    // key.
    return std::string(keyValue(lines[*found.keyLine].text)->second);
}

bool writeProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value) {
    std::string bytes = readWholeFile(file).value_or(std::string());
    // New lines follow the file's style: CRLF when the file is empty or holds any CRLF, otherwise
    // LF. For example, a file of "a=1\n" gets "\n".
    const std::string_view eol = (bytes.empty() || bytes.find("\r\n") != std::string::npos) ? "\r\n" : "\n";
    auto lines = splitLines(bytes);
    auto found = locate(lines, section, key);
    std::string entry = std::string(key) + "=" + std::string(value);
    std::string out;
    if (found.keyLine) {
        const Line& line = lines[*found.keyLine];
        auto oldKey = keyValue(line.text)->first; // keep the key's spelling as it stands in the file
        // Only the line's text is replaced; its break and everything after it come from bytes. For
        // example, "  name = old" becomes "name=new", keeping the key's spelling.
        out = bytes.substr(0, line.begin) + std::string(oldKey) + "=" + std::string(value) +
              bytes.substr(line.begin + line.text.size());
    } else if (found.sectionLine) {
        const Line& after = lines[found.lastContentLine];
        std::string head = bytes.substr(0, after.end);
        // When the section's last line is also the file's last and has no break, one is added
        // first so that the entry starts its own line.
        if (after.end == bytes.size() && !bytes.empty() && bytes.back() != '\n') head += eol;
        out = head + entry + std::string(eol) + bytes.substr(after.end);
    } else {
        out = bytes;
        if (!out.empty() && out.back() != '\n') out += eol;
        out += "[" + std::string(section) + "]" + std::string(eol) + entry + std::string(eol);
    }
    return writeFileAtomically(file, out);
}

} // namespace orvane
