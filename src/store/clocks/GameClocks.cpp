// The game and shot clocks: start, pause, stop, set, nudge, the 0.05 s ticks on the store's clock, zero
// with horn, flash and the linked shot-clock pause, sport profiles and period presets.
#include <cmath>

#include "engine/EngineRouting.h"
#include "engine/core/EngineClock.h"
#include "model/ShowOptionLabels.h"
#include "store/clocks/Clocks.h"
#include "store/core/PlaybackServices.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {

// Runs a game clock and a shot clock by deriving each reading from a start time plus the time
// already used, so a late tick delays the display without losing time. Starting a clock stamps
// `startedAt` and sets up a repeating tick; the tick recomputes the display and ends the run at
// zero. Pausing takes one last tick and folds the result into the stored fields, from which the
// next start goes on. Period lengths live in the show options, so profiles and presets store those
// before they reset a clock.
constexpr double kLongestPeriod = 24 * 3600; // s: a clock length beyond a day is a typing slip

double secondsBetween(const Date& from, const Date& to) { return to.secondsSince1970 - from.secondsSince1970; }

// Lengths in seconds. Basketball gives a 720 s period (12:00), a 24 s shot clock and 14 s after an
// offensive rebound; profiles with `shotEnabled` false carry 0 for both shot lengths.
struct Profile {
    double game;
    bool shotEnabled;
    double shot;
    double rebound;
};

Profile profileOf(SportProfile p) {
    switch (p) {
    case SportProfile::generic: return {900, false, 0, 0};
    case SportProfile::basketball: return {720, true, 24, 14};
    case SportProfile::hockey: return {1200, false, 0, 0};
    case SportProfile::football: return {900, true, 40, 40};
    case SportProfile::soccer: return {2700, false, 0, 0};
    }
    // Reached only by a value outside the enumerators, which then gets the same lengths as
    // generic.
    return {900, false, 0, 0};
}

} // namespace

void Clocks::setClockZeroFlash(bool on) { assign(clockZeroFlash_, on, &Clocks::clockZeroFlashChanged); }

// With no timer set this only resets an empty handle, so the start, stop and zero paths call it
// without checking first.
void Clocks::stopGameClockTimer() {
    if (gameClockTimer_) gameClockTimer_->cancel();
    gameClockTimer_.reset();
}

void Clocks::stopShotClockTimer() {
    if (shotClockTimer_) shotClockTimer_->cancel();
    shotClockTimer_.reset();
}

// ---- game clock ------------------------------------------------------------------------------------------

void Clocks::tickGameClockOnce() {
    auto& c = gameClock_;
    if (!c.running() || !c.startedAt) return;
    const Date now = clock_.now();
    // With a 720 s countdown, 100 s accumulated and a start 5 s ago, elapsed is 105 and the
    // display becomes 615.
    const double elapsed = secondsBetween(*c.startedAt, now) + c.accumulatedSec;
    if (document_.showOptions().gameClockDirection == GameClockDirection::countUp) {
        c.setDisplaySeconds(elapsed);
    } else {
        c.setDisplaySeconds(std::max(0.0, document_.showOptions().gameClockDurationSec - elapsed));
        if (c.displaySeconds() <= 0) {
            c.setDisplaySeconds(0);
            // The run ends before the zero actions follow, so a further tick returns at the guard
            // above and cannot set them off again.
            c.setRunning(false);
            c.startedAt.reset();
            stopGameClockTimer();
            status_.set("Game clock · zero");
            onGameClockZero();
        }
    }
    emit clockTicked(now);
    refreshSurfaces();
}

