#include "import/qlab/KeyedArchive.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv::qlab {

namespace {

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::string_view kXmlMagic = "<?xml";
// Texts, bytes and nested archives are copied at every use: each 32 bytes copied cost as much as a node,
// so that one large item shared many times cannot make the walk unbounded.
constexpr std::size_t kBytesPerCharge = 32;

struct WalkContext {
    const ArchiveLimits& limits;
    const std::atomic<bool>* cancel = nullptr;
    std::size_t resolved = 0;
    std::size_t objectsRead = 0;
    std::vector<plist_t> nestedSeen; // data items whose tables have added to the bound
    bool overBudget = false;
    bool cancelled = false;
    int cutCues = 0;

    /// False once the walk must stop: past the bound, or cancelled.
    bool charge(std::size_t nodes) {
        resolved += nodes;
        const auto bound =
            std::clamp(objectsRead * limits.nodesPerObject, limits.minResolvedNodes, limits.maxResolvedNodes);
        if (resolved > bound) overBudget = true;
        if (cancel && cancel->load(std::memory_order_relaxed)) cancelled = true;
        return !stopped();
    }
    /// The bytes a value copies, on top of the node it was charged as.
    bool chargeCopy(std::size_t bytes) { return charge(bytes / kBytesPerCharge); }
    bool stopped() const { return overBudget || cancelled; }
    // Each table raises the bound once, however often a nested archive is met.
    void addTable(plist_t source, std::size_t objects) {
        if (source) {
            if (std::find(nestedSeen.begin(), nestedSeen.end(), source) != nestedSeen.end()) return;
            nestedSeen.push_back(source);
        }
        objectsRead += objects;
    }
};

std::optional<PlainDict> decodeWith(std::string_view bytes, WalkContext& ctx, int nesting, plist_t source);

// libplist builds (binary) and frees (both forms) its trees recursively, so a file nested a million
// levels deep would overflow the stack before the walk could refuse it. Keyed archives are flat (their
// objects refer to one another by index), so the reader refuses deep nesting before parsing.
constexpr int kMaxPlistNesting = 512;

std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// What parsing a binary property list would build. The parser builds a shared object again at every
// reference to it, so a few hundred bytes of objects that each refer twice to the next expand into a
// tree of 2^levels nodes, and one large text referred to a thousand times into a thousand copies. Both
// are found here in one pass over the objects (each object's size reckoned once) before anything is
// parsed. Malformed tables pass: the parser refuses them itself.
enum class BinaryShape { fits, tooDeep, tooLarge };

// What the parser's tree takes for one value, besides its text or bytes.
constexpr std::uint64_t kParsedNodeBytes = 96;
// The tree a file may parse into: a multiple of its size within two bounds. References to shared texts
// and numbers make a well-formed archive's tree up to about 50 times its size.
constexpr std::uint64_t kParsedBytesPerFileByte = 64;
constexpr std::uint64_t kMinParsedBytes = 64ull << 20;
constexpr std::uint64_t kMaxParsedBytes = 2ull << 30;

std::uint64_t parsedBytesBound(std::size_t fileBytes) {
    return std::clamp(std::uint64_t(fileBytes) * kParsedBytesPerFileByte, kMinParsedBytes, kMaxParsedBytes);
}

BinaryShape binaryShape(std::string_view bytes, int depthLimit, std::uint64_t sizeLimit) {
    if (bytes.size() < 8 + 32) return BinaryShape::fits;
    const auto trailer = bytes.size() - 32;
    const auto offsetSize = static_cast<std::size_t>(static_cast<unsigned char>(bytes[trailer + 6]));
    const auto refSize = static_cast<std::size_t>(static_cast<unsigned char>(bytes[trailer + 7]));
    const auto count = bigEndian(bytes, trailer + 8, 8);
    const auto top = bigEndian(bytes, trailer + 16, 8);
    const auto table = bigEndian(bytes, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || top >= count || table >= trailer ||
        count > (trailer - table) / offsetSize)
        return BinaryShape::fits;
    const auto offsetOf = [&](std::uint64_t object) {
        return bigEndian(bytes, table + object * offsetSize, offsetSize);
    };
    // An object's length: its marker's low nibble, or the integer that follows the marker.
    const auto lengthOf = [&](std::size_t at, std::size_t& first, std::uint64_t& n) {
        n = static_cast<unsigned char>(bytes[at]) & 0x0F;
        first = at + 1;
        if (n != 0x0F) return true;
        if (first >= trailer) return false;
        const auto intMarker = static_cast<unsigned char>(bytes[first]);
        if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3) return false;
        const std::size_t size = std::size_t(1) << (intMarker & 0x0F);
        if (first + 1 + size > trailer) return false;
        n = bigEndian(bytes, first + 1, size);
        first += 1 + size;
        return true;
    };
    // An object's own bytes in the tree, and where its references start and how many there are (none
    // for a leaf or a malformed object).
    const auto read = [&](std::uint64_t object, std::size_t& first, std::uint64_t& n, std::uint64_t& own) {
        own = kParsedNodeBytes;
        n = 0;
        const auto at = offsetOf(object);
        if (at >= trailer) return;
        const auto type = static_cast<unsigned char>(bytes[at]) & 0xF0;
        std::uint64_t length = 0;
        if (type < 0x40 || type == 0x80 || !lengthOf(at, first, length)) return;
        length = std::min<std::uint64_t>(length, trailer);
        switch (type) {
        case 0x40:                                // data
        case 0x50:                                // ASCII text
        case 0x70: own += length + 1; return;     // UTF-8 text
        case 0x60: own += length * 3 + 1; return; // UTF-16 text, held as UTF-8
        case 0xA0:
        case 0xC0: n = length; break;
        case 0xD0: n = length * 2; break; // keys and values
        default: return;
        }
        if (n > (trailer - first) / refSize) n = 0;
    };
    // Depth-first with a stack of its own; each object's depth and size are found once.
    std::vector<std::int32_t> depth(count, -1); // -1 not seen, -2 on the current path
    std::vector<std::uint64_t> size(count, 0);
    struct Frame {
        std::uint64_t object;
        std::size_t first;
        std::uint64_t n, next;
        std::int32_t deepest;
        std::uint64_t size;
    };
    std::vector<Frame> stack;
    const auto enter = [&](std::uint64_t object) {
        Frame f{object, 0, 0, 0, 0, 0};
        read(object, f.first, f.n, f.size);
        depth[object] = -2;
        stack.push_back(f);
    };
    enter(top);
    while (!stack.empty()) {
        if (static_cast<int>(stack.size()) > depthLimit) return BinaryShape::tooDeep;
        auto& f = stack.back();
        if (f.size > sizeLimit) return BinaryShape::tooLarge;
        if (f.next == f.n) {
            depth[f.object] = f.deepest + 1;
            size[f.object] = f.size;
            const auto d = depth[f.object];
            const auto s = f.size;
            stack.pop_back();
            if (!stack.empty()) {
                stack.back().deepest = std::max(stack.back().deepest, d);
                stack.back().size += s;
            }
            continue;
        }
        const auto child = bigEndian(bytes, f.first + f.next * refSize, refSize);
        ++f.next;
        if (child >= count || depth[child] == -2) continue; // the parser refuses these itself
        if (depth[child] >= 0) {
            f.deepest = std::max(f.deepest, depth[child]);
            f.size += size[child];
            if (static_cast<int>(stack.size()) + depth[child] > depthLimit) return BinaryShape::tooDeep;
            continue;
        }
        enter(child);
    }
    return BinaryShape::fits;
}

