#include "model/json/JsonWriter.h"

#include "platform/core/HugePages.h"

#include <nlohmann/detail/conversions/to_chars.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace qv::json {

namespace {

// A line break and the indentation after it are copied from here, in runs of this many blanks at most.
constexpr std::size_t kIndentRun = 256;
constexpr std::array<char, kIndentRun + 1> kBreakAndBlanks = [] {
    std::array<char, kIndentRun + 1> t{};
    t.fill(' ');
    t[0] = '\n';
    return t;
}();
// A line break and up to 62 blanks (31 levels) go down as one fixed-size move of this many bytes.
constexpr std::size_t kShortBreak = 64;
// The buffer is zero-filled (by the string) this much ahead of the writing, no more: a large reservation
// is not touched before it is written.
constexpr std::size_t kFillAhead = std::size_t(64) << 10;
// A reservation this large (a show of a few thousand pads) asks for huge pages.
constexpr std::size_t kHugeFrom = std::size_t(8) << 20;

// Which bytes of a string need an escape.
constexpr std::array<bool, 256> kNeedsEscape = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] = needsEscape(static_cast<char>(c));
    return t;
}();

// How many bytes from `p` on need no escape: eight at a time while none of them does.
std::size_t plainRun(const unsigned char* p, std::size_t n) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        const std::uint64_t quote = x ^ (ones * '"'), backslash = x ^ (ones * '\\');
        // Exact tests for a byte below 0x20 and for a zero byte (the quote or the backslash).
        const std::uint64_t hit =
            ((x - ones * 0x20) & ~x) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash);
        if (hit & highs) break;
    }
    // The last bytes as one word too, overlapping the ones already seen.
    if (i + 8 > n && i < n && n >= 8) {
        std::uint64_t x;
        std::memcpy(&x, p + n - 8, 8);
        const std::uint64_t quote = x ^ (ones * '"'), backslash = x ^ (ones * '\\');
        const std::uint64_t hit =
            ((x - ones * 0x20) & ~x) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash);
        if (!(hit & highs)) return n;
    }
    while (i < n && !kNeedsEscape[p[i]])
        ++i;
    return i;
}

// Copies a short text (a key, a number, a UUID) in fixed-size moves the compiler puts inline, instead of a
// library call each; a long one with memcpy.
char* copyText(char* to, const char* from, std::size_t n) {
    if (n >= 16) {
        if (n > 64) {
            std::memcpy(to, from, n);
            return to + n;
        }
        for (std::size_t i = 0; i + 16 < n; i += 16)
            std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = from[i];
    }
    return to + n;
}

} // namespace

// The order of the keys of the records of one document: a document of many pads sorts the keys of one
// pad's record once, and every later pad giving the same keys takes that order. A hint, checked each time.
class Writer::OrderCache {
public:
    const std::vector<std::uint32_t>* find(const Field* fields, std::size_t n) {
        Slot& s = slots_[slotOf(fields, n)];
        if (s.keys.size() != n) return nullptr;
        for (std::size_t i = 0; i < n; ++i)
            if (s.keys[i] != fields[i].key.data()) return nullptr;
        return &s.order;
    }
    void store(const Field* fields, std::size_t n, const std::vector<std::uint32_t>& order) {
        Slot& s = slots_[slotOf(fields, n)];
        s.keys.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            s.keys[i] = fields[i].key.data();
        s.order = order;
    }

private:
    static constexpr std::size_t kSlots = 64;
    struct Slot {
        std::vector<const char*> keys;
        std::vector<std::uint32_t> order;
    };
    static std::size_t slotOf(const Field* fields, std::size_t n) {
        std::uint64_t h = n;
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ reinterpret_cast<std::uintptr_t>(fields[i].key.data())) * 0x100000001B3ull;
        return static_cast<std::size_t>(h >> 58) % kSlots;
    }
    std::array<Slot, kSlots> slots_;
};

// The texts of numbers written lately: a show holds the same few gains, times and defaults thousands of
// times, and the shortest form of a number is its costliest part.
constexpr std::size_t kLongestNumber = 24; // "-1.2345678901234567e-308"

struct Writer::NumberSlot {
    std::uint64_t bits = 0;
    std::uint8_t length = 0; // 0: empty
    char text[kLongestNumber];
};

struct Writer::NumberCache {
    static constexpr std::size_t kSlots = 1024;
    std::array<NumberSlot, kSlots> floats, doubles;
};

Writer::Writer(Style style) : style_(style), at_(own_.data()), end_(own_.data()) {}

Writer::Writer(Style style, TextBuffer& into)
    : style_(style), buffer_(&into.bytes_), into_(&into), at_(into.bytes_.data()),
      end_(into.bytes_.data() + into.bytes_.size()) {
    into.length_ = 0;
}

Writer::~Writer() = default;