void Clocks::onGameClockZero() {
    if (document_.showOptions().gameClockHornOnZero) playOperatorHorn();
    if (document_.showOptions().gameClockFlashOnZero) {
        setClockZeroFlash(true);
        zeroFlashWork_ = clock_.after(kZeroFlashSeconds, [this] { setClockZeroFlash(false); });
    }
    // pauseShotClock takes a tick of its own first, so the shot clock is held at its reading for
    // this moment, not at that of its last scheduled tick.
    if (document_.showOptions().shotClockEnabled && document_.showOptions().shotClockPauseWithGameClock)
        pauseShotClock();
}

// Shared by both clocks. The MIDI note goes out in addition to the sound, and its note-off is left
// to delayed work so that the tick calling this doesn't wait for it.
void Clocks::playOperatorHorn() {
    // Without an alert sound of the desktop's own, the horn sounds on the operator's monitor bus.
    if (!services_.desktop->playSystemAlert()) routing_.playTestTone(AudioBusId::monitor, kHornSeconds);
    auto midi = services_.midi;
    if (midi && midi->masterEnabled() && midi->outputEnabled()) {
        midi->sendNoteOn(1, 76, 110);
        hornNoteOffWork_ = clock_.after(kHornNoteOffDelay, [this] {
            // Looked up and checked again because MIDI or its output may have been switched off
            // during the delay.
            auto m = services_.midi;
            if (m && m->masterEnabled() && m->outputEnabled()) m->sendNoteOff(1, 76);
        });
    }
}

void Clocks::startGameClock() {
    auto& c = gameClock_;
    if (!document_.showOptions().gameClockEnabled || c.running()) return;
    c.setRunning(true);
    c.startedAt = clock_.now();
    status_.set("Game clock · run");
    // Drops any timer still held, so that a single repeating tick drives the clock.
    stopGameClockTimer();
    gameClockTimer_ = clock_.every(kClockTickInterval, [this] { tickGameClockOnce(); });
    // Ticks at once instead of waiting for the first interval. A countdown with nothing left
    // therefore reaches zero, with its zero actions, inside this call.
    tickGameClockOnce();
    refreshSurfaces();
}

void Clocks::pauseGameClock() {
    auto& c = gameClock_;
    if (!c.running()) return;
    // Brings the display up to this moment, since the time kept below is worked out from it.
    tickGameClockOnce();
    c.setRunning(false);
    // Kept as time used, whichever way the clock counts: 615 s left of 720 is stored as 105, and
    // the next run adds its own elapsed time to that.
    c.accumulatedSec = document_.showOptions().gameClockDirection == GameClockDirection::countUp
                           ? c.displaySeconds()
                           : std::max(0.0, document_.showOptions().gameClockDurationSec - c.displaySeconds());
    c.startedAt.reset();
    stopGameClockTimer();
    status_.set("Game clock · hold");
    refreshSurfaces();
}

// Without `reset` the display and the accumulated time stay as they are. It sets no status and
// asks for no refresh; resetGameClock adds both.
void Clocks::stopGameClock(bool reset) {
    auto& c = gameClock_;
    stopGameClockTimer();
    c.setRunning(false);
    c.startedAt.reset();
    if (reset) {
        c.durationSec = document_.showOptions().gameClockDurationSec;
        c.setDisplaySeconds(document_.showOptions().gameClockDirection == GameClockDirection::countDown ? c.durationSec
                                                                                                        : 0);
        c.accumulatedSec = 0;
    }
}

void Clocks::toggleGameClock() {
    if (gameClock_.running())
        pauseGameClock();
    else
        startGameClock();
}

void Clocks::switchGameClockOn() {
    if (!document_.showOptions().gameClockEnabled) setGameClockEnabled(true);
}

void Clocks::toggleGameClockSwitchingOn() {
    // Has to come first, since startGameClock returns at once while the clock's option is off.
    switchGameClockOn();
    toggleGameClock();
}

void Clocks::resetGameClock() {
    stopGameClock(true);
    status_.set("Game clock · reset");
    refreshSurfaces();
}