// Whether the XML property list opens arrays and dictionaries at most `limit` deep (counting tags).
bool xmlNestingWithin(std::string_view bytes, int limit) {
    int depth = 0;
    for (std::size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at + 1)) {
        const auto rest = bytes.substr(at + 1);
        const bool closing = rest.starts_with('/');
        const auto name = closing ? rest.substr(1) : rest;
        std::size_t length = name.starts_with("array") ? 5 : name.starts_with("dict") ? 4 : 0;
        if (length == 0 || name.size() <= length) continue;
        const char after = name[length];
        if (after != '>' && after != ' ' && after != '\t' && after != '\n' && after != '\r') continue;
        const auto end = bytes.find('>', at);
        if (!closing && end != std::string_view::npos && end > at && bytes[end - 1] == '/') continue; // <array/>
        depth += closing ? -1 : 1;
        if (depth > limit) return false;
    }
    return true;
}

std::string_view keyOf(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
    std::uint64_t length = 0;
    const char* p = plist_get_string_ptr(node, &length);
    return p ? std::string_view(p, length) : std::string_view{};
}

bool endsWithCue(std::string_view name) {
    return name.size() >= 3 && name.substr(name.size() - 3) == "Cue" && name != "GroupCue";
}

// A key of an archived dictionary that is not text: the text a platform would print for it.
std::string describe(const PlainValue& value) {
    if (const auto* s = value.text()) return *s;
    if (const auto* b = value.as<bool>()) return *b ? "1" : "0";
    if (const auto* i = value.as<std::int64_t>()) return std::to_string(*i);
    if (const auto* d = value.as<double>()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    if (const auto* a = value.array()) return "(" + std::to_string(a->size()) + " items)";
    if (const auto* d = value.dict()) return "{" + std::to_string(d->size()) + " entries}";
    return "<value>";
}

// Calls f(key, value) for each entry of a dictionary, in order.
template <class F> void forEachEntry(plist_t dict, F&& f) {
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dict, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, it, &key, &value);
        if (!key) break;
        f(std::string_view(key), value);
        free(key);
    }
    free(it);
}