void Writer::expect(std::size_t bytes) {
    std::string& b = *buffer_;
    const std::size_t used = static_cast<std::size_t>(at_ - b.data());
    // Kept memory several times what this document expects (the one before was a far larger show) goes
    // back before it would be kept again.
    if (into_ && used == 0 && b.capacity() > std::max(4 * bytes, kHugeFrom)) {
        std::string().swap(b);
        at_ = end_ = b.data();
    }
    if (used + bytes <= b.capacity()) return;
    b.resize(used); // the bytes past the text are not copied along
    b.reserve(used + bytes);
    if (b.capacity() >= kHugeFrom) preferHugePages(b.data(), b.capacity());
    at_ = b.data() + used;
    end_ = b.data() + b.size();
}

void Writer::grow(std::size_t n) {
    std::string& b = *buffer_;
    const std::size_t used = static_cast<std::size_t>(at_ - b.data());
    const std::size_t need = used + n;
    if (need > b.capacity()) {
        b.resize(used);
        b.reserve(std::max(need, b.capacity() / 2 * 3));
        if (b.capacity() >= kHugeFrom) preferHugePages(b.data(), b.capacity());
    }
    b.resize(std::min(b.capacity(), std::max(need, used + kFillAhead)));
    at_ = b.data() + used;
    end_ = b.data() + b.size();
}

void Writer::put(const char* s, std::size_t n) {
    reserveMore(n);
    at_ = copyText(at_, s, n);
}

void Writer::indent(std::size_t depth) {
    std::size_t blanks = depth * 2;
    if (blanks < kShortBreak) {
        // The blanks past the indentation are written over next.
        reserveMore(kShortBreak);
        std::memcpy(at_, kBreakAndBlanks.data(), kShortBreak);
        at_ += blanks + 1;
        return;
    }
    reserveMore(blanks + 1);
    if (blanks <= kIndentRun) {
        std::memcpy(at_, kBreakAndBlanks.data(), blanks + 1);
        at_ += blanks + 1;
        return;
    }
    put('\n');
    while (blanks > 0) {
        const std::size_t run = std::min(blanks, kIndentRun);
        std::memcpy(at_, kBreakAndBlanks.data() + 1, run);
        at_ += run;
        blanks -= run;
    }
}

void Writer::separator() {
    Container& c = open_.back();
    if (!c.empty) {
        reserveMore(1);
        put(',');
    }
    c.empty = false;
    if (style_ == Style::pretty) indent(open_.size());
}

void Writer::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!open_.empty()) separator();
}

void Writer::beginObject() {
    beforeValue();
    reserveMore(1);
    put('{');
    open_.push_back({false, true});
}

void Writer::beginArray() {
    beforeValue();
    reserveMore(1);
    put('[');
    open_.push_back({true, true});
}

void Writer::endObject() {
    const bool empty = open_.back().empty;
    open_.pop_back();
    if (!empty && style_ == Style::pretty) indent(open_.size());
    reserveMore(1);
    put('}');
}

void Writer::endArray() {
    const bool empty = open_.back().empty;
    open_.pop_back();
    if (!empty && style_ == Style::pretty) indent(open_.size());
    reserveMore(1);
    put(']');
}

void Writer::key(std::string_view k) {
    const auto* text = reinterpret_cast<const unsigned char*>(k.data());
    if (plainRun(text, k.size()) == k.size()) return plainKey(k);
    separator();
    afterKey_ = true;
    quoted(k);
    reserveMore(2);
    put(':');
    if (style_ == Style::pretty) put(' ');
}

void Writer::plainKey(std::string_view k) {
    separator();
    afterKey_ = true;
    // Put down in one go, through a local pointer: a store through the buffer's pointer could be a store
    // into the writer, which would have the compiler read its members again after every byte.
    const bool pretty = style_ == Style::pretty;
    reserveMore(k.size() + 4);
    char* p = at_;
    *p++ = '"';
    p = copyText(p, k.data(), k.size());
    p[0] = '"';
    p[1] = ':';
    p[2] = ' ';
    at_ = p + (pretty ? 3 : 2);
}

void Writer::boolean(bool v) {
    beforeValue();
    if (v)
        put("true", 4);
    else
        put("false", 5);
}

void Writer::integer(std::int64_t v) {
    beforeValue();
    reserveMore(24);
    at_ = std::to_chars(at_, end_, v).ptr;
}

void Writer::unsignedInteger(std::uint64_t v) {
    beforeValue();
    reserveMore(24);
    at_ = std::to_chars(at_, end_, v).ptr;
}

void Writer::shortestDouble(double v) {
    reserveMore(kLongestNumber + 8);
    // The library's own shortest form, so that a number reads as its dump of the same double would.
    at_ = ::nlohmann::detail::to_chars(at_, end_, v);
}

