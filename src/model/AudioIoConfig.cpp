/*
 * Builds the default channel maps and edits a configuration's list of them. setMap, clampToDevice
 * and autoSpreadStereoPairs call ensureMaps before they touch a map, so they work on a list that
 * covers every bus. mapFor instead makes up a missing default in its return value and leaves the
 * list alone.
 */
#include "model/AudioIoConfig.h"

#include "model/PerBusList.h"
#include "model/json/FieldCodec.h"

#include <algorithm>
#include <limits>

namespace qv {

BusChannelMap BusChannelMap::defaultFor(AudioBusId bus) {
    const std::int64_t first = defaultFirstOutputChannel(bus);
    // The first channels are even, so setting the lowest bit gives the next one: 2 becomes the
    // pair {2, 3}.
    return BusChannelMap{.bus = bus, .outputChannels = {first, first | 1}};
}

std::string BusChannelMap::channelsLabel() const {
    if (outputChannels.empty()) return "\u2014";
    std::string out;
    for (std::int64_t c : outputChannels) {
        if (!out.empty()) out += '+';
        // Shown 1-based; the largest channel number still prints without overflowing.
        out += c == std::numeric_limits<std::int64_t>::max() ? std::to_string(static_cast<std::uint64_t>(c) + 1)
                                                             : std::to_string(c + 1);
    }
    return out;
}

std::vector<BusChannelMap> AudioIoConfig::defaultBusMaps() {
    std::vector<BusChannelMap> maps;
    maps.reserve(kAllAudioBuses.size());
    for (AudioBusId bus : kAllAudioBuses)
        maps.push_back(BusChannelMap::defaultFor(bus));
    return maps;
}

namespace {
auto findMap(auto& maps, AudioBusId bus) { return firstForBus(maps, &BusChannelMap::bus, bus); }
} // namespace

// An empty list gets all eight defaults in bus order, like any other list gets the ones it lacks.
void AudioIoConfig::ensureMaps() { appendMissingBuses(busMaps, &BusChannelMap::bus, &BusChannelMap::defaultFor); }

BusChannelMap AudioIoConfig::mapFor(AudioBusId bus) const {
    // The first map of the bus is the one ensureMaps() would keep; a missing bus gets its default.
    auto it = findMap(busMaps, bus);
    return it != busMaps.end() ? *it : BusChannelMap::defaultFor(bus);
}

void AudioIoConfig::setMap(const BusChannelMap& map) {
    ensureMaps();
    if (auto it = findMap(busMaps, map.bus); it != busMaps.end())
        *it = map;
    else
        busMaps.push_back(map);
}

void AudioIoConfig::clampToDevice(std::int64_t outputChannelCount) {
    const std::int64_t n = outputChannelCount;
    // Returns before ensureMaps(), so a zero count adds no maps either.
    if (n <= 0) return;
    ensureMaps();
    for (BusChannelMap& m : busMaps) {
        if (m.outputChannels.empty()) {
            m.outputChannels = n == 1 ? std::vector<std::int64_t>{0} : std::vector<std::int64_t>{0, 1};
            continue;
        }
        // A pair beyond the device collapses onto its last output: {12, 13} on 8 outputs becomes
        // {7, 7}.
        for (std::int64_t& c : m.outputChannels)
            c = c < 0 ? 0 : std::min(c, n - 1);
    }
}

void AudioIoConfig::autoSpreadStereoPairs(std::int64_t outputChannelCount, const std::optional<std::string>& deviceId) {
    const std::int64_t n = outputChannelCount;
    ensureMaps();
    const std::int64_t pairs = n / 2;
    std::int64_t i = 0;
    for (AudioBusId bus : kAllAudioBuses) {
        // Starts from the current map so that its input channels survive the spread.
        BusChannelMap m = mapFor(bus);
        m.deviceId = deviceId;
        if (n < 2) {
            m.outputChannels = {0};
        } else {
            // At least one pair exists here, so the modulo never divides by zero. With 6 outputs
            // there are 3 pairs, and the fourth bus, aux2, wraps to {0, 1}; an odd last output
            // stays unused.
            const std::int64_t k = i % pairs;
            m.outputChannels = {2 * k, 2 * k + 1};
        }
        setMap(m);
        ++i;
    }
    // An absent id clears the device of each map above but leaves the primary output as it was.
    if (deviceId) primaryOutputDeviceId = deviceId;
}

} // namespace qv

namespace qv::json {

template struct FieldCodec<BusChannelMap>;
template struct FieldCodec<AudioIoConfig>;
template struct FieldCodec<AudioPatchPreset>;

} // namespace qv::json