// Walks one archive's object table. One instance per walk; nested archives get their own.
class Walker {
public:
    Walker(plist_t objects, WalkContext& ctx) : objects_(items(objects)), count_(objects_.size()), ctx_(ctx) {}

    std::optional<PlainValue> resolve(plist_t node, int depth, int nesting) {
        if (!node || nesting > ctx_.limits.maxNesting || !ctx_.charge(1)) return std::nullopt;
        switch (plist_get_node_type(node)) {
        case PLIST_UID: {
            std::uint64_t index = 0;
            plist_get_uid_val(node, &index);
            return follow(index, depth, nesting);
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* p = plist_get_data_ptr(node, &length);
            const std::string_view bytes(p ? p : "", p ? length : 0);
            if (!ctx_.chargeCopy(bytes.size())) return std::nullopt;
            if (KeyedArchive::looksLikePlist(bytes)) {
                if (auto nested = decodeWith(bytes, ctx_, nesting + 1, node)) return PlainValue(std::move(*nested));
                return std::nullopt;
            }
            return PlainValue(PlainBytes(bytes.begin(), bytes.end()));
        }
        case PLIST_ARRAY: {
            PlainArray out;
            out.reserve(plist_array_get_size(node));
            for (plist_t item : items(node))
                if (auto v = resolve(item, depth, nesting + 1)) out.push_back(std::move(*v));
            return PlainValue(std::move(out));
        }
        case PLIST_DICT: return resolveDict(node, depth, nesting);
        case PLIST_STRING: {
            const auto text = keyOf(node);
            if (text == "$null" || !ctx_.chargeCopy(text.size())) return std::nullopt;
            return PlainValue(std::string(text));
        }
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return PlainValue(b != 0);
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return PlainValue(d);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return PlainValue(static_cast<std::int64_t>(u)); // negative integers are stored two's complement
        }
        case PLIST_DATE: {
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return PlainValue(PlainDate{double(sec) + double(usec) / 1e6});
        }
        default: return std::nullopt;
        }
    }

