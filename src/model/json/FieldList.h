#pragma once
// A record's stored keys, listed once beside the record: `template <> struct Fields<T> { static constexpr auto
// list = fieldList(req("key", &T::member), opt(...), orDefault(...), ...); };`, in the order the keys are read
// (a failure names the first bad one). The decoder, the writer and the tests' reference writer all walk the
// list (FieldCodec.h); the writer puts the keys down in byte order, worked out once when it is compiled.
//   req(key, &T::m)        the key must be there and not null;
//   opt(key, &T::m)        an std::optional member: absent or null reads as nothing, nothing is not written;
//   orDefault(key, &T::m)  absent or null keeps the member's value in a blank record; always written.
// A field may carry a policy, an object with any of:
//   read(value, fallback) -> value   what is kept of the value read (a clamp, an older form), given the
//                                    blank record's value;
//   decode(reader, key, fallback)    the read itself, for a key read in a way of its own;
//   written(writer, value, scratch)  what is written instead of the value (one such field a record).
// Light: record headers include this, not the JSON library.
#include "model/json/JsonFwd.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qv::json {

class ObjectReader;

/// Specialise with `static constexpr auto list = fieldList(...)`; optionally `static T blank()`, the record
/// a decode fills in, for a record whose default would cost something the decode throws away.
template <class T> struct Fields;

template <class T>
concept FieldListed = requires {
    Fields<T>::list;
};

enum class Presence { required, optional, defaulted };

struct NoPolicy {};

template <class T, class M, Presence P, class Policy = NoPolicy> struct Field {
    using Record = T;
    using Member = M;
    static constexpr Presence presence = P;
    std::string_view key;
    M T::*member;
    Policy policy{};
};

template <class T, class M, class Policy = NoPolicy>
constexpr auto req(std::string_view key, M T::*member, Policy policy = {}) {
    return Field<T, M, Presence::required, Policy>{key, member, policy};
}
template <class T, class M, class Policy = NoPolicy>
constexpr auto opt(std::string_view key, std::optional<M> T::*member, Policy policy = {}) {
    return Field<T, std::optional<M>, Presence::optional, Policy>{key, member, policy};
}
template <class T, class M, class Policy = NoPolicy>
constexpr auto orDefault(std::string_view key, M T::*member, Policy policy = {}) {
    return Field<T, M, Presence::defaulted, Policy>{key, member, policy};
}

/// The fields in the order given; a nested list (the keys several records share) is spliced in where it stands.
template <class... Parts> constexpr auto fieldList(const Parts&... parts) {
    const auto asTuple = []<class P>(const P& p) {
        if constexpr (requires { std::tuple_size<P>::value; })
            return p;
        else
            return std::tuple<P>(p);
    };
    return std::tuple_cat(asTuple(parts)...);
}

/// A listed record's codec: the decode and the write its list makes (decodeFields and writeFields,
/// FieldCodec.h), compiled once, in the record's .cpp, by `template struct FieldCodec<T>;`; the record's header
/// says `extern template struct FieldCodec<T>;` so that no other file compiles them again. A record that does
/// more on reading declares its own Codec<T> deriving from this one, with only the decode.
template <FieldListed T> struct FieldCodec {
    static T decode(JsonView j, const Path& p);
    static void write(Writer& out, const T& v);
};

template <FieldListed T> struct Codec<T> : FieldCodec<T> {};

/// A media path: written in the document's path form (Writer::mediaPath).
struct MediaPath {
    static const std::optional<std::string>& written(const Writer& out, const std::optional<std::string>& stored,
                                                     std::optional<std::string>& scratch);
};

/// Calls `f(field)` for each field of T's list, in the list's order.
template <FieldListed T, class F> constexpr void visitFields(F&& f) {
    std::apply([&](const auto&... field) { (f(field), ...); }, Fields<T>::list);
}

/// Calls `f(key, field, ...)` with the fields at each position of `lists`, a tuple of lists of the same keys
/// made for several records (one shared sub-list, such as stageLookFields<T>(), of each), in list order: the
/// copies between those records.
template <class Lists, class F> constexpr void forEachFieldAlong(const Lists& lists, F&& f) {
    constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<std::tuple_element_t<0, Lists>>>;
    std::apply(
        [&](const auto&... list) {
            static_assert(((std::tuple_size_v<std::remove_cvref_t<decltype(list)>> == n) && ...),
                          "the lists hold the same keys");
            const auto at = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
                f(std::get<I>(std::get<0>(lists)).key, std::get<I>(list)...);
            };
            [&]<std::size_t... I>(std::index_sequence<I...>) { (at(std::integral_constant<std::size_t, I>{}), ...); }
            (std::make_index_sequence<n>{});
        },
        lists);
}

/// Byte order of keys, as the writer sorts them.
constexpr bool fieldKeyBefore(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
}

/// The list's positions in the byte order of their keys; fails to compile on a key given twice.
template <FieldListed T> constexpr auto keyOrder() {
    constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(Fields<T>::list)>>;
    std::array<std::string_view, n> keys{};
    std::size_t at = 0;
    visitFields<T>([&](const auto& field) { keys[at++] = field.key; });
    std::array<std::size_t, n> order{};
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t k = i; k > 0 && fieldKeyBefore(keys[order[k]], keys[order[k - 1]]); --k)
            std::swap(order[k], order[k - 1]);
    return order;
}

template <FieldListed T> constexpr bool keysUnique() {
    constexpr auto order = keyOrder<T>();
    std::array<std::string_view, order.size()> keys{};
    std::size_t at = 0;
    visitFields<T>([&](const auto& field) { keys[at++] = field.key; });
    for (std::size_t i = 1; i < order.size(); ++i)
        if (!fieldKeyBefore(keys[order[i - 1]], keys[order[i]])) return false;
    return true;
}

} // namespace qv::json
