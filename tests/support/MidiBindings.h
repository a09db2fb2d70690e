#pragma once
// MIDI bindings as tests write them: a pad's note or controller input, and a command bound to a note or
// a controller (channel 0: any channel).
#include <cstdint>
#include <optional>

#include "model/MidiBinding.h"

namespace qv::test {

inline MidiBinding noteIn(int channel, int note) {
    MidiBinding b;
    b.inChannel = std::uint8_t(channel);
    b.inNote = std::uint8_t(note);
    return b;
}

inline MidiBinding ccIn(int channel, int controller) {
    MidiBinding b;
    b.inChannel = std::uint8_t(channel);
    b.inCC = std::uint8_t(controller);
    return b;
}

inline MidiCommandBinding commandOn(MidiCommand command, int channel, std::optional<int> note,
                                    std::optional<int> controller = std::nullopt) {
    MidiCommandBinding b;
    b.command = command;
    b.inChannel = std::uint8_t(channel);
    if (note) b.inNote = std::uint8_t(*note);
    if (controller) b.inCC = std::uint8_t(*controller);
    return b;
}

} // namespace qv::test
