#pragma once
// A typed settings key: its "qv.…" name, value type, default and clamp. Plain C++, so the model's
// preference records name their keys the same way the Settings service reads them.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/settings/SettingsStore.h"

namespace qv {

/// A setting: name, default and (for numbers) the range a value is clamped to. `positiveOnly`: a stored
/// number not greater than 0 reads as absent (older files wrote 0 for "not set").
template <class T> struct SettingKey {
    std::string_view name;
    T fallback{};
    std::optional<T> lo{};
    std::optional<T> hi{};
    bool positiveOnly = false;

    /// The key's name, so code handed a name (the record codecs, the raw store) takes the key itself.
    constexpr operator std::string_view() const { return name; }

    T clamp(T value) const {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(value)) return lo.value_or(fallback); // a number, never NaN
        }
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            if (lo && value < *lo) value = *lo;
            if (hi && value > *hi) value = *hi;
        }
        return value;
    }
};

using BoolKey = SettingKey<bool>;
using IntKey = SettingKey<std::int64_t>;
using DoubleKey = SettingKey<double>;
using StringKey = SettingKey<std::string>;
/// Raw bytes (a JSON record is stored as data holding its UTF-8 text).
using DataKey = SettingKey<SettingsData>;

/// The stored value of `key` clamped; nothing when absent, stored as another type, or (positive-only) not
/// greater than 0. An integer widens for a double key.
template <class T> std::optional<T> findSetting(const SettingsStore& store, const SettingKey<T>& key) {
    std::optional<T> v;
    if constexpr (std::is_same_v<T, bool>)
        v = store.boolValue(key.name);
    else if constexpr (std::is_same_v<T, std::int64_t>)
        v = store.intValue(key.name);
    else if constexpr (std::is_same_v<T, double>)
        v = store.doubleValue(key.name);
    else if constexpr (std::is_same_v<T, std::string>)
        v = store.stringValue(key.name);
    else if (auto bytes = store.dataValue(key.name))
        v = SettingsData{std::move(*bytes)};
    if (!v) return std::nullopt;
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        if (key.positiveOnly && !(*v > 0)) return std::nullopt;
    }
    return key.clamp(std::move(*v));
}

/// The stored value clamped, or the key's default.
template <class T> T getSetting(const SettingsStore& store, const SettingKey<T>& key) {
    return findSetting(store, key).value_or(key.fallback);
}

} // namespace qv
