// Device discovery and hot-plug; device assignment, sample rate and buffer size.
// Minimal bodies so the engine links; the device discovery work replaces them.
#include "engine/AudioEngine.h"

#include "platform/audio/AudioGraphEngine.h"

namespace qv {

std::vector<AudioDeviceInfo> AudioEngine::enumerateDevices(audiohw::AudioHardware& hardware) {
    (void)hardware;
    return {};
}

int AudioEngine::channelCount(std::uint32_t device, ChannelScope scope) const {
    const auto info = hardware_ ? hardware_->deviceInfo(device) : std::nullopt;
    if (!info || !info->alive) return 0;
    return scope == ChannelScope::output ? info->outputChannels : info->inputChannels;
}

void AudioEngine::refreshDevices() {}

void AudioEngine::scheduleHotplugRefresh(std::function<void()> completion, double delay) {
    (void)completion;
    (void)delay;
}

void AudioEngine::installDeviceChangeListener(std::function<void()> handler) {
    deviceChangeHandler_ = std::move(handler);
}

void AudioEngine::adoptAliveOutputsIfNeeded() {}

void AudioEngine::ingestDevices(const std::vector<AudioDeviceInfo>& devices, bool allowRetry) {
    (void)devices;
    (void)allowRetry;
}

int AudioEngine::primaryOutputChannelCount() const { return 2; }

bool AudioEngine::applyDevice(std::optional<std::uint32_t> device, audio::AudioGraphEngine& engine) {
    (void)device;
    (void)engine;
    return false;
}

bool AudioEngine::setDeviceSampleRate(double rate, std::uint32_t device) {
    (void)rate;
    (void)device;
    return true;
}

bool AudioEngine::setDeviceBufferFrames(std::uint32_t frames, std::uint32_t device) {
    (void)frames;
    (void)device;
    return true;
}

} // namespace qv
