#pragma once
// MIDI control of a show: a pad's trigger and feedback note, the global commands with their
// bindings, and what a MIDI learn binds to. Channels are stored 1…16 as people count them
// (0 in an input channel = any channel); note and controller numbers as they travel, 0…127.
// Documents may hold any value up to 255; the sendability checks below say what can go on the wire.
#include "model/json/FieldList.h"
#include "platform/core/Uuid.h"
#include "platform/midi/MidiMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qv {

namespace midi {
// The messages the program sends, from numbers as shows and callers hold them: the channel is brought
// into 1…16 and the data bytes are capped at 127, so whatever a document stored, the result is sendable.
/// A velocity of 0 goes out as 1: a Note On never means Note Off.
Message noteOn(int channel, int note, int velocity);
/// Velocity byte 0.
Message noteOff(int channel, int note);
Message controlChange(int channel, int controller, int value);
} // namespace midi

/// A pad's MIDI trigger (input) and feedback note (output).
struct MidiBinding {
    std::uint8_t inChannel = 0; // 0 = any channel
    std::optional<std::uint8_t> inNote;
    std::optional<std::uint8_t> inCC;
    std::uint8_t outChannel = 1;
    std::optional<std::uint8_t> outNote; // no feedback while absent
    std::uint8_t outVelocity = 100;
    bool sendOnFire = false;
    bool sendNoteOffOnStop = true;

    /// "—" when nothing triggers the pad, else "Omni · Note 60", "Ch10 · CC 7" …
    std::string inSummary() const;
    /// Whether the feedback note can be sent: a note is set, and channel, note and velocity are
    /// valid on the wire (1…16, 0…127, 0…127).
    bool isSendable() const;

    friend bool operator==(const MidiBinding&, const MidiBinding&) = default;
};

/// The global commands MIDI input can run.
enum class MidiCommand {
    fireSelected,
    stackGo,
    release,
    hardStop,
    pause,
    nextStandby,
    prevStandby,
    resetPlayhead,
    toggleInstant,
    multiPlay,
    boardMode,
    stacksMode,
    masterVolume, // a value command: a controller's 0…127 carried over the master's range
};

/// The command's display title ("Stacks GO" …).
std::string_view title(MidiCommand command);
/// Whether the command sets a level from the message's value rather than acting on a press.
bool takesValue(MidiCommand command);

/// The MIDI mapping of one global command.
struct MidiCommandBinding {
    Uuid id = Uuid::random();
    MidiCommand command = MidiCommand::fireSelected;
    std::uint8_t inChannel = 0; // 0 = any channel
    std::optional<std::uint8_t> inNote;
    std::optional<std::uint8_t> inCC;
    std::uint8_t outChannel = 1;
    std::optional<std::uint8_t> outNote;
    bool sendOnExecute = false;

    /// "Stacks GO ← Ch1 Note 36", or the command's title alone when no input is set.
    std::string summary() const;
    /// Whether the feedback note can be sent: a note is set, and channel and note are valid on the wire.
    bool isSendable() const;

    friend bool operator==(const MidiCommandBinding&, const MidiCommandBinding&) = default;
};

/// What the next learned note or controller is bound to. Not stored in the show.
struct MidiLearnTarget {
    struct Cue {
        Uuid id; // the pad
        friend bool operator==(const Cue&, const Cue&) = default;
    };
    struct StackStep {
        Uuid id; // the step; the input goes to the binding of the pad it fires
        friend bool operator==(const StackStep&, const StackStep&) = default;
    };
    struct Command {
        MidiCommand command;
        friend bool operator==(const Command&, const Command&) = default;
    };

    std::variant<Cue, StackStep, Command> target;

    static MidiLearnTarget cue(Uuid id) { return {Cue{id}}; }
    static MidiLearnTarget stackStep(Uuid id) { return {StackStep{id}}; }
    static MidiLearnTarget command(MidiCommand c) { return {Command{c}}; }

    friend bool operator==(const MidiLearnTarget&, const MidiLearnTarget&) = default;
};

} // namespace qv

template <> struct qv::json::EnumStrings<qv::MidiCommand> {
    static constexpr std::array<std::pair<qv::MidiCommand, std::string_view>, 13> items{{
        {qv::MidiCommand::fireSelected, "fireSelected"},
        {qv::MidiCommand::stackGo, "stackGo"},
        {qv::MidiCommand::release, "release"},
        {qv::MidiCommand::hardStop, "hardStop"},
        {qv::MidiCommand::pause, "pause"},
        {qv::MidiCommand::nextStandby, "nextStandby"},
        {qv::MidiCommand::prevStandby, "prevStandby"},
        {qv::MidiCommand::resetPlayhead, "resetPlayhead"},
        {qv::MidiCommand::toggleInstant, "toggleInstant"},
        {qv::MidiCommand::multiPlay, "multiPlay"},
        {qv::MidiCommand::boardMode, "boardMode"},
        {qv::MidiCommand::stacksMode, "stacksMode"},
        {qv::MidiCommand::masterVolume, "masterVolume"},
    }};
};

template <> struct qv::json::Fields<qv::MidiBinding> {
    using T = qv::MidiBinding;
    static constexpr auto list =
        fieldList(req("inChannel", &T::inChannel), opt("inNote", &T::inNote), opt("inCC", &T::inCC),
                  req("outChannel", &T::outChannel), opt("outNote", &T::outNote), req("outVelocity", &T::outVelocity),
                  req("sendOnFire", &T::sendOnFire), req("sendNoteOffOnStop", &T::sendNoteOffOnStop));
};

extern template struct qv::json::FieldCodec<qv::MidiBinding>;

template <> struct qv::json::Fields<qv::MidiCommandBinding> {
    using T = qv::MidiCommandBinding;
    static constexpr auto list =
        fieldList(req("id", &T::id), req("command", &T::command), orDefault("inChannel", &T::inChannel),
                  opt("inNote", &T::inNote), opt("inCC", &T::inCC), orDefault("outChannel", &T::outChannel),
                  opt("outNote", &T::outNote), orDefault("sendOnExecute", &T::sendOnExecute));
};

extern template struct qv::json::FieldCodec<qv::MidiCommandBinding>;
