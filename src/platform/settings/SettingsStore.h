#pragma once
// The user settings store: typed values under "qv.…" keys. Model code sees only this interface;
// the application installs the file-backed store, tests an in-memory one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

/// Raw bytes (a JSON record in the store is data holding its UTF-8 text).
struct SettingsData {
    std::string bytes;
    friend bool operator==(const SettingsData&, const SettingsData&) = default;
};

using SettingsValue = std::variant<bool, std::int64_t, double, std::string, SettingsData>;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    /// The stored value with its type, or nothing. Any thread.
    virtual std::optional<SettingsValue> value(std::string_view key) const = 0;
    /// Stores a value, replacing any value of any type. Any thread.
    virtual void set(std::string_view key, SettingsValue value) = 0;
    /// Removes a key; no effect when absent. Any thread.
    virtual void remove(std::string_view key) = 0;
    /// All keys currently stored, sorted.
    virtual std::vector<std::string> keys() const = 0;

    // Typed reads: nothing when the key is missing or holds another type.
    std::optional<bool> boolValue(std::string_view key) const;
    std::optional<std::int64_t> intValue(std::string_view key) const;
    /// A double, or an integer widened to a double.
    std::optional<double> doubleValue(std::string_view key) const;
    std::optional<std::string> stringValue(std::string_view key) const;
    std::optional<std::string> dataValue(std::string_view key) const;

    void setBool(std::string_view key, bool v) { set(key, v); }
    void setInt(std::string_view key, std::int64_t v) { set(key, v); }
    void setDouble(std::string_view key, double v) { set(key, v); }
    void setString(std::string_view key, std::string v) { set(key, std::move(v)); }
    void setData(std::string_view key, std::string bytes) { set(key, SettingsData{std::move(bytes)}); }

    /// The process-wide store the model's preference accessors use. Until one is installed this is
    /// an in-memory store, so nothing (tests included) touches the user's file by accident.
    static SettingsStore& standard();
    static void installStandard(std::shared_ptr<SettingsStore> store);
};

/// In-memory store for tests and as the default before start-up installs the file store.
std::shared_ptr<SettingsStore> makeMemorySettingsStore();

} // namespace qv
