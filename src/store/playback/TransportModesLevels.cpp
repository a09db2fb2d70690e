// The transport's levels and times: the default fades, the duck level, the engine's play switches the
// strip mirrors as pills, and the master volume (the engine's own level taken over when it publishes). The
// engine renders with a copy of these, handed over by handToEngine only.
#include <algorithm>
#include <cmath>

#include "engine/AudioEngine.h"
#include "model/Quorvale.h"
#include "store/core/StatusLine.h"
#include "store/playback/PlaybackRules.h"
#include "store/playback/TransportModes.h"

namespace qv {

void TransportModes::handToEngine(std::optional<bool> pause) {
    AudioEngine& e = engine_;
    e.applyTransport({.masterVolume = masterVolume_,
                      .paused = pause.value_or(e.isPaused()),
                      .ducking = ducking_,
                      .duckAmount = duckAmount_,
                      .volumeNormalization = volumeNorm_,
                      .monitorMode = monitorMode_,
                      .fadeInDefault = fadeInDefault_,
                      .fadeOutDefault = fadeOutDefault_,
                      .crossFade = crossFade_,
                      .autoFade = autoFade_,
                      .loopGlobal = loopGlobal_,
                      .quantizeStack = quantizeStack_,
                      .quantizeBPM = gridTempo_,
                      .quantizeBeats = quantizeGridBeats(quantizeGrid_)});
}

double TransportModes::fadeInDefault() const { return fadeInDefault_; }
double TransportModes::fadeOutDefault() const { return fadeOutDefault_; }

void TransportModes::setFadeDefault(bool fadeIn, double seconds) {
    (fadeIn ? fadeInDefault_ : fadeOutDefault_) = seconds;
    handToEngine();
    emit fadeDefaultsChanged();
}

void TransportModes::chooseFadeDefault(bool fadeIn, double seconds) {
    setFadeDefault(fadeIn, seconds);
    status_.set((fadeIn ? "Fade In default · " : "Fade Out default · ") + fixedText(seconds, 1) + "s");
}

float TransportModes::duckAmount() const { return duckAmount_; }

void TransportModes::setDuckAmount(float residual) {
    if (std::isnan(residual)) return;
    const float clamped = std::clamp(residual, 0.0f, 1.0f);
    if (clamped == duckAmount_) return;
    // The engine puts the new level into effect on the sounding voices.
    duckAmount_ = clamped;
    handToEngine();
    emit duckAmountChanged();
}

bool TransportModes::engineSwitch(EngineSwitch which) const {
    switch (which) {
    case EngineSwitch::crossFade: return crossFade_;
    case EngineSwitch::autoFade: return autoFade_;
    case EngineSwitch::loopGlobal: return loopGlobal_;
    }
    return false;
}

void TransportModes::setEngineSwitch(EngineSwitch which, bool on) {
    // The switches announce nothing: the lit pills are what redraws the strip and the panes.
    switch (which) {
    case EngineSwitch::crossFade:
        crossFade_ = on;
        handToEngine();
        setLit(ModePillID::crossFade, on);
        return;
    case EngineSwitch::autoFade:
        autoFade_ = on;
        handToEngine();
        assign(autoFadeLit_, on, &TransportModes::flagsChanged);
        return;
    case EngineSwitch::loopGlobal:
        loopGlobal_ = on;
        handToEngine();
        setLit(ModePillID::loop, on);
        return;
    }
}

void TransportModes::setMasterVolume(float value) {
    // A level from a remote request may be anything; one that is not a number changes nothing.
    if (!std::isfinite(value)) return;
    const float v = std::clamp(value, 0.0f, 1.0f);
    if (masterVolume_ == v && engine_.masterVolume() == v) return;
    const bool changed = masterVolume_ != v;
    masterVolume_ = v;
    handToEngine();
    if (changed) emit masterVolumeChanged();
}

void TransportModes::masterPublished() {
    const float v = engine_.masterVolume();
    // Exact comparison; a NaN on either side counts as different. Never sent back to the engine.
    if (!(masterVolume_ == v)) {
        masterVolume_ = v;
        emit masterVolumeChanged();
    }
}

void TransportModes::followStepTempo(double bpm) {
    if (engine_.isPlaying()) return;
    gridTempo_ = StackStep::clampedBpm(bpm);
    handToEngine();
}

void TransportModes::startLevels() {
    setMasterVolume(kStartMasterVolume);
    if (fadeInDefault_ == 1.0 && fadeOutDefault_ == 1.0) return;
    fadeInDefault_ = fadeOutDefault_ = 1.0;
    handToEngine();
    emit fadeDefaultsChanged();
}

} // namespace qv
