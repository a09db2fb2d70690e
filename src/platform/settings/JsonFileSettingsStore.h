#pragma once
// Settings persisted as one typed JSON file, written atomically after every change.
#include "platform/settings/SettingsStore.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace qv {

class JsonFileSettingsStore final : public SettingsStore {
public:
    /// Loads `path` when it exists. A file that cannot be read or is damaged is kept aside under a name of
    /// its own ("<name>.damaged", then "<name>.damaged-2", …; never over an earlier copy), readable by its
    /// owner, and the store starts empty, so the next write does not silently lose the old bytes. Entries
    /// of a type this version does not know are kept as they are and written back unchanged.
    explicit JsonFileSettingsStore(std::filesystem::path path);

    /// What the load did that the operator must be told (the settings were reset, and where the old file
    /// is); nothing after a clean load. Read once at start-up by whoever shows the status.
    const std::optional<std::string>& loadNotice() const { return loadNotice_; }

    std::optional<SettingsValue> value(std::string_view key) const override;
    void set(std::string_view key, SettingsValue value) override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;

    /// The last write error, empty when the last write succeeded.
    std::string lastError() const;
    const std::filesystem::path& path() const { return path_; }

    using Values = std::map<std::string, SettingsValue, std::less<>>;
    /// Entries this version cannot read, each as its JSON text.
    using UnknownEntries = std::map<std::string, std::string, std::less<>>;

    /// Serialises values (and the unknown entries, as they were) to the file's text (exposed for tests of
    /// the format).
    static std::string encode(const Values& values, const UnknownEntries& unknown = {});
    /// False for text that is not a settings file; otherwise fills `out`, and `unknown` (when given) with
    /// the entries that do not decode.
    static bool decode(std::string_view text, Values& out, UnknownEntries* unknown = nullptr);

private:
    void load();
    void keepAside(const std::string& why);
    void writeLocked();

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    Values values_;
    UnknownEntries unknown_;
    std::optional<std::string> loadNotice_;
    bool keepOff_ = false; // a damaged file that could not be kept aside is not written over
    std::string lastError_;
};

} // namespace qv
