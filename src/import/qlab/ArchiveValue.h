#pragma once
// A value of a keyed archive as the cue reader sees it: a dictionary, an array, a text, a number that keeps
// its kind, bytes or a date, with every object reference already followed. It is a view of the property
// list read in place (BinaryPlist.h): following a reference, unwrapping an archived string, array,
// dictionary or data item, or unpacking an archive nested in data happens when the value is asked for, and
// nothing is copied. There is no null: a missing item, "$null", a reference out of the table, back along the path or
// past the depth limit are all simply absent, and absent items are left out of their arrays.
//
// Values point into the DecodedArchive they came from (KeyedArchive.h) and must not outlive it. Reading
// moves the archive's walk on (its bounds and cancel), so one archive is read on one thread at a time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qv::qlab {

class Archive;

class Value {
public:
    enum class Kind { none, dictionary, array, text, boolean, real, integer, bytes, date };

    Value() = default;
    Kind kind() const { return kind_; }
    explicit operator bool() const { return kind_ != Kind::none; }
    bool isDictionary() const { return kind_ == Kind::dictionary; }
    bool isArray() const { return kind_ == Kind::array; }

    /// A dictionary's value under `key` ("$classname": an archived object's class); absent when the key is
    /// not there or this is no dictionary. Where a key is there twice, the later value is the one found.
    Value find(std::string_view key) const;
    bool contains(std::string_view key) const { return bool(find(key)); }
    /// A dictionary's entries or an array's items.
    std::size_t size() const;
    /// Calls f(item) for each item of an array, in order.
    template <class F> void forEachItem(F&& f) const {
        Items items(*this);
        for (Value v = items.next(); v; v = items.next())
            f(v);
    }

    /// Calls f(key, value) for each entry of a dictionary, in order ("$classname" first for an archived
    /// object). Reads every entry: for going through a whole value, not for the reader's lookups.
    template <class F> void forEachEntry(F&& f) const {
        visitEntries([](void* f, std::string_view key, const Value& v) { (*static_cast<F*>(f))(key, v); }, &f);
    }

    /// The value itself, when it is of that kind (a number is never read as another kind here).
    std::optional<std::string_view> text() const;
    std::optional<bool> boolean() const;
    std::optional<double> real() const;
    std::optional<std::int64_t> integer() const;
    std::optional<std::string_view> bytes() const;
    /// Seconds since 2001-01-01.
    std::optional<double> date() const;

    /// The items of an array, one after the other (absent ones passed over); none for another value. The
    /// array must outlive it.
    class Items {
    public:
        explicit Items(const Value& array);
        Items(const Items&) = delete;
        Items& operator=(const Items&) = delete;
        /// The next item; absent at the end.
        Value next();

    private:
        const Value& array_;
        std::uint64_t at_ = 0;
    };

private:
    friend class Archive;

    enum class Shape : std::uint8_t { plain, paired };
    void visitEntries(void (*visit)(void*, std::string_view, const Value&), void* f) const;

    Archive* archive_ = nullptr;
    void* table_ = nullptr;       // the archive's list and object table, references resolve against it
    std::uint64_t object_ = 0;    // the value's object in that list, references followed
    const void* path_ = nullptr;  // the references followed to here, innermost first
    Kind kind_ = Kind::none;
    Shape shape_ = Shape::plain;
    int depth_ = 0;
    int nesting_ = 0;
};

} // namespace qv::qlab
