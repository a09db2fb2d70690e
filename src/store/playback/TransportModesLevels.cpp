// The transport's levels and times: the default fades, the duck level, the engine's play switches the
// strip mirrors as pills, and the master volume (the engine's own level taken over when it publishes).
#include <algorithm>
#include <cmath>

#include "engine/AudioEngine.h"
#include "store/AppStore.h"
#include "store/playback/PlaybackRules.h"
#include "store/playback/TransportModes.h"
#include "store/shell/ShellState.h"

namespace qv {

double TransportModes::fadeInDefault() const { return store_.engine().fadeInDefault(); }
double TransportModes::fadeOutDefault() const { return store_.engine().fadeOutDefault(); }

void TransportModes::setFadeDefault(bool fadeIn, double seconds) {
    auto& e = store_.engine();
    if (fadeIn)
        e.setFadeInDefault(seconds);
    else
        e.setFadeOutDefault(seconds);
    emit fadeDefaultsChanged();
}

void TransportModes::chooseFadeDefault(bool fadeIn, double seconds) {
    setFadeDefault(fadeIn, seconds);
    store_.shell().setStatusMessage((fadeIn ? "Fade In default · " : "Fade Out default · ") + fixedText(seconds, 1) +
                                    "s");
}

float TransportModes::duckAmount() const { return store_.engine().duckAmount(); }

void TransportModes::setDuckAmount(float residual) {
    if (std::isnan(residual)) return;
    auto& e = store_.engine();
    const float clamped = std::clamp(residual, 0.0f, 1.0f);
    if (clamped == e.duckAmount()) return;
    e.setDuckAmount(clamped);
    e.applyDuck();
    emit duckAmountChanged();
}

bool TransportModes::engineSwitch(EngineSwitch which) const {
    const AudioEngine& e = store_.engine();
    switch (which) {
    case EngineSwitch::crossFade: return e.crossFade();
    case EngineSwitch::autoFade: return e.autoFade();
    case EngineSwitch::loopGlobal: return e.loopGlobal();
    }
    return false;
}

void TransportModes::setEngineSwitch(EngineSwitch which, bool on) {
    AudioEngine& e = store_.engine();
    // The engine fields announce nothing: the lit pills are what redraws the strip and the panes.
    switch (which) {
    case EngineSwitch::crossFade:
        e.setCrossFade(on);
        setLit(ModePillID::crossFade, on);
        return;
    case EngineSwitch::autoFade:
        e.setAutoFade(on);
        assign(autoFadeLit_, on, &TransportModes::flagsChanged);
        return;
    case EngineSwitch::loopGlobal:
        e.setLoopGlobal(on);
        setLit(ModePillID::loop, on);
        return;
    }
}

void TransportModes::setMasterVolume(float value) {
    // A level from a remote request may be anything; one that is not a number changes nothing.
    if (!std::isfinite(value)) return;
    const float v = std::clamp(value, 0.0f, 1.0f);
    if (store_.engine().masterVolume() != v) {
        store_.engine().setMasterVolume(v);
        store_.engine().applyMaster();
    }
    if (masterVolume_ != v) {
        masterVolume_ = v;
        emit masterVolumeChanged();
    }
}

void TransportModes::masterPublished() {
    const float v = store_.engine().masterVolume();
    // Exact comparison; a NaN on either side counts as different. Never sent back to the engine.
    if (!(masterVolume_ == v)) {
        masterVolume_ = v;
        emit masterVolumeChanged();
    }
}

} // namespace qv
