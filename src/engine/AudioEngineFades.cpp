// Fades, ducking and stopping. Fade steps run on the engine clock (main thread); each step sets the
// player's volume, which the render thread reads once per block and ramps across it.
#include "engine/AudioEngine.h"

#include <algorithm>
#include <iostream>

#include "platform/audio/PlayerNode.h"

namespace qv {

// Searches both pools and returns shared ownership, or null when the id matches no slot; a match
// may be idle, so callers still check busy.
AudioEngine::SlotPtr AudioEngine::findSlot(const Uuid& slotId) const {
    for (const Pool* pool : {&bSlots_, &mSlots_})
        for (const auto& slot : *pool)
            if (slot->id == slotId) return slot;
    return nullptr;
}

// Lowers the volume in 20 equal steps from its present level, then stops the voice. A step lasts
// at least 10 ms: 1 s gives 50 ms steps, while 0.1 s, or even 0, still takes about 0.2 s. Calling
// it again restarts the fade from the level reached so far.
void AudioEngine::fadeOut(const Uuid& slotId, double duration) {
    const SlotPtr slot = findSlot(slotId);
    if (!slot || !slot->busy) return;
    // While this is set, applyDuck and updateEffects leave the volume to the fade.
    slot->fading = true;
    const float startLevel = slot->player->volume();
    constexpr int kSteps = 20;
    const double interval = std::max(duration / kSteps, 0.01);
    slot->fadeTimer.reset();
    auto steps = std::make_shared<int>(0);
    // The slot holds the timer, so a strong pointer in its callback could keep the slot alive
    // through its own timer.
    std::weak_ptr<Slot> weak = slot;
    slot->fadeTimer = clock_->every(interval, [this, weak, steps, startLevel] {
        const SlotPtr s = weak.lock();
        if (!s) return;
        if (!s->busy) {
            if (s->fadeTimer) s->fadeTimer->cancel();
            return;
        }
        *steps += 1;
        // From a start level of 0.8, step 5 sets 0.6 and step 20 sets 0, so the stop below comes
        // after silence.
        s->player->setVolume(startLevel * std::max(1.0f - float(*steps) / kSteps, 0.0f));
        if (*steps >= kSteps) {
            if (s->fadeTimer) s->fadeTimer->cancel();
            hardStop(*s, s->onMonitor);
        }
    });
    publishVoices();
}

// Raises the volume to target in 16 steps of at least 8 ms each; 2 s gives 125 ms steps. The
// caller sets fadingIn and starts the player.
void AudioEngine::fadeInSlot(const SlotPtr& slot, float target, double duration) {
    if (!slot) return;
    slot->fadeTimer.reset();
    constexpr int kSteps = 16;
    const double interval = std::max(duration * 0.0625, 0.008);
    auto steps = std::make_shared<int>(0);
    std::weak_ptr<Slot> weak = slot;
    slot->fadeTimer = clock_->every(interval, [this, weak, steps, target] {
        const SlotPtr s = weak.lock();
        if (!s) return;
        if (!s->busy) {
            if (s->fadeTimer) s->fadeTimer->cancel();
            return;
        }
        *steps += 1;
        s->player->setVolume(float(*steps) * target / kSteps);
        if (*steps >= kSteps) {
            s->player->setVolume(target);
            // From here applyDuck and updateEffects may set this voice's volume again.
            s->fadingIn = false;
            if (s->fadeTimer) s->fadeTimer->cancel();
            s->fadeTimer.reset(); // drops this very item: nothing of it is touched after this line
            publishVoices();
        }
    });
}

void AudioEngine::applyDuck() {
    for (const Pool* pool : {&bSlots_, &mSlots_})
        for (const auto& slot : *pool) {
            if (!slot->busy || slot->fading || slot->fadingIn) continue;
            // With ducking on, a base volume of 0.8 and a residual of 0.25 give 0.2.
            const float residual =
                std::clamp(slot->usesGlobalDuck ? transport_.duckAmount : slot->duckResidual, 0.0f, 1.0f);
            slot->player->setVolume(transport_.ducking ? slot->baseVolume * residual : slot->baseVolume);
        }
    publishVoices();
}

void AudioEngine::hardStop(Slot& slot, bool engineIsMonitor) {
    (void)engineIsMonitor;
    // Underruns are collected and reported before the reset below clears their count.
    takeUnderruns(slot);
    if (slot.busy && slot.underruns > 0)
        std::cout << "Quorvales: \"" << slot.title << "\" went silent for " << slot.underruns
                  << " blocks waiting for its file" << std::endl;
    slot.cancelWork();
    slot.player->stop();
    slot.player->reset();
    slot.player->setVolume(0);
    slot.retainedFile.reset();
    slot.source = {};
    slot.timeline.clear();
    slot.busy = false;
    // A completion already queued by endWhenPlayed carries the old number, so it cannot end the
    // slot's next voice.
    ++slot.voice;
    slot.carriedFrom.reset();
    // Dropped uncalled; reachEnd takes the action out first when it has to run.
    slot.onEnded = nullptr;
    slot.underruns = 0;
    slot.buttonId.reset();
    slot.button.reset();
    slot.fading = false;
    slot.fadingIn = false;
    slot.isLooping = false;
    slot.path.clear();
    publishVoices();
}

void AudioEngine::hardStopPool(bool monitorPool) {
    for (const auto& slot : monitorPool ? mSlots_ : bSlots_)
        if (slot->busy) hardStop(*slot, monitorPool);
}

void AudioEngine::hardStopPad(const std::optional<Uuid>& padId) {
    // Without a pad id, each busy voice in both pools is stopped.
    for (const bool monitorPool : {false, true})
        for (const auto& slot : monitorPool ? mSlots_ : bSlots_)
            if (slot->busy && (!padId || slot->buttonId == padId)) hardStop(*slot, monitorPool);
}

void AudioEngine::stopAllVoices() {
    hardStopPool(false);
    hardStopPool(true);
    setPaused(false);
    publishVoices();
}

void AudioEngine::fadeAllBusy(double seconds) {
    // Paused voices are stopped at once instead of being faded.
    if (transport_.paused) {
        stopAllVoices();
        return;
    }
    for (const Pool* pool : {&bSlots_, &mSlots_})
        for (const auto& slot : *pool)
            if (slot->busy) fadeOut(slot->id, seconds);
    setPaused(false);
    publishVoices();
}

} // namespace qv
