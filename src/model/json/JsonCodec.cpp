/*
 * Implements the parts of JSON decoding and encoding that need no template: errors, number, text
 * and date rules, and the reader and writer of record objects. Decoding hands a Path down the
 * calls and spells it out only on failure; encoding hands none down, so an EncodeError starts
 * without a path and gains a key or index at each level it passes on its way out. The date form,
 * the key index and the side-by-side mark are thread-local, so work given to another thread must
 * set up its own. Readers and writers each own a stretch at the end of a shared list, which makes
 * strict nesting necessary.
 */
#include "model/json/JsonCodec.h"

#include "platform/core/BoundedJson.h"
#include "platform/core/FanOut.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qv::json {

// Follows the parent links from the innermost step to the root, then spells the steps in reverse.
// A step with neither index nor key, such as a default root, adds nothing, so "groups", 2, "pages"
// gives "groups[2].pages".
std::string Path::string() const {
    std::vector<const Path*> chain;
    for (const Path* p = this; p; p = p->parent)
        chain.push_back(p);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Path* p = *it;
        if (p->index >= 0) {
            out += '[';
            out += std::to_string(p->index);
            out += ']';
        } else if (!p->key.empty()) {
            if (!out.empty()) out += '.';
            out += p->key;
        }
    }
    return out;
}

static std::string joinPath(const std::string& path, const std::string& message) {
    return path.empty() ? message : path + ": " + message;
}

// The base class is initialised first, so joinPath reads both strings before the members move them
// away.
DecodeError::DecodeError(std::string path, std::string message)
    : std::runtime_error(joinPath(path, message)), path_(std::move(path)), message_(std::move(message)) {}

EncodeError::EncodeError(std::string path, std::string message)
    : std::runtime_error(joinPath(path, message)), path_(std::move(path)), message_(std::move(message)) {}

// Builds a new error, since the text of what() is fixed at construction. No dot goes before an
// index: "[3].kind" under "items" becomes "items[3].kind", while "kind" under "item" becomes
// "item.kind".
EncodeError EncodeError::under(std::string_view key) const {
    std::string p(key);
    if (!path_.empty()) {
        if (path_[0] != '[') p += '.';
        p += path_;
    }
    return EncodeError(p, message_);
}

EncodeError EncodeError::underIndex(std::size_t index) const {
    std::string p = "[" + std::to_string(index) + "]";
    if (!path_.empty()) {
        if (path_[0] != '[') p += '.';
        p += path_;
    }
    return EncodeError(p, message_);
}

void failAt(const Path& path, std::string message) { throw DecodeError(path.string(), std::move(message)); }

const char* typeName(JsonView j) {
    if (j.is_null()) return "null";
    if (j.is_object()) return "an object";
    if (j.is_array()) return "an array";
    if (j.is_string()) return "a string";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number()) return "a number";
    return "an unknown value";
}

void failType(const Path& path, JsonView j, std::string_view expected) {
    failAt(path, "expected " + std::string(expected) + ", found " + typeName(j));
}

namespace {
// Every thread starts with ISO-8601, whatever the thread that gave it work has set.
thread_local DateStyle tDateStyle = DateStyle::iso8601;
}

DateStyle currentDateStyle() { return tDateStyle; }
ScopedDateStyle::ScopedDateStyle(DateStyle s) : previous_(tDateStyle) { tDateStyle = s; }
ScopedDateStyle::~ScopedDateStyle() { tDateStyle = previous_; }

