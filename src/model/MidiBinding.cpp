/*
 * Words MIDI bindings for display, checks whether their feedback notes can be sent, and builds the
 * outgoing messages. Pad and command bindings share the same input-text and note-check helpers.
 * The checks judge stored numbers as they are, while the message builders clamp theirs and never
 * consult the checks, so a caller that wants to skip a bad note has to ask first.
 */
#include "model/MidiBinding.h"

#include "model/json/FieldCodec.h"

#include <algorithm>

namespace qv {

namespace {

std::string channelText(std::uint8_t channel) { return channel == 0 ? "Omni" : "Ch" + std::to_string(channel); }

// A set note wins over a set controller; nothing when neither is set.
std::optional<std::string> inputText(std::uint8_t channel, const std::optional<std::uint8_t>& note,
                                     const std::optional<std::uint8_t>& cc, std::string_view separator) {
    if (note) return channelText(channel) + std::string(separator) + "Note " + std::to_string(*note);
    if (cc) return channelText(channel) + std::string(separator) + "CC " + std::to_string(*cc);
    return std::nullopt;
}

// Rejects instead of clamping: note 200 fails here, though noteOn would send it as 127. Channel 0
// fails too, since "any channel" has no meaning for output.
bool noteIsSendable(std::uint8_t channel, const std::optional<std::uint8_t>& note) {
    return note && midi::isChannel(channel) && midi::isDataByte(*note);
}

// The low four bits of a status byte: channel 10 gives 9, 0 gives 0 and 20 gives 15.
std::uint8_t channelBits(int channel) {
    return std::uint8_t(std::clamp(channel, midi::kFirstChannel, midi::kLastChannel) - midi::kFirstChannel);
}

// Above 127 the top bit would be set and the byte would read as a status byte.
std::uint8_t dataByte(int v) { return std::uint8_t(std::clamp(v, 0, midi::kMaxDataByte)); }

} // namespace

namespace midi {

Message noteOn(int channel, int note, int velocity) {
    // Channel 10 gives status 0x99.
    return {std::uint8_t(0x90 | channelBits(channel)), dataByte(note), std::max<std::uint8_t>(dataByte(velocity), 1)};
}

Message noteOff(int channel, int note) { return {std::uint8_t(0x80 | channelBits(channel)), dataByte(note), 0}; }

Message controlChange(int channel, int controller, int value) {
    return {std::uint8_t(0xB0 | channelBits(channel)), dataByte(controller), dataByte(value)};
}

} // namespace midi

std::string MidiBinding::inSummary() const { return inputText(inChannel, inNote, inCC, " · ").value_or("—"); }

// Velocity 0 passes here; noteOn raises it to 1.
bool MidiBinding::isSendable() const { return noteIsSendable(outChannel, outNote) && midi::isDataByte(outVelocity); }

std::string_view title(MidiCommand command) {
    switch (command) {
    case MidiCommand::fireSelected: return "Fire selected pad";
    case MidiCommand::stackGo: return "Stacks GO";
    case MidiCommand::release: return "Release / Fade stop";
    case MidiCommand::hardStop: return "Hard stop all";
    case MidiCommand::pause: return "Pause / Resume";
    case MidiCommand::nextStandby: return "Next standby";
    case MidiCommand::prevStandby: return "Previous standby";
    case MidiCommand::resetPlayhead: return "Reset playhead";
    case MidiCommand::toggleInstant: return "Toggle Instant";
    case MidiCommand::multiPlay: return "Toggle Multi-Play";
    case MidiCommand::boardMode: return "Board workspace";
    case MidiCommand::stacksMode: return "Stacks workspace";
    case MidiCommand::masterVolume: return "Master volume";
    }
    // Reached only by a value without a case above, so a new command needs its own.
    return {};
}

bool takesValue(MidiCommand command) { return command == MidiCommand::masterVolume; }

std::string MidiCommandBinding::summary() const {
    std::string out(title(command));
    if (auto input = inputText(inChannel, inNote, inCC, " ")) out += " ← " + *input;
    return out;
}

bool MidiCommandBinding::isSendable() const { return noteIsSendable(outChannel, outNote); }

} // namespace qv

namespace qv::json {

template struct FieldCodec<MidiBinding>;
template struct FieldCodec<MidiCommandBinding>;

} // namespace qv::json
