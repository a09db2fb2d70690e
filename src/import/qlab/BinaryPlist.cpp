/*
 * Reads a binary property list in place: the bytes stay in one string and objects are looked up by
 * their index in the offset table. Opening reads the trailer, then walks everything reachable from
 * the top object once, proving references, bounds, depth and expanded size, and records each
 * object's marker, length and payload. The accessors rely on that record and repeat neither the
 * bounds checks nor the type checks, so a caller asks for an object's type before choosing one.
 * Text held as UTF-16 is converted on first request and kept; other text and data are views into
 * the bytes.
 */
#include "import/qlab/BinaryPlist.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace qv::qlab {

namespace {

constexpr std::string_view kMagic = "bplist00";
constexpr std::size_t kTrailerBytes = 32;
// What a parser's tree takes for one value, besides its text or bytes.
constexpr std::uint64_t kTreeNodeBytes = 96;

// Expects a code point that is no surrogate, which text() sees to. U+20AC, for example, takes the
// three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

// The result is null unless `check` comes back as fits, so no caller ever holds a list whose
// references or lengths are unproven.
std::unique_ptr<BinaryPlist> BinaryPlist::open(std::string bytes, int depthLimit, std::uint64_t sizeLimit, Check& check) {
    std::unique_ptr<BinaryPlist> plist(new BinaryPlist(std::move(bytes)));
    check = plist->readTrailer() ? plist->check(depthLimit, sizeLimit) : Check::malformed;
    if (check != Check::fits) plist.reset();
    return plist;
}

// Does no bounds check: the caller must already know that `size` bytes from `at` lie inside the
// list.
std::uint64_t BinaryPlist::number(std::size_t at, std::size_t size) const {
    // Big-endian; references and offsets are one, two or four bytes in every list of any size.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + at);
    switch (size) {
    case 1: return p[0];
    case 2: return std::uint64_t(p[0]) << 8 | p[1];
    case 4: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return __builtin_bswap32(v);
    }
    case 8: {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return __builtin_bswap64(v);
    }
    // Widths such as 3 or 5 bytes, which the trailer may declare for offsets and references, are
    // put together byte by byte.
    default: {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < size; ++i)
            v = (v << 8) | p[i];
        return v;
    }
    }
}

bool BinaryPlist::readTrailer() {
    if (bytes_.size() < kMagic.size() + kTrailerBytes || !std::string_view(bytes_).starts_with(kMagic)) return false;
    trailer_ = bytes_.size() - kTrailerBytes;
    offsetSize_ = static_cast<unsigned char>(bytes_[trailer_ + 6]);
    refSize_ = static_cast<unsigned char>(bytes_[trailer_ + 7]);
    count_ = number(trailer_ + 8, 8);
    top_ = number(trailer_ + 16, 8);
    // Clamped before the cast so that a huge offset cannot be truncated into a plausible one; a
    // clamped value equals trailer_ and is refused below.
    table_ = static_cast<std::size_t>(std::min<std::uint64_t>(number(trailer_ + 24, 8), trailer_));
    // The order matters: offsetSize_ is known to be non-zero before it divides. Dividing the room
    // also avoids the overflow that count_ * offsetSize_ could have: 100 bytes of table with
    // 2-byte offsets allow at most 50 objects.
    return offsetSize_ >= 1 && offsetSize_ <= 8 && refSize_ >= 1 && refSize_ <= 8 && top_ < count_ &&
           table_ >= kMagic.size() && table_ < trailer_ && count_ <= (trailer_ - table_) / offsetSize_;
}

std::uint64_t BinaryPlist::offsetOf(std::uint64_t object) const {
    return number(table_ + static_cast<std::size_t>(object) * offsetSize_, offsetSize_);
}

// The marker at `at`, its count (the low nibble, or the integer object after it) and where its payload
// starts; false when they do not lie inside the objects.
bool BinaryPlist::parse(std::size_t at, Object& out) const {
    // The offset comes straight from the table and may be any number, so it is checked before a
    // byte is read.
    if (at < kMagic.size() || at >= table_) return false;
    out.marker = static_cast<unsigned char>(bytes_[at]);
    out.length = out.marker & 0x0F;
    out.payload = at + 1;
    const unsigned type = out.marker >> 4;
    const bool counted = type == 0x4 || type == 0x5 || type == 0x6 || type == 0x7 || type == 0xA || type == 0xC ||
                         type == 0xD;
    // A low nibble of 15 means the count follows as an integer object. Bytes 5F 10 14 give length
    // 20, with the payload three bytes after the marker.
    if (counted && out.length == 0x0F) {
        if (out.payload >= table_) return false;
        const auto intMarker = static_cast<unsigned char>(bytes_[out.payload]);
        if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3) return false;
        const std::size_t size = std::size_t(1) << (intMarker & 0x0F);
        if (out.payload + 1 + size > table_) return false;
        out.length = number(out.payload + 1, size);
        out.payload += 1 + size;
    }
    // Cannot wrap, as the payload is at most table_ here. The cases below divide the room instead
    // of multiplying the length, which could overflow.
    const std::uint64_t room = table_ - out.payload;
    switch (type) {
    case 0x0: return out.marker == 0x00 || out.marker == 0x08 || out.marker == 0x09 || out.marker == 0x0F;
    case 0x1: return out.length <= 4 && (std::uint64_t(1) << out.length) <= room;
    case 0x2: return (out.length == 2 || out.length == 3) && (std::uint64_t(1) << out.length) <= room;
    case 0x3: return out.marker == 0x33 && room >= 8;
    case 0x4:
    case 0x5:
    case 0x7: return out.length <= room;
    case 0x6: return out.length <= room / 2;
    case 0x8: return out.length + 1 <= room;
    case 0xA:
    case 0xC: return out.length <= room / refSize_;
    case 0xD: return out.length <= room / refSize_ / 2;
    default: return false;
    }
}

