// Rate and pitch of a voice, shifted before the player plays it so that the device thread never runs
// the time-stretcher: a decoded pad with a fixed rate and pitch plays its audio rendered whole at that
// shift on the cache queue (DecodedAudioCache::renderShifted); until that rendering is there, a streamed
// file, a loop, and a voice whose rate or pitch changes while it plays, play a stream the stream reader
// shifts half a second ahead (TimePitchStream). A live change goes on from a little past where the voice has
// got to, crossfaded, in whichever audio serves the new shift.
#include "engine/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/decode/DecodedAudioCache.h"
#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/PlayerNode.h"
#include "platform/audio/TimePitchStream.h"

namespace qv {

std::int64_t AudioEngine::playerFrameNow(const Slot& slot) {
    const auto render = slot.player->lastRenderTime();
    if (!render) return 0;
    const auto t = slot.player->playerTimeForNodeTime(*render);
    return t && t->isSampleTimeValid() ? std::max<std::int64_t>(t->sampleTime, 0) : 0;
}

std::optional<double> AudioEngine::rangeSecondsPlayed(const Slot& slot) {
    const auto render = slot.player->lastRenderTime();
    if (!render) return std::nullopt;
    const auto t = slot.player->playerTimeForNodeTime(*render);
    if (!t || !t->isSampleTimeValid() || !(t->sampleRate > 1)) return std::nullopt;
    const double frames = engine::inputFrameAt(slot.timeline, std::max<std::int64_t>(t->sampleTime, 0));
    return std::max(frames / t->sampleRate, 0.0);
}

void AudioEngine::shiftLive(const SlotPtr& slotPtr) {
    Slot& slot = *slotPtr;
    Slot::Source& source = slot.source;
    if (!source.buffer && source.make) {
        source.buffer = source.make();
        source.make = nullptr;
        source.first = 0;
        source.count = source.buffer ? source.buffer->frameLength() : 0;
    }
    if (!source.buffer && !source.file) return; // nothing started yet: the start plays the wanted shift
    const audio::AudioGraphEngine& graph = slot.onMonitor ? *monitor_ : *broadcast_;
    const double rate = graph.sampleRate();
    const engine::VoiceShift shift = slot.wantedShift;

    // A change whose switch has not begun yet would be replaced before it is ever heard (a fader drag
    // sends one every frame): the next one waits for it and then goes on from the latest setting.
    const std::int64_t now = playerFrameNow(slot);
    if (slot.timeline.size() > 1 && slot.timeline.back().playerFrame + kShiftFadeFrames > now) {
        if (!slot.shiftWork) {
            const double wait = double(slot.timeline.back().playerFrame + kShiftFadeFrames - now) / rate;
            std::weak_ptr<Slot> weak = slotPtr;
            slot.shiftWork = clock_->after(std::max(wait, 0.005), [this, weak, voice = slot.voice] {
                const SlotPtr s = weak.lock();
                if (!s || s->voice != voice) return;
                s->shiftWork.reset();
                if (s->busy && s->wantedShift != s->playingShift) shiftLive(s);
            });
        }
        return;
    }

    // The range in engine frames, and where the voice will be in it when the change takes over.
    const double toEngine = source.buffer ? 1.0 : rate / source.rate;
    const double length = double(source.count) * toEngine;
    if (!(length >= 1)) return;
    const std::int64_t at = now + std::llround(kLiveShiftSeconds * rate);
    const double input = std::max(engine::inputFrameAt(slot.timeline, at), 0.0);
    if (!slot.isLooping && input >= length) return; // it has ended by then
    const double inRange = slot.isLooping ? std::fmod(input, length) : input;
    const audio::PlayerNode::CompletionHandler completion = slot.isLooping ? nullptr : endWhenPlayed(slotPtr);

    bool switched = false;
    std::shared_ptr<const audio::PcmBuffer> ready = shift.identity() ? source.buffer : nullptr;
    double scale = 1; // ready's frames per range frame
    if (!ready && source.buffer && !source.processed && !slot.isLooping) // a loop stays a stream (see the fire)
        if ((ready = bufferCache_->shifted(slot.path, shift))) scale = 1.0 / shift.rate;
    if (ready) {
        // Audio there already, unshifted or rendered at this shift: the voice goes on in it.
        const auto [first, frames] =
            ready == source.buffer
                ? std::pair{std::uint32_t(source.first), std::uint32_t(source.count)}
                : engine::shiftedRange(std::uint32_t(source.first), std::uint32_t(source.count),
                                       source.buffer->frameLength(), shift, ready->frameLength());
        switched = slot.player->switchToBuffer(
            ready, audio::ScheduleOptions{slot.isLooping, first, frames, std::uint32_t(inRange * scale)}, at,
            kShiftFadeFrames, completion);
    } else {
        audio::TimePitchStream::Source from{source.buffer, source.buffer ? nullptr : source.file, source.first,
                                            source.count, slot.isLooping, std::int64_t(inRange / toEngine)};
        if (auto stream = audio::TimePitchStream::make(std::move(from), shift.rate, shift.cents, rate))
            switched = slot.player->switchToStream(std::move(stream), at, kShiftFadeFrames, completion);
    }
    if (!switched) return;
    slot.playingShift = shift;
    slot.timeline.push_back(engine::ShiftPoint{at, input, double(shift.rate)});

    // The end comes sooner or later now: an end fade moves with it.
    if (!slot.isLooping && slot.endFade > 0.001 && !slot.fading) {
        const double endFrame = double(at) + (length - inRange) / double(shift.rate);
        const double fadeStart = std::max(endFrame / rate - slot.endFade, 0.01);
        if (slot.endWork) slot.endWork->cancel();
        startEndFadeWhenDue(slotPtr, slot.voice, fadeStart, slot.endFade,
                            std::max(fadeStart - double(playerFrameNow(slot)) / rate, 0.01));
    }
}

} // namespace qv
