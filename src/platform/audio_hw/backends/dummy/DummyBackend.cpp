/*
 * Pairs the name with a factory that leaves its string argument untouched and builds new hardware
 * on each call.
 */
#include "platform/audio_hw/backends/dummy/DummyBackend.h"

#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"

namespace qv::audiohw {

const BackendDescriptor dummyBackend{
    "dummy",
    [](std::string*) -> std::shared_ptr<AudioHardware> {
        return DummyAudioHardware::create(DummyAudioHardware::standardDevices(), DummyClock::realtime);
    },
};

} // namespace qv::audiohw
