#pragma once
// Decoding and writing a record from its field list (FieldList.h).
#include "model/json/FieldList.h"
#include "model/json/JsonCodec.h"

#include <utility>

namespace qv::json {

template <FieldListed T> T blankRecord() {
    if constexpr (requires { Fields<T>::blank(); })
        return Fields<T>::blank();
    else
        return T{};
}

/// Reads each listed field into `v`, in the list's order; a defaulted field falls back to what `v` holds.
template <FieldListed T> void readFields(const ObjectReader& r, T& v) {
    visitFields<T>([&](const auto& field) {
        using F = std::remove_cvref_t<decltype(field)>;
        using M = typename F::Member;
        auto& member = v.*field.member;
        if constexpr (requires { field.policy.decode(r, field.key, member); }) {
            member = field.policy.decode(r, field.key, member);
        } else if constexpr (F::presence == Presence::optional) {
            member = r.template optional<typename M::value_type>(field.key);
        } else {
            M read =
                F::presence == Presence::required ? r.template required<M>(field.key) : r.value(field.key, M(member));
            if constexpr (requires { field.policy.read(std::move(read), member); })
                member = field.policy.read(std::move(read), member);
            else
                member = std::move(read);
        }
    });
}

/// A record that is its field list and nothing more.
template <FieldListed T> T decodeFields(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    T v = blankRecord<T>();
    readFields(r, v);
    return v;
}

/// Gives each listed field of `v` to `w` (`set`, or `setOptional` for an optional one) in the byte order of
/// the keys, so an ObjectWriter writes every one as it comes. `formed(field, value)` is the value to give.
template <FieldListed T, class W, class Formed> void giveFields(W& w, const T& v, Formed&& formed) {
    static_assert(keysUnique<T>(), "a key is listed twice");
    static constexpr auto order = keyOrder<T>();
    [&]<std::size_t... K>(std::index_sequence<K...>) {
        const auto give = [&](const auto& field) {
            using F = std::remove_cvref_t<decltype(field)>;
            const auto& value = formed(field, v.*field.member);
            if constexpr (F::presence == Presence::optional)
                w.setOptional(field.key, value);
            else
                w.set(field.key, value);
        };
        (give(std::get<order[K]>(Fields<T>::list)), ...);
    }
    (std::make_index_sequence<order.size()>{});
}

template <FieldListed T, class W> void giveFields(W& w, const T& v) {
    giveFields(
        w, v, [](const auto&, const auto& value) -> const auto& { return value; });
}

inline const std::optional<std::string>& MediaPath::written(const Writer& out, const std::optional<std::string>& stored,
                                                            std::optional<std::string>& scratch) {
    return out.mediaPath(stored, scratch);
}

template <FieldListed T> void writeFields(Writer& out, const T& v) {
    std::optional<std::string> scratch; // a formed media path: it must live until the object is written
    ObjectWriter w(out);
    giveFields(
        w, v, [&](const auto& field, const auto& value) -> const auto& {
            if constexpr (requires { field.policy.written(out, value, scratch); })
                return field.policy.written(out, value, scratch);
            else
                return value;
        });
    w.end();
}

template <FieldListed T> T FieldCodec<T>::decode(JsonView j, const Path& p) { return decodeFields<T>(j, p); }

template <FieldListed T> void FieldCodec<T>::write(Writer& out, const T& v) { writeFields(out, v); }

} // namespace qv::json
