#pragma once
// The show's input table: what the inputs of every route (a MIDI command, a LAN or Bluetooth request, a
// show key) run as a ShowCommand, and the one rule each route adds. A route turns its own vocabulary into
// a ShowInput (or, for an input carrying a value, a ShowCommand) and hands it to AppStore::performInput
// once; no route strings commands together or decides the command by itself.
#include <optional>

#include "model/WorkspaceMode.h"
#include "store/command/ShowCommand.h"

namespace qv {

enum class MidiCommand;

/// What a route can ask of the show without a value of its own.
enum class ShowInput {
    go,
    hardStop,
    fadeStop,
    release,
    pause,
    fireSelected,
    standbyNext,     // on the board: the playlist's next pad
    standbyPrevious, // on the board: nothing
    resetPlayhead,
    toggleInstant,
    multiPlay,
    boardMode,
    stacksMode,
};

/// The road an input came by.
enum class InputRoute { midi, remote, keyboard };

/// The command `input` runs while `workspace` is in front; nothing where it does nothing there.
std::optional<ShowCommand> commandFor(ShowInput input, WorkspaceMode workspace);

/// The route's rule: the stacks workspace comes forward before `command` runs (GO from MIDI; GO, the
/// standby moves and the playhead reset from a remote). The keyboard reaches the stacks' commands only
/// while the stacks are in front.
bool bringsStacksForward(InputRoute route, const ShowCommand& command);

/// The keyboard's rule for its stops: a pad or a step picked up to move is let go and the inline cue-number
/// edit ends before the show stops.
bool endsMovesAndEdits(InputRoute route, const ShowCommand& command);

/// A MIDI command in the show's input vocabulary; nothing for a command that takes a value.
std::optional<ShowInput> inputOf(MidiCommand command);
/// What a MIDI command that takes a value runs for the message's `value` (0…127, carried over the
/// range the LAN's request takes: the master volume at value / 127); nothing for any other command.
std::optional<ShowCommand> valueCommandOf(MidiCommand command, int value);
/// The MIDI command that runs what the control running `command` runs (GO, the stops, Pause, the standby
/// moves, Multi-Play, Instant); nothing for a command no MIDI command runs. A learn binds it.
std::optional<MidiCommand> midiCommandOf(const ShowCommand& command);

} // namespace qv
