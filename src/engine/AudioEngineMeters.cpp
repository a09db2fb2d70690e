// Master meters and spectrum: the engine forwards to its MasterMeters (tap on the house bus mixer,
// mailbox, ballistics, 15 bands) and re-emits its notifications.
#include "engine/AudioEngine.h"

#include "engine/meters/MasterMeters.h"
#include "platform/audio/AudioGraphEngine.h"

namespace qv {

float AudioEngine::levelL() const { return meters_->levelL(); }
float AudioEngine::levelR() const { return meters_->levelR(); }
float AudioEngine::peakHoldL() const { return meters_->peakHoldL(); }
float AudioEngine::peakHoldR() const { return meters_->peakHoldR(); }
const std::vector<float>& AudioEngine::spectrum() const { return meters_->spectrum(); }
bool AudioEngine::rtaEnabled() const { return meters_->rtaEnabled(); }
void AudioEngine::setRtaEnabled(bool on) { meters_->setRtaEnabled(on); }

void AudioEngine::setSuppressUIPublish(bool suppress) {
    suppressUIPublish_ = suppress;
    meters_->setSuppressUIPublish(suppress);
}

void AudioEngine::installMeter() {
    if (!meters_) {
        meters_ = std::make_unique<MasterMeters>();
        connect(meters_.get(), &MasterMeters::levelsChanged, this, &AudioEngine::levelsChanged);
        connect(meters_.get(), &MasterMeters::spectrumChanged, this, &AudioEngine::spectrumChanged);
    }
    meters_->installMeter(*broadcast_->mainMixerNode());
}

void AudioEngine::flushMeters() { meters_->flushMeters(); }

} // namespace qv
