/*
 * Chooses the MIDI backend from the environment: exactly "virtual" gives the in-process one; an
 * unset or other value gives ALSA.
 */
#include "platform/midi/MidiBackend.h"

#include <cstdlib>

#include "platform/midi/backends/alsa/AlsaMidiBackend.h"
#include "platform/midi/backends/virtual/VirtualMidiBackend.h"

namespace qv {

std::shared_ptr<MidiBackend> createMidiBackend() {
    const char* chosen = std::getenv("QUORVALES_MIDI_BACKEND");
    if (chosen && std::string(chosen) == "virtual") return std::make_shared<VirtualMidiBackend>();
    return std::make_shared<AlsaMidiBackend>();
}

} // namespace qv
