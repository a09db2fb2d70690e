#pragma once
// The plain value tree a keyed archive is walked into: dictionaries, arrays, texts, numbers that keep
// their kind, byte buffers and dates, with every object reference replaced by the object. There is no
// null: a missing item is simply absent. Any thread; values are independent copies.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qv::qlab {

struct PlainValue;

/// Keys in the order met. Where a key is there twice, the later value is the one found.
class PlainDict {
public:
    const PlainValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    /// Replaces the value of `key` in place, or appends it.
    void set(std::string key, PlainValue value);
    /// Appends without looking for the key (cheap; find() still gives the later value).
    void append(std::string key, PlainValue value);
    std::size_t size() const;
    void reserve(std::size_t n);

private:
    // Members are defined below PlainValue: the element type must be complete where they are used.
    std::vector<std::pair<std::string, PlainValue>> entries_;
};

using PlainArray = std::vector<PlainValue>;
using PlainBytes = std::vector<std::uint8_t>;
struct PlainDate {
    double secondsSince2001 = 0;
};

struct PlainValue {
    std::variant<PlainDict, PlainArray, std::string, bool, double, std::int64_t, PlainBytes, PlainDate> v;

    PlainValue() = default;
    PlainValue(PlainDict d) : v(std::move(d)) {}
    PlainValue(PlainArray a) : v(std::move(a)) {}
    PlainValue(std::string s) : v(std::move(s)) {}
    PlainValue(const char* s) : v(std::string(s)) {}
    PlainValue(bool b) : v(b) {}
    PlainValue(double d) : v(d) {}
    PlainValue(std::int64_t i) : v(i) {}
    PlainValue(int i) : v(std::int64_t(i)) {}
    PlainValue(PlainBytes b) : v(std::move(b)) {}
    PlainValue(PlainDate d) : v(d) {}

    template <class T> const T* as() const { return std::get_if<T>(&v); }
    const PlainDict* dict() const { return as<PlainDict>(); }
    const PlainArray* array() const { return as<PlainArray>(); }
    const std::string* text() const { return as<std::string>(); }
};

inline std::size_t PlainDict::size() const { return entries_.size(); }
inline void PlainDict::reserve(std::size_t n) { entries_.reserve(n); }

inline const PlainValue* PlainDict::find(std::string_view key) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->first == key) return &it->second;
    return nullptr;
}

inline void PlainDict::set(std::string key, PlainValue value) {
    for (auto& [k, old] : entries_)
        if (k == key) {
            old = std::move(value);
            return;
        }
    entries_.emplace_back(std::move(key), std::move(value));
}

inline void PlainDict::append(std::string key, PlainValue value) {
    entries_.emplace_back(std::move(key), std::move(value));
}

} // namespace qv::qlab
