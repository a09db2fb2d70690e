/*
 * Takes the text of a JSON array apart into the exact text of its elements and puts such texts
 * together again, so that a list entry that could not be decoded survives a rewrite unchanged.
 * Splitting lets the parser judge the text first, then cuts the original characters, since a
 * parsed value dumped again could differ in blanks or number form. Joining parses nothing.
 */
#include "model/json/SettingsRecord.h"

#include <algorithm>

namespace qv::json {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

// Cuts a text already known to be a valid JSON array at its top-level commas.
std::optional<std::vector<std::string>> cutElements(std::string_view text) {
    std::size_t pos = text.find('[');
    if (pos == std::string_view::npos) return std::nullopt;
    std::vector<std::string> out;
    // Counts only brackets inside the outer one, so 0 is the array's own level: in [1,
    // {"a":[2,3]}] the comma after 2 is at depth 2 and cuts nothing, giving 1 and {"a":[2,3]}.
    int depth = 0;
    bool inString = false, escaped = false;
    std::size_t start = pos + 1;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // An escaped quote must not end the string, or a comma after it could cut the element
            // in two.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{': ++depth; break;
        case ']':
        case '}':
            if (depth == 0) {
                // An empty array has only blanks before its closing bracket and gives no elements,
                // not one blank one.
                if (auto last = trimmed(text.substr(start, i - start)); !last.empty()) out.push_back(std::move(last));
                return out;
            }
            --depth;
            break;
        case ',':
            if (depth == 0) {
                out.push_back(trimmed(text.substr(start, i - start)));
                start = i + 1;
            }
            break;
        default: break;
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<std::vector<std::string>> splitArrayText(std::string_view text) {
    const auto parsed = parse(text);
    if (!parsed || !parsed->is_array()) return std::nullopt;
    auto cut = cutElements(text);
    if (cut && cut->size() == parsed->size()) return cut;
    // Should the cut ever disagree with the parser, the parser's reading of each element serves.
    std::vector<std::string> out;
    for (const Json& e : *parsed)
        out.push_back(dumpCompact(e));
    return out;
}

std::string joinArrayText(std::vector<std::string> encodedEntries,
                          const std::vector<std::pair<std::size_t, std::string>>& kept) {
    // Positions ascend, so each insertion leaves the earlier ones where they belong.
    for (const auto& [index, raw] : kept) {
        // Stored [A, x, B, y] rewritten with C alone: x goes in at 1, y at min(3, 2) = 2, giving
        // [C, x, y].
        const auto at = std::min(index, encodedEntries.size());
        encodedEntries.insert(encodedEntries.begin() + static_cast<std::ptrdiff_t>(at), raw);
    }
    std::string out = "[";
    for (std::size_t i = 0; i < encodedEntries.size(); ++i) {
        if (i) out += ',';
        out += encodedEntries[i];
    }
    out += ']';
    return out;
}

} // namespace qv::json