double shortestFloat(float f) {
    char buf[32];
    // Without a format or precision, to_chars gives the shortest text that reads back to the same
    // float, but no terminator, which strtod needs. So 0.1f gives 0.1, where a plain widening
    // would give 0.10000000149011612.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

void Codec<double>::write(Writer& out, double v) {
    // JSON has no form for infinity or NaN. The path is empty because the callers add their key or
    // index as the error passes through them.
    if (!std::isfinite(v)) throw EncodeError("", "cannot write a non-finite number");
    out.number(v);
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t n;
        // `least` is the smallest code point that needs this many bytes. The bytes C0 80 decode to
        // 0, below 0x80, and are refused as overlong; E2 82 AC decode to 0x20AC, above 0x800, and
        // pass.
        char32_t c, least;
        if ((b0 >> 5) == 0x6) {
            n = 2, c = b0 & 0x1F, least = 0x80;
        } else if ((b0 >> 4) == 0xE) {
            n = 3, c = b0 & 0x0F, least = 0x800;
        } else if ((b0 >> 3) == 0x1E) {
            n = 4, c = b0 & 0x07, least = 0x10000;
        } else {
            // A continuation byte with no lead byte before it, or a byte of 0xF8 and above, ends
            // here.
            return false;
        }
        // Checked before the loop below, which would otherwise read past the end of a sequence cut
        // short.
        if (i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b >> 6) != 0x2) return false;
            c = (c << 6) | (b & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

void Codec<std::string>::write(Writer& out, const std::string& v) {
    if (!isValidUtf8(v)) throw EncodeError("", "cannot write text that is not UTF-8");
    out.string(v);
}

void Codec<float>::write(Writer& out, float v) {
    if (!std::isfinite(v)) throw EncodeError("", "cannot write a non-finite number");
    out.number(v);
}

Uuid Codec<Uuid>::decode(JsonView j, const Path& p) {
    if (!j.is_string()) failType(p, j, "a UUID string");
    if (auto u = Uuid::parse(j.text())) return *u;
    failAt(p, "not a UUID: \"" + j.get<std::string>() + "\"");
}

namespace {
// ISO-8601 text holds four-digit years: 0000-01-01T00:00:00Z up to the end of 9999. A date outside
// would be written as text that no reader takes back, so it is neither read nor written.
constexpr double kFirstWritableDate = -62167219200.0;    // 0000-01-01T00:00:00Z
constexpr double kPastLastWritableDate = 253402300800.0; // 10000-01-01T00:00:00Z
// The upper bound is excluded, so fractions of the last second of 9999 still pass. NaN fails both
// comparisons and counts as not writable.
bool isWritableDate(const Date& d) {
    return d.secondsSince1970 >= kFirstWritableDate && d.secondsSince1970 < kPastLastWritableDate;
}
} // namespace

Date Codec<Date>::decode(JsonView j, const Path& p) {
    Date d;
    if (currentDateStyle() == DateStyle::iso8601) {
        if (!j.is_string()) failType(p, j, "an ISO-8601 date text");
        auto parsed = Date::parseIso8601(j.text());
        if (!parsed) failAt(p, "not an ISO-8601 date: \"" + j.get<std::string>() + "\"");
        d = *parsed;
    } else {
        if (!j.is_number()) failType(p, j, "a date in seconds since 2001");
        d = Date::fromReferenceSeconds(j.get<double>());
    }
    // Tested after either form, so a number of seconds far out of range is refused just as a text
    // is.
    if (!isWritableDate(d)) failAt(p, "date " + j.dump() + " is outside the years 0000 to 9999");
    return d;
}

void Codec<Date>::write(Writer& out, const Date& v) {
    if (!std::isfinite(v.secondsSince1970)) throw EncodeError("", "cannot write a non-finite date");
    if (!isWritableDate(v)) throw EncodeError("", "cannot write a date outside the years 0000 to 9999");
    if (currentDateStyle() == DateStyle::referenceSeconds)
        out.number(v.referenceSeconds());
    else
        out.string(v.iso8601());
}

namespace {

using Member = ObjectReader::Member;

/// The first eight bytes of a key, the first the highest, as a number: keys whose numbers differ sort as
/// their numbers do.
std::uint64_t keyPrefix(const char* key, std::size_t size) {
    // A short key leaves the remaining bytes zero: "ab" becomes 0x6162000000000000. Equal numbers
    // don't prove equal keys, as with "position" and "positionX", so callers must compare the text
    // as well.
    std::uint64_t n = 0;
    if (size >= sizeof n)
        std::memcpy(&n, key, sizeof n);
    else if (size > 0)
        std::memcpy(&n, key, size);
    if constexpr (std::endian::native == std::endian::little) n = __builtin_bswap64(n);
    return n;
}

// Compares the text only when the prefixes tie. Both comparisons go by unsigned bytes, so they
// agree on one order.
bool memberBefore(const Member& a, const Member& b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : a.keyText() < b.keyText();
}

/// The index of the objects being read on this thread, each reader's stretch after its record's. Kept
/// for the next document; an object of very many keys does not leave its room behind.
thread_local std::vector<Member> tIndex;
constexpr std::size_t kIndexKept = 4096;
/// Objects of this many keys or fewer are looked through rather than indexed.
constexpr std::size_t kLookedThrough = 4;

} // namespace

ObjectReader::ObjectReader(JsonView j, const Path& path) : j_(j), path_(path) {
    if (!j.is_object()) failType(path, j, "an object");
    if (j.onTree() || j.size() <= kLookedThrough) return;
    // The keys sorted, each once with its last value, to be found by halves: a show's records are read
    // key by key in an order of their own, tens of keys each.
    std::vector<Member>& index = tIndex;
    indexed_ = true;
    // Kept as an offset, not a pointer, because readers made later append to the same vector and
    // may move it.
    first_ = index.size();
    bool sorted = true;
    // A key takes one tape word and its value starts at the next; past() then steps over the whole
    // value, however deeply nested. The end bound leaves out the object's closing word.
    for (std::size_t at = j.at_ + 1, end = j.past() - 1; at < end;) {
        const std::string_view key = j.at(at).text();
        const Member m{keyPrefix(key.data(), key.size()), key.data(), static_cast<std::uint32_t>(key.size()),
                       static_cast<std::uint32_t>(at + 1)};
        // An equal key also clears the flag, so duplicates always reach the clean-up below.
        if (index.size() > first_ && !memberBefore(index.back(), m)) sorted = false;
        index.push_back(m);
        at = j.at(at + 1).past();
    }
    const auto begin = index.begin() + static_cast<std::ptrdiff_t>(first_);
    if (!sorted) {
        // Stability keeps equal keys in document order, so the last of each run is the latest
        // value: a=1, b=2, a=3 sorts to a=1, a=3, b=2 and is cut to a=3, b=2.
        std::stable_sort(begin, index.end(), memberBefore);
        // Of a key given twice, the later value.
        auto kept = begin;
        for (auto it = begin; it != index.end(); ++it)
            if (std::next(it) == index.end() || memberBefore(*it, *std::next(it))) *kept++ = *it;
        index.erase(kept, index.end());
    }
    count_ = index.size() - first_;
}

ObjectReader::~ObjectReader() {
    if (!indexed_) return;
    std::vector<Member>& index = tIndex;
    // Cuts everything from this reader's start, which is right only if the readers made after it
    // on this thread are already gone.
    index.erase(index.begin() + static_cast<std::ptrdiff_t>(first_), index.end());
    if (first_ == 0 && index.capacity() > kIndexKept) index = {};
}

// Valid only until another reader adds to the index, so it is fetched afresh for each use.
const Member* ObjectReader::indexBegin() const { return tIndex.data() + first_; }

std::optional<JsonView> ObjectReader::member(std::string_view key) const {
    if (!indexed_) return j_.find(key);
    const std::uint64_t prefix = keyPrefix(key.data(), key.size());
    const Member* begin = indexBegin();
    const Member* end = begin + count_;
    // The predicate must follow the same order as memberBefore, or the halving search would miss
    // keys that are there.
    const Member* at = std::partition_point(
        begin, end, [&](const Member& m) { return m.prefix != prefix ? m.prefix < prefix : m.keyText() < key; });
    // The search stops at the first entry not before `key`, which may be the end or a different
    // key.
    if (at == end || at->prefix != prefix || at->keyText() != key) return std::nullopt;
    return j_.at(at->at);
}

namespace {
/// An array of this many tape words or more (a few megabytes of text) is worth the threads.
constexpr std::size_t kSideBySideWords = std::size_t(1) << 18;
// Set while this thread decodes elements of a split array, so that large arrays inside them are
// decoded in sequence instead of starting more threads.
thread_local bool tSideBySide = false;
} // namespace

bool decodedSideBySide(JsonView array) {
    return !tSideBySide && array.tapeWords() >= kSideBySideWords && array.size() >= 2;
}

void decodeSideBySide(std::size_t count, const std::function<void(std::size_t)>& one) {
    // Read here, on the calling thread, because the workers would see their own thread's form.
    const DateStyle dates = currentDateStyle();
    // One slot per element: each thread writes only the slots of the indices it took, so no lock
    // is needed.
    std::vector<std::exception_ptr> failed(count);
    std::atomic<std::size_t> next{0};
    // hardware_concurrency() may return 0, hence the floor of 1. With 16 cores, 3 elements get 3
    // threads and 40 get 8.
    const std::size_t threads = std::min<std::size_t>({count, std::max(1u, std::thread::hardware_concurrency()), 8});
    fanOut(threads, [&](std::size_t) {
        const ScopedDateStyle style(dates);
        const bool outer = tSideBySide;
        tSideBySide = true;
        // The shared counter gives each index to one thread, and a thread with quick elements
        // simply takes more of them.
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                one(i);
            } catch (...) {
                // Kept rather than thrown, so the remaining elements still run and the choice of
                // error doesn't depend on timing.
                failed[i] = std::current_exception();
            }
        }
        tSideBySide = outer;
    });
    // Goes by index, not by time: if element 7 fails before element 3, the error of element 3 is
    // thrown.
    for (const auto& f : failed)
        if (f) std::rethrow_exception(f);
}

