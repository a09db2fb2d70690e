/*
 * Makes the backend's hardware object, with or without a server, and passes the reason on only
 * when no server is reachable or creation failed.
 */
#include "platform/audio_hw/backends/pulse/PulseBackend.h"

#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"

namespace qv::audiohw {

const BackendDescriptor pulseBackend{
    "pulse",
    [](std::string* note) -> std::shared_ptr<AudioHardware> {
        std::string why;
        auto hw = PulseAudioHardware::createWaitingForServer(&why);
        if (note && (!hw || !hw->serverReachable())) *note = why;
        return hw;
    },
};

} // namespace qv::audiohw
