#pragma once
// ShowCommand: one operator command as a value. The dock, the menus, the mode pills and the stacks
// workspace build one and hand it to AppStore::perform (MIDI, the LAN host, Bluetooth and the show
// keyboard through the input table, command/ShowInput.h), which runs it through the groups that own it;
// no caller strings store calls together for a command. Kinds are named after the store operations they
// stand for.
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/ViewChrome.h"
#include "model/WorkspaceMode.h"
#include "platform/core/Uuid.h"

namespace qv {

struct ShowCommand {
    enum class Kind {
        stopAllSounds,        // every voice stops (faded with `fade`), pending cue-stack work is cancelled
        hardStop,             // every voice stops at once, pending cue-stack work is cancelled
        release,              // the stacks' fade stop: pending work cancelled, every voice fades
        clear,                // the GO strip's Clear: a release that says the audio was released
        panic,                // as hardStop, from the panic controls (MIDI all-notes-off as every stop sends it)
        togglePause,          // pause or resume every voice
        stackGo,              // GO on the standby step
        stackGoFromSelection, // GO from the selected step
        stackGoFromStep,      // "GO from here": the playhead to step `stepId` at `steps`, then GO
        standbyNext,          // playhead one step down
        standbyPrevious,      // playhead one step up
        moveStandby,          // playhead `steps` down (up when negative), clamped to the stack
        stackResetPlayhead,   // playhead to the top
        firePad,              // fire the pad `padId`
        fireSelectedPad,      // fire the board's selected pad
        toggleFlag,           // switch the mode pill `pill`
        toggleInstantPlay,
        toggleMultiPlay,
        toggleQuantizeStack,
        toggleMonitorMode,
        fadeActiveNow,        // the one-shot fade: the last busy voice fades over `seconds` (the default)
        setMasterVolume,      // to `value`
        setWorkspaceMode,     // to `workspace`; the stacks workspace makes sure the show has a stack
        playlistSkip,         // next (or shuffled) pad of the page's playlist
        resetPage,            // every voice stops at once, the pause ends, the playlist starts over
    };

    Kind kind = Kind::stopAllSounds;
    bool fade = false;
    std::optional<Uuid> padId;
    ModePillID pill = ModePillID::cue;
    std::optional<double> seconds;
    float value = 0;
    WorkspaceMode workspace = WorkspaceMode::board;
    std::int64_t steps = 0;
    std::optional<Uuid> stepId;
    /// A route's rule (command/ShowInput.h): the stacks workspace comes forward before this one runs, as
    /// part of it (one command, reported once).
    bool stacksFirst = false;

    static ShowCommand of(Kind kind) { return ShowCommand{kind}; }
    static ShowCommand stopAll(bool fade) {
        ShowCommand c{Kind::stopAllSounds};
        c.fade = fade;
        return c;
    }
    static ShowCommand fire(const Uuid& id) {
        ShowCommand c{Kind::firePad};
        c.padId = id;
        return c;
    }
    static ShowCommand togglePill(ModePillID pill) {
        ShowCommand c{Kind::toggleFlag};
        c.pill = pill;
        return c;
    }
    static ShowCommand oneShotFade(std::optional<double> seconds = std::nullopt) {
        ShowCommand c{Kind::fadeActiveNow};
        c.seconds = seconds;
        return c;
    }
    static ShowCommand masterVolume(float value) {
        ShowCommand c{Kind::setMasterVolume};
        c.value = value;
        return c;
    }
    static ShowCommand moveStandbyBy(std::int64_t steps) {
        ShowCommand c{Kind::moveStandby};
        c.steps = steps;
        return c;
    }
    static ShowCommand goFromStep(std::int64_t index, const Uuid& stepId) {
        ShowCommand c{Kind::stackGoFromStep};
        c.steps = index;
        c.stepId = stepId;
        return c;
    }
    static ShowCommand workspaceMode(WorkspaceMode mode) {
        ShowCommand c{Kind::setWorkspaceMode};
        c.workspace = mode;
        return c;
    }

    friend bool operator==(const ShowCommand&, const ShowCommand&) = default;
};

/// The kind's name ("stopAllSounds" …), for logs and test output.
std::string_view name(ShowCommand::Kind kind);

} // namespace qv
