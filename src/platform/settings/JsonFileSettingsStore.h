#pragma once
// Settings persisted as one typed JSON file, written atomically after every change.
#include "platform/settings/SettingsStore.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace qv {

class JsonFileSettingsStore final : public SettingsStore {
public:
    /// Loads `path` when it exists; an unreadable or damaged file is kept aside as "<name>.damaged"
    /// and the store starts empty, so the next write does not silently lose the old bytes.
    explicit JsonFileSettingsStore(std::filesystem::path path);

    std::optional<SettingsValue> value(std::string_view key) const override;
    void set(std::string_view key, SettingsValue value) override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;

    /// The last write error, empty when the last write succeeded.
    std::string lastError() const;
    const std::filesystem::path& path() const { return path_; }

    /// Serialises values to the file's text (exposed for tests of the format).
    static std::string encode(const std::map<std::string, SettingsValue, std::less<>>& values);
    static bool decode(std::string_view text, std::map<std::string, SettingsValue, std::less<>>& out);

private:
    void writeLocked();

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    std::map<std::string, SettingsValue, std::less<>> values_;
    std::string lastError_;
};

} // namespace qv
