// Per-voice effect chain and volume law. Parameters reach the render thread through the units' atomics;
// a rewire (only when the set of active stages changes) is one graph update batch, so no block renders a
// half-wired chain. Rate and pitch are no node: the voice's audio is shifted before the player plays it
// (AudioEngineShift.cpp), so a change of them while it plays goes on in other audio from a given frame.
#include "engine/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/meters/MiniDawDynamicsAudioUnit.h"
#include "model/audio_editor/MiniDawProcessing.h"
#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/EffectNode.h"
#include "platform/audio/MixerNode.h"
#include "platform/audio/ParametricEQ.h"
#include "platform/audio/PlayerNode.h"
#include "platform/audio/Reverb.h"

namespace qv {

namespace {

audio::ReverbPreset presetFor(ReverbType type) {
    switch (type) {
    case ReverbType::hall: return audio::ReverbPreset::mediumHall;
    case ReverbType::plate: return audio::ReverbPreset::plate;
    case ReverbType::room: return audio::ReverbPreset::mediumRoom;
    }
    return audio::ReverbPreset::mediumHall;
}

// NaN-safe clamp: a value that is not a number takes the lower bound.
float clampf(float v, float lo, float hi) { return v >= lo ? std::min(v, hi) : lo; }

} // namespace

void AudioEngine::configureReverbToneDefaults(audio::ParametricEQ& reverbTone) {
    if (reverbTone.numberOfBands() < 2) return;
    auto& hp = reverbTone.band(0);
    hp.setFilterType(audio::EQFilterType::highPass);
    hp.setFrequency(80);
    hp.setBandwidth(0.5f);
    hp.setBypass(true);
    auto& lp = reverbTone.band(1);
    lp.setFilterType(audio::EQFilterType::lowPass);
    lp.setFrequency(12000);
    lp.setBandwidth(0.5f);
    lp.setBypass(true);
}

void AudioEngine::applyReverbTone(audio::ParametricEQ& reverbTone, float hpf, float lpf) {
    if (reverbTone.numberOfBands() < 2) return;
    const bool hpOn = hpf > 30;
    const bool lpOn = lpf > 0 && lpf < 18000;
    reverbTone.setBypass(!hpOn && !lpOn);
    auto& hp = reverbTone.band(0);
    hp.setFilterType(audio::EQFilterType::highPass);
    hp.setFrequency(clampf(hpf > 0 ? hpf : 80.0f, 40, 800));
    hp.setBypass(!hpOn);
    auto& lp = reverbTone.band(1);
    lp.setFilterType(audio::EQFilterType::lowPass);
    lp.setFrequency(clampf(lpf > 0 ? lpf : 12000.0f, 2000, 18000));
    lp.setBypass(!lpOn);
}

void AudioEngine::applyFX(Slot& slot, const CueEffects& fx) {
    // 1-2: the part of the volume above unity becomes an EQ boost.
    const float boost = fx.volume > 1 ? (fx.volume < 2 ? 20.0f * std::log10(fx.volume) : 6.0206f) : 0.0f;
    bool eqActive = fx.eqEnabled || boost > 0.01f;
    for (const EQBand& band : fx.eq)
        if (std::fabs(band.gainDB) > 0.05f) eqActive = true;
    slot.eq->setBypass(!eqActive);

    // 3: dynamics parameters.
    const bool dynamicsOn = fx.dynamicsActive();
    if (slot.dynamics && slot.dynamicsDSP) {
        slot.dynamicsDSP->applyDynamics(MiniDawDynamics::fromCue(fx));
        slot.dynamics->setBypass(!dynamicsOn);
    }

    // 4: EQ bands.
    auto& eq = slot.eqUnit();
    eq.setGlobalGain(boost);
    const int bands = std::min<int>(int(CueEffects::kBandCount), int(fx.eq.size()));
    for (int i = 0; i < eq.numberOfBands(); ++i) {
        auto& b = eq.band(i);
        if (i >= bands) {
            b.setBypass(true);
            continue;
        }
        b.setFilterType(audio::EQFilterType::parametric);
        b.setFrequency(CueEffects::bandFreqHz[std::size_t(i)]);
        b.setBandwidth(0.55f);
        b.setGain(eqActive ? EqParams::unitGainDB.clamp(fx.eq[std::size_t(i)].gainDB, 0.0f) : 0.0f);
        b.setBypass(!eqActive);
    }

    // 5: reverb.
    if (fx.reverbOn) {
        if (fx.reverbType != slot.reverbTypeLoaded) {
            slot.reverbUnit().loadFactoryPreset(presetFor(fx.reverbType));
            slot.reverbTypeLoaded = fx.reverbType;
        }
        applyReverbTone(slot.reverbToneUnit(), fx.reverbHpfHz, fx.reverbLpfHz);
        slot.reverbUnit().setWetDryMix(std::max(std::min(fx.reverb * 100.0f, 100.0f), 5.0f));
        slot.reverb->setBypass(false);
    } else {
        slot.reverbTone->setBypass(true);
        slot.reverb->setBypass(true);
        slot.reverbUnit().setWetDryMix(0);
    }

    // 6: time-pitch (varispeed is rendered offline instead): what the voice's audio is shifted to.
    slot.wantedShift = engine::shiftFor(fx);
    const bool pitchStage = !slot.wantedShift.identity();

    // 7-8: rewire only when the set of wired stages changes.
    const CueEffectChain wanted{dynamicsOn && slot.dynamics != nullptr, eqActive, pitchStage, fx.reverbOn};
    slot.chain.pitch = pitchStage;
    if (wanted != slot.chain) {
        audio::AudioGraphEngine& engine = slot.onMonitor ? *monitor_ : *broadcast_;
        const audio::AudioFormat format = slot.onMonitor ? *stereoFormat_ : *houseFormat_;
        const std::shared_ptr<audio::AudioNode> tail =
            slot.placement ? std::static_pointer_cast<audio::AudioNode>(slot.placement)
                           : std::static_pointer_cast<audio::AudioNode>(slot.onMonitor ? mBus_ : bBus_);
        audio::AudioGraphEngine::UpdateBatch batch(engine);
        engine.disconnectNodeOutput(slot.player);
        if (slot.dynamics) engine.disconnectNodeOutput(slot.dynamics);
        engine.disconnectNodeOutput(slot.eq);
        engine.disconnectNodeOutput(slot.reverbTone);
        engine.disconnectNodeOutput(slot.reverb);
        std::shared_ptr<audio::AudioNode> source = slot.player;
        if (wanted.dyn) {
            slot.dynamics->setBypass(false);
            engine.connect(source, slot.dynamics, format);
            source = slot.dynamics;
        } else if (slot.dynamics) {
            slot.dynamics->setBypass(true);
        }
        if (wanted.eq) {
            slot.eq->setBypass(false);
            engine.connect(source, slot.eq, format);
            source = slot.eq;
        } else {
            slot.eq->setBypass(true);
        }
        if (wanted.reverb) {
            slot.reverb->setBypass(false);
            engine.connect(source, slot.reverbTone, format);
            engine.connect(slot.reverbTone, slot.reverb, format);
            source = slot.reverb;
        } else {
            slot.reverb->setBypass(true);
            slot.reverbUnit().setWetDryMix(0);
            slot.reverbTone->setBypass(true);
        }
        engine.connect(source, tail, format);
        slot.chain = wanted;
    }

    // 9: pan.
    slot.player->setPan(clampf(fx.pan, -1, 1));
}

float AudioEngine::applyVolumeLaw(Slot& slot, const CueEffects& fx) const {
    // A level of 1 or more, or not a number, counts as 1 (the part above 1 is the EQ boost).
    const float cue = fx.volume >= 0 ? std::min(fx.volume, 1.0f) : (std::isnan(fx.volume) ? 1.0f : 0.0f);
    float base = cue * transport_.masterVolume;
    if (transport_.volumeNormalization) base = std::min(base * 1.08f, 1.0f);
    slot.baseVolume = base;
    if (fx.duckOn) {
        slot.duckResidual = clampf(fx.duck, 0, 1);
        slot.usesGlobalDuck = false;
    } else {
        slot.duckResidual = clampf(transport_.duckAmount, 0, 1);
        slot.usesGlobalDuck = true;
    }
    return transport_.ducking ? base * slot.duckResidual : base;
}

void AudioEngine::updateEffects(const Uuid& buttonId, const CueEffects& effects) {
    for (const Pool* pool : {&bSlots_, &mSlots_})
        for (const auto& slot : *pool) {
            if (!slot->busy || slot->buttonId != buttonId) continue;
            applyFX(*slot, effects);
            if (slot->wantedShift != slot->playingShift) shiftLive(slot);
            const float volume = applyVolumeLaw(*slot, effects);
            if (!slot->fading && !slot->fadingIn) slot->player->setVolume(volume);
        }
}

} // namespace qv
