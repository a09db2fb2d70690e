/*
 * Works out what a bus row shows from the bus's stored channel map, the patch configuration and
 * the listed devices. The row passes in the data it has read from the store; nothing here keeps
 * state or writes back. Stored channels count from 0 while the shown text counts from 1, and -1
 * stands for no channel.
 */
#include "audio_setup/settings/BusRowRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "store/rules/IoPatchRules.h"

namespace qv::patch {

int channelCount(AudioBusId bus, const BusChannelMap& map, const AudioIoConfig& io, const ListedOutputs& outputs) {
    std::optional<std::int64_t> n;
    if (bus == AudioBusId::monitor && outputs.monitorDeviceID) {
        const auto it = std::find_if(outputs.devices.begin(), outputs.devices.end(),
                                     [&](const AudioDeviceInfo& d) { return d.deviceID() == outputs.monitorDeviceID; });
        if (it != outputs.devices.end()) n = std::max<std::int64_t>(it->outputChannelCount, 1);
    }
    // Reached by the other buses, and by the monitor when its device was not found, since `n` is
    // then still empty.
    if (!n && io.primaryOutputDeviceId) {
        if (const AudioDeviceInfo* house = rules::deviceWithId(outputs.devices, io.primaryOutputDeviceId)) {
            n = std::max<std::int64_t>(house->outputChannelCount, 1);
            if (!io.useAllDeviceChannels) n = std::min<std::int64_t>(*n, 16);
        }
    }
    if (!n) n = std::max(outputs.primaryOutputChannelCount, 2);
    // With 2 channels offered and a map of 5 and 2, the 5 raises the count to 6 and the 2 changes
    // nothing. A stored 5000 raises it only to 1024, so that channel is not on offer.
    std::int64_t count = *n;
    // Every channel the bus already plays on stays selectable (compared, not incremented: a stored
    // number may be the largest there is).
    for (std::int64_t c : map.outputChannels)
        if (c >= count) count = c < kMaxPickerChannels ? c + 1 : kMaxPickerChannels;
    return int(std::min<std::int64_t>(count, kMaxPickerChannels));
}

std::string routeLine(const BusChannelMap& map) {
    const auto& outs = map.outputChannels;
    const auto out = [](std::int64_t c) {
        // 1-based for the operator; a stored number with no successor is shown as it is.
        return "Out " + std::to_string(c < std::numeric_limits<std::int64_t>::max() ? c + 1 : c);
    };
    if (outs.empty()) return "Not patched";
    if (outs.size() == 1) return out(outs[0]) + " · mono";
    return out(outs[0]) + "  →  " + out(outs[1]);
}

std::int64_t leftChannel(const BusChannelMap& map) { return map.outputChannels.empty() ? -1 : map.outputChannels[0]; }

// A mono route has a single entry and so reads as -1, the value of the right picker's "Mono" item.
std::int64_t rightChannel(const BusChannelMap& map) {
    return map.outputChannels.size() >= 2 ? map.outputChannels[1] : -1;
}

std::string busRoleCaption(AudioBusId bus) {
    switch (bus) {
    case AudioBusId::broadcast: return "House / PA";
    case AudioBusId::monitor: return "Operator listen";
    case AudioBusId::dsm: return "Downstage feed";
    case AudioBusId::scoreboard: return "Scoreboard feed";
    default: return std::string(title(bus));
    }
}

std::string levelPercentText(float volume) {
    // Tested first because `clamp` lets NaN through, and converting NaN to an integer is
    // undefined. Infinity needs no test: the limit below catches it.
    if (std::isnan(volume)) return "—";
    const float percent = std::trunc(volume * 100.0f);
    constexpr float kLimit = 999999.0f; // a wild stored level still fits the readout's line
    return std::to_string(std::int64_t(std::clamp(percent, -kLimit, kLimit)));
}

} // namespace qv::patch
