// Rate and pitch of a voice, shifted before the player plays it so that the device thread never runs
// the time-stretcher: a decoded pad with a fixed rate and pitch plays its audio rendered whole at that
// shift on the cache queue (DecodedAudioCache::renderShifted, a loop's range made to repeat); until that
// rendering is there, a streamed file and a voice whose rate or pitch changes while it plays, play a
// stream the stream reader shifts half a second ahead (TimePitchStream). A live change goes on from a
// little past where the voice has got to, crossfaded, in whichever audio serves the new shift; once it has
// settled its shift is rendered too. A voice fired before its rendering was there, or after a live change,
// moves over to it once it is: at a point where both are silent when one comes soon (the two stretchers'
// phases differ, so a crossfade between them where there is sound is the lesser place), else crossfaded
// as a live change is.
#include "engine/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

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

namespace {

/// Below this (-60 dBFS) a stretch of audio counts as silent, for moving a voice between two renderings.
constexpr float kSilent = 1e-3f;
/// Seconds of the voice's audio on each side of a move to a rendering that must be silent: the
/// stretchers' windows reach that far.
constexpr double kSilentSideSeconds = 0.1;

bool silentAround(const audio::PcmBuffer& b, std::int64_t at, std::int64_t side) {
    const std::int64_t from = std::max<std::int64_t>(at - side, 0),
                       to = std::min<std::int64_t>(at + side, b.frameLength());
    for (int c = 0; c < b.channelCount(); ++c) {
        const float* d = b.floatChannelData()[c];
        for (std::int64_t i = from; i < to; ++i)
            if (std::fabs(d[i]) >= kSilent) return false;
    }
    return true;
}

} // namespace

bool AudioEngine::scheduleLoopRendering(audio::PlayerNode& player, std::shared_ptr<const audio::PcmBuffer> buffer,
                                        std::uint32_t lead, std::uint32_t pass) {
    if (!player.scheduleBuffer(buffer, std::nullopt, audio::ScheduleOptions{false, 0, lead})) return false;
    return player.scheduleBuffer(std::move(buffer), std::nullopt, audio::ScheduleOptions{true, lead, pass});
}

void AudioEngine::moveToRendering(const std::string& path) {
    for (const Pool* pool : {&bSlots_, &mSlots_})
        for (const SlotPtr& slotPtr : *pool)
            if (slotPtr->busy && slotPtr->path == path && !moveSlotToRendering(slotPtr) && !slotPtr->moveWork) {
                // A change is under way: the move is tried again once its crossfade is over.
                std::weak_ptr<Slot> weak = slotPtr;
                slotPtr->moveWork = clock_->after(double(kShiftFadeFrames) / slotPtr->sampleRate + 0.005,
                                                  [this, weak, voice = slotPtr->voice] {
                                                      const SlotPtr s = weak.lock();
                                                      if (!s || s->voice != voice) return;
                                                      s->moveWork.reset();
                                                      if (s->busy) moveToRendering(s->path);
                                                  });
            }
}

