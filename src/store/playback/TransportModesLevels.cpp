// The transport's levels and times: the default fades, the duck level, the engine's play switches the
// strip mirrors as pills, and the master volume (the engine's own level taken over when it publishes). The
// engine renders with a copy of these, handed over by handToEngine only.
#include <algorithm>
#include <cmath>

#include "engine/EngineFiring.h"
#include "model/Quorvale.h"
#include "store/core/StatusLine.h"
#include "store/playback/TransportModes.h"
#include "store/rules/PlaybackRules.h"

namespace qv {

std::shared_ptr<EngineTransport> TransportModes::freshTransport() {
    auto t = std::make_shared<EngineTransport>();
    t->masterVolume = kStartMasterVolume;
    t->quantizeBeats = quantizeGridBeats(QuantizeGrid::beat);
    return t;
}

const EngineTransport& TransportModes::engineTransport() const { return firing_.transport(); }

void TransportModes::handToEngine(std::optional<bool> pause) {
    if (pause) transport_->paused = *pause;
    firing_.applyTransport(*transport_);
}

bool TransportModes::paused() const { return transport_->paused; }

void TransportModes::pausePublished() {
    // Linked directly: a stop's end of the pause is read here within the stop's own call.
    const bool p = engineTransport().paused;
    if (transport_->paused == p) return;
    transport_->paused = p;
    emit pausedChanged();
}
float TransportModes::masterVolume() const { return transport_->masterVolume; }

double TransportModes::fadeInDefault() const { return transport_->fadeInDefault; }
double TransportModes::fadeOutDefault() const { return transport_->fadeOutDefault; }

void TransportModes::setFadeDefault(bool fadeIn, double seconds) {
    (fadeIn ? transport_->fadeInDefault : transport_->fadeOutDefault) = seconds;
    handToEngine();
    emit fadeDefaultsChanged();
}

void TransportModes::chooseFadeDefault(bool fadeIn, double seconds) {
    setFadeDefault(fadeIn, seconds);
    status_.set((fadeIn ? "Fade In default · " : "Fade Out default · ") + fixedText(seconds, 1) + "s");
}

float TransportModes::duckAmount() const { return transport_->duckAmount; }

void TransportModes::setDuckAmount(float residual) {
    if (std::isnan(residual)) return;
    const float clamped = std::clamp(residual, 0.0f, 1.0f);
    if (clamped == transport_->duckAmount) return;
    // The engine puts the new level into effect on the sounding voices.
    transport_->duckAmount = clamped;
    handToEngine();
    emit duckAmountChanged();
}

bool TransportModes::engineSwitch(EngineSwitch which) const {
    switch (which) {
    case EngineSwitch::crossFade: return transport_->crossFade;
    case EngineSwitch::autoFade: return transport_->autoFade;
    case EngineSwitch::loopGlobal: return transport_->loopGlobal;
    }
    return false;
}

void TransportModes::setEngineSwitch(EngineSwitch which, bool on) {
    // The switches announce nothing: the lit pills are what redraws the strip and the panes.
    switch (which) {
    case EngineSwitch::crossFade:
        transport_->crossFade = on;
        handToEngine();
        setLit(ModePillID::crossFade, on);
        return;
    case EngineSwitch::autoFade:
        transport_->autoFade = on;
        handToEngine();
        assign(autoFadeLit_, on, &TransportModes::flagsChanged);
        return;
    case EngineSwitch::loopGlobal:
        transport_->loopGlobal = on;
        handToEngine();
        setLit(ModePillID::loop, on);
        return;
    }
}

void TransportModes::setMasterVolume(float value) {
    // A level from a remote request may be anything; one that is not a number changes nothing.
    if (!std::isfinite(value)) return;
    const float v = std::clamp(value, 0.0f, 1.0f);
    if (transport_->masterVolume == v && engineTransport().masterVolume == v) return;
    const bool changed = transport_->masterVolume != v;
    transport_->masterVolume = v;
    handToEngine();
    if (changed) emit masterVolumeChanged();
}

void TransportModes::masterPublished() {
    const float v = engineTransport().masterVolume;
    // Exact comparison; a NaN on either side counts as different. Never sent back to the engine.
    if (!(transport_->masterVolume == v)) {
        transport_->masterVolume = v;
        emit masterVolumeChanged();
    }
}

void TransportModes::followStepTempo(double bpm) {
    if (firing_.isPlaying()) return;
    transport_->quantizeBPM = StackStep::clampedBpm(bpm);
    handToEngine();
}

void TransportModes::startLevels() {
    setMasterVolume(kStartMasterVolume);
    if (transport_->fadeInDefault == 1.0 && transport_->fadeOutDefault == 1.0) return;
    transport_->fadeInDefault = transport_->fadeOutDefault = 1.0;
    handToEngine();
    emit fadeDefaultsChanged();
}

} // namespace qv