// The 0xFF marker stands for an entry the walk did not fill; parse() accepts no marker of that
// type, so it cannot clash with a real object.
BinaryPlist::Object BinaryPlist::object(std::uint64_t index) const {
    if (index >= entries_.size() || entries_[index].marker == 0xFF) return Object{};
    const Entry& e = entries_[index];
    return Object{e.marker, e.length, e.payload};
}

BinaryPlist::Check BinaryPlist::check(int depthLimit, std::uint64_t sizeLimit) {
    // Depth-first with a stack of its own; each object is read, and its depth and tree size found, once.
    std::vector<std::int32_t> depth(count_, -1); // -1 not seen, -2 on the current path
    // Sizes are those of the expanded tree, so a shared object counts at each reference. A 10-byte
    // string takes 96 + 11 = 107, and an array naming it twice takes 96 + 107 + 107 = 310. This
    // stops a small list from unfolding into a huge one.
    std::vector<std::uint64_t> size(count_, 0);
    struct Frame {
        std::uint64_t object;
        Object o;
        std::uint64_t refs, next;
        std::int32_t deepest;
        std::uint64_t size;
    };
    std::vector<Frame> stack;
    // Every object lies in the bytes before the offset table, so its payload and length fit 32 bits.
    if (table_ > std::numeric_limits<std::uint32_t>::max()) return Check::malformed;
    entries_.assign(count_, Entry{});
    // Needs an index below count_. The push may move the stack, so a reference to a frame must not
    // be used after this call.
    const auto enter = [&](std::uint64_t index) {
        Frame f{index, {}, 0, 0, 0, kTreeNodeBytes};
        if (!parse(static_cast<std::size_t>(offsetOf(index)), f.o)) return false;
        entries_[index] = Entry{static_cast<std::uint32_t>(f.o.payload), static_cast<std::uint32_t>(f.o.length), f.o.marker};
        switch (f.o.marker >> 4) {
        case 0x4:
        case 0x5:
        case 0x7: f.size += f.o.length + 1; break;
        // The length counts UTF-16 units, and one unit becomes at most three bytes of UTF-8; a
        // surrogate pair needs four for its two.
        case 0x6: f.size += f.o.length * 3 + 1; break; // held as UTF-8
        case 0xA:
        case 0xC: f.refs = f.o.length; break;
        case 0xD: f.refs = f.o.length * 2; break; // keys, then values
        default: break;
        }
        depth[index] = -2;
        stack.push_back(f);
        return true;
    };
    if (!enter(top_)) return Check::malformed;
    while (!stack.empty()) {
        if (static_cast<int>(stack.size()) > depthLimit) return Check::tooDeep;
        auto& f = stack.back();
        // Tested before each further child is added and before a frame is finished, so every
        // stored size is within the limit and sums do not run away.
        if (f.size > sizeLimit) return Check::tooLarge;
        if (f.next == f.refs) {
            depth[f.object] = f.deepest + 1;
            size[f.object] = f.size;
            // Copied out because the pop ends the frame that `f` refers to. A leaf has depth 1,
            // and a container one more than its deepest child.
            const auto d = depth[f.object];
            const auto s = f.size;
            stack.pop_back();
            if (!stack.empty()) {
                stack.back().deepest = std::max(stack.back().deepest, d);
                stack.back().size += s;
            }
            continue;
        }
        const auto child = number(f.o.payload + static_cast<std::size_t>(f.next) * refSize_, refSize_);
        const bool key = (f.o.marker >> 4) == 0xD && f.next < f.o.length;
        // Advanced before the child is entered, so the walk resumes at the next reference when
        // this frame is on top again.
        ++f.next;
        // A reference out of the table, or to a container on the way here, makes no tree at all.
        if (child >= count_ || depth[child] == -2) return Check::malformed;
        // Checked ahead of the shortcut for finished objects, since an object first met as a value
        // may be used as a key later. Every key of an accepted dictionary is therefore text.
        if (key) {
            Object k;
            if (!parse(static_cast<std::size_t>(offsetOf(child)), k)) return Check::malformed;
            const unsigned keyType = k.marker >> 4;
            if (keyType != 0x5 && keyType != 0x6 && keyType != 0x7) return Check::malformed;
        }
        if (depth[child] >= 0) {
            f.deepest = std::max(f.deepest, depth[child]);
            f.size += size[child];
            // A finished child is not walked again, so its known depth is added to the current
            // path: at stack size 3, a child of depth 2 reaches level 5.
            if (static_cast<int>(stack.size()) + depth[child] > depthLimit) return Check::tooDeep;
            continue;
        }
        if (!enter(child)) return Check::malformed;
    }
    return Check::fits;
}

