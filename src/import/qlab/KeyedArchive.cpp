#include "import/qlab/KeyedArchive.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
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
// A nested archive is parsed once, when first read: each 32 of its bytes cost as much as a node.
constexpr std::size_t kBytesPerCharge = 32;

struct WalkContext {
    ArchiveLimits limits;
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

std::string_view textOf(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
    std::uint64_t length = 0;
    const char* p = plist_get_string_ptr(node, &length);
    return p ? std::string_view(p, length) : std::string_view{};
}

bool endsWithCue(std::string_view name) {
    return name.size() >= 3 && name.substr(name.size() - 3) == "Cue" && name != "GroupCue";
}

// Calls f(key, value) for each entry of a property-list dictionary, in order.
template <class F> void forEachPlistEntry(plist_t dict, F&& f) {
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

// An array's members in order. Indexing a parsed array walks its list, so a table is read once.
std::vector<plist_t> itemsOf(plist_t array) {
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

// The index a "CF$UID" entry holds: an integer, or a number read as one.
std::optional<std::uint64_t> uidNumber(plist_t entry) {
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

std::optional<std::uint64_t> uidOf(plist_t node) {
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

// The "$classname" text node of a class description.
plist_t classNameNode(plist_t classDescription) {
    plist_t n = plist_dict_get_item(classDescription, "$classname");
    return n && plist_get_node_type(n) == PLIST_STRING ? n : nullptr;
}

// A key of an archived dictionary that is not text: the text a platform would print for it.
std::string describe(const Value& value) {
    if (const auto s = value.text()) return std::string(*s);
    if (const auto b = value.boolean()) return *b ? "1" : "0";
    if (const auto i = value.integer()) return std::to_string(*i);
    if (const auto d = value.real()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    if (value.isArray()) return "(" + std::to_string(value.size()) + " items)";
    if (value.isDictionary()) return "{" + std::to_string(value.size()) + " entries}";
    return "<value>";
}

// The dictionaries read so far, each listed once when first read: lookups go through the list instead of
// the parser's (a comparison of C strings for every entry of every lookup), and the keys an archived
// object is classified by are found in the same pass. The entries of all of them share one pool, and the
// dictionaries are found by their node in a table of their own: listing one allocates nothing but the
// parser's copy of each key. Where a key is there twice, the later entry counts.
class DictIndexes {
public:
    struct Index {
        std::uint32_t first = 0, count = 0; // its entries in the pool
        plist_t reference = nullptr, text = nullptr, keys = nullptr, objects = nullptr, data = nullptr, cls = nullptr;
    };

    /// Listed on first use; stays where it is.
    const Index& of(plist_t dict) {
        if ((indexes_.size() + 1) * 2 > slots_.size()) rehash();
        std::size_t slot = slotOf(dict);
        while (slots_[slot].first) {
            if (slots_[slot].first == dict) return *slots_[slot].second;
            slot = (slot + 1) & (slots_.size() - 1);
        }
        Index& index = indexes_.emplace_back();
        index.first = static_cast<std::uint32_t>(pool_.size());
        forEachPlistEntry(dict, [&](std::string_view key, plist_t value) {
            if (key == "CF$UID")
                index.reference = value;
            else if (key == "NS.string")
                index.text = value;
            else if (key == "NS.keys")
                index.keys = value;
            else if (key == "NS.objects")
                index.objects = value;
            else if (key == "NS.data")
                index.data = value;
            else if (key == "$class")
                index.cls = value;
            pool_.push_back(Entry{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(key.size()), value});
            text_.insert(text_.end(), key.begin(), key.end());
        });
        index.count = static_cast<std::uint32_t>(pool_.size()) - index.first;
        slots_[slot] = {dict, &index};
        return index;
    }
    plist_t find(const Index& index, std::string_view key) const {
        for (std::uint32_t i = index.count; i-- > 0;)
            if (keyAt(index, i) == key) return pool_[index.first + i].value;
        return nullptr;
    }
    std::string_view keyAt(const Index& index, std::uint32_t i) const {
        const Entry& e = pool_[index.first + i];
        return {text_.data() + e.key, e.length};
    }
    plist_t valueAt(const Index& index, std::uint32_t i) const { return pool_[index.first + i].value; }

private:
    struct Entry {
        std::uint32_t key, length; // the key's text in text_
        plist_t value;
    };
    std::size_t slotOf(plist_t dict) const {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(dict) >> 4) * 0x9E3779B97F4A7C15ull >> 20) &
               (slots_.size() - 1);
    }
    void rehash() {
        auto old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(64, old.size() * 2), {nullptr, nullptr});
        for (const auto& [dict, index] : old) {
            if (!dict) continue;
            std::size_t slot = slotOf(dict);
            while (slots_[slot].first)
                slot = (slot + 1) & (slots_.size() - 1);
            slots_[slot] = {dict, index};
        }
    }

    std::deque<Index> indexes_;
    std::vector<Entry> pool_;
    std::vector<char> text_;
    std::vector<std::pair<plist_t, const Index*>> slots_; // open addressing, at most half full
};

// One object table, read once: the objects, and which of them the count of cut cues has been through.
struct Table {
    std::vector<plist_t> objects;
    std::vector<bool> counted;
};

// The references followed from the root to a value, innermost first; the values below share it.
struct PathLink {
    std::uint32_t index;
    const PathLink* outer;
};

bool onPath(const PathLink* link, std::uint32_t index) {
    for (; link; link = link->outer)
        if (link->index == index) return true;
    return false;
}

// The most reference follows a path holds, whatever the limits say.
constexpr int kMaxFollows = 64;

} // namespace

// The parsed lists (the archive's and those of archives nested in its data), their object tables and the
// walk's state: what a DecodedArchive owns and its values point into.
class Archive {
public:
    Archive(const ArchiveLimits& limits, const std::atomic<bool>* cancel) : ctx_{limits, cancel} {
        ctx_.limits.maxDepth = std::clamp(limits.maxDepth, 0, kMaxFollows);
    }

    /// Parses `bytes` and resolves their root object: a dictionary, or absent.
    Value open(std::string_view bytes, int nesting, plist_t source);

    Value resolve(plist_t node, const Table* table, const PathLink* path, int depth, int nesting);
    Value find(const Value& dict, std::string_view key);
    void visitEntries(const Value& dict, void (*visit)(void*, std::string_view, const Value&), void* f);
    Value nextItem(const Value& array, void* iterator);

    WalkContext& context() { return ctx_; }
    Value root;

private:
    Value make(Value::Kind kind, plist_t node, const Table* table, const PathLink* path, int depth, int nesting,
               Value::Shape shape = Value::Shape::plain) {
        Value v;
        v.archive_ = this;
        v.kind_ = kind;
        v.node_ = node;
        v.table_ = table;
        v.path_ = path;
        v.depth_ = depth;
        v.nesting_ = nesting;
        v.shape_ = shape;
        return v;
    }
    static const Table* tableOf(const Value& v) { return static_cast<const Table*>(v.table_); }
    static const PathLink* pathOf(const Value& v) { return static_cast<const PathLink*>(v.path_); }

    Value follow(std::uint64_t index, const Table* table, const PathLink* path, int depth, int nesting);
    Value resolveDict(plist_t dict, const Table* table, const PathLink* path, int depth, int nesting);
    Value nested(plist_t data, std::string_view bytes, int nesting);
    const DictIndexes::Index& indexOf(plist_t dict) { return dicts_.of(dict); }
    plist_t className(plist_t cls, const Table* table, int nesting);
    /// The keys and values of a paired dictionary, as resolved arrays.
    std::pair<Value, Value> pairedArrays(const Value& dict);
    void countCutCues(Table& table, std::uint32_t start);

    WalkContext ctx_;
    std::deque<PlistPtr> trees_;
    std::deque<Table> tables_;
    std::deque<PathLink> links_;
    std::unordered_map<plist_t, Value> nested_; // each nested archive parsed once, by its data item
    DictIndexes dicts_;
};

Value Archive::resolve(plist_t node, const Table* table, const PathLink* path, int depth, int nesting) {
    if (!node || nesting > ctx_.limits.maxNesting || !ctx_.charge(1)) return {};
    switch (plist_get_node_type(node)) {
    case PLIST_UID: {
        std::uint64_t index = 0;
        plist_get_uid_val(node, &index);
        return follow(index, table, path, depth, nesting);
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* p = plist_get_data_ptr(node, &length);
        const std::string_view bytes(p ? p : "", p ? length : 0);
        if (KeyedArchive::looksLikePlist(bytes)) return nested(node, bytes, nesting + 1);
        return make(Value::Kind::bytes, node, table, path, depth, nesting);
    }
    case PLIST_ARRAY: return make(Value::Kind::array, node, table, path, depth, nesting);
    case PLIST_DICT: return resolveDict(node, table, path, depth, nesting);
    case PLIST_STRING:
        if (textOf(node) == "$null") return {};
        return make(Value::Kind::text, node, table, path, depth, nesting);
    case PLIST_BOOLEAN: return make(Value::Kind::boolean, node, table, path, depth, nesting);
    case PLIST_REAL: return make(Value::Kind::real, node, table, path, depth, nesting);
    case PLIST_UINT: return make(Value::Kind::integer, node, table, path, depth, nesting);
    case PLIST_DATE: return make(Value::Kind::date, node, table, path, depth, nesting);
    default: return {};
    }
}

Value Archive::follow(std::uint64_t index, const Table* table, const PathLink* path, int depth, int nesting) {
    if (index >= table->objects.size()) return {};
    const auto i = static_cast<std::uint32_t>(index);
    if (onPath(path, i)) return {};
    if (depth + 1 > ctx_.limits.maxDepth) {
        countCutCues(const_cast<Table&>(*table), i);
        return {};
    }
    links_.push_back(PathLink{i, path});
    return resolve(table->objects[i], table, &links_.back(), depth + 1, nesting + 1);
}

Value Archive::resolveDict(plist_t dict, const Table* table, const PathLink* path, int depth, int nesting) {
    const auto& index = indexOf(dict);
    // The XML form may spell a reference as a dictionary.
    if (index.reference)
        if (const auto i = uidNumber(index.reference)) return follow(*i, table, path, depth, nesting);
    if (index.text) return resolve(index.text, table, path, depth, nesting + 1);
    if (index.keys && index.objects) {
        const Value k = resolve(index.keys, table, path, depth, nesting + 1);
        const Value o = resolve(index.objects, table, path, depth, nesting + 1);
        if ((k.isArray() ? k.size() : 0) == (o.isArray() ? o.size() : 0))
            return make(Value::Kind::dictionary, dict, table, path, depth, nesting, Value::Shape::paired);
    }
    const auto name = textOf(className(index.cls, table, nesting));
    plist_t inner = nullptr;
    if (index.objects && !index.keys && (name.empty() || name == "NSArray" || name == "NSMutableArray"))
        inner = index.objects;
    else if (index.data && (name == "NSData" || name == "NSMutableData"))
        inner = index.data;
    if (inner) return resolve(inner, table, path, depth, nesting + 1);
    return make(Value::Kind::dictionary, dict, table, path, depth, nesting);
}

// The class named by an object's "$class" entry: its "$classname" text node, or nothing.
plist_t Archive::className(plist_t cls, const Table* table, int nesting) {
    if (!cls) return nullptr;
    if (const auto index = uidOf(cls); index && *index < table->objects.size()) {
        plist_t entry = table->objects[*index];
        if (entry && plist_get_node_type(entry) == PLIST_DICT) {
            plist_t n = dicts_.find(indexOf(entry), "$classname");
            return n && plist_get_node_type(n) == PLIST_STRING ? n : nullptr;
        }
    }
    // Resolved afresh, with an empty path and at depth 0.
    const Value resolved = resolve(cls, table, nullptr, 0, nesting + 1);
    if (!resolved.isDictionary()) return nullptr;
    const Value n = find(resolved, "$classname");
    return n.text() ? static_cast<plist_t>(n.node_) : nullptr;
}

Value Archive::nested(plist_t data, std::string_view bytes, int nesting) {
    if (const auto it = nested_.find(data); it != nested_.end()) return it->second;
    Value root = ctx_.chargeCopy(bytes.size()) ? open(bytes, nesting, data) : Value{};
    nested_.emplace(data, root);
    return root;
}

std::pair<Value, Value> Archive::pairedArrays(const Value& dict) {
    const auto* table = tableOf(dict);
    const auto* path = pathOf(dict);
    const auto& index = indexOf(dict.node_);
    return {resolve(index.keys, table, path, dict.depth_, dict.nesting_ + 1),
            resolve(index.objects, table, path, dict.depth_, dict.nesting_ + 1)};
}

Value Archive::find(const Value& dict, std::string_view key) {
    if (!dict.isDictionary() || ctx_.stopped()) return {};
    if (dict.shape_ == Value::Shape::paired) {
        const auto [keys, values] = pairedArrays(dict);
        Value found;
        Value::Items k(keys), v(values);
        for (Value kv = k.next(), vv = v.next(); kv && vv; kv = k.next(), vv = v.next())
            if (describe(kv) == key) found = vv;
        return found;
    }
    const auto* table = tableOf(dict);
    const auto& index = indexOf(dict.node_);
    if (key == "$classname") {
        plist_t name = className(index.cls, table, dict.nesting_);
        return name ? make(Value::Kind::text, name, table, pathOf(dict), dict.depth_, dict.nesting_ + 1) : Value{};
    }
    if (key.empty() || key.front() == '$') return {};
    return resolve(dicts_.find(index, key), table, pathOf(dict), dict.depth_, dict.nesting_ + 1);
}

void Archive::visitEntries(const Value& dict, void (*visit)(void*, std::string_view, const Value&), void* f) {
    if (!dict.isDictionary()) return;
    if (dict.shape_ == Value::Shape::paired) {
        // A key met again takes the later value, in the place it was first met.
        const auto [keys, values] = pairedArrays(dict);
        std::vector<std::pair<std::string, Value>> entries;
        std::unordered_map<std::string, std::size_t> seen;
        Value::Items k(keys), v(values);
        for (Value kv = k.next(), vv = v.next(); kv && vv; kv = k.next(), vv = v.next()) {
            auto key = describe(kv);
            if (const auto it = seen.find(key); it != seen.end()) {
                entries[it->second].second = vv;
                continue;
            }
            seen.emplace(key, entries.size());
            entries.emplace_back(std::move(key), vv);
        }
        for (const auto& [key, value] : entries)
            visit(f, key, value);
        return;
    }
    if (const Value name = find(dict, "$classname")) visit(f, "$classname", name);
    const auto* table = tableOf(dict);
    const auto& index = indexOf(dict.node_);
    for (std::uint32_t i = 0; i < index.count; ++i) {
        // By position: reading the values below may list more dictionaries and move the pool.
        const std::string key(dicts_.keyAt(index, i));
        if (key.empty() || key.front() == '$') continue;
        if (const Value v = resolve(dicts_.valueAt(index, i), table, pathOf(dict), dict.depth_, dict.nesting_ + 1))
            visit(f, key, v);
    }
}

Value Archive::nextItem(const Value& array, void* iterator) {
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(array.node_, static_cast<plist_array_iter>(iterator), &item);
        if (!item || ctx_.stopped()) return {};
        if (Value v = resolve(item, tableOf(array), pathOf(array), array.depth_, array.nesting_ + 1)) return v;
    }
}

// Counts the cues reachable from a reference cut at the depth limit, each object once per walk, so that the
// import can report them instead of losing them silently.
void Archive::countCutCues(Table& table, std::uint32_t start) {
    const auto count = table.objects.size();
    if (table.counted.empty()) table.counted.assign(count, false);
    std::vector<std::uint32_t> pending{start};
    std::vector<plist_t> inside;
    while (!pending.empty() && !ctx_.stopped()) {
        const auto i = pending.back();
        pending.pop_back();
        if (table.counted[i]) continue;
        table.counted[i] = true;
        plist_t object = table.objects[i];
        if (!ctx_.charge(1)) return;
        if (plist_get_node_type(object) == PLIST_DICT) {
            if (plist_t cls = plist_dict_get_item(object, "$class"))
                if (const auto ci = uidOf(cls); ci && *ci < count) {
                    plist_t entry = table.objects[*ci];
                    if (plist_get_node_type(entry) == PLIST_DICT)
                        if (endsWithCue(textOf(classNameNode(entry)))) ++ctx_.cutCues;
                }
        }
        inside.assign(1, object);
        while (!inside.empty()) {
            plist_t node = inside.back();
            inside.pop_back();
            if (!ctx_.charge(1)) return;
            if (const auto ref = uidOf(node)) {
                if (*ref < count && !table.counted[*ref]) pending.push_back(static_cast<std::uint32_t>(*ref));
                continue;
            }
            const auto type = plist_get_node_type(node);
            if (type == PLIST_ARRAY) {
                for (plist_t item : itemsOf(node))
                    inside.push_back(item);
            } else if (type == PLIST_DICT) {
                forEachPlistEntry(node, [&](std::string_view key, plist_t value) {
                    if (key != "$class") inside.push_back(value);
                });
            }
        }
    }
}

Value Archive::open(std::string_view bytes, int nesting, plist_t source) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return {};
    if (bytes.starts_with(kBinaryMagic)) {
        const auto shape = binaryShape(bytes, kMaxPlistNesting, parsedBytesBound(bytes.size()));
        if (shape == BinaryShape::tooLarge) ctx_.overBudget = true;
        if (shape != BinaryShape::fits) return {};
    } else if (!xmlNestingWithin(bytes, kMaxPlistNesting)) {
        return {};
    }
    plist_t parsed = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
    if (!parsed) return {};
    trees_.emplace_back(parsed);
    if (plist_get_node_type(parsed) != PLIST_DICT) return {};
    plist_t objects = plist_dict_get_item(parsed, "$objects");
    plist_t header = plist_dict_get_item(parsed, "$top");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !header || plist_get_node_type(header) != PLIST_DICT)
        return {};
    plist_t top = plist_dict_get_item(header, "root");
    if (!top) return {};
    tables_.push_back(Table{itemsOf(objects), {}});
    ctx_.addTable(source, tables_.back().objects.size());
    Value value = resolve(top, &tables_.back(), nullptr, 0, nesting);
    if (ctx_.stopped() || !value.isDictionary()) return {};
    return value;
}

