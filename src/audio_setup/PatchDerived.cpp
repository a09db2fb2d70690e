/*
 * Small calculations on the device list and the I/O configuration, with a fallback for a missing
 * device and for a rate of zero.
 */
#include "audio_setup/PatchDerived.h"

#include <algorithm>

#include "store/rules/IoPatchRules.h"

namespace qv::patch {

const AudioDeviceInfo* selectedOutput(const std::vector<AudioDeviceInfo>& outs, const AudioIoConfig& io) {
    if (const AudioDeviceInfo* saved = rules::deviceWithId(outs, io.primaryOutputDeviceId)) return saved;
    return outs.empty() ? nullptr : &outs.front();
}

int matrixChannelCount(const std::vector<AudioDeviceInfo>& outs, const AudioIoConfig& io, int engineChannelCount) {
    const AudioDeviceInfo* device = selectedOutput(outs, io);
    std::int64_t n = device ? device->outputChannelCount : engineChannelCount;
    // The cap comes before the floor: 32 outputs give 16, or 32 with all channels shown, and 1
    // output gives 2.
    if (!io.useAllDeviceChannels) n = std::min<std::int64_t>(n, 16);
    return int(std::max<std::int64_t>(n, 2));
}

double latencyHintMs(const AudioIoConfig& io) {
    // 512 samples at 48000 Hz give about 21.3 ms.
    return double(io.bufferSamples) / double(std::max<std::int64_t>(io.sampleRate, 1)) * 1000.0 * 2.0;
}

} // namespace qv::patch
