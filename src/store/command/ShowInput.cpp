// The show's input table and the routes' rules (see ShowInput.h), and the way back from a control's
// command to the MIDI command that learns it.
#include "store/command/ShowInput.h"

#include <algorithm>

#include "model/MidiBinding.h"

namespace qv {

// Translates between operator inputs, MIDI commands and show commands with pure functions that
// hold no state. A MIDI command becomes an input through inputOf, and commandFor turns that input
// into the command for the workspace in front; the master volume carries a value and takes
// valueCommandOf instead. Two rules then tell, by route, whether a command brings the stacks
// forward or ends moves and edits. An empty optional means that there is no counterpart.
std::optional<ShowCommand> commandFor(ShowInput input, WorkspaceMode workspace) {
    using K = ShowCommand::Kind;
    const bool stacks = workspace == WorkspaceMode::stacks;
    switch (input) {
    case ShowInput::go: return ShowCommand::of(K::stackGo);
    case ShowInput::hardStop: return ShowCommand::of(K::hardStop);
    case ShowInput::fadeStop: return ShowCommand::stopAll(true);
    case ShowInput::release: return ShowCommand::of(K::release);
    case ShowInput::pause: return ShowCommand::of(K::togglePause);
    case ShowInput::fireSelected: return ShowCommand::of(K::fireSelectedPad);
    // One input, two meanings: the next step in the stacks workspace, the playlist's next pad
    // elsewhere.
    case ShowInput::standbyNext: return ShowCommand::of(stacks ? K::standbyNext : K::playlistSkip);
    case ShowInput::standbyPrevious:
        // Stepping back has no counterpart outside the stacks workspace, so the input does nothing
        // there.
        if (!stacks) return std::nullopt;
        return ShowCommand::of(K::standbyPrevious);
    case ShowInput::resetPlayhead: return ShowCommand::of(K::stackResetPlayhead);
    case ShowInput::toggleInstant: return ShowCommand::of(K::toggleInstantPlay);
    case ShowInput::multiPlay: return ShowCommand::of(K::toggleMultiPlay);
    case ShowInput::boardMode: return ShowCommand::workspaceMode(WorkspaceMode::board);
    case ShowInput::stacksMode: return ShowCommand::workspaceMode(WorkspaceMode::stacks);
    }
    return std::nullopt;
}

bool bringsStacksForward(InputRoute route, const ShowCommand& command) {
    using K = ShowCommand::Kind;
    switch (route) {
    // MIDI switches workspace for GO alone, so its standby and playhead commands leave the view as
    // it is.
    case InputRoute::midi: return command.kind == K::stackGo;
    case InputRoute::remote:
        return command.kind == K::stackGo || command.kind == K::moveStandby || command.kind == K::stackResetPlayhead;
    case InputRoute::keyboard: return false;
    }
    return false;
}

bool endsMovesAndEdits(InputRoute route, const ShowCommand& command) {
    using K = ShowCommand::Kind;
    // The kind alone is compared, so the keyboard's fade stop, which commandFor builds as
    // stopAllSounds with `fade`, counts too, while release does not.
    return route == InputRoute::keyboard && (command.kind == K::hardStop || command.kind == K::stopAllSounds);
}

std::optional<ShowInput> inputOf(MidiCommand command) {
    switch (command) {
    case MidiCommand::fireSelected: return ShowInput::fireSelected;
    case MidiCommand::stackGo: return ShowInput::go;
    case MidiCommand::release: return ShowInput::release;
    case MidiCommand::hardStop: return ShowInput::hardStop;
    case MidiCommand::pause: return ShowInput::pause;
    case MidiCommand::nextStandby: return ShowInput::standbyNext;
    case MidiCommand::prevStandby: return ShowInput::standbyPrevious;
    case MidiCommand::resetPlayhead: return ShowInput::resetPlayhead;
    case MidiCommand::toggleInstant: return ShowInput::toggleInstant;
    case MidiCommand::multiPlay: return ShowInput::multiPlay;
    case MidiCommand::boardMode: return ShowInput::boardMode;
    case MidiCommand::stacksMode: return ShowInput::stacksMode;
    // Needs the controller's value, which an input cannot carry; valueCommandOf handles it.
    case MidiCommand::masterVolume: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ShowCommand> valueCommandOf(MidiCommand command, int value) {
    constexpr int kMaxValue = 127;
    if (command != MidiCommand::masterVolume) return std::nullopt;
    // Clamping comes before the division, so the volume stays within 0 to 1: 127 gives 1, 64 about
    // 0.504, and 200 counts as 127.
    return ShowCommand::masterVolume(float(std::clamp(value, 0, kMaxValue)) / float(kMaxValue));
}

// Several commands can share one MIDI command, so the way back isn't exact: panic maps to the MIDI
// hard stop, which inputOf and commandFor turn into hardStop.
std::optional<MidiCommand> midiCommandOf(const ShowCommand& command) {
    using K = ShowCommand::Kind;
    switch (command.kind) {
    case K::stopAllSounds:
        // A faded stop has no MIDI command of its own; one without a fade goes on to share the
        // hard stop's.
        if (command.fade) return std::nullopt;
        [[fallthrough]];
    case K::hardStop:
    case K::panic: return MidiCommand::hardStop;
    case K::release:
    case K::clear: return MidiCommand::release;
    case K::togglePause: return MidiCommand::pause;
    case K::stackGo: return MidiCommand::stackGo;
    case K::standbyNext: return MidiCommand::nextStandby;
    case K::standbyPrevious: return MidiCommand::prevStandby;
    case K::stackResetPlayhead: return MidiCommand::resetPlayhead;
    case K::fireSelectedPad: return MidiCommand::fireSelected;
    case K::toggleInstantPlay: return MidiCommand::toggleInstant;
    case K::toggleMultiPlay: return MidiCommand::multiPlay;
    case K::toggleFlag:
        // The multi-play pill does the same job as toggleMultiPlay and so shares its MIDI command;
        // other pills have none.
        if (command.pill == ModePillID::multiPlay) return MidiCommand::multiPlay;
        return std::nullopt;
    default: return std::nullopt;
    }
}

} // namespace qv