// ---- Value

Value Value::find(std::string_view key) const { return archive_ ? archive_->find(*this, key) : Value{}; }

void Value::visitEntries(void (*visit)(void*, std::string_view, const Value&), void* f) const {
    if (archive_) archive_->visitEntries(*this, visit, f);
}

std::size_t Value::size() const {
    std::size_t n = 0;
    if (isArray())
        forEachItem([&](const Value&) { ++n; });
    else if (isDictionary())
        forEachEntry([&](std::string_view, const Value&) { ++n; });
    return n;
}

Value::Items::Items(const Value& array) : array_(array) {
    if (array.isArray()) plist_array_new_iter(array.node_, reinterpret_cast<plist_array_iter*>(&iterator_));
}

Value::Items::~Items() { free(iterator_); }

Value Value::Items::next() { return iterator_ ? array_.archive_->nextItem(array_, iterator_) : Value{}; }

std::optional<std::string_view> Value::text() const {
    if (kind_ != Kind::text) return std::nullopt;
    return textOf(node_);
}

std::optional<bool> Value::boolean() const {
    if (kind_ != Kind::boolean) return std::nullopt;
    std::uint8_t b = 0;
    plist_get_bool_val(node_, &b);
    return b != 0;
}

std::optional<double> Value::real() const {
    if (kind_ != Kind::real) return std::nullopt;
    double d = 0;
    plist_get_real_val(node_, &d);
    return d;
}

