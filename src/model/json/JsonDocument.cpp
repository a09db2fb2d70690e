#include "model/json/JsonDocument.h"

#include "platform/core/FanOut.h"
#include "platform/core/HugePages.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <simdjson.h>
#include <thread>
#include <vector>

namespace qv::json {

namespace {

/// Marks the reader may index for each value a text holds, with room to spare: the value's first byte, a
/// key's quotes and colon, a comma, a closing bracket. A text with more a value than the bound allows is
/// one the reader could spend gigabytes indexing before finding it is not JSON; the tree parser's scan
/// refuses those at once.
constexpr std::size_t kMarksAValue = 8;

/// Upper bounds on what a text holds, found by one pass that copies it, blind to strings. `values`: the
/// values it holds if it is JSON (each but the first follows a comma or opens a container). `marks`: the
/// places the reader indexes, JSON or not (punctuation, quotes, and each byte that starts a word).
struct Counts {
    std::size_t values = 1;
    std::size_t marks = 0;
};

using Bytes = unsigned char __attribute__((vector_size(16)));

constexpr Bytes splat(unsigned char c) { return Bytes{c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c}; }

struct Classes {
    Bytes opens; // , [ {
    Bytes punct; // , [ { ] } :
    Bytes stops; // punctuation and blanks: what a word ends at
    Bytes quotes;
    /// Where a word may start after: a stop, or a quote.
    Bytes edges() const { return stops | quotes; }
};

inline Classes classify(Bytes v) {
    const Bytes folded = v | splat(0x20); // [ and ] as { and }
    const Bytes opens = Bytes(v == splat(',')) | Bytes(folded == splat('{'));
    const Bytes punct = opens | Bytes(v == splat(':')) | Bytes(folded == splat('}'));
    const Bytes blank =
        Bytes(v == splat(' ')) | Bytes(v == splat('\n')) | Bytes(v == splat('\t')) | Bytes(v == splat('\r'));
    return {opens, punct, punct | blank, Bytes(v == splat('"'))};
}

/// Up to 16 bytes from `from`, blanks after them.
inline Bytes block(const char* from, std::size_t n) {
    Bytes v = splat(' ');
    std::memcpy(&v, from, n);
    return v;
}

inline std::size_t laneSum(Bytes v) {
    std::size_t n = 0;
    for (int i = 0; i < 16; ++i)
        n += v[i];
    return n;
}

/// Counts bytes [begin, end) of `from`, copying them to `to` unless that is null; the text's first byte as
/// if after a blank.
Counts copyCounting(char* to, const char* from, std::size_t begin, std::size_t end) {
    Counts counts{0, 0};
    // Each lane of `values` and `marks` gains at most 1 and 2 a block (0xFF is one): summed out before
    // they wrap.
    constexpr int kBlocksPerSum = 120;
    std::size_t i = begin;
    while (i < end) {
        Bytes values{}, marks{};
        for (int b = 0; b < kBlocksPerSum && i < end; ++b, i += 16) {
            // Each byte's previous is read from one byte back rather than shifted across lanes: without
            // SSSE3 a shift across lanes is built byte by byte.
            Bytes v, before;
            const std::size_t n = std::min<std::size_t>(16, end - i);
            if (n == 16) {
                std::memcpy(&v, from + i, 16);
                if (to) std::memcpy(to + i, &v, 16);
            } else {
                v = block(from + i, n);
                if (to) std::memcpy(to + i, from + i, n);
            }
            if (i > 0 && n == 16) {
                std::memcpy(&before, from + i - 1, 16);
            } else if (i > 0) {
                before = block(from + i - 1, n);
            } else {
                before = splat(' ');
                std::memcpy(reinterpret_cast<char*>(&before) + 1, from, n - 1);
            }
            const Classes now = classify(v);
            values -= now.opens;
            marks -= now.punct;
            marks -= now.quotes;
            marks -= ~now.stops & classify(before).edges();
        }
        counts.values += laneSum(values);
        counts.marks += laneSum(marks);
    }
    return counts;
}

/// The whole text counted (and copied, unless `to` is null), a large one in parts side by side.
Counts copyCounting(char* to, const char* from, std::size_t n) {
    constexpr std::size_t kPart = std::size_t(4) << 20;
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    const std::size_t parts = std::clamp<std::size_t>(n / kPart, 1, threads);
    std::vector<Counts> counted(parts);
    const std::size_t step = (n / parts + 63) & ~std::size_t(63);
    const auto count = [&](std::size_t part) {
        const std::size_t begin = std::min(n, part * step), end = part + 1 == parts ? n : std::min(n, begin + step);
        counted[part] = copyCounting(to, from, begin, end);
    };
    if (parts == 1)
        count(0);
    else
        fanOut(parts, count);
    Counts total; // the first value counted
    for (const Counts& c : counted) {
        total.values += c.values;
        total.marks += c.marks;
    }
    return total;
}

/// The tree the tree parser would have made of the value (a key given twice: its last value).
nlohmann::json treeOf(JsonView v) {
    if (v.is_null()) return nullptr;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_string()) return std::string(v.text());
    if (v.is_number_float()) return v.get<double>();
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_array()) {
        auto out = nlohmann::json::array();
        for (const JsonView e : v)
            out.push_back(treeOf(e));
        return out;
    }
    auto out = nlohmann::json::object();
    v.forEachMember([&](std::string_view key, JsonView value) { out[std::string(key)] = treeOf(value); });
    return out;
}

} // namespace

