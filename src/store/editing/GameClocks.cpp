// The game and shot clocks: start, pause, stop, set, nudge, the 0.05 s ticks on the store's clock, zero
// with horn, flash and the linked shot-clock pause, sport profiles and period presets.
#include <cmath>

#include "store/AppStore.h"

namespace qv {

namespace {

constexpr double kLongestPeriod = 24 * 3600; // s: a clock length beyond a day is a typing slip

double secondsBetween(const Date& from, const Date& to) { return to.secondsSince1970 - from.secondsSince1970; }

// Lengths are in seconds. A sport without a shot clock has 0 for both shot values.
struct Profile {
    const char* title;
    double game;
    bool shotEnabled;
    double shot;
    double rebound;
};

Profile profileOf(SportProfile p) {
    switch (p) {
    case SportProfile::generic: return {"Generic / Event", 900, false, 0, 0};
    case SportProfile::basketball: return {"Basketball", 720, true, 24, 14};
    case SportProfile::hockey: return {"Hockey", 1200, false, 0, 0};
    case SportProfile::football: return {"Football", 900, true, 40, 40};
    case SportProfile::soccer: return {"Soccer", 2700, false, 0, 0};
    }
    // Reached only by a value outside the listed cases, which then counts as a generic event.
    return {"Generic / Event", 900, false, 0, 0};
}

} // namespace

void AppStore::setClockZeroFlash(bool on) { assign(clockZeroFlash_, on, &AppStore::clockZeroFlashChanged); }

// Also called by the tick itself when the countdown ends, so the handle can be dropped while its
// callback is still running.
void AppStore::stopGameClockTimer() {
    if (gameClockTimer_) gameClockTimer_->cancel();
    gameClockTimer_.reset();
}

void AppStore::stopShotClockTimer() {
    if (shotClockTimer_) shotClockTimer_->cancel();
    shotClockTimer_.reset();
}

// ---- game clock ------------------------------------------------------------------------------------------

void AppStore::tickGameClockOnce() {
    auto& c = gameClock_;
    if (!c.running() || !c.startedAt) return;
    const Date now = clock().now();
    const double elapsed = secondsBetween(*c.startedAt, now) + c.accumulatedSec;
    if (showOptions_.gameClockDirection == GameClockDirection::countUp) {
        c.setDisplaySeconds(elapsed);
    } else {
        // The length comes from the show options, not from c.durationSec, so a changed option
        // moves a running countdown at its next tick. Counting up has no end.
        c.setDisplaySeconds(std::max(0.0, showOptions_.gameClockDurationSec - elapsed));
        if (c.displaySeconds() <= 0) {
            c.setDisplaySeconds(0);
            // The clock is fully stopped before the horn, flash and shot-clock pause run, so they
            // see it at rest.
            c.setRunning(false);
            c.startedAt.reset();
            stopGameClockTimer();
            setStatusMessage("Game clock · zero");
            onGameClockZero();
        }
    }
    assign(tick_, now, &AppStore::tickChanged);
    refreshSurfaces();
}

void AppStore::onGameClockZero() {
    if (showOptions_.gameClockHornOnZero) playOperatorHorn();
    if (showOptions_.gameClockFlashOnZero) {
        setClockZeroFlash(true);
        zeroFlashWork_ = clock().after(kZeroFlashSeconds, [this] { setClockZeroFlash(false); });
    }
    // The pause does nothing if the shot clock is not running; otherwise it takes one last tick of
    // its own first.
    if (showOptions_.shotClockEnabled && showOptions_.shotClockPauseWithGameClock) pauseShotClock();
}

void AppStore::playOperatorHorn() {
    // Without an alert sound of the desktop's own, the horn sounds on the operator's monitor bus.
    if (!playbackServices_.desktop->playSystemAlert()) engine_->playTestTone(AudioBusId::monitor, kHornSeconds);
    auto midi = playbackServices_.midi;
    if (midi && midi->masterEnabled() && midi->outputEnabled()) {
        midi->sendNoteOn(1, 76, 110);
        // The services and switches are read again when the delay ends, because they may have
        // changed since the note on. The 1 and 76 must match the note on for the same note to end.
        hornNoteOffWork_ = clock().after(kHornNoteOffDelay, [this] {
            auto m = playbackServices_.midi;
            if (m && m->masterEnabled() && m->outputEnabled()) m->sendNoteOff(1, 76);
        });
    }
}

// Keeps accumulatedSec, so a start after a pause goes on from the held time. A disabled or already
// running clock is left alone.
void AppStore::startGameClock() {
    auto& c = gameClock_;
    if (!showOptions_.gameClockEnabled || c.running()) return;
    c.setRunning(true);
    c.startedAt = clock().now();
    setStatusMessage("Game clock · run");
    stopGameClockTimer();
    gameClockTimer_ = clock().every(kClockTickInterval, [this] { tickGameClockOnce(); });
    // Shows the time at once instead of one interval later. It comes after the timer is made
    // because this tick can already reach zero, for instance with a length of 0, and must then
    // find the timer to cancel it.
    tickGameClockOnce();
    refreshSurfaces();
}

// The last tick must come before the running flag is cleared, since a stopped clock does not tick.
// If that tick reaches zero, the horn and flash still happen and the rest of the pause follows.
void AppStore::pauseGameClock() {
    auto& c = gameClock_;
    if (!c.running()) return;
    tickGameClockOnce();
    c.setRunning(false);
    // Banks the time played so far: a countdown of 720 held at 615 stores 105, and the next start
    // goes on from 615.
    c.accumulatedSec = showOptions_.gameClockDirection == GameClockDirection::countUp
                           ? c.displaySeconds()
                           : std::max(0.0, showOptions_.gameClockDurationSec - c.displaySeconds());
    c.startedAt.reset();
    stopGameClockTimer();
    setStatusMessage("Game clock · hold");
    refreshSurfaces();
}

// Gives no status line and refreshes no surfaces; the profile and preset code below does both
// after calling it. With reset, a countdown returns to the full length in the show options and a
// count-up to 0.
void AppStore::stopGameClock(bool reset) {
    auto& c = gameClock_;
    stopGameClockTimer();
    c.setRunning(false);
    c.startedAt.reset();
    if (reset) {
        c.durationSec = showOptions_.gameClockDurationSec;
        c.setDisplaySeconds(showOptions_.gameClockDirection == GameClockDirection::countDown ? c.durationSec : 0);
        c.accumulatedSec = 0;
    }
}

// Counting down, the set time also becomes the period length in the show options. Setting 300
// during a 720 s period makes later resets return to 300.
void AppStore::setLiveClock(double seconds) {
    // std::clamp would let a NaN through, so it is refused first.
    if (!std::isfinite(seconds)) {
        setStatusMessage("Game clock · not set (not a time)");
        return;
    }
    const double v = std::clamp(seconds, 0.0, kLongestPeriod);
    auto& c = gameClock_;
    if (showOptions_.gameClockDirection == GameClockDirection::countUp) {
        c.setDisplaySeconds(v);
        c.accumulatedSec = v;
    } else {
        auto options = showOptions_;
        options.gameClockDurationSec = v;
        setShowOptions(std::move(options));
        c.durationSec = v;
        c.setDisplaySeconds(v);
        c.accumulatedSec = 0;
    }
    // The new value already stands for all time so far; without a new start time, the seconds run
    // before the change would count on top of it.
    if (c.running()) c.startedAt = clock().now();
    persistShowOptions(true);
    refreshSurfaces();
}

// A countdown goes through setLiveClock, so a nudge changes the period length too: 600 shown plus
// 10 stores a 610 s period. A count-up only moves its banked time, held between 0 and one day.
void AppStore::nudgeGameClock(double delta) {
    if (!std::isfinite(delta)) return;
    auto& c = gameClock_;
    const double v = std::max(c.displaySeconds() + delta, 0.0);
    if (showOptions_.gameClockDirection == GameClockDirection::countDown) return setLiveClock(v);
    c.setDisplaySeconds(std::min(v, kLongestPeriod));
    c.accumulatedSec = c.displaySeconds();
    if (c.running()) c.startedAt = clock().now();
    c.durationSec = showOptions_.gameClockDurationSec;
    persistShowOptions(true);
    refreshSurfaces();
}

std::string AppStore::gameClockDisplay() const {
    if (!showOptions_.gameClockEnabled) return "—";
    return gameClock_.format(showOptions_.gameClockStyle);
}

void AppStore::syncGameClockFromOptions() {
    auto& c = gameClock_;
    c.durationSec = showOptions_.gameClockDurationSec;
    // A paused clock counts as not running, so it loses its held time here and goes back to its
    // starting value.
    if (!c.running()) {
        c.setDisplaySeconds(showOptions_.gameClockDirection == GameClockDirection::countDown ? c.durationSec : 0);
        c.accumulatedSec = 0;
        c.startedAt.reset();
    }
    syncShotClockFromOptions();
    refreshSurfaces();
}

// ---- shot clock ------------------------------------------------------------------------------------------

void AppStore::syncShotClockFromOptions() {
    auto& c = shotClock_;
    c.durationSec = showOptions_.shotClockDurationSec;
    if (!c.running()) {
        c.setDisplaySeconds(showOptions_.shotClockDurationSec);
        c.accumulatedSec = 0;
        c.startedAt.reset();
    }
}

void AppStore::startShotClock() {
    auto& c = shotClock_;
    if (!showOptions_.shotClockEnabled || c.running()) return;
    // A clock at zero reloads the full length. Otherwise the shown time becomes the length to run
    // down, so one held at 9 or reset to 14 starts from there.
    if (c.displaySeconds() <= 0) c.setDisplaySeconds(showOptions_.shotClockDurationSec);
    c.durationSec = c.displaySeconds();
    c.accumulatedSec = 0;
    c.setRunning(true);
    c.startedAt = clock().now();
    setStatusMessage("Shot clock · run");
    stopShotClockTimer();
    shotClockTimer_ = clock().every(kClockTickInterval, [this] { tickShotClockOnce(); });
    refreshSurfaces();
}

void AppStore::tickShotClockOnce() {
    auto& c = shotClock_;
    if (!c.running() || !c.startedAt) return;
    const Date now = clock().now();
    const double elapsed = secondsBetween(*c.startedAt, now) + c.accumulatedSec;
    // Falls back to the option when no length is stored. If both are 0, the first tick ends the
    // clock.
    const double base = c.durationSec > 0 ? c.durationSec : showOptions_.shotClockDurationSec;
    c.setDisplaySeconds(std::max(0.0, base - elapsed));
    if (c.displaySeconds() <= 0) {
        c.setDisplaySeconds(0);
        c.setRunning(false);
        c.startedAt.reset();
        stopShotClockTimer();
        setStatusMessage("Shot clock · zero");
        if (showOptions_.shotClockHornOnZero) playOperatorHorn();
    }
    assign(tick_, now, &AppStore::tickChanged);
    refreshSurfaces();
}

// Unlike the game clock, this keeps the remaining time as the new length and banks nothing. If the
// last tick reaches zero, 0 is stored and the next start reloads the full length.
void AppStore::pauseShotClock() {
    auto& c = shotClock_;
    if (!c.running()) return;
    tickShotClockOnce();
    c.setRunning(false);
    c.durationSec = c.displaySeconds();
    c.accumulatedSec = 0;
    c.startedAt.reset();
    stopShotClockTimer();
    setStatusMessage("Shot clock · hold");
    refreshSurfaces();
}

// Leaves the clock stopped in every mode. Custom keeps the shown time, which the next start then
// runs down from.
void AppStore::resetShotClock(ShotClockResetMode mode) {
    auto& c = shotClock_;
    stopShotClockTimer();
    c.setRunning(false);
    c.startedAt.reset();
    c.accumulatedSec = 0;
    std::string name = "Custom";
    if (mode == ShotClockResetMode::fullReset) {
        c.durationSec = showOptions_.shotClockDurationSec;
        name = "Full reset";
    } else if (mode == ShotClockResetMode::offensiveRebound) {
        c.durationSec = showOptions_.shotClockOffensiveReboundSec;
        name = "Offensive rebound";
    }
    if (mode != ShotClockResetMode::custom) c.setDisplaySeconds(c.durationSec);
    setStatusMessage("Shot clock · reset " + name);
    refreshSurfaces();
}

// ---- profiles and presets --------------------------------------------------------------------------------

void AppStore::applySportProfile(SportProfile profile) {
    const Profile p = profileOf(profile);
    auto options = showOptions_;
    options.sportProfile = profile;
    options.gameClockDurationSec = p.game;
    options.shotClockDurationSec = p.shot;
    options.shotClockOffensiveReboundSec = p.rebound;
    options.shotClockEnabled = p.shotEnabled;
    const auto labels = periodLabels(profile);
    options.scoreboardPeriodLabel = labels.empty() ? "1" : labels.front();
    setShowOptions(std::move(options));
    stopGameClock(true);
    setStatusMessage("Game clock · reset");
    refreshSurfaces();
    resetShotClock(ShotClockResetMode::fullReset);
    persistShowOptions(true);
    // Comes last because the resets above write status lines of their own.
    setStatusMessage("Sport · " + std::string(p.title));
}

void AppStore::applyPeriodPreset(const PeriodPreset& preset) {
    const double d = preset.durationSec;
    // A refused preset changes nothing. Exactly 24 hours is accepted, 0 is not.
    if (!std::isfinite(d) || d <= 0 || d > kLongestPeriod) {
        setStatusMessage("Period · " + preset.label + " not applied — its length must be between 0 and 24 hours");
        return;
    }
    auto options = showOptions_;
    options.gameClockDurationSec = d;
    // A preset also switches the game clock on; the shot clock is left as it is.
    options.gameClockEnabled = true;
    setShowOptions(std::move(options));
    stopGameClock(true);
    setStatusMessage("Game clock · reset");
    refreshSurfaces();
    persistShowOptions(true);
    setStatusMessage("Period · " + preset.label);
}

} // namespace qv
