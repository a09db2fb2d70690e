#pragma once
#include "platform/audio_hw/BackendDescriptor.h"

namespace qv::audiohw {

/// "pulse": available when a PulseAudio (or PipeWire) server answers within the connect timeout.
extern const BackendDescriptor pulseBackend;

} // namespace qv::audiohw
