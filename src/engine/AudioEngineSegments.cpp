// Long files at a rate and pitch: a streamed file's range is rendered ahead in segments (StretchSegments,
// the live path's stretcher driven as fast as it goes) on the cache's render workers, once for every voice
// that plays the same range at the same shift at the same engine rate, and each such voice plays the
// segments as plain buffers, two queued ahead, instead of running a stretcher of its own. A voice starts on
// its live stream at once (a fire never waits) and moves over, crossfaded and matched to what plays, where
// the segments cover it; if the next segment is not there when the one before ends, it goes back to a live
// stream from where it is. The rendering runs a few segments ahead of the furthest voice and lets go of the
// segments every voice has passed; it goes with its last voice. A loop keeps its live stream: its passes
// are not the same as one another.
#include "engine/AudioEngine.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

#include "engine/decode/DecodedAudioCache.h"
#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/PlayerNode.h"
#include "platform/audio/StretchSegments.h"
#include "platform/audio/TimePitchStream.h"

namespace qv {

namespace {

/// Segments rendered past the one after the furthest voice's: 4 to 8 s ahead keeps clear of a loaded
/// machine's stalls, and a voice stopped early leaves little rendered in vain.
constexpr std::size_t kSegmentsAhead = 1;

/// The segment a voice at `playerFrame` of its `timeline` plays, its segments `segmentFrames` of the range's
/// output at `rate` (the first before it has started).
std::int64_t segmentAt(const std::vector<engine::ShiftPoint>& timeline, std::int64_t playerFrame, float rate,
                       std::int64_t segmentFrames) {
    return std::int64_t(std::max(engine::inputFrameAt(timeline, playerFrame), 0.0) / double(rate)) / segmentFrames;
}

} // namespace

struct AudioEngine::SegmentVoice {
    std::weak_ptr<Slot> slot;
    std::uint64_t voice = 0;
    std::int64_t playing = -1; // the segment it plays; -1 while on its live stream
    std::int64_t next = -1;    // the next segment to queue
    /// The voice `slot` sounds now (a slot counts its voices from 1, as each other slot does).
    bool is(const Slot& s) const { return slot.lock().get() == &s && voice == s.voice; }
};

struct AudioEngine::Segmented {
    std::string path;
    std::int64_t first = 0, count = 0; // the range, in the file's frames
    engine::VoiceShift shift;
    double rate = 0;                                  // the engines' Hz
    std::shared_ptr<audio::StretchSegments> producer; // the render worker's, one step at a time
    bool stepping = false;
    bool complete = false; // the last segment is in
    bool failed = false;   // the file could not be opened or rendered
    std::int64_t segmentFrames = std::int64_t(std::llround(audio::StretchSegments::kSegmentSeconds * 48000));
    // Segment k holds output frames [k x segmentFrames, ...); null once every voice has passed it.
    std::vector<std::shared_ptr<const audio::PcmBuffer>> segments;
    std::vector<SegmentVoice> voices;
    engine::WorkItemPtr retry; // voices that could not move over yet are tried again
    ~Segmented() {
        if (retry) retry->cancel();
    }
};

void AudioEngine::joinSegments(const SlotPtr& slotPtr) {
    Slot& slot = *slotPtr;
    const Slot::Source& source = slot.source;
    if (!slot.busy || slot.isLooping || !source.file || source.buffer || slot.playingShift.identity() ||
        slot.playingShift != slot.wantedShift)
        return;
    leaveSegments(slot);
    const double rate = (slot.onMonitor ? *monitor_ : *broadcast_).sampleRate();
    // The segment it plays now; a rendering that has let go of it cannot take the voice (it renders on from
    // its furthest voice, never back), so the voice gets a rendering of its own.
    const auto segmentFrames = std::int64_t(std::llround(audio::StretchSegments::kSegmentSeconds * rate));
    const auto at = segmentAt(slot.timeline, playerFrameNow(slot), slot.playingShift.rate, segmentFrames);
    std::shared_ptr<Segmented> rendering;
    for (const auto& r : segmented_)
        if (r->path == slot.path && r->first == source.first && r->count == source.count &&
            r->shift == slot.playingShift && r->rate == rate && !r->failed &&
            (at >= std::int64_t(r->segments.size()) || r->segments[std::size_t(at)]))
            rendering = r;
    if (!rendering) {
        rendering = std::make_shared<Segmented>();
        rendering->path = slot.path;
        rendering->first = source.first;
        rendering->count = source.count;
        rendering->shift = slot.playingShift;
        rendering->rate = rate;
        rendering->segmentFrames = segmentFrames;
        segmented_.push_back(rendering);
    }
    rendering->voices.push_back(SegmentVoice{slotPtr, slot.voice});
    moveToSegments(*rendering, rendering->voices.back());
    stepSegments(rendering);
    retryMoveToSegments(rendering);
}

void AudioEngine::leaveSegments(const Slot& slot) {
    for (const auto& r : segmented_)
        std::erase_if(r->voices, [&](const SegmentVoice& v) { return v.is(slot); });
}

void AudioEngine::pruneSegments() {
    for (const auto& r : segmented_)
        std::erase_if(r->voices, [](const SegmentVoice& v) {
            const SlotPtr s = v.slot.lock();
            return !s || !s->busy || s->voice != v.voice;
        });
    std::erase_if(segmented_, [](const std::shared_ptr<Segmented>& r) { return r->voices.empty() || r->failed; });
}

void AudioEngine::stepSegments(const std::shared_ptr<Segmented>& rendering) {
    Segmented& r = *rendering;
    if (r.stepping || r.complete || r.failed || r.voices.empty()) return;
    // Ahead of the furthest voice by a few segments at most (a voice still live counts from where it is).
    std::int64_t furthest = 0;
    for (const SegmentVoice& v : r.voices) {
        std::int64_t at = v.playing;
        if (at < 0)
            if (const SlotPtr s = v.slot.lock())
                at = segmentAt(s->timeline, playerFrameNow(*s), r.shift.rate, r.segmentFrames);
        furthest = std::max(furthest, at);
    }
    if (std::int64_t(r.segments.size()) > furthest + std::int64_t(kSegmentsAhead)) return;
    r.stepping = true;
    struct Step {
        std::shared_ptr<audio::StretchSegments> producer;
        std::shared_ptr<audio::PcmBuffer> segment;
        bool opened = true;
    };
    auto step = std::make_shared<Step>();
    step->producer = r.producer;
    bufferCache_->runRendering(
        [step, path = r.path, first = r.first, count = r.count, shift = r.shift, rate = r.rate] {
            if (!step->producer)
                step->producer = audio::StretchSegments::make(path, first, count, shift.rate, shift.cents, rate);
            if (!step->producer) {
                step->opened = false;
                return;
            }
            step->segment = step->producer->next();
        },
        this,
        [this, weak = std::weak_ptr<Segmented>(rendering), step] {
            const auto rendering = weak.lock();
            if (!rendering) return;
            Segmented& r = *rendering;
            r.stepping = false;
            r.producer = step->producer;
            if (!step->opened) {
                r.failed = true; // its voices stay on their live streams
                pruneSegments();
                return;
            }
            if (!step->segment) {
                r.complete = true;
                r.producer.reset();
            } else {
                r.segments.push_back(std::move(step->segment));
            }
            pruneSegments();
            if (std::find(segmented_.begin(), segmented_.end(), rendering) == segmented_.end()) return;
            for (SegmentVoice& v : r.voices) {
                if (v.playing < 0)
                    moveToSegments(r, v);
                else
                    topUpSegments(r, v);
            }
            stepSegments(rendering);
            retryMoveToSegments(rendering);
        });
}

void AudioEngine::retryMoveToSegments(const std::shared_ptr<Segmented>& rendering) {
    Segmented& r = *rendering;
    const bool waiting =
        std::any_of(r.voices.begin(), r.voices.end(), [](const SegmentVoice& v) { return v.playing < 0; });
    if (!waiting || r.retry || r.segments.empty()) return;
    // A voice not yet where the segments can take it (a change under way, not started yet) is tried again.
    r.retry =
        clock_->after(double(kShiftFadeFrames) / r.rate + 0.005, [this, weak = std::weak_ptr<Segmented>(rendering)] {
            const auto rendering = weak.lock();
            if (!rendering) return;
            rendering->retry.reset();
            pruneSegments();
            if (std::find(segmented_.begin(), segmented_.end(), rendering) == segmented_.end()) return;
            for (SegmentVoice& v : rendering->voices)
                if (v.playing < 0) moveToSegments(*rendering, v);
            stepSegments(rendering);
            retryMoveToSegments(rendering);
        });
}

bool AudioEngine::moveToSegments(Segmented& r, SegmentVoice& v) {
    const SlotPtr slotPtr = v.slot.lock();
    if (!slotPtr || !slotPtr->busy || slotPtr->voice != v.voice) return false;
    Slot& slot = *slotPtr;
    const std::int64_t now = playerFrameNow(slot);
    if (slot.timeline.size() > 1 && slot.timeline.back().playerFrame + kShiftFadeFrames > now)
        return false; // a change under way
    const std::int64_t at = now + std::llround(kLiveShiftSeconds * r.rate);
    const double output = engine::inputFrameAt(slot.timeline, at) / double(r.shift.rate);
    const auto k = std::int64_t(output) / r.segmentFrames;
    if (k >= std::int64_t(r.segments.size()) || !r.segments[std::size_t(k)]) return false;
    const auto& segment = r.segments[std::size_t(k)];
    const auto offset = std::int64_t(output) - k * r.segmentFrames;
    if (offset >= std::int64_t(segment->frameLength())) return false; // past the end: it is ending
    // The segment it will be in is enough while most of it is ahead: the next one, a render worker's step
    // away, is queued when it comes. Nearer its end it waits for the next too, so that it does not run dry
    // just after the move.
    const bool last = r.complete && k + 1 >= std::int64_t(r.segments.size());
    if (!last && k + 1 >= std::int64_t(r.segments.size()) && offset > r.segmentFrames / 2) return false;
    if (!slot.player->switchToBuffer(segment, audio::ScheduleOptions{false, 0, 0, std::uint32_t(offset)}, at,
                                     kShiftFadeFrames, segmentPlayed(r, v, k), audio::PlayerNode::kMaxAlignFrames))
        return false;
    v.playing = k;
    v.next = k + 1;
    slot.rendered = true;
    slot.renderedFrom = at;
    topUpSegments(r, v);
    return true;
}

void AudioEngine::topUpSegments(Segmented& r, SegmentVoice& v) {
    const SlotPtr slot = v.slot.lock();
    if (!slot || !slot->busy || slot->voice != v.voice || v.playing < 0) return;
    while (v.next <= v.playing + 1 && v.next < std::int64_t(r.segments.size()) && r.segments[std::size_t(v.next)]) {
        if (!slot->player->scheduleBuffer(r.segments[std::size_t(v.next)], std::nullopt, {},
                                          segmentPlayed(r, v, v.next)))
            return;
        ++v.next;
    }
}

audio::PlayerNode::CompletionHandler AudioEngine::segmentPlayed(Segmented& r, const SegmentVoice& v,
                                                                std::int64_t index) {
    std::weak_ptr<Segmented> rendering;
    for (const auto& s : segmented_)
        if (s.get() == &r) rendering = s;
    // Notifier thread: it only hands over to the main thread.
    return [this, rendering, slot = v.slot, voice = v.voice, index](audio::PlayerNode::Completion how) {
        if (how != audio::PlayerNode::Completion::played) return;
        QMetaObject::invokeMethod(
            this, [this, rendering, slot, voice, index] { segmentEnded(rendering.lock(), slot.lock(), voice, index); },
            Qt::QueuedConnection);
    };
}

void AudioEngine::segmentEnded(const std::shared_ptr<Segmented>& rendering, const SlotPtr& slotPtr, std::uint64_t voice,
                               std::int64_t index) {
    if (!slotPtr || !slotPtr->busy || slotPtr->voice != voice) return;
    Slot& slot = *slotPtr;
    if (!rendering) return;
    Segmented& r = *rendering;
    const auto v = std::find_if(r.voices.begin(), r.voices.end(), [&](const SegmentVoice& x) { return x.is(slot); });
    if (v == r.voices.end()) return; // it left them (a live change)
    if (r.complete && index + 1 >= std::int64_t(r.segments.size())) {
        reachEnd(slot, 0); // the range and its decay are played
        return;
    }
    v->playing = index + 1;
    topUpSegments(r, *v);
    // Let go of what every voice has passed.
    std::int64_t earliest = v->playing;
    for (const SegmentVoice& other : r.voices)
        earliest = std::min(earliest, other.playing < 0 ? 0 : other.playing);
    for (std::int64_t k = 0; k < earliest && k < std::int64_t(r.segments.size()); ++k)
        r.segments[std::size_t(k)].reset();
    if (v->next <= v->playing) {
        // Nothing queued: the rendering fell behind. The voice goes back to a live stream from where it is.
        const std::int64_t now = playerFrameNow(slot);
        const std::int64_t at = now + std::llround(kLiveShiftSeconds * r.rate);
        const double input = std::max(engine::inputFrameAt(slot.timeline, at), 0.0);
        const double toEngine = r.rate / slot.source.rate;
        audio::TimePitchStream::Source from{
            nullptr, slot.source.file, slot.source.first, slot.source.count, false, std::int64_t(input / toEngine)};
        if (auto stream = audio::TimePitchStream::make(std::move(from), r.shift.rate, r.shift.cents, r.rate))
            if (slot.player->switchToStream(std::move(stream), at, kShiftFadeFrames, endWhenPlayed(slotPtr))) {
                slot.rendered = false;
                v->playing = v->next = -1;
            }
    }
    stepSegments(rendering);
}

} // namespace qv