bool AudioEngine::moveSlotToRendering(const SlotPtr& slotPtr) {
    Slot& slot = *slotPtr;
    const engine::VoiceShift shift = slot.playingShift;
    const Slot::Source& source = slot.source;
    if (slot.carriedFrom || slot.rendered || shift.identity() || !(shift == slot.wantedShift) || !source.buffer ||
        source.processed || source.count <= 0)
        return true;
    const auto decoded = bufferCache_->lastDecoded(slot.path);
    if (!decoded || decoded->buffer != source.buffer) return true;
    std::shared_ptr<const audio::PcmBuffer> ready;
    std::uint32_t lead = 0, pass = 0, first = 0, frames = 0;
    if (slot.isLooping) {
        const auto loop =
            bufferCache_->shiftedLoop(slot.path, shift, std::uint32_t(source.first), std::uint32_t(source.count));
        if (!loop) return true;
        ready = loop->buffer;
        lead = loop->lead;
        pass = loop->pass;
    } else {
        if (!(ready = bufferCache_->shifted(slot.path, shift))) return true;
        std::tie(first, frames) = engine::shiftedRange(std::uint32_t(source.first), std::uint32_t(source.count),
                                                       source.buffer->frameLength(), shift, ready->frameLength());
    }
    const audio::AudioGraphEngine& graph = slot.onMonitor ? *monitor_ : *broadcast_;
    const double rate = graph.sampleRate();
    const std::int64_t now = playerFrameNow(slot);
    if (slot.timeline.size() > 1 && slot.timeline.back().playerFrame + kShiftFadeFrames > now)
        return false; // a change under way
    // The first point ahead where the voice's audio is silent on both sides far enough for either
    // stretcher's window, and the rendering there too; past kMoveSilenceSeconds, the point a live change
    // would take over at, crossfaded (the two stretchers' phases differ, so a silence is the better place).
    const auto side = std::int64_t(kSilentSideSeconds * rate);
    const double start = engine::inputFrameAt(slot.timeline, now + std::llround(kLiveShiftSeconds * rate));
    const std::int64_t count = source.count;
    const auto horizon = std::int64_t(kMoveSilenceSeconds * rate * shift.rate);
    const std::int64_t end = slot.isLooping ? std::int64_t(start) + std::min(count, horizon)
                                            : std::min(count, std::int64_t(start) + horizon);
    const auto pointIn = [&](std::int64_t candidate) {
        const double out = double(candidate % count) / double(shift.rate);
        const std::int64_t in =
            slot.isLooping ? std::llround(out) % std::max<std::uint32_t>(pass, 1) : std::llround(out);
        return slot.isLooping ? (in >= lead ? in : in + pass) : std::int64_t(first) + in;
    };
    std::int64_t quietSince = -1, found = -1;
    for (std::int64_t x = std::int64_t(std::ceil(start)); x < end && found < 0; ++x) {
        const std::int64_t at = source.first + x % count;
        bool quiet = true;
        for (int c = 0; c < source.buffer->channelCount() && quiet; ++c)
            quiet = std::fabs(source.buffer->floatChannelData()[c][at]) < kSilent;
        if (!quiet) {
            quietSince = -1;
            continue;
        }
        if (quietSince < 0) quietSince = x;
        if (x - quietSince < 2 * side) continue;
        const std::int64_t candidate = quietSince + side; // in range frames, not wrapped
        if (silentAround(*ready, pointIn(candidate), kShiftFadeFrames + std::int64_t(side / shift.rate / 2)))
            found = candidate;
        else
            quietSince = -1;
    }
    if (found < 0) {
        found = std::int64_t(std::ceil(start));
        // A voice about to end plays out as it is.
        if (!slot.isLooping && double(count - found) / shift.rate < 2 * kShiftFadeFrames) return true;
    }
    const engine::ShiftPoint& p = slot.timeline.back();
    const std::int64_t at = p.playerFrame + std::llround((double(found) - p.inputFrame) / p.rate);
    const double out = double(found % count) / double(shift.rate);
    audio::ScheduleOptions options;
    if (slot.isLooping) {
        const std::int64_t in = std::llround(out) % std::max<std::uint32_t>(pass, 1);
        options = {true, lead, pass, std::uint32_t(in >= lead ? in - lead : in + pass - lead)};
    } else {
        options = {false, first, frames, std::uint32_t(std::min<std::int64_t>(std::llround(out), frames - 1))};
    }
    const audio::PlayerNode::CompletionHandler completion = slot.isLooping ? nullptr : endWhenPlayed(slotPtr);
    // Where there is sound the rendering is moved to where it best matches what plays (the same audio
    // stretched another way), by a few milliseconds at most.
    if (!slot.player->switchToBuffer(ready, options, at, kShiftFadeFrames, completion,
                                     audio::PlayerNode::kMaxAlignFrames))
        return true;
    slot.rendered = true;
    slot.renderedFrom = at;
    if (slot.settleWork) slot.settleWork->cancel();
    slot.settleWork.reset();
    return true;
}