void Clocks::setLiveClock(double seconds) {
    // Tested before the clamp because std::clamp lets a NaN through, which would then end up in
    // the display and the stored options.
    if (!std::isfinite(seconds)) {
        status_.set("Game clock · not set (not a time)");
        return;
    }
    // 90000 s becomes 86400, and a negative time becomes 0.
    const double v = std::clamp(seconds, 0.0, kLongestPeriod);
    auto& c = gameClock_;
    if (document_.showOptions().gameClockDirection == GameClockDirection::countUp) {
        c.setDisplaySeconds(v);
        c.accumulatedSec = v;
    } else {
        auto options = document_.showOptions();
        options.gameClockDurationSec = v;
        // A countdown's tick subtracts from the length in the options, not from `durationSec`, so
        // the new time has to be written to both.
        document_.setShowOptions(std::move(options));
        c.durationSec = v;
        c.setDisplaySeconds(v);
        c.accumulatedSec = 0;
    }
    // The new value replaces all time run so far; with the old start time kept, the next tick
    // would count that time again.
    if (c.running()) c.startedAt = clock_.now();
    document_.persistShowOptions(true);
    refreshSurfaces();
}

void Clocks::nudgeGameClock(double delta) {
    if (!std::isfinite(delta)) return;
    auto& c = gameClock_;
    const double v = std::max(c.displaySeconds() + delta, 0.0);
    // A countdown goes through setLiveClock, which makes the new remaining time the period length:
    // 30 s left nudged by 5 stores 35 with nothing used.
    if (document_.showOptions().gameClockDirection == GameClockDirection::countDown) return setLiveClock(v);
    c.setDisplaySeconds(std::min(v, kLongestPeriod));
    c.accumulatedSec = c.displaySeconds();
    if (c.running()) c.startedAt = clock_.now();
    c.durationSec = document_.showOptions().gameClockDurationSec;
    document_.persistShowOptions(true);
    refreshSurfaces();
}

std::string Clocks::gameClockDisplay() const {
    if (!document_.showOptions().gameClockEnabled) return "—";
    return gameClock_.format(document_.showOptions().gameClockStyle);
}

void Clocks::syncGameClockFromOptions() {
    auto& c = gameClock_;
    c.durationSec = document_.showOptions().gameClockDurationSec;
    // A running clock keeps its reading and run. One that isn't running, paused included, goes
    // back to its start: the full length when counting down, 0 when counting up.
    if (!c.running()) {
        c.setDisplaySeconds(document_.showOptions().gameClockDirection == GameClockDirection::countDown ? c.durationSec
                                                                                                        : 0);
        c.accumulatedSec = 0;
        c.startedAt.reset();
    }
    syncShotClockFromOptions();
    refreshSurfaces();
}

// ---- shot clock ------------------------------------------------------------------------------------------

void Clocks::syncShotClockFromOptions() {
    auto& c = shotClock_;
    c.durationSec = document_.showOptions().shotClockDurationSec;
    if (!c.running()) {
        c.setDisplaySeconds(document_.showOptions().shotClockDurationSec);
        c.accumulatedSec = 0;
        c.startedAt.reset();
    }
}

void Clocks::startShotClock() {
    auto& c = shotClock_;
    if (!document_.showOptions().shotClockEnabled || c.running()) return;
    // A clock that ran out starts over from the full length; otherwise it resumes from the time
    // shown.
    if (c.displaySeconds() <= 0) c.setDisplaySeconds(document_.showOptions().shotClockDurationSec);
    // The time left becomes the base of this run, while the full length stays in the options for
    // the next reset.
    c.durationSec = c.displaySeconds();
    c.accumulatedSec = 0;
    c.setRunning(true);
    c.startedAt = clock_.now();
    status_.set("Shot clock · run");
    stopShotClockTimer();
    shotClockTimer_ = clock_.every(kClockTickInterval, [this] { tickShotClockOnce(); });
    refreshSurfaces();
}

