#pragma once
#include "platform/audio_hw/BackendDescriptor.h"

namespace qv::audiohw {

/// "pulse": a PulseAudio (or PipeWire) server; made also while no server answers, waiting for one.
extern const BackendDescriptor pulseBackend;

} // namespace qv::audiohw