BinaryPlist::Type BinaryPlist::type(std::uint64_t index) const {
    const Object o = object(index);
    switch (o.marker >> 4) {
    case 0x0: return o.marker == 0x08 || o.marker == 0x09 ? Type::boolean : Type::none;
    case 0x1: return Type::integer;
    case 0x2: return Type::real;
    case 0x3: return Type::date;
    case 0x4: return Type::data;
    case 0x5:
    case 0x6:
    case 0x7: return Type::text;
    case 0x8: return Type::uid;
    case 0xA:
    case 0xC: return Type::array;
    case 0xD: return Type::dictionary;
    default: return Type::none;
    }
}

std::uint64_t BinaryPlist::size(std::uint64_t index) const { return object(index).length; }

// Needs `i` below size(index) and an array or dictionary. A dictionary stores all its keys before
// its values, so with three entries the value of entry 1 is reference 3 + 1 = 4.
std::uint64_t BinaryPlist::item(std::uint64_t index, std::uint64_t i, bool value) const {
    const Object o = object(index);
    const std::uint64_t at = value ? o.length + i : i;
    return number(o.payload + static_cast<std::size_t>(at) * refSize_, refSize_);
}

bool BinaryPlist::boolean(std::uint64_t index) const { return object(index).marker == 0x09; }

// The low nibble is the power of two of the width. Narrower integers are not sign-extended: a
// single byte FF reads as 255, and only widths of eight bytes or more can come out negative.
std::int64_t BinaryPlist::integer(std::uint64_t index) const {
    const Object o = object(index);
    const std::size_t size = std::size_t(1) << o.length;
    // Sixteen bytes hold a number that eight do not: its low eight bytes are taken.
    return static_cast<std::int64_t>(size > 8 ? number(o.payload + size - 8, 8) : number(o.payload, size));
}

// Four-byte reals are widened from float; parse() let through no width but four and eight.
double BinaryPlist::real(std::uint64_t index) const {
    const Object o = object(index);
    if (o.length == 2) return double(std::bit_cast<float>(static_cast<std::uint32_t>(number(o.payload, 4))));
    return std::bit_cast<double>(number(o.payload, 8));
}

double BinaryPlist::date(std::uint64_t index) const { return std::bit_cast<double>(number(object(index).payload, 8)); }

std::string_view BinaryPlist::data(std::uint64_t index) const {
    const Object o = object(index);
    return std::string_view(bytes_).substr(o.payload, static_cast<std::size_t>(o.length));
}

// Although const, this fills utf8_ on the first request for a UTF-16 string, and the view returned
// then points into that cache instead of the list's bytes.
std::string_view BinaryPlist::text(std::uint64_t index) const {
    const Object o = object(index);
    if ((o.marker >> 4) != 0x6) return std::string_view(bytes_).substr(o.payload, static_cast<std::size_t>(o.length));
    auto [it, added] = utf8_.try_emplace(index);
    if (added) {
        // Big-endian UTF-16, its pairs joined; a lone surrogate becomes U+FFFD.
        std::string& out = it->second;
        const auto unit = [&](std::uint64_t i) { return char32_t(number(o.payload + static_cast<std::size_t>(i) * 2, 2)); };
        for (std::uint64_t i = 0; i < o.length; ++i) {
            char32_t c = unit(i);
            // A high half followed by a low half is joined, and ++i consumes the second unit: D83D
            // DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < o.length && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (unit(++i) - 0xDC00);
            else if (c >= 0xD800 && c < 0xE000)
                c = 0xFFFD;
            appendUtf8(out, c);
        }
    }
    return it->second;
}

// Here the low nibble is the byte count less one, unlike an integer's power of two. Beyond eight
// bytes only the low eight are taken.
std::uint64_t BinaryPlist::uid(std::uint64_t index) const {
    const Object o = object(index);
    const std::size_t size = static_cast<std::size_t>(o.length + 1);
    return size > 8 ? number(o.payload + size - 8, 8) : number(o.payload, size);
}

} // namespace qv::qlab