void Clocks::tickShotClockOnce() {
    auto& c = shotClock_;
    if (!c.running() || !c.startedAt) return;
    const Date now = clock_.now();
    const double elapsed = secondsBetween(*c.startedAt, now) + c.accumulatedSec;
    const double base = c.durationSec > 0 ? c.durationSec : document_.showOptions().shotClockDurationSec;
    c.setDisplaySeconds(std::max(0.0, base - elapsed));
    if (c.displaySeconds() <= 0) {
        c.setDisplaySeconds(0);
        c.setRunning(false);
        c.startedAt.reset();
        stopShotClockTimer();
        status_.set("Shot clock · zero");
        if (document_.showOptions().shotClockHornOnZero) playOperatorHorn();
    }
    emit clockTicked(now);
    refreshSurfaces();
}

void Clocks::pauseShotClock() {
    auto& c = shotClock_;
    if (!c.running()) return;
    tickShotClockOnce();
    c.setRunning(false);
    // The remainder becomes the new base: 10.4 s into a 24 s run leaves 13.6, and the next start
    // counts down from there with nothing accumulated.
    c.durationSec = c.displaySeconds();
    c.accumulatedSec = 0;
    c.startedAt.reset();
    stopShotClockTimer();
    status_.set("Shot clock · hold");
    refreshSurfaces();
}

void Clocks::resetShotClock(ShotClockResetMode mode) {
    auto& c = shotClock_;
    stopShotClockTimer();
    c.setRunning(false);
    c.startedAt.reset();
    c.accumulatedSec = 0;
    std::string name = "Custom";
    if (mode == ShotClockResetMode::fullReset) {
        c.durationSec = document_.showOptions().shotClockDurationSec;
        name = "Full reset";
    } else if (mode == ShotClockResetMode::offensiveRebound) {
        c.durationSec = document_.showOptions().shotClockOffensiveReboundSec;
        name = "Offensive rebound";
    }
    // A custom reset stops the clock but keeps the time shown, which startShotClock then takes as
    // its base.
    if (mode != ShotClockResetMode::custom) c.setDisplaySeconds(c.durationSec);
    status_.set("Shot clock · reset " + name);
    refreshSurfaces();
}

// ---- profiles and presets --------------------------------------------------------------------------------

void Clocks::applySportProfile(SportProfile profile) {
    const Profile p = profileOf(profile);
    auto options = document_.showOptions();
    options.sportProfile = profile;
    options.gameClockDurationSec = p.game;
    options.shotClockDurationSec = p.shot;
    options.shotClockOffensiveReboundSec = p.rebound;
    options.shotClockEnabled = p.shotEnabled;
    const auto labels = periodLabels(profile);
    options.scoreboardPeriodLabel = labels.empty() ? "1" : labels.front();
    document_.setShowOptions(std::move(options));
    // Both resets read their lengths from the options, so the profile has to be stored by now.
    resetGameClock();
    resetShotClock(ShotClockResetMode::fullReset);
    document_.persistShowOptions(true);
    // Set last because each of the two resets writes a status of its own.
    status_.set("Sport · " + std::string(sportProfileLabel(profile)));
}

void Clocks::applyPeriodPreset(const PeriodPreset& preset) {
    const double d = preset.durationSec;
    // Exactly 24 hours passes and 0 does not. A refused preset changes neither the options nor the
    // clock.
    if (!std::isfinite(d) || d <= 0 || d > kLongestPeriod) {
        status_.set("Period · " + preset.label + " not applied — its length must be between 0 and 24 hours");
        return;
    }
    auto options = document_.showOptions();
    options.gameClockDurationSec = d;
    options.gameClockEnabled = true;
    document_.setShowOptions(std::move(options));
    // Ends a run in progress and loads the length just stored; the clock then waits to be started.
    resetGameClock();
    document_.persistShowOptions(true);
    status_.set("Period · " + preset.label);
}

} // namespace qv