struct JsonDocument::Parsed {
    simdjson::dom::document doc;
    JsonTape tape;
};

JsonDocument::JsonDocument(std::unique_ptr<Parsed> parsed) : parsed_(std::move(parsed)), tape_(&parsed_->tape) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

std::optional<JsonDocument> JsonDocument::read(std::string_view text, std::size_t readablePast,
                                               const JsonBounds& bounds) {
    const std::size_t n = text.size();
    if (n == 0 || n > bounds.maxBytes) return std::nullopt;
    // The reader looks a little past the end of its text: where the text has no room for that, a copy with
    // the room, filled on the way past the bounds' first test.
    std::unique_ptr<char[]> padded;
    if (readablePast < simdjson::SIMDJSON_PADDING) {
        const std::size_t room = n + simdjson::SIMDJSON_PADDING;
        padded.reset(new (std::nothrow) char[room]);
        if (!padded) return std::nullopt;
        preferHugePages(padded.get(), room);
        std::memset(padded.get() + n, 0, simdjson::SIMDJSON_PADDING);
    }
    const Counts counts = copyCounting(padded.get(), text.data(), n);
    if (counts.values > bounds.maxValues || counts.marks / kMarksAValue > bounds.maxValues) return std::nullopt;

    // The tape, its strings and the parser's index of the text are written once from end to end, as far
    // as the text needs.
    auto parsed = std::make_unique<Parsed>();
    if (parsed->doc.allocate(n) != simdjson::SUCCESS) return std::nullopt;
    preferHugePages(parsed->doc.tape.get(), n * sizeof(std::uint64_t));
    preferHugePages(parsed->doc.string_buf.get(), n + n / 2);
    simdjson::dom::parser parser;
    if (parser.allocate(n, std::size_t(bounds.maxDepth)) != simdjson::SUCCESS) return std::nullopt;
    preferHugePages(parser.implementation->structural_indexes.get(), n * sizeof(std::uint32_t));
    simdjson::dom::element root;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(padded ? padded.get() : text.data());
    if (parser.parse_into_document(parsed->doc, bytes, n, false).get(root) != simdjson::SUCCESS) return std::nullopt;
    parsed->tape.words = parsed->doc.tape.get();
    parsed->tape.strings = reinterpret_cast<const char*>(parsed->doc.string_buf.get());
    return JsonDocument(std::move(parsed));
}

std::size_t JsonView::size() const {
    if (tree_) return tree_->size();
    if (is_null()) return 0;
    if (!is_array() && !is_object()) return 1;
    constexpr std::uint64_t kCountMask = 0xFF'FFFF;
    const std::size_t counted = (word() >> 32) & kCountMask;
    if (counted < kCountMask) return counted;
    std::size_t n = 0;
    for (std::size_t at = at_ + 1, end = past() - 1; at < end; ++n)
        at = JsonView(*tape_, is_object() ? at + 1 : at).past();
    return n;
}

JsonView::Iterator JsonView::begin() const {
    Iterator it;
    if (tree_) {
        it.tree_ = tree_->cbegin();
    } else {
        it.tape_ = tape_;
        it.at_ = is_array() ? at_ + 1 : at_;
    }
    return it;
}

JsonView::Iterator JsonView::end() const {
    Iterator it;
    if (tree_) {
        it.tree_ = tree_->cend();
    } else {
        it.tape_ = tape_;
        it.at_ = is_array() ? past() - 1 : at_;
    }
    return it;
}

std::optional<JsonView> JsonView::find(std::string_view key) const {
    if (tree_) {
        const auto it = tree_->find(key);
        if (it == tree_->end()) return std::nullopt;
        return JsonView(*it);
    }
    std::optional<JsonView> found;
    if (is_object())
        forEachMember([&](std::string_view k, JsonView value) {
            if (k == key) found = value;
        });
    return found;
}

const nlohmann::json& JsonView::tree() const {
    if (tree_) return *tree_;
    tape_->trees.push_back(std::make_unique<const nlohmann::json>(treeOf(*this)));
    return *tape_->trees.back();
}

} // namespace qv::json
