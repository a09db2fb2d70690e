#include "platform/audio_hw/backends/pulse/PulseBackend.h"

#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"

namespace qv::audiohw {

const BackendDescriptor pulseBackend{
    "pulse",
    [](std::string* reason) {
        PulseConnection probe;
        return probe.open("Quorvales", reason);
    },
    [](std::string* reason) -> std::shared_ptr<AudioHardware> { return PulseAudioHardware::create(reason); },
};

} // namespace qv::audiohw