private:
    std::optional<PlainValue> follow(std::uint64_t index, int depth, int nesting) {
        if (index >= count_) return std::nullopt;
        const auto i = static_cast<std::uint32_t>(index);
        if (std::find(path_.begin(), path_.end(), i) != path_.end()) return std::nullopt;
        if (depth + 1 > ctx_.limits.maxDepth) {
            countCutCues(i);
            return std::nullopt;
        }
        path_.push_back(i);
        auto value = resolve(objects_[i], depth + 1, nesting + 1);
        path_.pop_back();
        return value;
    }

    std::optional<PlainValue> resolveDict(plist_t dict, int depth, int nesting) {
        // One pass over the entries: looking each special key up would scan the dictionary again. The
        // entries wait on one stack shared by the whole walk, from `first` on.
        const auto first = entries_.size();
        plist_t nsString = nullptr, keys = nullptr, objects = nullptr, data = nullptr, cls = nullptr,
                reference = nullptr;
        forEachEntry(dict, [&](std::string_view k, plist_t value) {
            if (k == "NS.string")
                nsString = value;
            else if (k == "NS.keys")
                keys = value;
            else if (k == "NS.objects")
                objects = value;
            else if (k == "NS.data")
                data = value;
            else if (k == "$class")
                cls = value;
            else if (k == "CF$UID")
                reference = value;
            if (!k.empty() && k.front() != '$') entries_.emplace_back(k, value);
        });

        // The XML form may spell a reference as a dictionary.
        const auto index = reference ? uidNumber(reference) : std::nullopt;
        if (index || nsString) {
            entries_.resize(first);
            return index ? follow(*index, depth, nesting) : resolve(nsString, depth, nesting + 1);
        }
        if (keys && objects) {
            auto k = resolve(keys, depth, nesting + 1);
            auto o = resolve(objects, depth, nesting + 1);
            PlainArray ka = k && k->array() ? std::move(std::get<PlainArray>(k->v)) : PlainArray{};
            PlainArray oa = o && o->array() ? std::move(std::get<PlainArray>(o->v)) : PlainArray{};
            if (ka.size() == oa.size()) {
                entries_.resize(first);
                return PlainValue(pair(std::move(ka), std::move(oa)));
            }
        }
        const auto name = className(cls, nesting);
        plist_t inner = nullptr;
        if (objects && !keys && (!name || *name == "NSArray" || *name == "NSMutableArray"))
            inner = objects;
        else if (data && name && (*name == "NSData" || *name == "NSMutableData"))
            inner = data;
        if (inner) {
            entries_.resize(first);
            return resolve(inner, depth, nesting + 1);
        }

        PlainDict out;
        out.reserve(entries_.size() - first + 1);
        if (name) out.append("$classname", *name);
        // By index: the resolves below push entries of their own.
        for (auto i = first; i < entries_.size() && ctx_.chargeCopy(entries_[i].first.size()); ++i)
            if (auto v = resolve(entries_[i].second, depth, nesting + 1))
                out.append(std::move(entries_[i].first), std::move(*v));
        entries_.resize(first);
        return PlainValue(std::move(out));
    }

    static PlainDict pair(PlainArray keys, PlainArray values) {
        PlainDict out;
        std::unordered_map<std::string, std::size_t> seen;
        std::vector<std::pair<std::string, PlainValue>> entries;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto key = describe(keys[i]);
            if (auto found = seen.find(key); found != seen.end()) {
                entries[found->second].second = std::move(values[i]);
                continue;
            }
            seen.emplace(key, entries.size());
            entries.emplace_back(std::move(key), std::move(values[i]));
        }
        for (auto& [k, v] : entries)
            out.append(std::move(k), std::move(v));
        return out;
    }

    // The class named by an object's "$class" entry.
    std::optional<std::string> className(plist_t cls, int nesting) {
        if (!cls) return std::nullopt;
        if (const auto index = uid(cls); index && *index < count_) {
            plist_t entry = objects_[*index];
            if (entry && plist_get_node_type(entry) == PLIST_DICT) return classNameOf(entry);
        }
        // Resolved afresh, with an empty path and at depth 0.
        auto saved = std::exchange(path_, {});
        auto resolved = resolve(cls, 0, nesting + 1);
        path_ = std::move(saved);
        if (!resolved || !resolved->dict()) return std::nullopt;
        const auto* n = resolved->dict()->find("$classname");
        return n && n->text() ? std::optional(*n->text()) : std::nullopt;
    }

    static std::optional<std::string> classNameOf(plist_t classDescription) {
        plist_t n = plist_dict_get_item(classDescription, "$classname");
        if (!n || plist_get_node_type(n) != PLIST_STRING) return std::nullopt;
        return std::string(keyOf(n));
    }

    static std::optional<std::uint64_t> uid(plist_t node) {
        const auto type = plist_get_node_type(node);
        std::uint64_t value = 0;
        if (type == PLIST_UID) {
            plist_get_uid_val(node, &value);
            return value;
        }
        if (type != PLIST_DICT) return std::nullopt;
        plist_t entry = plist_dict_get_item(node, "CF$UID");
        return entry ? uidNumber(entry) : std::nullopt;
    }

    // The index a "CF$UID" entry holds: an integer, or a number read as one.
    static std::optional<std::uint64_t> uidNumber(plist_t entry) {
        std::uint64_t value = 0;
        switch (plist_get_node_type(entry)) {
        case PLIST_UINT: plist_get_uint_val(entry, &value); return value;
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(entry, &d);
            if (!(d >= 0 && d < 4294967296.0)) return std::nullopt;
            return static_cast<std::uint64_t>(d);
        }
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(entry, &b);
            return b;
        }
        default: return std::nullopt;
        }
    }

    // Counts the cues reachable from a reference cut at the depth limit, each object once per walk,
    // so that the import can report them instead of losing them silently.
    void countCutCues(std::uint32_t start) {
        if (counted_.empty()) counted_.assign(count_, false);
        std::vector<std::uint32_t> pending{start};
        std::vector<plist_t> inside;
        while (!pending.empty() && !ctx_.stopped()) {
            const auto i = pending.back();
            pending.pop_back();
            if (counted_[i]) continue;
            counted_[i] = true;
            plist_t object = objects_[i];
            if (!ctx_.charge(1)) return;
            if (plist_get_node_type(object) == PLIST_DICT) {
                if (plist_t cls = plist_dict_get_item(object, "$class"))
                    if (const auto ci = uid(cls); ci && *ci < count_) {
                        plist_t entry = objects_[*ci];
                        if (plist_get_node_type(entry) == PLIST_DICT)
                            if (const auto name = classNameOf(entry); name && endsWithCue(*name)) ++ctx_.cutCues;
                    }
            }
            inside.assign(1, object);
            while (!inside.empty()) {
                plist_t node = inside.back();
                inside.pop_back();
                if (!ctx_.charge(1)) return;
                if (const auto ref = uid(node)) {
                    if (*ref < count_ && !counted_[*ref]) pending.push_back(static_cast<std::uint32_t>(*ref));
                    continue;
                }
                const auto type = plist_get_node_type(node);
                if (type == PLIST_ARRAY) {
                    for (plist_t item : items(node))
                        inside.push_back(item);
                } else if (type == PLIST_DICT) {
                    forEachEntry(node, [&](std::string_view key, plist_t value) {
                        if (key != "$class") inside.push_back(value);
                    });
                }
            }
        }
    }

    // An array's members in order. Indexing a parsed array walks its list, so tables are read once.
    static std::vector<plist_t> items(plist_t array) {
        std::vector<plist_t> out;
        out.reserve(plist_array_get_size(array));
        plist_array_iter it = nullptr;
        plist_array_new_iter(array, &it);
        for (plist_t item = nullptr;;) {
            plist_array_next_item(array, it, &item);
            if (!item) break;
            out.push_back(item);
        }
        free(it);
        return out;
    }

    std::vector<plist_t> objects_;
    std::size_t count_;
    WalkContext& ctx_;
    std::vector<std::uint32_t> path_; // indices followed from the root to the value in hand
    std::vector<std::pair<std::string, plist_t>> entries_;
    std::vector<bool> counted_;
};

