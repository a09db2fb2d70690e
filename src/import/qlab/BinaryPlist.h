#pragma once
// A binary property list ("bplist00") read in place: its objects are found through the offset table and
// read from the bytes when asked for, and nothing is built. Every object the top object reaches is checked
// once, when the list is opened: its marker, its length, its references, how deep containers nest, that no
// container holds itself, and how large a tree a parser that copies shared objects would make of it (a
// file past that is refused, as such a parser would have to refuse it).
//
// Threads: any thread, one at a time; the list stays as opened.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv::qlab {

class BinaryPlist {
public:
    enum class Check {
        fits,
        tooDeep,   // containers nest past the depth limit
        tooLarge,  // a tree made of it would pass the size limit
        malformed, // not a binary property list, or one with an object that cannot be read
    };
    enum class Type { none, boolean, integer, real, date, data, text, uid, array, dictionary };

    /// Opens `bytes` (kept), checking what the top object reaches; nothing unless the check is `fits`.
    static std::unique_ptr<BinaryPlist> open(std::string bytes, int depthLimit, std::uint64_t sizeLimit, Check& check);

    std::uint64_t top() const { return top_; }
    std::uint64_t objectCount() const { return count_; }

    /// The object's kind; `none` for null, fill and anything unknown.
    Type type(std::uint64_t object) const;
    /// An array's items, a dictionary's entries, a text's or data item's length.
    std::uint64_t size(std::uint64_t object) const;
    /// An array's item `i`; a dictionary's key `i`, or its value `i` with `value`.
    std::uint64_t item(std::uint64_t object, std::uint64_t i, bool value = false) const;

    bool boolean(std::uint64_t object) const;
    /// Integers of more than eight bytes give their low eight; negative ones are two's complement.
    std::int64_t integer(std::uint64_t object) const;
    double real(std::uint64_t object) const;
    /// Seconds since 2001-01-01.
    double date(std::uint64_t object) const;
    std::string_view data(std::uint64_t object) const;
    /// UTF-8; a UTF-16 text is converted once and kept.
    std::string_view text(std::uint64_t object) const;
    std::uint64_t uid(std::uint64_t object) const;

private:
    struct Object {
        unsigned char marker = 0;
        std::uint64_t length = 0;  // the marker's count, or the integer after it
        std::size_t payload = 0;   // where what follows the marker (and the count) starts
    };
    explicit BinaryPlist(std::string bytes) : bytes_(std::move(bytes)) {}
    Check check(int depthLimit, std::uint64_t sizeLimit);
    bool readTrailer();
    std::uint64_t offsetOf(std::uint64_t object) const;
    bool parse(std::size_t at, Object& out) const;
    Object object(std::uint64_t index) const;
    std::uint64_t number(std::size_t at, std::size_t size) const;

    // The objects the check read, by index, as it read them: what every later question is answered from.
    struct Entry {
        std::uint32_t payload = 0, length = 0;
        unsigned char marker = 0xFF; // not read (no such marker exists)
    };

    std::string bytes_;
    std::vector<Entry> entries_;
    std::size_t trailer_ = 0, offsetSize_ = 0, refSize_ = 0, table_ = 0;
    std::uint64_t count_ = 0, top_ = 0;
    mutable std::unordered_map<std::uint64_t, std::string> utf8_; // UTF-16 texts, converted
};

} // namespace qv::qlab