void AudioEngine::renderWhenSettled(const SlotPtr& slotPtr) {
    Slot& slot = *slotPtr;
    if (slot.settleWork) slot.settleWork->cancel();
    slot.settleWork.reset();
    if (slot.rendered || slot.playingShift.identity() || slot.source.processed || !slot.button) return;
    if (!slot.source.buffer) {
        // A streamed file: its segments at the new shift, once it has settled.
        if (!slot.source.file || slot.isLooping) return;
        std::weak_ptr<Slot> weak = slotPtr;
        slot.settleWork = clock_->after(kShiftSettleSeconds, [this, weak, voice = slot.voice] {
            const SlotPtr s = weak.lock();
            if (!s || s->voice != voice) return;
            s->settleWork.reset();
            if (s->busy && !s->rendered && s->playingShift == s->wantedShift) joinSegments(s);
        });
        return;
    }
    std::weak_ptr<Slot> weak = slotPtr;
    slot.settleWork = clock_->after(kShiftSettleSeconds, [this, weak, voice = slot.voice] {
        const SlotPtr s = weak.lock();
        if (!s || s->voice != voice) return;
        s->settleWork.reset();
        if (!s->busy || s->rendered || s->playingShift != s->wantedShift || !s->button) return;
        const auto decoded = bufferCache_->lastDecoded(s->path);
        if (!decoded || decoded->buffer != s->source.buffer) return;
        // Rendered once it is the cache's turn (moveToRendering follows its storing), or already there.
        if (s->isLooping)
            bufferCache_->renderShiftedLoop(s->path, s->playingShift, s->button->markIn, s->button->markOut);
        else
            bufferCache_->renderShifted(s->path, s->playingShift);
        moveToRendering(s->path);
    });
}

void AudioEngine::shiftLive(const SlotPtr& slotPtr) {
    Slot& slot = *slotPtr;
    Slot::Source& source = slot.source;
    if (slot.carriedFrom) return; // its audio is being made for its output's new rate, at the wanted shift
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
    // A move to the voice's rendering whose crossfade is under way by the time this one would be sent.
    const bool moving = slot.renderedFrom >= 0 && slot.renderedFrom + kShiftFadeFrames > now &&
                        slot.renderedFrom <= now + std::llround(kLiveShiftSeconds * rate) + kShiftFadeFrames;
    if ((slot.timeline.size() > 1 && slot.timeline.back().playerFrame + kShiftFadeFrames > now) || moving) {
        if (!slot.shiftWork) {
            const std::int64_t busyUntil =
                std::max(slot.timeline.back().playerFrame, moving ? slot.renderedFrom : 0) + kShiftFadeFrames;
            const double wait = double(busyUntil - now) / rate;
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
    const auto loop =
        !ready && source.buffer && !source.processed && slot.isLooping
            ? bufferCache_->shiftedLoop(slot.path, shift, std::uint32_t(source.first), std::uint32_t(source.count))
            : std::nullopt;
    if (!ready && source.buffer && !source.processed && !slot.isLooping)
        if ((ready = bufferCache_->shifted(slot.path, shift))) scale = 1.0 / shift.rate;
    if (loop) {
        // The loop's rendering, from the same place in its pass (a later pass's: the seam's side).
        const std::int64_t in = std::llround(inRange / shift.rate) % std::max<std::uint32_t>(loop->pass, 1);
        switched = slot.player->switchToBuffer(
            loop->buffer,
            audio::ScheduleOptions{true, loop->lead, loop->pass,
                                   std::uint32_t(in >= loop->lead ? in - loop->lead : in + loop->pass - loop->lead)},
            at, kShiftFadeFrames, completion);
    } else if (ready) {
        // Audio there already, unshifted or rendered at this shift: the voice goes on in it.
        const auto [first, frames] =
            ready == source.buffer ? std::pair{std::uint32_t(source.first), std::uint32_t(source.count)}
                                   : engine::shiftedRange(std::uint32_t(source.first), std::uint32_t(source.count),
                                                          source.buffer->frameLength(), shift, ready->frameLength());
        switched = slot.player->switchToBuffer(
            ready, audio::ScheduleOptions{slot.isLooping, first, frames, std::uint32_t(inRange * scale)}, at,
            kShiftFadeFrames, completion);
    } else {
        audio::TimePitchStream::Source from{source.buffer,  source.buffer ? nullptr : source.file,
                                            source.first,   source.count,
                                            slot.isLooping, std::int64_t(inRange / toEngine)};
        if (auto stream = audio::TimePitchStream::make(std::move(from), shift.rate, shift.cents, rate))
            switched = slot.player->switchToStream(std::move(stream), at, kShiftFadeFrames, completion);
    }
    if (!switched) return;
    leaveSegments(slot);
    slot.playingShift = shift;
    slot.rendered = !shift.identity() && (loop || ready);
    slot.renderedFrom = -1;
    slot.timeline.push_back(engine::ShiftPoint{at, input, double(shift.rate)});
    renderWhenSettled(slotPtr);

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
