#pragma once
// JSON records kept in the user settings store: a data value holding the record's compact JSON
// (dates as seconds since 2001). For .cpp files only: pulls in the full JSON library.
//
// Reads never write back: no value, a value of another type or data that does not decode gives
// nothing (the caller's default). Writes whose encoding fails store nothing and say why.
// Lists are read entry by entry, so one entry this version cannot read costs only that entry; a
// later write of the list puts such entries back, byte for byte, where they stood.
#include "model/json/JsonCodec.h"
#include "platform/settings/SettingsStore.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::json {

/// The exact text of each element of a JSON array (surrounding blanks trimmed); nothing when
/// `text` is not a JSON array.
std::optional<std::vector<std::string>> splitArrayText(std::string_view text);

template <class T> std::optional<T> readSettingsRecord(const SettingsStore& store, std::string_view key) {
    const auto bytes = store.dataValue(key);
    if (!bytes) return std::nullopt;
    return decodeText<T>(*bytes, DateStyle::referenceSeconds).value;
}

template <class T>
bool writeSettingsRecord(SettingsStore& store, std::string_view key, const T& value, std::string* error = nullptr) {
    auto text = encodeCompact(value);
    if (!text) {
        if (error) *error = text.error;
        return false;
    }
    store.setData(key, *text.text);
    return true;
}

/// A stored list as far as it could be read: the entries that decode, in stored order, and the
/// raw text of those that do not with their positions in the stored array.
template <class T> struct StoredList {
    std::vector<T> entries;
    std::vector<std::pair<std::size_t, std::string>> unreadable;
};

template <class T> StoredList<T> readSettingsList(const SettingsStore& store, std::string_view key) {
    StoredList<T> out;
    const auto bytes = store.dataValue(key);
    if (!bytes) return out;
    const auto elements = splitArrayText(*bytes);
    if (!elements) return out;
    for (std::size_t i = 0; i < elements->size(); ++i) {
        if (auto v = decodeText<T>((*elements)[i], DateStyle::referenceSeconds).value)
            out.entries.push_back(std::move(*v));
        else
            out.unreadable.emplace_back(i, (*elements)[i]);
    }
    return out;
}

/// The array text of `entries` with `kept` raw entries put back at their positions (or at the end
/// when the list has become shorter).
std::string joinArrayText(std::vector<std::string> encodedEntries,
                          const std::vector<std::pair<std::size_t, std::string>>& kept);

/// Replaces the stored list by `entries`, keeping the stored entries that this version cannot read.
template <class T>
bool writeSettingsList(SettingsStore& store, std::string_view key, const std::vector<T>& entries,
                       std::string* error = nullptr) {
    std::vector<std::string> encoded;
    encoded.reserve(entries.size());
    try {
        ScopedDateStyle dates(DateStyle::referenceSeconds);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Writer out(Writer::Style::compact);
            try {
                Codec<T>::write(out, entries[i]);
            } catch (const EncodeError& e) {
                throw e.underIndex(i);
            }
            encoded.push_back(out.take());
        }
    } catch (const EncodeError& e) {
        if (error) *error = e.what();
        return false;
    }
    const auto kept = readSettingsList<T>(store, key).unreadable;
    store.setData(key, joinArrayText(std::move(encoded), kept));
    return true;
}

} // namespace qv::json
