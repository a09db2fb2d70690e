// Voice publication and the per-pad readouts (elapsed, totals, playheads).
#include "engine/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/PlayerNode.h"

namespace qv {

// Player time runs at the engine's rate whatever the voice plays (a streamed file is converted to the
// engine's rate), so it is divided by the rate the time is stated at, never by the file's rate.
std::optional<double> AudioEngine::playerClockSeconds(const Slot& slot) {
    const auto render = slot.player->lastRenderTime();
    if (!render) return std::nullopt;
    const auto playerTime = slot.player->playerTimeForNodeTime(*render);
    if (!playerTime || !playerTime->isSampleTimeValid() || !(slot.sampleRate > 1) || !(playerTime->sampleRate > 1))
        return std::nullopt;
    return std::max(double(playerTime->sampleTime) / playerTime->sampleRate, 0.0);
}

void AudioEngine::publishVoices() {
    if (publishHolds_ > 0) {
        publishHeld_ = true;
        return;
    }
    pruneSegments(); // a voice that ended takes no more segments
    // Every start and stop publishes, a fire that takes a voice's slot twice: the list is written over the
    // one before it, whose texts keep their storage, rather than built anew.
    std::vector<VoiceInfo>& list = formerVoices_;
    std::size_t count = 0;
    for (const Pool* pool : {&bSlots_, &mSlots_})
        for (const auto& slot : *pool) {
            if (!slot->busy) continue;
            if (count == list.size()) list.emplace_back();
            VoiceInfo& v = list[count++];
            v.id = slot->id;
            v.voice = slot->listedVoice;
            v.buttonId = slot->buttonId ? *slot->buttonId : Uuid::random();
            v.title = slot->title;
            v.path = slot->path;
            v.markIn = slot->markIn;
            v.markOut = slot->markOut;
            v.startedAt = slot->startedAt;
            v.sampleRate = slot->sampleRate;
            v.onMonitor = slot->onMonitor;
            v.fading = slot->fading;
            v.fadingIn = slot->fadingIn;
            v.isLooping = slot->isLooping;
            v.underruns = slot->underruns;
        }
    list.resize(count);
    voices_.swap(list);
    emit voicesChanged();
}

bool AudioEngine::isPlaying() const { return !voices_.empty() && !transport_.paused; }

std::optional<AudioEngine::VoiceInfo> AudioEngine::nowPlaying() const {
    if (voices_.empty()) return std::nullopt;
    return voices_.back();
}

const AudioEngine::SlotPtr* AudioEngine::firstBusyFor(const Uuid& buttonId) const {
    for (const Pool* pool : {&bSlots_, &mSlots_})
        for (const auto& slot : *pool)
            if (slot->busy && slot->buttonId == buttonId) return &slot;
    return nullptr;
}

bool AudioEngine::isButtonPlaying(const Uuid& buttonId) const { return firstBusyFor(buttonId) != nullptr; }

std::optional<Uuid> AudioEngine::lastBusySlot() const {
    std::optional<Uuid> last;
    for (const Pool* pool : {&bSlots_, &mSlots_})
        for (const auto& slot : *pool)
            if (slot->busy) last = slot->id;
    return last;
}

bool AudioEngine::isSlotBusy(const Uuid& slotId) const {
    const SlotPtr slot = findSlot(slotId);
    return slot && slot->busy;
}

double AudioEngine::total(const Uuid& buttonId) const {
    const SlotPtr* slot = firstBusyFor(buttonId);
    if (!slot) return 0;
    return std::max((*slot)->markOut - (*slot)->markIn, 0.0);
}

double AudioEngine::elapsed(const Uuid& buttonId) const {
    const SlotPtr* slot = firstBusyFor(buttonId);
    if (!slot) return 0;
    // Seconds of the file's range, however fast the voice has gone through it.
    if (const auto seconds = rangeSecondsPlayed(**slot)) return *seconds;
    return std::max(clock_->now().secondsSince1970 - (*slot)->startedAt.secondsSince1970, 0.0);
}

double AudioEngine::displayElapsed(const Uuid& buttonId) const {
    const double length = total(buttonId);
    if (length <= 0.001) return 0;
    const double e = elapsed(buttonId);
    const SlotPtr* slot = firstBusyFor(buttonId);
    if (slot && (*slot)->isLooping) {
        double wrapped = std::fmod(e, length);
        if (wrapped < 0) wrapped += length;
        return wrapped;
    }
    return std::max(e, 0.0);
}

double AudioEngine::playheadProgress(const Uuid& buttonId) const {
    const double length = total(buttonId);
    if (length <= 0.001) return 0;
    return std::clamp(displayElapsed(buttonId) / length, 0.0, 1.0);
}

} // namespace qv
