// Bus routing, house channels and placement; the bus test tone.
// Minimal bodies so the engine links; the routing work replaces them (placement is complete: the decoded
// and the streamed start both go through housePlacement).
#include "engine/AudioEngine.h"

#include <algorithm>

namespace qv {

bool AudioEngine::applyFullRouting(std::optional<std::uint32_t> houseDevice, int houseChannelCount,
                                   std::optional<std::uint32_t> monitorDevice,
                                   const std::map<AudioBusId, std::vector<int>>& busMaps,
                                   const std::map<AudioBusId, float>& busGains) {
    (void)houseDevice;
    (void)houseChannelCount;
    (void)monitorDevice;
    busPhysicalMaps_ = busMaps;
    setBusGains(busGains);
    return true;
}

void AudioEngine::setBusGains(const std::map<AudioBusId, float>& gains) {
    busGainTable_ = gains;
    auto gainOf = [&](AudioBusId bus) {
        const auto it = gains.find(bus);
        const float g = it != gains.end() ? it->second : 1.0f;
        return g > 0 ? std::min(g, 1.0f) : 0.0f; // NaN counts as 0
    };
    broadcastBusGain_ = gainOf(AudioBusId::broadcast);
    monitorBusGain_ = gainOf(AudioBusId::monitor);
    applyMaster();
}

void AudioEngine::reassertHardwareOutputMaps() { applyMaster(); }

void AudioEngine::reconfigureHouseChannels(int wanted) { (void)wanted; }

bool AudioEngine::applyHardwareChannelMap(audio::AudioGraphEngine& engine, const std::vector<int>& physical,
                                          int deviceOuts) {
    (void)engine;
    (void)physical;
    (void)deviceOuts;
    return true;
}

bool AudioEngine::clearHardwareChannelMap(audio::AudioGraphEngine& engine, int deviceOuts) {
    (void)engine;
    (void)deviceOuts;
    return true;
}

void AudioEngine::playTestTone(AudioBusId bus, double seconds) {
    (void)bus;
    (void)seconds;
}

engine::HousePlacement AudioEngine::housePlacement(const std::vector<BusSend>& sends) const {
    return engine::makeHousePlacement(sends, busPhysicalMaps_, busGainTable_, houseChannelCount_);
}

std::shared_ptr<audio::PcmBuffer> AudioEngine::placeOnHouseChannels(const std::shared_ptr<audio::PcmBuffer>& source,
                                                                    const std::vector<BusSend>& sends) const {
    return engine::placeBuffer(source, housePlacement(sends));
}

} // namespace qv
