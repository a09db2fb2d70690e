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
#include <utility>
#include <vector>

#include "import/qlab/BinaryPlist.h"

namespace qv::qlab {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::string_view kXmlMagic = "<?xml";
// A nested archive is parsed once, when first read: each 32 of its bytes cost as much as a node.
constexpr std::size_t kBytesPerCharge = 32;

struct WalkContext {
    ArchiveLimits limits;
    const std::atomic<bool>* cancel = nullptr;
    std::size_t resolved = 0;
    std::size_t objectsRead = 0;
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
    // Each table read raises the bound (a nested archive is read once, however often it is met).
    void addTable(std::size_t objects) { objectsRead += objects; }
};

// Keyed archives are flat (their objects refer to one another by index), so property lists nested deeper
// than this are refused before they are read: libplist builds and frees the tree of the XML form
// recursively, and a file nested a million levels deep would overflow its stack.
constexpr int kMaxPlistNesting = 512;

// The tree a parser that copies shared objects would make of a file may be a multiple of its size within
// two bounds; a file past that is refused. References to shared texts and numbers make a well-formed
// archive's tree up to about 50 times its size.
constexpr std::uint64_t kParsedBytesPerFileByte = 64;
constexpr std::uint64_t kMinParsedBytes = 64ull << 20;
constexpr std::uint64_t kMaxParsedBytes = 2ull << 30;

std::uint64_t parsedBytesBound(std::size_t fileBytes) {
    return std::clamp(std::uint64_t(fileBytes) * kParsedBytesPerFileByte, kMinParsedBytes, kMaxParsedBytes);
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

// The XML form as the binary one: libplist reads it and writes it out again.
std::optional<std::string> binaryOfXml(std::string_view bytes) {
    plist_t parsed = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
    if (!parsed) return std::nullopt;
    char* binary = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(parsed, &binary, &length);
    plist_free(parsed);
    if (!binary) return std::nullopt;
    std::string out(binary, length);
    std::free(binary);
    return out;
}

bool endsWithCue(std::string_view name) {
    return name.size() >= 3 && name.substr(name.size() - 3) == "Cue" && name != "GroupCue";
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

using Type = BinaryPlist::Type;
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// One archive: its property list, the object table ("$objects", each entry an object of the list), the
// objects the count of cut cues has been through, and its dictionaries listed once when first read (a
// lookup compares the key texts of the list, nothing copied; the keys an archived object is classified by
// are found in the same pass). Where a key is there twice, the later entry counts.
struct Table {
    struct Index {
        std::uint32_t first = 0, count = 0; // its entries in `entries`
        std::uint64_t reference = kNone, text = kNone, keys = kNone, objects = kNone, data = kNone, cls = kNone;
    };

    explicit Table(std::unique_ptr<BinaryPlist> list) : plist(std::move(list)) {}

    const Index& index(std::uint64_t dict) {
        if (listed.empty()) listed.assign(plist->objectCount(), -1);
        std::int32_t& slot = listed[dict];
        if (slot >= 0) return indexes[static_cast<std::size_t>(slot)];
        slot = static_cast<std::int32_t>(indexes.size());
        Index& index = indexes.emplace_back();
        const std::uint64_t n = plist->size(dict);
        index.first = static_cast<std::uint32_t>(entries.size());
        index.count = static_cast<std::uint32_t>(n);
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::string_view key = plist->text(plist->item(dict, i));
            const std::uint64_t value = plist->item(dict, i, true);
            entries.emplace_back(key, value);
            // Most keys are none of these, and part from them at the first byte.
            if (key.empty() || (key[0] != 'C' && key[0] != 'N' && key[0] != '$')) continue;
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
        }
        return index;
    }
    std::uint64_t find(const Index& index, std::string_view key) const {
        for (std::uint32_t i = index.count; i-- > 0;)
            if (entries[index.first + i].first == key) return entries[index.first + i].second;
        return kNone;
    }

    std::unique_ptr<BinaryPlist> plist;
    std::vector<std::uint64_t> objects;
    std::vector<bool> counted;
    std::vector<std::int32_t> listed; // a dictionary object's place in `indexes`, once listed
    std::deque<Index> indexes;
    std::vector<std::pair<std::string_view, std::uint64_t>> entries;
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

// The archive's property lists (its own and those of archives nested in its data), their object tables
// and the walk's state: what a DecodedArchive owns and its values point into.
class Archive {
public:
    Archive(const ArchiveLimits& limits, const std::atomic<bool>* cancel) : ctx_{limits, cancel} {
        ctx_.limits.maxDepth = std::clamp(limits.maxDepth, 0, kMaxFollows);
    }

    /// Reads `bytes` and resolves their root object: a dictionary, or absent.
    Value open(std::string_view bytes, int nesting);

    Value resolve(std::uint64_t object, Table* table, const PathLink* path, int depth, int nesting);
    Value find(const Value& dict, std::string_view key);
    void visitEntries(const Value& dict, void (*visit)(void*, std::string_view, const Value&), void* f);
    Value item(const Value& array, std::uint64_t& at);

    WalkContext& context() { return ctx_; }
    Value root;

private:
    Value make(Value::Kind kind, std::uint64_t object, Table* table, const PathLink* path, int depth, int nesting,
               Value::Shape shape = Value::Shape::plain) {
        Value v;
        v.archive_ = this;
        v.kind_ = kind;
        v.object_ = object;
        v.table_ = table;
        v.path_ = path;
        v.depth_ = depth;
        v.nesting_ = nesting;
        v.shape_ = shape;
        return v;
    }
    static Table* tableOf(const Value& v) { return static_cast<Table*>(v.table_); }
    static const PathLink* pathOf(const Value& v) { return static_cast<const PathLink*>(v.path_); }

    Value follow(std::uint64_t index, Table* table, const PathLink* path, int depth, int nesting);
    Value resolveDict(std::uint64_t dict, Table* table, const PathLink* path, int depth, int nesting);
    Value nested(Table* table, std::uint64_t data, std::string_view bytes, int nesting);
    /// The "$classname" text object of the class an object's "$class" names, or kNone.
    std::uint64_t className(std::uint64_t cls, Table* table, int nesting);
    std::pair<Value, Value> pairedArrays(const Value& dict);
    void countCutCues(Table& table, std::uint32_t start);
    std::optional<std::uint64_t> uidOf(Table& table, std::uint64_t object);

    WalkContext ctx_;
    std::deque<Table> tables_;
    std::deque<PathLink> links_;
    std::unordered_map<const void*, std::unordered_map<std::uint64_t, Value>> nested_; // by table and data item
};

Value Archive::resolve(std::uint64_t object, Table* table, const PathLink* path, int depth, int nesting) {
    if (object == kNone || nesting > ctx_.limits.maxNesting || !ctx_.charge(1)) return {};
    const BinaryPlist& plist = *table->plist;
    switch (plist.type(object)) {
    case Type::uid: return follow(plist.uid(object), table, path, depth, nesting);
    case Type::data: {
        const auto bytes = plist.data(object);
        if (KeyedArchive::looksLikePlist(bytes)) return nested(table, object, bytes, nesting + 1);
        return make(Value::Kind::bytes, object, table, path, depth, nesting);
    }
    case Type::array: return make(Value::Kind::array, object, table, path, depth, nesting);
    case Type::dictionary: return resolveDict(object, table, path, depth, nesting);
    case Type::text:
        if (plist.text(object) == "$null") return {};
        return make(Value::Kind::text, object, table, path, depth, nesting);
    case Type::boolean: return make(Value::Kind::boolean, object, table, path, depth, nesting);
    case Type::real: return make(Value::Kind::real, object, table, path, depth, nesting);
    case Type::integer: return make(Value::Kind::integer, object, table, path, depth, nesting);
    case Type::date: return make(Value::Kind::date, object, table, path, depth, nesting);
    case Type::none: return {};
    }
    return {};
}

Value Archive::follow(std::uint64_t index, Table* table, const PathLink* path, int depth, int nesting) {
    if (index >= table->objects.size()) return {};
    const auto i = static_cast<std::uint32_t>(index);
    if (onPath(path, i)) return {};
    if (depth + 1 > ctx_.limits.maxDepth) {
        countCutCues(*table, i);
        return {};
    }
    links_.push_back(PathLink{i, path});
    return resolve(table->objects[i], table, &links_.back(), depth + 1, nesting + 1);
}

// The index a "CF$UID" entry holds: an integer, or a number read as one.
std::optional<std::uint64_t> uidNumber(const BinaryPlist& plist, std::uint64_t entry) {
    switch (plist.type(entry)) {
    case Type::integer: return static_cast<std::uint64_t>(plist.integer(entry));
    case Type::real: {
        const double d = plist.real(entry);
        if (!(d >= 0 && d < 4294967296.0)) return std::nullopt;
        return static_cast<std::uint64_t>(d);
    }
    case Type::boolean: return plist.boolean(entry) ? 1 : 0;
    default: return std::nullopt;
    }
}

Value Archive::resolveDict(std::uint64_t dict, Table* table, const PathLink* path, int depth, int nesting) {
    const auto& index = table->index(dict);
    // The XML form may spell a reference as a dictionary.
    if (index.reference != kNone)
        if (const auto i = uidNumber(*table->plist, index.reference)) return follow(*i, table, path, depth, nesting);
    if (index.text != kNone) return resolve(index.text, table, path, depth, nesting + 1);
    if (index.keys != kNone && index.objects != kNone) {
        const Value k = resolve(index.keys, table, path, depth, nesting + 1);
        const Value o = resolve(index.objects, table, path, depth, nesting + 1);
        if ((k.isArray() ? k.size() : 0) == (o.isArray() ? o.size() : 0))
            return make(Value::Kind::dictionary, dict, table, path, depth, nesting, Value::Shape::paired);
    }
    const std::uint64_t nameObject = className(index.cls, table, nesting);
    const std::string_view name = nameObject == kNone ? std::string_view() : table->plist->text(nameObject);
    std::uint64_t inner = kNone;
    if (index.objects != kNone && index.keys == kNone && (name.empty() || name == "NSArray" || name == "NSMutableArray"))
        inner = index.objects;
    else if (index.data != kNone && (name == "NSData" || name == "NSMutableData"))
        inner = index.data;
    if (inner != kNone) return resolve(inner, table, path, depth, nesting + 1);
    return make(Value::Kind::dictionary, dict, table, path, depth, nesting);
}

std::optional<std::uint64_t> Archive::uidOf(Table& table, std::uint64_t object) {
    const BinaryPlist& plist = *table.plist;
    const Type type = plist.type(object);
    if (type == Type::uid) return plist.uid(object);
    if (type != Type::dictionary) return std::nullopt;
    const std::uint64_t entry = table.find(table.index(object), "CF$UID");
    return entry == kNone ? std::nullopt : uidNumber(plist, entry);
}

std::uint64_t Archive::className(std::uint64_t cls, Table* table, int nesting) {
    if (cls == kNone) return kNone;
    const BinaryPlist& plist = *table->plist;
    if (const auto index = uidOf(*table, cls); index && *index < table->objects.size()) {
        const std::uint64_t entry = table->objects[*index];
        if (plist.type(entry) == Type::dictionary) {
            const std::uint64_t n = table->find(table->index(entry), "$classname");
            return n != kNone && plist.type(n) == Type::text ? n : kNone;
        }
    }
    // Resolved afresh, with an empty path and at depth 0.
    const Value resolved = resolve(cls, table, nullptr, 0, nesting + 1);
    if (!resolved.isDictionary()) return kNone;
    const Value n = find(resolved, "$classname");
    // A class description from a nested archive has its text in that archive's list: none is taken.
    return n.text() && n.table_ == table ? n.object_ : kNone;
}

Value Archive::nested(Table* table, std::uint64_t data, std::string_view bytes, int nesting) {
    auto& seen = nested_[table];
    if (const auto it = seen.find(data); it != seen.end()) return it->second;
    Value root = ctx_.chargeCopy(bytes.size()) ? open(bytes, nesting) : Value{};
    seen.emplace(data, root);
    return root;
}

std::pair<Value, Value> Archive::pairedArrays(const Value& dict) {
    Table* table = tableOf(dict);
    const auto& index = table->index(dict.object_);
    return {resolve(index.keys, table, pathOf(dict), dict.depth_, dict.nesting_ + 1),
            resolve(index.objects, table, pathOf(dict), dict.depth_, dict.nesting_ + 1)};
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
    Table* table = tableOf(dict);
    const auto& index = table->index(dict.object_);
    if (key == "$classname") {
        const std::uint64_t name = className(index.cls, table, dict.nesting_);
        return name != kNone ? make(Value::Kind::text, name, table, pathOf(dict), dict.depth_, dict.nesting_ + 1)
                             : Value{};
    }
    if (key.empty() || key.front() == '$') return {};
    return resolve(table->find(index, key), table, pathOf(dict), dict.depth_, dict.nesting_ + 1);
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
    Table* table = tableOf(dict);
    const auto& index = table->index(dict.object_);
    for (std::uint32_t i = 0; i < index.count; ++i) {
        const auto [key, value] = table->entries[index.first + i];
        if (key.empty() || key.front() == '$') continue;
        if (const Value v = resolve(value, table, pathOf(dict), dict.depth_, dict.nesting_ + 1)) visit(f, key, v);
    }
}

Value Archive::item(const Value& array, std::uint64_t& at) {
    Table* table = tableOf(array);
    const std::uint64_t n = table->plist->size(array.object_);
    while (at < n && !ctx_.stopped())
        if (Value v = resolve(table->plist->item(array.object_, at++), table, pathOf(array), array.depth_,
                              array.nesting_ + 1))
            return v;
    return {};
}

// Counts the cues reachable from a reference cut at the depth limit, each object once per walk, so that the
// import can report them instead of losing them silently.
void Archive::countCutCues(Table& table, std::uint32_t start) {
    const BinaryPlist& plist = *table.plist;
    const auto count = table.objects.size();
    if (table.counted.empty()) table.counted.assign(count, false);
    std::vector<std::uint32_t> pending{start};
    std::vector<std::uint64_t> inside;
    while (!pending.empty() && !ctx_.stopped()) {
        const auto i = pending.back();
        pending.pop_back();
        if (table.counted[i]) continue;
        table.counted[i] = true;
        const std::uint64_t object = table.objects[i];
        if (!ctx_.charge(1)) return;
        if (plist.type(object) == Type::dictionary) {
            const std::uint64_t cls = table.find(table.index(object), "$class");
            if (cls != kNone)
                if (const auto ci = uidOf(table, cls); ci && *ci < count) {
                    const std::uint64_t entry = table.objects[*ci];
                    if (plist.type(entry) == Type::dictionary) {
                        const std::uint64_t name = table.find(table.index(entry), "$classname");
                        if (name != kNone && plist.type(name) == Type::text && endsWithCue(plist.text(name)))
                            ++ctx_.cutCues;
                    }
                }
        }
        inside.assign(1, object);
        while (!inside.empty()) {
            const std::uint64_t node = inside.back();
            inside.pop_back();
            if (!ctx_.charge(1)) return;
            if (const auto ref = uidOf(table, node)) {
                if (*ref < count && !table.counted[*ref]) pending.push_back(static_cast<std::uint32_t>(*ref));
                continue;
            }
            const Type type = plist.type(node);
            if (type == Type::array) {
                for (std::uint64_t k = 0; k < plist.size(node); ++k)
                    inside.push_back(plist.item(node, k));
            } else if (type == Type::dictionary) {
                const auto& index = table.index(node);
                for (std::uint32_t k = 0; k < index.count; ++k)
                    if (table.entries[index.first + k].first != "$class")
                        inside.push_back(table.entries[index.first + k].second);
            }
        }
    }
}

Value Archive::open(std::string_view bytes, int nesting) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return {};
    std::string binary;
    if (bytes.starts_with(kBinaryMagic)) {
        binary.assign(bytes);
    } else {
        if (!xmlNestingWithin(bytes, kMaxPlistNesting)) return {};
        auto converted = binaryOfXml(bytes);
        if (!converted) return {};
        binary = std::move(*converted);
    }
    const auto bound = parsedBytesBound(binary.size());
    BinaryPlist::Check check = BinaryPlist::Check::fits;
    auto plist = BinaryPlist::open(std::move(binary), kMaxPlistNesting, bound, check);
    if (check == BinaryPlist::Check::tooLarge) ctx_.overBudget = true;
    if (!plist) return {};
    // The top object: a dictionary with an "$objects" array and a "$top" dictionary holding "root".
    Table& table = tables_.emplace_back(std::move(plist));
    const BinaryPlist& list = *table.plist;
    const std::uint64_t top = list.top();
    if (list.type(top) != Type::dictionary) return {};
    const auto& topIndex = table.index(top);
    const std::uint64_t objects = table.find(topIndex, "$objects");
    const std::uint64_t header = table.find(topIndex, "$top");
    if (objects == kNone || list.type(objects) != Type::array || header == kNone || list.type(header) != Type::dictionary)
        return {};
    const std::uint64_t rootObject = table.find(table.index(header), "root");
    if (rootObject == kNone) return {};
    table.objects.reserve(list.size(objects));
    for (std::uint64_t i = 0; i < list.size(objects); ++i)
        table.objects.push_back(list.item(objects, i));
    ctx_.addTable(table.objects.size());
    Value value = resolve(rootObject, &table, nullptr, 0, nesting);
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

Value::Items::Items(const Value& array) : array_(array) {}

Value Value::Items::next() { return array_.isArray() ? array_.archive_->item(array_, at_) : Value{}; }

namespace {
const BinaryPlist& listOf(const void* table) { return *static_cast<const Table*>(table)->plist; }
} // namespace

std::optional<std::string_view> Value::text() const {
    if (kind_ != Kind::text) return std::nullopt;
    return listOf(table_).text(object_);
}

std::optional<bool> Value::boolean() const {
    if (kind_ != Kind::boolean) return std::nullopt;
    return listOf(table_).boolean(object_);
}

std::optional<double> Value::real() const {
    if (kind_ != Kind::real) return std::nullopt;
    return listOf(table_).real(object_);
}

std::optional<std::int64_t> Value::integer() const {
    if (kind_ != Kind::integer) return std::nullopt;
    return listOf(table_).integer(object_);
}

std::optional<std::string_view> Value::bytes() const {
    if (kind_ != Kind::bytes) return std::nullopt;
    return listOf(table_).data(object_);
}

std::optional<double> Value::date() const {
    if (kind_ != Kind::date) return std::nullopt;
    return listOf(table_).date(object_);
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

DecodeOutcome KeyedArchive::decode(std::string_view bytes, const ArchiveLimits& limits,
                                   const std::atomic<bool>* cancel) {
    auto archive = std::make_unique<Archive>(limits, cancel);
    Value root = archive->open(bytes, 0);
    if (archive->context().cancelled) return {std::nullopt, DecodeFailure::cancelled};
    if (archive->context().overBudget) return {std::nullopt, DecodeFailure::tooLarge};
    if (!root) return {std::nullopt, DecodeFailure::notArchive};
    archive->root = root;
    return {DecodedArchive(std::move(archive)), DecodeFailure::notArchive};
}

} // namespace qv::qlab
