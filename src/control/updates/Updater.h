#pragma once
// Our update layer: asks the update feed whether a newer release exists and tells the operator about one.
// It never downloads or runs anything and schedules nothing of its own; every check is started by the
// update manager. The date of the last check that reached the feed is kept in the settings store.
//
// Threads: main thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qv {

class Settings;

enum class UpdateCheckKind {
    userInitiated, // the operator asked ("Check Now", "Check for Updates…")
    background,    // the launch check, started without the operator
};

/// How a check ended.
struct UpdateCheckResult {
    enum class Outcome { newerVersion, upToDate, failed };
    Outcome outcome = Outcome::failed;
    std::string version; // newerVersion: the release found
    std::string error;   // failed: why, for the log

    friend bool operator==(const UpdateCheckResult&, const UpdateCheckResult&) = default;
};

class Updater {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Done = std::function<void(const UpdateCheckResult&)>;

    explicit Updater(Settings& settings) : settings_(settings) {}
    virtual ~Updater() = default;
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    /// Starts a check and returns at once; `done` runs exactly once, later, on the main thread (never
    /// inside this call), unless the updater is destroyed first.
    virtual void check(UpdateCheckKind kind, Done done) = 0;
    /// Tells the operator that `found` (a newerVersion result) is out. Nothing is downloaded or run.
    virtual void presentUpdate(const UpdateCheckResult& found) = 0;

    /// When the last check that reached the feed ended; none before the first (or when the stored date
    /// cannot be read).
    std::optional<TimePoint> lastCheckDate() const;

protected:
    /// A check reached the feed at `when`, whatever it found.
    void recordCheck(TimePoint when);

private:
    Settings& settings_;
};

/// The updater when the build names no feed: every check fails, so nothing is ever recorded.
std::unique_ptr<Updater> makeUnconfiguredUpdater(Settings& settings);

} // namespace qv