Writer::NumberSlot* Writer::numberSlots(bool isFloat, std::uint64_t bits) {
    // A document of a few numbers asks for no cache.
    if (!numbers_) {
        if (++uncachedNumbers_ < kNumbersBeforeCache) return nullptr;
        numbers_ = std::make_unique<NumberCache>();
    }
    auto& table = isFloat ? numbers_->floats : numbers_->doubles;
    constexpr std::size_t pairs = NumberCache::kSlots / 2;
    return &table[2 * (static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 55) % pairs)];
}

template <class Compute> void Writer::cachedNumber(bool isFloat, std::uint64_t bits, Compute&& compute) {
    beforeValue();
    // Two slots a hash: two numbers that hash alike, which a show may give by turns thousands of times
    // (a default gain and a threshold), are both kept; the newest comes first.
    NumberSlot* slots = numberSlots(isFloat, bits);
    if (slots)
        for (int i = 0; i < 2; ++i)
            if (slots[i].length && slots[i].bits == bits) {
                put(slots[i].text, slots[i].length);
                return;
            }
    reserveMore(kLongestNumber + 8);
    const char* start = at_;
    compute();
    const auto length = static_cast<std::size_t>(at_ - start);
    if (slots && length <= kLongestNumber) {
        slots[1] = slots[0];
        slots[0].bits = bits;
        slots[0].length = static_cast<std::uint8_t>(length);
        std::memcpy(slots[0].text, start, length);
    }
}

void Writer::number(double v) {
    cachedNumber(false, std::bit_cast<std::uint64_t>(v), [&] { shortestDouble(v); });
}

void Writer::number(float v) {
    cachedNumber(true, std::bit_cast<std::uint32_t>(v), [&] {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits - 1, v).ptr;
        *end = '\0';
        shortestDouble(std::strtod(digits, nullptr));
    });
}

void Writer::string(std::string_view v) {
    beforeValue();
    quoted(v);
}

void Writer::plainString(std::string_view v) {
    beforeValue();
    reserveMore(v.size() + 2);
    char* p = at_;
    *p++ = '"';
    p = copyText(p, v.data(), v.size());
    *p++ = '"';
    at_ = p;
}

void Writer::quoted(std::string_view v) {
    reserveMore(v.size() + 2);
    put('"');
    const auto* p = reinterpret_cast<const unsigned char*>(v.data());
    const auto* const end = p + v.size();
    while (p < end) {
        const auto* run = p;
        p += plainRun(p, static_cast<std::size_t>(end - p));
        const auto n = static_cast<std::size_t>(p - run);
        reserveMore(n + 8);
        at_ = copyText(at_, reinterpret_cast<const char*>(run), n);
        if (p == end) break;
        const unsigned char c = *p++;
        put('\\');
        switch (c) {
        case '"': put('"'); break;
        case '\\': put('\\'); break;
        case '\b': put('b'); break;
        case '\t': put('t'); break;
        case '\n': put('n'); break;
        case '\f': put('f'); break;
        case '\r': put('r'); break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            put("u00", 3);
            put(hex[c >> 4]);
            put(hex[c & 0x0F]);
        }
        }
    }
    reserveMore(1);
    put('"');
}

std::string Writer::take() {
    own_.resize(static_cast<std::size_t>(at_ - own_.data()));
    std::string text = std::move(own_);
    own_.clear();
    at_ = end_ = own_.data();
    open_.clear();
    afterKey_ = false;
    return text;
}

void Writer::finish() {
    if (into_) into_->length_ = written();
}

void Writer::growFields() {
    const std::size_t capacity = std::max<std::size_t>(64, fieldCapacity_ * 2);
    auto grown = std::make_unique<Field[]>(capacity);
    std::copy_n(fields_.get(), fieldCount_, grown.get());
    fields_ = std::move(grown);
    fieldCapacity_ = capacity;
}

const std::vector<std::uint32_t>* Writer::sortedOrder(std::size_t from) {
    const Field* f = fields_.get() + from;
    const std::size_t n = fieldCount_ - from;
    bool sorted = true;
    for (std::size_t i = 1; i < n && sorted; ++i)
        sorted = keyBefore(f[i - 1].key, f[i].key);
    if (sorted) return nullptr;
    if (!orders_) orders_ = std::make_unique<OrderCache>();
    if (const auto* cached = orders_->find(f, n)) {
        bool holds = true;
        for (std::size_t i = 1; i < n && holds; ++i)
            holds = keyBefore(f[(*cached)[i - 1]].key, f[(*cached)[i]].key);
        if (holds) return cached;
    }
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), 0u);
    // Equal keys stay in the order given, and only the last of them is written, as an assignment would.
    std::stable_sort(order_.begin(), order_.end(),
                     [f](std::uint32_t a, std::uint32_t b) { return keyBefore(f[a].key, f[b].key); });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 1 < n && f[order_[i]].key == f[order_[i + 1]].key) continue;
        order_[kept++] = order_[i];
    }
    order_.resize(kept);
    if (kept == n) orders_->store(f, n, order_);
    return &order_;
}

} // namespace qv::json
