#pragma once
// The light half of the JSON rules: what a record header needs to declare its JSON form without
// pulling the JSON library into every file that uses the record. Record headers include this and
// declare `template <> struct Codec<T> { static T decode(JsonView, const Path&); static void write(Writer&, const T&);
// };`; the definitions live in the record's .cpp, which includes model/json/JsonCodec.h. A record with a field list has
// its codec from the list instead (FieldList.h).
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::json {

using Json = nlohmann::json;
class JsonView;
class Writer;

/// The position of a value inside the document, as a chain of stack frames; turned into text
/// only when a failure is reported.
struct Path {
    const Path* parent = nullptr;
    std::string_view key; // object key (empty for an array element or the root)
    long long index = -1; // array index, or -1

    Path key_(std::string_view k) const { return Path{this, k, -1}; }
    Path index_(long long i) const { return Path{this, {}, i}; }
    std::string string() const;
};

template <class T, class Enable = void> struct Codec;

// ---- enumerations stored as raw-value strings -------------------------------------------------

/// Specialise with `static constexpr std::array<std::pair<E, std::string_view>, N> items{...}`.
template <class E> struct EnumStrings;

template <class E>
concept StringEnum = requires {
    EnumStrings<E>::items;
};

template <StringEnum E> constexpr std::string_view toRaw(E e) {
    for (const auto& [v, s] : EnumStrings<E>::items)
        if (v == e) return s;
    return {};
}

template <StringEnum E> constexpr std::optional<E> fromRaw(std::string_view s) {
    for (const auto& [v, raw] : EnumStrings<E>::items)
        if (raw == s) return v;
    return std::nullopt;
}

/// Every case in declaration order.
template <StringEnum E> std::vector<E> allCases() {
    std::vector<E> out;
    for (const auto& [v, s] : EnumStrings<E>::items)
        out.push_back(v);
    return out;
}

} // namespace qv::json
