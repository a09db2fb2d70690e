#pragma once
// The update manager: one per run, created by the application and handed to the settings hub. It keeps
// update checks away from a running show: the only automatic check is one background check at launch,
// when the policy finds one due and no show audio is active; every later check is the operator's. It
// publishes the operator's update preferences (read from and written to the settings store, never
// mirrored), the last check's date and a one-line status for the Updates pane.
//
// Threads: main thread only; the updater answers there too.
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "control/updates/UpdatePolicy.h"
#include "control/updates/Updater.h"

namespace qv {

class Settings;

class UpdateManager final : public QObject {
    Q_OBJECT

public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Clock = std::function<TimePoint()>;

    static constexpr std::string_view kReady = "Ready";
    static constexpr std::string_view kCheckingNow = "Checking for updates\u2026";
    static constexpr std::string_view kCheckingInBackground = "Checking for updates in the background\u2026";
    static constexpr std::string_view kLaunchCheckSkipped = "Launch check skipped because show audio is active";
    static constexpr std::string_view kBackgroundCheckBlocked =
        "Automatic update check blocked during the running show";
    static constexpr std::string_view kPromptSuppressed =
        "Update available \u2014 automatic prompt suppressed because show audio is active";
    /// Why a background check outside the launch is refused (logged).
    static constexpr std::string_view kRefusal = "Quorvales only checks automatically during launch.";

    /// Writes the preferences' defaults where the settings store holds none, then takes the updater's
    /// last check date. `now` is the clock the launch check is timed on.
    UpdateManager(Settings& settings, std::shared_ptr<Updater> updater, Clock now = &std::chrono::system_clock::now,
                  QObject* parent = nullptr);
    ~UpdateManager() override;

    // ---- The operator's preferences ("qv.updates.*"); each setter writes its key at once.
    bool checkOnLaunch() const;
    void setCheckOnLaunch(bool on);
    bool periodicChecks() const;
    void setPeriodicChecks(bool on);
    /// Weekly only for the stored text "weekly"; anything else reads as daily.
    UpdateCheckFrequency frequency() const;
    void setFrequency(UpdateCheckFrequency frequency);
    QuorvalesUpdatePolicy policy() const;

    // ---- What the Updates pane shows
    const std::optional<TimePoint>& lastCheckDate() const { return lastCheckDate_; }
    /// Takes the updater's last check date again (the pane does so each time it is shown).
    void refreshLastCheckDate();
    /// "Not checked yet", else the date (abbreviated month) and the short time, in the user's locale.
    QString lastCheckedText() const;
    const std::string& statusMessage() const { return statusMessage_; }
    void setStatusMessage(std::string text);

    // ---- Checks
    /// The operator's check ("Check Now", "Check for Updates…"): says "Checking for updates…" and is never
    /// refused, show or no show.
    void checkNow();
    /// Whether show audio is active (the application installs it before the launch check); false until
    /// then.
    void setShowIsActive(std::function<bool()> test);
    /// The launch check, at most once per run (later calls do nothing): when the policy finds one due,
    /// a background check starts on the next turn of the event loop unless show audio is active by then.
    void requestLaunchCheckIfNeeded();
    /// A check the operator did not ask for. Only the launch check's passes; any other is refused and
    /// says so on the status line.
    void checkInBackground();
    bool launchCheckRequested() const { return launchCheckRequested_; }
    bool launchBackgroundCheckInFlight() const { return launchBackgroundCheckInFlight_; }

signals:
    /// A preference, the last check date or the status line changed.
    void changed();

private:
    void startCheck(UpdateCheckKind kind);
    void checkFinished(UpdateCheckKind kind, const UpdateCheckResult& result);
    void launchStep();
    void setLastCheckDate(std::optional<TimePoint> date);

    Settings& settings_;
    std::shared_ptr<Updater> updater_;
    Clock now_;
    std::function<bool()> showIsActive_ = [] { return false; };
    std::optional<TimePoint> lastCheckDate_;
    std::string statusMessage_{kReady};
    /// The line "Checking for updates in the background…" replaced; a failed launch check puts it back.
    std::string beforeBackgroundCheck_;
    bool launchCheckRequested_ = false;
    bool launchBackgroundCheckInFlight_ = false;
};

} // namespace qv
