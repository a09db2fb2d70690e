#pragma once
#include "platform/audio_hw/BackendDescriptor.h"

namespace qv::audiohw {

/// "dummy": always available; the standard devices on the real-time clock.
extern const BackendDescriptor dummyBackend;

} // namespace qv::audiohw