void ObjectWriter::end() {
    // The text was written field by field in set(), so only the list of fields needs clearing.
    if (streaming_) {
        out_.dropFields(first_);
        out_.endObject();
        return;
    }
    // The bounds are fixed before any value is written, so fields that nested objects add behind
    // them are not taken for this object's own. Given b then a from position 0, the sorted copies
    // land at 2 and 3, and the loop runs from 2 to 4.
    std::size_t from = first_, to = out_.fieldCount();
    if (const auto* order = out_.sortedOrder(first_)) {
        // The fields in key order after the given ones: the values below add fields of their own.
        for (const auto i : *order)
            out_.addField(out_.field(first_ + i));
        from = to;
        to = out_.fieldCount();
    }
    for (std::size_t i = from; i < to; ++i) {
        // A copy, since writing the value can add to the list this field is in.
        const Writer::Field f = out_.field(i);
        out_.plainKey(f.key);
        try {
            f.write(out_, f.value);
        } catch (const EncodeError& e) {
            throw e.under(f.key);
        }
    }
    // Removes the given fields and their sorted copies together, leaving the list as the enclosing
    // writer had it.
    out_.dropFields(first_);
    out_.endObject();
}

std::optional<Json> parse(std::string_view text, std::string* error) { return parseBoundedJson(text, error); }

// The replace handler puts U+FFFD in place of invalid UTF-8, where the library's default would
// throw.
std::string dumpPretty(const Json& j) { return j.dump(2, ' ', false, Json::error_handler_t::replace); }
std::string dumpCompact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

} // namespace qv::json
