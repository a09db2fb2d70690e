/*
 * Picks the backend at run time: only the exact value "virtual" selects the virtual one; an unset
 * or differently spelled variable gives ALSA.
 */
#include "control/midi/MidiBackend.h"

#include <cstdlib>

#include "control/midi/backends/alsa/AlsaMidiBackend.h"
#include "control/midi/backends/virtual/VirtualMidiBackend.h"

namespace qv {

std::shared_ptr<MidiBackend> createMidiBackend() {
    const char* chosen = std::getenv("QUORVALES_MIDI_BACKEND");
    if (chosen && std::string(chosen) == "virtual") return std::make_shared<VirtualMidiBackend>();
    return std::make_shared<AlsaMidiBackend>();
}

} // namespace qv