std::optional<std::int64_t> Value::integer() const {
    if (kind_ != Kind::integer) return std::nullopt;
    std::uint64_t u = 0;
    plist_get_uint_val(node_, &u);
    return static_cast<std::int64_t>(u); // negative integers are stored two's complement
}

std::optional<std::string_view> Value::bytes() const {
    if (kind_ != Kind::bytes) return std::nullopt;
    std::uint64_t length = 0;
    const char* p = plist_get_data_ptr(node_, &length);
    return std::string_view(p ? p : "", p ? length : 0);
}

std::optional<double> Value::date() const {
    if (kind_ != Kind::date) return std::nullopt;
    std::int32_t sec = 0, usec = 0;
    plist_get_date_val(node_, &sec, &usec);
    return double(sec) + double(usec) / 1e6;
}

// ---- DecodedArchive

DecodedArchive::DecodedArchive(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {}
DecodedArchive::~DecodedArchive() = default;
DecodedArchive::DecodedArchive(DecodedArchive&&) noexcept = default;
DecodedArchive& DecodedArchive::operator=(DecodedArchive&&) noexcept = default;

const Value& DecodedArchive::root() const { return archive_->root; }

int DecodedArchive::cutCues() const { return archive_->context().cutCues; }

std::optional<DecodeFailure> DecodedArchive::stopped() const {
    const auto& ctx = archive_->context();
    if (ctx.cancelled) return DecodeFailure::cancelled;
    if (ctx.overBudget) return DecodeFailure::tooLarge;
    return std::nullopt;
}

// ---- KeyedArchive

bool KeyedArchive::looksLikePlist(std::string_view bytes) {
    return bytes.starts_with(kBinaryMagic) || bytes.starts_with(kXmlMagic);
}

// Archives were once walked converted first, raw second. libplist reads either form into the tree a
// conversion to XML would give, so the converted attempt is that tree, and the raw attempt (the same bytes
// through the same reader) could only repeat it: one parse serves both.
DecodeOutcome KeyedArchive::decode(std::string_view bytes, const ArchiveLimits& limits,
                                   const std::atomic<bool>* cancel) {
    auto archive = std::make_unique<Archive>(limits, cancel);
    Value root = archive->open(bytes, 0, nullptr);
    if (archive->context().cancelled) return {std::nullopt, DecodeFailure::cancelled};
    if (archive->context().overBudget) return {std::nullopt, DecodeFailure::tooLarge};
    if (!root) return {std::nullopt, DecodeFailure::notArchive};
    archive->root = root;
    return {DecodedArchive(std::move(archive)), DecodeFailure::notArchive};
}

} // namespace qv::qlab
