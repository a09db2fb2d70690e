// The clocks page's settings: each is stored, the clock it changes follows, and the options are persisted
// (the show turns dirty) in that order, so a listener of the options sees the clock already in step.
#include <functional>

#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {

// Maps a behaviour to the option that holds it, as a member pointer, so setClockBehavior can write
// any of the five with one assignment. A new enumerator needs its own case here, or it lands on
// the horn field returned after the switch.
bool ShowOptions::*clockBehaviorField(Clocks::ClockBehavior which) {
    switch (which) {
    case Clocks::ClockBehavior::gameClockHorn: return &ShowOptions::gameClockHornOnZero;
    case Clocks::ClockBehavior::gameClockFlash: return &ShowOptions::gameClockFlashOnZero;
    case Clocks::ClockBehavior::shotClockHorn: return &ShowOptions::shotClockHornOnZero;
    case Clocks::ClockBehavior::gameClockAutoStart: return &ShowOptions::gameClockAutoStartOnStackGo;
    case Clocks::ClockBehavior::shotClockPausesWithGame: return &ShowOptions::shotClockPauseWithGameClock;
    }
    return &ShowOptions::gameClockHornOnZero;
}

} // namespace

// Edits a full copy of the options and hands it back in one call, so everything `change` writes is
// published together. Nothing is persisted here, so each caller still has to call
// persistShowOptions.
void Clocks::storeOption(const std::function<void(ShowOptions&)>& change) {
    ShowDocument& document = document_;
    ShowOptions options = document.showOptions();
    change(options);
    document.setShowOptions(std::move(options));
}

void Clocks::setGameClockEnabled(bool on) {
    ShowDocument& document = document_;
    storeOption([on](ShowOptions& o) { o.gameClockEnabled = on; });
    if (on)
        syncGameClockFromOptions();
    else
        stopGameClock(true);
    document.persistShowOptions(true);
    // stopGameClock does not request a redraw itself, so switching off relies on this call.
    refreshSurfaces();
}

void Clocks::setGameClockDirection(GameClockDirection direction) {
    storeOption([direction](ShowOptions& o) { o.gameClockDirection = direction; });
    syncGameClockFromOptions();
    document_.persistShowOptions(true);
}

void Clocks::setGameClockStyle(GameClockDisplayStyle style) {
    document_.editShowOptions([style](ShowOptions& o) { o.gameClockStyle = style; });
}

void Clocks::setGameClockDuration(double seconds) {
    // A countdown ends here: 600 goes to setLiveClock and the rest is skipped. Counting up, 600
    // becomes gameClockDurationSec, and the clock is then synced to it.
    if (document_.showOptions().gameClockDirection != GameClockDirection::countUp) return setLiveClock(seconds);
    storeOption([seconds](ShowOptions& o) { o.gameClockDurationSec = seconds; });
    syncGameClockFromOptions();
    document_.persistShowOptions(true);
}

void Clocks::setShotClockEnabled(bool on) {
    storeOption([on](ShowOptions& o) { o.shotClockEnabled = on; });
    syncShotClockFromOptions();
    document_.persistShowOptions(true);
}

void Clocks::setShotClockLength(ShotClockLength which, double seconds) {
    const bool full = which == ShotClockLength::full;
    storeOption([full, seconds](ShowOptions& o) {
        (full ? o.shotClockDurationSec : o.shotClockOffensiveReboundSec) = seconds;
    });
    // Setting the rebound length to 14 writes shotClockOffensiveReboundSec only, so the current
    // shot clock is not synced.
    if (full) syncShotClockFromOptions();
    document_.persistShowOptions(true);
}

void Clocks::setClockOnSurface(ClockSurface surface, bool on) {
    // setStageSwitch writes both stage display fields and redraws. The scoreboard path writes
    // gameClockShowOnScoreboard, a different field from the one StageSwitch::scoreboardGameClock
    // sets.
    if (surface == ClockSurface::dsm) return setStageSwitch(StageSwitch::dsmGameClock, on);
    document_.editShowOptions([on](ShowOptions& o) { o.gameClockShowOnScoreboard = on; });
}

void Clocks::setClockBehavior(ClockBehavior which, bool on) {
    document_.editShowOptions([field = clockBehaviorField(which), on](ShowOptions& o) { o.*field = on; });
}

void Clocks::recordStageWindowPushed(StageWindow window, bool pushed) {
    ShowDocument& document = document_;
    storeOption([window, pushed](ShowOptions& o) {
        (window == StageWindow::dsm ? o.dsmEnabled : o.scoreboardEnabled) = pushed;
    });
    // The false keeps the show clean; the setters above pass true because theirs are edits.
    document.persistShowOptions(false);
}

} // namespace qv
