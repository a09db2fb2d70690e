/*
 * Picks an audio backend by name from the environment and creates it, turning to the dummy backend
 * when the chosen one returns null. A backend whose server cannot be reached is still handed back,
 * with a message.
 */
#include "platform/audio_hw/AudioHardware.h"

#include "platform/audio_hw/backends/dummy/DummyBackend.h"
#include "platform/audio_hw/backends/pulse/PulseBackend.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qv::audiohw {

std::shared_ptr<AudioHardware> createAudioHardware() {
    const BackendDescriptor* const backends[] = {&pulseBackend, &dummyBackend};
    const char* env = std::getenv("QUORVALES_AUDIO_BACKEND");
    // A variable that is set but empty counts as unset, so no unknown-name message appears.
    const std::string_view wanted = env && *env ? env : "pulse";
    const BackendDescriptor* chosen = nullptr;
    for (const auto* b : backends)
        if (wanted == b->name) chosen = b;
    if (!chosen) {
        std::fprintf(stderr, "Quorvales: unknown audio backend \"%s\" in QUORVALES_AUDIO_BACKEND; using pulse\n",
                     std::string(wanted).c_str());
        chosen = &pulseBackend;
    }
    // The note serves both messages below: why creation failed, or why no server answers yet.
    std::string note;
    auto hw = chosen->create(&note);
    if (!hw) {
        std::fprintf(stderr, "Quorvales: the %s audio backend cannot run (%s); using the dummy audio backend\n",
                     chosen->name, note.c_str());
        return dummyBackend.create(nullptr);
    }
    if (!hw->serverReachable())
        std::fprintf(stderr, "Quorvales: no sound server is reachable (%s); sound starts when one is\n", note.c_str());
    return hw;
}

} // namespace qv::audiohw