std::optional<PlainDict> decodeWith(std::string_view bytes, WalkContext& ctx, int nesting, plist_t source) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    if (bytes.starts_with(kBinaryMagic)) {
        const auto shape = binaryShape(bytes, kMaxPlistNesting, parsedBytesBound(bytes.size()));
        if (shape == BinaryShape::tooLarge) ctx.overBudget = true;
        if (shape != BinaryShape::fits) return std::nullopt;
    } else if (!xmlNestingWithin(bytes, kMaxPlistNesting)) {
        return std::nullopt;
    }
    plist_t parsed = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
    const PlistPtr top(parsed);
    if (!parsed || plist_get_node_type(parsed) != PLIST_DICT) return std::nullopt;
    plist_t objects = plist_dict_get_item(parsed, "$objects");
    plist_t header = plist_dict_get_item(parsed, "$top");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !header || plist_get_node_type(header) != PLIST_DICT)
        return std::nullopt;
    plist_t root = plist_dict_get_item(header, "root");
    if (!root) return std::nullopt;
    ctx.addTable(source, plist_array_get_size(objects));
    Walker walker(objects, ctx);
    auto value = walker.resolve(root, 0, nesting);
    if (ctx.stopped() || !value || !value->dict()) return std::nullopt;
    return std::move(std::get<PlainDict>(value->v));
}

} // namespace

bool KeyedArchive::looksLikePlist(std::string_view bytes) {
    return bytes.starts_with(kBinaryMagic) || bytes.starts_with(kXmlMagic);
}

// Archives are walked converted first, raw second. libplist reads either form into the tree a
// conversion to XML would give, so the converted attempt is that tree, and the raw attempt (the same
// bytes through the same reader) could only repeat it: one parse serves both.
DecodeOutcome KeyedArchive::decode(std::string_view bytes, const ArchiveLimits& limits,
                                   const std::atomic<bool>* cancel) {
    WalkContext ctx{limits, cancel};
    auto root = decodeWith(bytes, ctx, 0, nullptr);
    if (ctx.cancelled) return {std::nullopt, DecodeFailure::cancelled};
    if (ctx.overBudget) return {std::nullopt, DecodeFailure::tooLarge};
    if (!root) return {std::nullopt, DecodeFailure::notArchive};
    return {DecodedArchive{std::move(*root), ctx.cutCues}, DecodeFailure::notArchive};
}

} // namespace qv::qlab
