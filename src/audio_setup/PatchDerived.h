#pragma once
// What the patch views derive from the device list and the I/O configuration at every redraw: the
// device the patch targets, how many channels the matrix offers and the latency hint.
#include <vector>

#include "model/AudioBusChannel.h"
#include "model/AudioIoConfig.h"

namespace qv::patch {

/// The listed device whose id is the configuration's house output; else the first listed; else null.
/// Compared by id, not uid: a saved id that is gone falls back to the first device.
const AudioDeviceInfo* selectedOutput(const std::vector<AudioDeviceInfo>& outs, const AudioIoConfig& io);

/// Channels the routing matrix offers: the selected device's outputs (the engine's house channel count
/// with no device), capped at 16 unless every device channel is shown, and never fewer than 2.
int matrixChannelCount(const std::vector<AudioDeviceInfo>& outs, const AudioIoConfig& io, int engineChannelCount);

/// Twice one buffer's length in milliseconds; a rate of 0 or less counts as 1.
double latencyHintMs(const AudioIoConfig& io);

} // namespace qv::patch
