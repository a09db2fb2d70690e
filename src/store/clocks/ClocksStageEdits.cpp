// The stage display's and scoreboard's settings as the Surfaces page, the stage display editor's cards and
// the scoreboard desk change them: stored and persisted, and on stage at once where the stage shows them.
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {

// Returns a member pointer rather than a reference, so the field is picked on whichever options
// record the edit is working on.
std::string ShowOptions::*stageTextField(Clocks::StageText which) {
    switch (which) {
    case Clocks::StageText::dsmTitle: return &ShowOptions::dsmTitle;
    case Clocks::StageText::dsmCustomText: return &ShowOptions::dsmCustomText;
    }
    return &ShowOptions::dsmTitle;
}

std::string ShowOptions::*scoreboardTextField(Clocks::ScoreboardText which) {
    switch (which) {
    case Clocks::ScoreboardText::homeName: return &ShowOptions::scoreboardHomeName;
    case Clocks::ScoreboardText::awayName: return &ShowOptions::scoreboardAwayName;
    case Clocks::ScoreboardText::period: return &ShowOptions::scoreboardPeriodLabel;
    case Clocks::ScoreboardText::line: return &ShowOptions::scoreboardCustomText;
    }
    // Reached only by a value outside the enumerators, since each of them returns from its own
    // case.
    return &ShowOptions::scoreboardCustomText;
}

// Pairs the option a switch writes with whether setStageSwitch must ask for a redraw afterwards.
struct StageSwitchField {
    bool ShowOptions::*field;
    /// Shown on stage now: the stage redraws. A window level or a scoreboard line waits for the next push or tick.
    bool redraws;
};

// One row per switch. A new switch needs its field and its redraw choice here; without a case it
// would write dsmAlwaysOnTop.
StageSwitchField stageSwitchField(Clocks::StageSwitch which) {
    using S = Clocks::StageSwitch;
    switch (which) {
    case S::dsmAlwaysOnTop: return {&ShowOptions::dsmAlwaysOnTop, false};
    case S::dsmStandbyTitle: return {&ShowOptions::dsmShowStandbyTitle, true};
    case S::dsmNotes: return {&ShowOptions::dsmShowNotes, true};
    case S::dsmCustomText: return {&ShowOptions::dsmShowCustomText, true};
    case S::dsmGameClock: return {&ShowOptions::dsmShowGameClock, true};
    case S::dsmShotClock: return {&ShowOptions::dsmShowShotClock, true};
    case S::scoreboardAlwaysOnTop: return {&ShowOptions::scoreboardAlwaysOnTop, false};
    case S::scoreboardGameClock: return {&ShowOptions::scoreboardShowGameClock, false};
    case S::scoreboardPeriod: return {&ShowOptions::scoreboardShowPeriod, false};
    case S::scoreboardHomeAway: return {&ShowOptions::scoreboardShowHomeAway, false};
    case S::scoreboardShotClock: return {&ShowOptions::scoreboardShowShotClock, true};
    }
    return {&ShowOptions::dsmAlwaysOnTop, false};
}

} // namespace

void Clocks::setStageText(StageText which, const std::string& text) {
    document_.editShowOptions([&](ShowOptions& o) { o.*stageTextField(which) = text; });
}

void Clocks::setScoreboardText(ScoreboardText which, const std::string& text) {
    document_.editShowOptions([&](ShowOptions& o) { o.*scoreboardTextField(which) = text; });
}

void Clocks::setStageSwitch(StageSwitch which, bool on) {
    const StageSwitchField s = stageSwitchField(which);
    // The lambda holds references to locals, so it must run before this method returns.
    document_.editShowOptions([&](ShowOptions& o) {
        o.*s.field = on;
        // `field` already covers dsmShowGameClock; this writes its twin in the same edit, so no
        // listener sees the two differ. Clocks::setClockOnSurface relies on it for the stage
        // display.
        if (which == StageSwitch::dsmGameClock) o.gameClockShowOnDsm = on;
    });
    if (s.redraws) refreshSurfaces();
}

void Clocks::setDsmScreen(std::int64_t index) {
    document_.editShowOptions([index](ShowOptions& o) { o.dsmScreenIndex = index; });
}

void Clocks::setDsmOverlayOpacity(double opacity) {
    document_.editShowOptions([opacity](ShowOptions& o) { o.dsmOverlayOpacity = opacity; });
    refreshSurfaces();
}

void Clocks::setDsmIdleImage(const std::string& path) {
    document_.editShowOptions([&path](ShowOptions& o) { o.dsmIdleImagePath = path; });
    refreshSurfaces();
}

void Clocks::setScore(ScoreboardTeam team, std::int64_t score) {
    std::int64_t ShowOptions::*field =
        team == ScoreboardTeam::home ? &ShowOptions::scoreboardHomeScore : &ShowOptions::scoreboardAwayScore;
    // Leaves before the edit, so retyping the current score neither persists the options nor turns
    // the show dirty.
    if (document_.showOptions().*field == score) return;
    document_.editShowOptions([&](ShowOptions& o) { o.*field = score; });
}

// Returns a copy, so changing the result does not reach the show; edits go through editDsmExtras.
DsmStageExtras Clocks::stageExtras() const { return document_.showOptions().dsmExtras.value_or(DsmStageExtras{}); }

void Clocks::applyStageLook(const DsmStageLook& look) {
    editDsmExtras([&look](DsmStageExtras& x) { x.applyLook(look); });
}

// `on` wins over `seconds` when both are given. With yellow and no `on`, 30 sets wrapYellowSec to
// 30 and leaves wrapYellowOn as it was, while 0, a negative number, not-a-number or no value sets
// wrapYellowOn to false and keeps the stored seconds. A typed 5000 is stored here and then limited
// to 3600 by editDsmExtras.
void Clocks::setCountdownWarning(bool yellow, std::optional<bool> on, std::optional<double> seconds) {
    editDsmExtras([&](DsmStageExtras& e) {
        // References into the extras being edited, so the branches below serve both colours
        // without repeating the field names.
        std::optional<bool>& enabled = yellow ? e.wrapYellowOn : e.wrapRedOn;
        double& stored = yellow ? e.wrapYellowSec : e.wrapRedSec;
        if (on)
            enabled = *on;
        else if (seconds && *seconds > 0)
            stored = *seconds;
        else
            enabled = false;
    });
}

} // namespace qv
