// Firing a voice, beat quantize and the transport clock, the decoded start and the streamed start.
#include "engine/AudioEngine.h"

namespace qv {

void AudioEngine::play(const SoundButton& button, bool multiPlay, std::optional<double> fadeIn,
                       std::optional<double> fadeOutDuration, EndedAction onEnded) {
    (void)button, (void)multiPlay, (void)fadeIn, (void)fadeOutDuration, (void)onEnded;
}

AudioEngine::SlotPtr AudioEngine::reacquireSlot(const SlotPtr& preferred, bool useMonitor) {
    (void)preferred, (void)useMonitor;
    return nullptr;
}

std::optional<double> AudioEngine::transportElapsedSeconds() const { return std::nullopt; }
double AudioEngine::quantizeDelayToBeatGrid() const { return 0; }
double AudioEngine::peekQuantizeDelay() const { return 0; }
std::optional<audio::AudioTime> AudioEngine::futureHostTime(const audio::AudioGraphEngine& engine, double delay) const {
    (void)engine, (void)delay;
    return std::nullopt;
}

void AudioEngine::completeFireOnSlot(const SlotPtr& slot, const SoundButton& button, const std::string& path,
                                     bool useMonitor, std::optional<double> fadeIn,
                                     std::optional<double> fadeOutDuration, double quantizeDelay, EndedAction onEnded,
                                     const CachedAudio& cached) {
    (void)slot, (void)button, (void)path, (void)useMonitor, (void)fadeIn, (void)fadeOutDuration, (void)quantizeDelay,
        (void)onEnded, (void)cached;
}

void AudioEngine::completeFireOnSlotFromFile(const SlotPtr& slot, const SoundButton& button, const std::string& path,
                                             bool useMonitor, std::optional<double> fadeIn,
                                             std::optional<double> fadeOutDuration, double quantizeDelay,
                                             EndedAction onEnded) {
    (void)slot, (void)button, (void)path, (void)useMonitor, (void)fadeIn, (void)fadeOutDuration, (void)quantizeDelay,
        (void)onEnded;
}

} // namespace qv
