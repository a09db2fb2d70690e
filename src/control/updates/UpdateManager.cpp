/*
 * Runs update checks through the updater and turns their results into a status line, a last check
 * date and the changed() signal. The launch path goes from requestLaunchCheckIfNeeded over one
 * event loop turn to launchStep, then checkInBackground and startCheck; checkNow enters at
 * startCheck directly. Both end in checkFinished. The show test is asked again at each stage of
 * the background path, because audio can start between them, and launchBackgroundCheckInFlight_ is
 * what lets a background check through startCheck.
 */
#include "control/updates/UpdateManager.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QtDebug>

#include "control/updates/UpdateSettingKeys.h"
#include "platform/settings/Settings.h"

namespace qv {

namespace {

/// The locale's long date pattern without the weekday and with the month abbreviated ("MMM d, yyyy").
QString abbreviatedDatePattern(const QLocale& locale) {
    // For example "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy", then "MMM d, yyyy".
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    pattern.remove(QRegularExpression(QStringLiteral("dddd[,.]?\\s*")));
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return pattern.trimmed();
}

} // namespace

UpdateManager::UpdateManager(Settings& settings, std::shared_ptr<Updater> updater, Clock now, QObject* parent)
    : QObject(parent), settings_(settings), updater_(std::move(updater)), now_(std::move(now)) {
    // Defaults are written once, so the file shows what the launch check goes by.
    if (!settings_.contains(setting::updatesCheckOnLaunch)) settings_.set(setting::updatesCheckOnLaunch, false);
    if (!settings_.contains(setting::updatesPeriodicChecks)) settings_.set(setting::updatesPeriodicChecks, true);
    // Only a missing key is filled in. Unknown text already stored stays as it is, and frequency()
    // reads it as daily.
    if (!settings_.contains(setting::updatesFrequency)) settings_.set(setting::updatesFrequency, "daily");
    // The preference setters emit nothing themselves; changed() for a preference comes from these
    // subscriptions.
    for (const auto* key : {&setting::updatesCheckOnLaunch, &setting::updatesPeriodicChecks})
        settings_.subscribe(*key, this, [this](bool) { emit changed(); });
    settings_.subscribe(setting::updatesFrequency, this, [this](const std::string&) { emit changed(); });
    // Uses the member, since the `updater` parameter has been moved from by now.
    lastCheckDate_ = updater_->lastCheckDate();
}

UpdateManager::~UpdateManager() = default;

bool UpdateManager::checkOnLaunch() const { return settings_.get(setting::updatesCheckOnLaunch); }

void UpdateManager::setCheckOnLaunch(bool on) { settings_.set(setting::updatesCheckOnLaunch, on); }

bool UpdateManager::periodicChecks() const { return settings_.get(setting::updatesPeriodicChecks); }

void UpdateManager::setPeriodicChecks(bool on) { settings_.set(setting::updatesPeriodicChecks, on); }

UpdateCheckFrequency UpdateManager::frequency() const {
    return update_frequency::fromStoredValue(settings_.find(setting::updatesFrequency))
        .value_or(UpdateCheckFrequency::daily);
}

void UpdateManager::setFrequency(UpdateCheckFrequency frequency) {
    settings_.set(setting::updatesFrequency, std::string(update_frequency::rawValue(frequency)));
}

QuorvalesUpdatePolicy UpdateManager::policy() const { return {checkOnLaunch(), periodicChecks(), frequency()}; }

void UpdateManager::refreshLastCheckDate() { setLastCheckDate(updater_->lastCheckDate()); }

void UpdateManager::setLastCheckDate(std::optional<TimePoint> date) {
    // Without this test, each refresh that finds the same date would still emit changed().
    if (date == lastCheckDate_) return;
    lastCheckDate_ = date;
    emit changed();
}

QString UpdateManager::lastCheckedText() const {
    if (!lastCheckDate_) return QStringLiteral("Not checked yet");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(lastCheckDate_->time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), abbreviatedDatePattern(locale)) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

void UpdateManager::setStatusMessage(std::string text) {
    if (text == statusMessage_) return;
    statusMessage_ = std::move(text);
    emit changed();
}

void UpdateManager::checkNow() {
    setStatusMessage(std::string(kCheckingNow));
    startCheck(UpdateCheckKind::userInitiated);
}

void UpdateManager::setShowIsActive(std::function<bool()> test) {
    // Calling an empty std::function throws, so an empty test is replaced by one that answers
    // false; showIsActive_ can then be called unchecked.
    showIsActive_ = test ? std::move(test) : [] { return false; };
}

void UpdateManager::requestLaunchCheckIfNeeded() {
    if (launchCheckRequested_) return;
    // Set before the policy is asked, so a launch with no check due uses up the single request
    // too. A preference switched on later in the run starts no check by itself.
    launchCheckRequested_ = true;
    if (!policy().shouldCheckAtLaunch(now_(), updater_->lastCheckDate())) return;
    // The window is only just up; audio fired in the meantime still wins.
    QTimer::singleShot(0, this, [this] { launchStep(); });
}

void UpdateManager::launchStep() {
    if (!QuorvalesUpdatePolicy::allowsLaunchCheck(showIsActive_())) {
        setStatusMessage(std::string(kLaunchCheckSkipped));
        return;
    }
    // Saved before the next line overwrites it; checkFinished may put it back.
    beforeBackgroundCheck_ = statusMessage_;
    setStatusMessage(std::string(kCheckingInBackground));
    // Must be set before checkInBackground(), because startCheck refuses a background check
    // without it.
    launchBackgroundCheckInFlight_ = true;
    checkInBackground();
}

void UpdateManager::checkInBackground() { startCheck(UpdateCheckKind::background); }

void UpdateManager::startCheck(UpdateCheckKind kind) {
    // An operator's check skips this test altogether. A refused background check clears the flag
    // as well, so a later one cannot pass on it.
    if (kind == UpdateCheckKind::background &&
        !(launchBackgroundCheckInFlight_ && QuorvalesUpdatePolicy::allowsLaunchCheck(showIsActive_()))) {
        launchBackgroundCheckInFlight_ = false;
        setStatusMessage(std::string(kBackgroundCheckBlocked));
        qInfo("Update check refused: %s", kRefusal.data());
        return;
    }
    // The updater is shared and may outlive this manager. The QPointer is null once the manager is
    // gone, and the late result is then dropped.
    QPointer<UpdateManager> self(this);
    updater_->check(kind, [self, kind](const UpdateCheckResult& result) {
        if (self) self->checkFinished(kind, result);
    });
}

void UpdateManager::checkFinished(UpdateCheckKind kind, const UpdateCheckResult& result) {
    const bool background = kind == UpdateCheckKind::background;
    if (background) launchBackgroundCheckInFlight_ = false;
    setLastCheckDate(updater_->lastCheckDate());
    if (result.outcome == UpdateCheckResult::Outcome::newerVersion) {
        // The show may have started while the check was running. Returning here skips the prompt
        // and keeps the suppressed line from being overwritten below.
        if (background && !QuorvalesUpdatePolicy::allowsAutomaticPrompt(showIsActive_())) {
            setStatusMessage(std::string(kPromptSuppressed));
            return;
        }
        updater_->presentUpdate(result);
    }
    if (result.outcome == UpdateCheckResult::Outcome::failed && !result.error.empty())
        qInfo("Update check failed: %s", result.error.c_str());
    // "Up to date" counts as an error here, one that says no newer version exists: upToDate gives
    // true and true, failed gives true and false, newerVersion gives false and false.
    const bool hadError = result.outcome != UpdateCheckResult::Outcome::newerVersion;
    const bool noNewerUpdate = result.outcome == UpdateCheckResult::Outcome::upToDate;
    if (const auto message = QuorvalesUpdateCycleStatus::message(hadError, noNewerUpdate, !background)) {
        // Restored only while the background line still stands; if the operator has pressed Check
        // Now since, that newer line is kept.
        setStatusMessage(*message);
    } else if (statusMessage_ == kCheckingInBackground) {
        // A failed launch check must not claim to be checking for the rest of the run.
        setStatusMessage(beforeBackgroundCheck_);
    }
}

} // namespace qv
