// Player node. The render side (applyCommands, render and their helpers) runs on the audio thread, or
// on a thread that holds the engine's render gate: no allocation, no locks, no I/O. Items arrive
// through the command queue (allocated by the control side) and leave through RenderContext::retire
// to the notifier thread, which runs their completion and deletes them.
#include "platform/audio/PlayerNode.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <utility>

#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/ChannelMix.h"
#include "platform/audio/FileStream.h"
#include "platform/audio/StreamReader.h"

namespace qv::audio {

namespace {
// Stands for "no fixed start". render swaps in the block's own first frame, and publishAnchor
// gives no time for it, because the first frame is not known before that block arrives.
constexpr std::int64_t kNextBlock = INT64_MIN;
// A crossfade is rendered in pieces this long, on the stack, for at most this many channels (more get
// the incoming item alone).
constexpr int kFadePiece = 32;
// The plain crossfade keeps two arrays of 64 by 32 floats on the audio thread's stack, 16 KiB
// together, so raising either constant raises that too.
constexpr int kFadeChannels = 64;
} // namespace

// One scheduled buffer or stream. Its owner changes as it travels: the control side until the
// command is queued, then one of the render side's lists, then the notifier thread, which deletes
// it. It must sit in one place at a time, or it would be deleted twice.
struct PlayerNode::Item final : RetiredObject {
    // Either this or the stream is set. The render helpers test the stream first and otherwise
    // dereference the buffer without a check.
    std::shared_ptr<const PcmBuffer> buffer;
    std::shared_ptr<RingStream> stream;
    bool loops = false;
    std::uint32_t first = 0; // the buffer's frames played: [first, end)
    std::uint32_t end = 0;
    bool hasTime = false;
    // Compared with playerTime_. A time already past does not skip frames: the item simply starts
    // when its turn comes.
    std::int64_t time = 0; // player time of the first frame
    CompletionHandler completion;
    // Shared with the node, so an item that the notifier deletes after the node is gone can still
    // count itself out.
    std::shared_ptr<std::atomic<int>> outstanding;
    // Render side.
    std::uint32_t position = 0;
    bool begun = false;
    bool sounded = false; // a stream has given frames: from now on running dry is an underrun
    // Stays dropped unless finishFront marks the item as played, so each path that discards an
    // item early reports the right outcome without setting anything.
    Completion how = Completion::dropped;

    // The count falls here and not when the audio ends, so an item that has played but is not yet
    // deleted still takes up one of the kMaxScheduled places.
    ~Item() override {
        if (stream) stream->cancel();
        if (outstanding) outstanding->fetch_sub(1, std::memory_order_relaxed);
    }
    void deliver() noexcept override {
        if (!completion) return;
        try {
            completion(how);
        } catch (...) {
            // A throwing handler must not take the notifier thread down.
        }
    }
    // A looping buffer never finishes by itself; it goes only through a stop, a reset, a switch or
    // a detach.
    bool finished() const noexcept { return stream ? stream->drained() : (!loops && position >= end); }
};

// The aligned crossfade's planes are allocated here because the render side may not allocate. The
// incoming side has 2 * kMaxAlignFrames more per channel, room for the search before and after the
// crossfade.
PlayerNode::PlayerNode()
    : AudioNode(Kind::player), outstanding_(std::make_shared<std::atomic<int>>(0)),
      fadeFrom_(std::size_t(kAlignChannels) * kMaxAlignedFade),
      fadeTo_(std::size_t(kAlignChannels) * (kMaxAlignedFade + 2 * kMaxAlignFrames)) {}

// Items are deleted directly here, without deliver, so their completion handlers do not run.
PlayerNode::~PlayerNode() {
    // Detached by now (the engine holds attached nodes); free whatever was never handed back.
    Command command;
    // Commands such as play or pause carry a null item, for which delete does nothing.
    while (commands_.pop(command))
        delete command.item;
    for (int i = 0; i < itemCount_; ++i)
        delete items_[(itemHead_ + i) % kMaxScheduled];
    for (int i = 0; i < keptCount_; ++i)
        delete kept_[(keptHead_ + i) % kMaxScheduled];
    for (int i = 0; i < afterSwitchCount_; ++i)
        delete afterSwitch_[i];
    delete switch_.item;
}

// ---- control side (main thread) -------------------------------------------------------------------

bool PlayerNode::send(const Command& command) {
    AudioGraphEngine* engine = this->engine();
    // Without an engine the command is refused before the push. A false result means the queue did
    // not take the command, so the caller still owns its item.
    if (!engine || !commands_.push(command)) return false;
    // Comes after the push, so that the command is already in the queue when the engine looks at
    // this node.
    engine->applyIfIdle(*this);
    return true;
}

// Builds the item and counts it at once, so whoever fails to queue it must delete it to give the
// place back. For a buffer, firstFrame must lie below its length, which the callers check;
// otherwise the unsigned subtraction below would wrap.
PlayerNode::Item* PlayerNode::makeItem(std::shared_ptr<const PcmBuffer> buffer, std::shared_ptr<RingStream> stream,
                                       const ScheduleOptions& options, std::optional<AudioTime> at,
                                       CompletionHandler completion) {
    auto* item = new Item();
    if (buffer) {
        const std::uint32_t length = buffer->frameLength();
        item->first = options.firstFrame;
        // Zero means up to the buffer's end. Comparing with the remainder avoids overflow in
        // firstFrame + frameCount. With 1000 frames and firstFrame 200, a count of 900 exceeds the
        // 800 left and gives end 1000, while 300 gives end 500.
        item->end = options.frameCount == 0 || options.frameCount > length - options.firstFrame
                        ? length
                        : options.firstFrame + options.frameCount;
        // The offset moves only the first pass; a loop comes back to first. An offset beyond the
        // range stops at end, where a plain item is finished at once and a looping one wraps to
        // first.
        item->position = item->first + std::min(options.offset, item->end - item->first);
    }
    item->buffer = std::move(buffer);
    item->stream = std::move(stream);
    item->loops = options.loops;
    // An item without a valid sample time just follows the one before it.
    item->hasTime = at && at->isSampleTimeValid();
    item->time = item->hasTime ? at->sampleTime : 0;
    item->completion = std::move(completion);
    item->outstanding = outstanding_;
    outstanding_->fetch_add(1, std::memory_order_relaxed);
    return item;
}

// Owns the new item until the queue accepts it. On failure the delete also cancels the stream and
// lowers the outstanding count.
bool PlayerNode::enqueue(std::shared_ptr<const PcmBuffer> buffer, std::shared_ptr<RingStream> stream,
                         const ScheduleOptions& options, std::optional<AudioTime> at, CompletionHandler completion) {
    Item* item = makeItem(std::move(buffer), std::move(stream), options, at, std::move(completion));
    if (send(Command{Command::Type::schedule, item, 0})) return true;
    item->completion = nullptr; // never scheduled: nothing to complete
    delete item;
    return false;
}

// Takes over the item whether or not the send works, so callers must not touch it afterwards.
bool PlayerNode::sendSwitch(Item* item, std::int64_t at, int fadeFrames, int alignFrames) {
    // A negative fade becomes 0, which is a hard cut. The alignment is limited because fadeTo_ has
    // room for no more than kMaxAlignFrames on either side.
    if (send(Command{Command::Type::switchTo, item, at, std::max(fadeFrames, 0),
                     std::clamp(alignFrames, 0, kMaxAlignFrames)}))
        return true;
    item->completion = nullptr;
    delete item;
    return false;
}

bool PlayerNode::scheduleBuffer(std::shared_ptr<const PcmBuffer> buffer, std::optional<AudioTime> at,
                                ScheduleOptions options, CompletionHandler completion) {
    // The firstFrame test also refuses an empty buffer, so every buffer item has at least one
    // frame in its range. The loop in renderItem depends on that to end.
    if (!engine() || !buffer || !buffer->floatChannelData() || options.firstFrame >= buffer->frameLength())
        return false;
    // The limit on counted items is also what guarantees retire a free slot in kept_.
    if (outstanding_->load(std::memory_order_relaxed) >= kMaxScheduled) return false;
    return enqueue(std::move(buffer), nullptr, options, at, std::move(completion));
}

// Turns the file range into a stream at the engine's rate and then takes the same path as any
// other stream. The limit is tested first, so no stream is made for an item that would be refused.
bool PlayerNode::scheduleSegment(std::shared_ptr<AudioFile> file, std::int64_t startFrame, std::uint32_t frameCount,
                                 std::optional<AudioTime> at, CompletionHandler completion, AudioError* error) {
    AudioGraphEngine* engine = this->engine();
    if (!engine) return setAudioError(error, AudioError::Code::badArgument, "the player is not attached to an engine");
    if (!file) return setAudioError(error, AudioError::Code::badArgument, "no file");
    if (outstanding_->load(std::memory_order_relaxed) >= kMaxScheduled)
        return setAudioError(error, AudioError::Code::badArgument, "too many buffers and segments scheduled");
    const std::int64_t start = std::max<std::int64_t>(startFrame, 0);
    // The count is cut to what the file holds after the start: 300 frames asked from frame 900 of
    // a 1000-frame file give 100. A start at or past the end gives zero or less and is refused
    // next.
    const std::int64_t count = std::min<std::int64_t>(frameCount, file->length() - start);
    if (count <= 0) return setAudioError(error, AudioError::Code::badArgument, "the segment lies outside the file");
    const double rate = engine->sampleRate();
    auto stream = FileStream::make(std::move(file), start, count, rate, error);
    if (!stream) return false;
    // Done before the stream goes to the command queue and the stream reader. The constant is in
    // seconds, so it is multiplied by the engine's rate to get frames.
    stream->prime(std::int64_t(FileStream::kPrimeSeconds * rate));
    return scheduleStream(std::move(stream), at, std::move(completion), error);
}

// The checks that scheduling and switching share. They come before an item is made, so a refusal
// here has nothing to undo.
bool PlayerNode::takesStream(const RingStream* stream, AudioError* error) const {
    const AudioGraphEngine* engine = this->engine();
    if (!engine) return setAudioError(error, AudioError::Code::badArgument, "the player is not attached to an engine");
    if (!stream) return setAudioError(error, AudioError::Code::badArgument, "no stream");
    // The rates must be equal because renderItem takes stream frames one for one and does no
    // resampling.
    if (stream->outputRate() != engine->sampleRate())
        return setAudioError(error, AudioError::Code::unsupportedSampleRate, "the stream is not at the engine's rate");
    if (outstanding_->load(std::memory_order_relaxed) >= kMaxScheduled)
        return setAudioError(error, AudioError::Code::badArgument, "too many buffers and segments scheduled");
    return true;
}

bool PlayerNode::scheduleStream(std::shared_ptr<RingStream> stream, std::optional<AudioTime> at,
                                CompletionHandler completion, AudioError* error) {
    if (!takesStream(stream.get(), error)) return false;
    if (!enqueue(nullptr, stream, ScheduleOptions{}, at, std::move(completion)))
        return setAudioError(error, AudioError::Code::badArgument, "the player's command queue is full");
    // The reader gets the stream only after the command was accepted, so a refused stream is never
    // left with it. The item holds its own reference, which is why enqueue was given a copy.
    engine()->streamReader().add(std::move(stream));
    return true;
}

// Here at is a player time, the frame where the crossfade should begin. The item itself carries no
// time, since the switch decides when it starts.
bool PlayerNode::switchToStream(std::shared_ptr<RingStream> stream, std::int64_t at, int fadeFrames,
                                CompletionHandler completion, AudioError* error) {
    if (!takesStream(stream.get(), error)) return false;
    if (!sendSwitch(makeItem(nullptr, stream, ScheduleOptions{}, std::nullopt, std::move(completion)), at, fadeFrames))
        return setAudioError(error, AudioError::Code::badArgument, "the player's command queue is full");
    engine()->streamReader().add(std::move(stream));
    return true;
}

// Only buffers offer an alignment: the search has to step back and forth in the audio, while
// frames consumed from a stream's ring cannot be taken back.
bool PlayerNode::switchToBuffer(std::shared_ptr<const PcmBuffer> buffer, ScheduleOptions options, std::int64_t at,
                                int fadeFrames, CompletionHandler completion, int alignFrames) {
    if (!engine() || !buffer || !buffer->floatChannelData() || options.firstFrame >= buffer->frameLength())
        return false;
    if (outstanding_->load(std::memory_order_relaxed) >= kMaxScheduled) return false;
    return sendSwitch(makeItem(std::move(buffer), nullptr, options, std::nullopt, std::move(completion)), at,
                      fadeFrames, alignFrames);
}

void PlayerNode::play() {
    // playing_ is the control side's own view and is set only if the command was queued. The
    // render side keeps state_ separately and changes it when it applies the command.
    if (send(Command{Command::Type::play, nullptr, 0})) playing_.store(true, std::memory_order_relaxed);
}

void PlayerNode::playAt(const AudioTime& when) {
    if (!when.isSampleTimeValid() || !engine()) return play();
    // A time stated at another rate is the same moment on the render clock.
    const double rate = engine()->sampleRate();
    // For example, sample time 44100 at 44100 Hz becomes 48000 on a 48000 Hz engine. A rate of
    // zero or less counts as unknown, and the number is then used as it is.
    const std::int64_t at = when.sampleRate > 0 && when.sampleRate != rate
                                ? std::llround(double(when.sampleTime) * rate / when.sampleRate)
                                : when.sampleTime;
    if (send(Command{Command::Type::playAt, nullptr, at})) playing_.store(true, std::memory_order_relaxed);
}

// Player time and scheduled items are kept, so a later play goes on from the same frame.
void PlayerNode::pause() {
    send(Command{Command::Type::pause, nullptr, 0});
    playing_.store(false, std::memory_order_relaxed);
}

// Unlike a pause, this drops everything scheduled, with completions reporting dropped, and sets
// player time back to 0.
void PlayerNode::stop() {
    send(Command{Command::Type::stop, nullptr, 0});
    playing_.store(false, std::memory_order_relaxed);
}

void PlayerNode::reset() {
    send(Command{Command::Type::reset, nullptr, 0});
    playing_.store(false, std::memory_order_relaxed);
}

void PlayerNode::setVolume(float volume) {
    // A NaN or infinite volume would spread into every sample through the gain ramp, so it becomes
    // silence. There is no upper limit here.
    volume_.store(std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f, std::memory_order_relaxed);
}

void PlayerNode::setPan(float pan) {
    // The clamp keeps the angle in applyGains between 0 and a quarter turn, where neither
    // channel's gain goes negative.
    pan_.store(std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f, std::memory_order_relaxed);
}

std::optional<AudioTime> PlayerNode::lastRenderTime() const {
    if (!engine() || !isPlaying()) return std::nullopt;
    return engine()->lastRenderTime();
}

// Converts a render clock time to player time from the anchor that publishAnchor writes. The
// values belong together, so they are read under a sequence number and never with a lock that
// could hold up the audio thread.
std::optional<AudioTime> PlayerNode::playerTimeForNodeTime(const AudioTime& nodeTime) const {
    if (!nodeTime.isSampleTimeValid()) return std::nullopt;
    std::uint32_t before = 0, after = 0;
    std::int64_t node = 0, player = 0;
    std::uint8_t state = 0;
    // An odd number means a write is under way, and a changed one means a write came in between.
    // Either way the values may be mixed, so they are read again.
    do {
        before = anchorSeq_.load(std::memory_order_acquire);
        node = anchorNode_.load(std::memory_order_relaxed);
        player = anchorPlayer_.load(std::memory_order_relaxed);
        state = anchorState_.load(std::memory_order_relaxed);
        // Keeps the three value loads from moving past the second read of the sequence number,
        // which would make the comparison meaningless.
        std::atomic_thread_fence(std::memory_order_acquire);
        after = anchorSeq_.load(std::memory_order_relaxed);
    } while ((before & 1) || before != after);
    if (state == 0) return std::nullopt;
    // While running, the time is carried on from the anchor: with node 48000 matched to player
    // 1000, node time 48512 gives 1512. When paused it stays at the anchor's player time.
    const std::int64_t t = state == 1 ? player + (nodeTime.sampleTime - node) : player;
    return AudioTime::atSampleTime(t, sampleRate_.load(std::memory_order_relaxed));
}

void PlayerNode::prepareNode(double sampleRate, int, int) { sampleRate_.store(sampleRate, std::memory_order_relaxed); }

void PlayerNode::detached(RenderContext& context) {
    // The render thread has let go: what is still queued or scheduled is handed back unplayed.
    applyCommands(context);
    dropAll(context);
    state_ = State::stopped;
    playing_.store(false, std::memory_order_relaxed);
    // With the state stopped this publishes an anchor without a time, so playerTimeForNodeTime
    // returns nothing.
    publishAnchor(0);
}

// ---- render side (audio thread) -------------------------------------------------------------------

void PlayerNode::retire(Item* item, RenderContext& context) noexcept {
    // Items kept from earlier go out first, and a new one joins behind them if any remain, so
    // completions arrive in the order the items ended.
    if (keptCount_ > 0) retireKept(context);
    if (keptCount_ == 0 && context.retire(item)) return;
    // Room is certain: an item is counted from its schedule until the notifier deletes it, and no more
    // than kMaxScheduled are ever counted.
    assert(keptCount_ < kMaxScheduled);
    kept_[(keptHead_ + keptCount_) % kMaxScheduled] = item;
    ++keptCount_;
}

// Stops at the first refusal and leaves the rest for the next retire or applyCommands.
void PlayerNode::retireKept(RenderContext& context) noexcept {
    while (keptCount_ > 0 && context.retire(kept_[keptHead_])) {
        keptHead_ = (keptHead_ + 1) % kMaxScheduled;
        --keptCount_;
    }
}

// The item leaves the ring before it is handed over, because the notifier may delete it as soon as
// retire has passed it on.
void PlayerNode::finishFront(RenderContext& context) noexcept {
    Item* item = items_[itemHead_];
    item->how = Completion::played;
    itemHead_ = (itemHead_ + 1) % kMaxScheduled;
    --itemCount_;
    retire(item, context);
}

// Empties the front list, the pending switch and what was to follow it. An item that must survive
// has to be taken out of these first, as completeSwitch does.
void PlayerNode::dropAll(RenderContext& context) noexcept {
    while (itemCount_ > 0) {
        retire(items_[itemHead_], context);
        itemHead_ = (itemHead_ + 1) % kMaxScheduled;
        --itemCount_;
    }
    itemHead_ = 0;
    if (switch_.item) retire(switch_.item, context);
    switch_ = Switch{};
    dropAfterSwitch(context);
}

void PlayerNode::dropAfterSwitch(RenderContext& context) noexcept {
    for (int i = 0; i < afterSwitchCount_; ++i)
        retire(afterSwitch_[i], context);
    afterSwitchCount_ = 0;
}

void PlayerNode::applyCommands(RenderContext& context) noexcept {
    // Tried on each call, so kept items leave even when no further item ends.
    if (keptCount_ > 0) retireKept(context);
    Command c;
    while (commands_.pop(c)) {
        switch (c.type) {
        case Command::Type::schedule:
            if (switch_.item) {
                // It follows the switch's item, once that has taken over.
                if (afterSwitchCount_ < kMaxScheduled)
                    afterSwitch_[afterSwitchCount_++] = c.item;
                else
                    retire(c.item, context);
            } else if (itemCount_ < kMaxScheduled) {
                items_[(itemHead_ + itemCount_) % kMaxScheduled] = c.item;
                ++itemCount_;
            } else {
                // Refused items still go through retire and not delete, since the render side must
                // not free memory, and their completion reports dropped.
                retire(c.item, context);
            }
            break;
        case Command::Type::switchTo:
            // Never begun: the newer one wins, and what was to follow the older goes with it.
            if (switch_.item) retire(switch_.item, context);
            dropAfterSwitch(context);
            // A fresh Switch also clears the older one's progress, such as the frames skipped and
            // faded so far.
            switch_ = Switch{c.item, c.time, c.fade};
            switch_.align = c.align;
            break;
        case Command::Type::play:
            // A play during waiting changes nothing, so a start set by playAt is kept.
            if (state_ == State::stopped || state_ == State::paused) {
                state_ = State::waiting;
                startTime_ = kNextBlock;
            }
            break;
        case Command::Type::playAt:
            // Replaces a start still being waited for, but does not disturb a player that is
            // already running.
            if (state_ != State::playing) {
                state_ = State::waiting;
                startTime_ = c.time;
            }
            break;
        case Command::Type::pause:
            // Pausing while waiting gives up the planned start; the next play starts with the next
            // block.
            if (state_ == State::playing || state_ == State::waiting) state_ = State::paused;
            break;
        case Command::Type::stop:
        case Command::Type::reset:
            dropAll(context);
            state_ = State::stopped;
            playerTime_ = 0;
            // Makes the next audible block begin at its target gain instead of gliding there from
            // the level used before the stop.
            rampFromNow_ = true;
            break;
        }
    }
}

// Adds up to frames frames of the item to out from frame at, and returns how many it gave. Since
// it adds, the caller must clear the planes first. Fewer come back when a stream runs short or a
// plain buffer ends.
int PlayerNode::renderItem(Item& item, const RenderBlock& out, int at, int frames) noexcept {
    if (item.stream) {
        RingStream& s = *item.stream;
        const int n = int(std::min<std::int64_t>(frames, s.readable()));
        // The read position keeps growing, and the mask folds it into the ring, so a span that
        // crosses the ring's end needs no second loop.
        const std::int64_t mask = s.mask();
        const std::int64_t from = s.readPosition();
        forEachChannelRoute(s.channelCount(), out.channelCount, [&](ChannelRoute r) {
            const float* src = s.plane(r.from);
            float* dst = out.channels[r.to] + at;
            for (int i = 0; i < n; ++i)
                dst[i] += src[(from + i) & mask] * r.gain;
        });
        // Consumed only after all routes are done, because several output channels may read the
        // same source frames.
        s.consume(n);
        if (n > 0) item.sounded = true;
        return n;
    }
    const PcmBuffer& b = *item.buffer;
    const std::uint32_t length = item.end;
    int done = 0;
    // One turn per pass of a loop. With range [0, 100), position 90 and 30 frames asked, the first
    // turn gives 10, the second gives 20 from the start, and position ends at 20.
    while (done < frames) {
        // This is 0 for a looping item whose offset put it at the end; the turn then only rewinds
        // it.
        const int n = int(std::min<std::int64_t>(frames - done, std::int64_t(length) - item.position));
        float* const* src = b.floatChannelData();
        forEachChannelRoute(b.channelCount(), out.channelCount, [&](ChannelRoute r) {
            const float* s = src[r.from] + item.position;
            float* d = out.channels[r.to] + at + done;
            for (int i = 0; i < n; ++i)
                d[i] += s[i] * r.gain;
        });
        done += n;
        item.position += std::uint32_t(n);
        if (item.position < length) break;
        if (!item.loops) break;
        item.position = item.first; // the seam: the range's first frame follows, in the same block
    }
    return done;
}

// Moves an item on without sounding it. A stream can skip only what it holds, so the result may be
// smaller than asked; a buffer always reports the full number, even when it stops at its end.
std::int64_t PlayerNode::skipItem(Item& item, std::int64_t frames) noexcept {
    if (frames <= 0) return 0;
    if (item.stream) {
        const std::int64_t n = std::min(frames, item.stream->readable());
        item.stream->consume(n);
        return n;
    }
    const std::int64_t length = std::int64_t(item.end) - item.first;
    std::int64_t at = std::int64_t(item.position) - item.first + frames;
    // With 100 frames in the loop, 90 played and 30 to skip, 120 wraps to 20.
    if (item.loops && length > 0) at %= length;
    item.position = std::uint32_t(item.first + std::min(at, length));
    return frames;
}

// Tries to start the switch once its frame is reached. If the incoming item is late, the frames it
// missed are skipped so it joins where it would have been: for a switch at 1000 tried at 1512, 512
// frames are owed.
void PlayerNode::beginSwitch() noexcept {
    Item& next = *switch_.item;
    const std::int64_t owed = playerTime_ - switch_.at - switch_.skipped;
    // What a stream could skip is remembered. If it held 300 of those 512 frames, the next try
    // owes the other 212 plus whatever has played since.
    switch_.skipped += skipItem(next, owed);
    if (switch_.skipped < playerTime_ - switch_.at) return; // not caught up: what plays goes on
    if (next.stream && !next.stream->readyToStart()) return;
    switch_.active = true;
    next.begun = true;
}

// Moves a buffer item by a signed number of frames within its range. It works on position alone,
// so it has no effect on a stream.
void PlayerNode::seekItem(Item& item, std::int64_t frames) noexcept {
    const std::int64_t length = std::int64_t(item.end) - item.first;
    if (length <= 0) return;
    std::int64_t at = std::int64_t(item.position) - item.first + frames;
    if (item.loops)
        at = ((at % length) + length) % length;
    else
        at = std::clamp<std::int64_t>(at, 0, length);
    item.position = std::uint32_t(item.first + at);
}

// Renders the whole crossfade's two sides ahead and shifts the incoming one, within the alignment,
// to where its waveform fits the outgoing one best. It returns false before touching either item
// when the case does not fit, and the plain crossfade then takes over.
bool PlayerNode::prepareAlignedFade(int channels) noexcept {
    Item& next = *switch_.item;
    const int fade = switch_.fade, lag = switch_.align;
    if (!next.buffer || fade > kMaxAlignedFade || channels > kAlignChannels || channels <= 0 || itemCount_ == 0)
        return false;
    // Room for the crossfade at each offset tried: a fade of 480 with a lag of 120 needs 720
    // frames.
    const int wide = fade + 2 * lag;
    float* fromPlanes[kAlignChannels];
    float* toPlanes[kAlignChannels];
    for (int c = 0; c < channels; ++c) {
        fromPlanes[c] = fadeFrom_.data() + std::size_t(c) * kMaxAlignedFade;
        toPlanes[c] = fadeTo_.data() + std::size_t(c) * (kMaxAlignedFade + 2 * kMaxAlignFrames);
        std::fill_n(fromPlanes[c], fade, 0.0f);
        std::fill_n(toPlanes[c], wide, 0.0f);
    }
    Item& old = *items_[itemHead_];
    // This uses up the outgoing item's frames for the entire crossfade. If it ends sooner, the
    // cleared rest of the plane stands as silence.
    if (!old.finished()) renderItem(old, RenderBlock{fromPlanes, channels, fade, 0}, 0, fade);
    // The incoming side from `lag` frames before its place (as many as it has) to `lag` after the
    // crossfade's end.
    const std::int64_t back = next.loops ? lag : std::min<std::int64_t>(lag, std::int64_t(next.position) - next.first);
    seekItem(next, -back);
    const int got = renderItem(next, RenderBlock{toPlanes, channels, wide, 0}, 0, wide);
    // The offset within what was rendered where the incoming side best matches the outgoing one: every
    // eighth first, then each frame about the best of those.
    double aa = 0;
    // The outgoing side's energy is the same for every offset, so it is summed once.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < fade; ++i)
            aa += double(fromPlanes[c][i]) * fromPlanes[c][i];
    // Normalised correlation, from -1 for opposite signals to 1 for the same shape at any level.
    // Near silence on either side it gives 1, which avoids dividing by almost nothing.
    const auto likeness = [&](int offset) {
        double ab = 0, bb = 0;
        for (int c = 0; c < channels; ++c) {
            const float* a = fromPlanes[c];
            const float* b = toPlanes[c] + offset;
            for (int i = 0; i < fade; ++i) {
                ab += double(a[i]) * b[i];
                bb += double(b[i]) * b[i];
            }
        }
        return aa > 1e-12 && bb > 1e-12 ? ab / std::sqrt(aa * bb) : 1.0;
    };
    // Of places nearly as alike (a tone's, a period apart), the nearest its own is taken.
    const int last = std::max(0, std::min(int(back) + lag, got - fade));
    // The penalty reaches only 0.001 at a distance of one lag, so it settles near ties and cannot
    // outweigh a clearly better match.
    const auto score = [&](int offset, double like) {
        return like - 1e-3 * double(std::abs(offset - int(back))) / double(std::max(lag, 1));
    };
    // Starting from the item's own place, together with the strict comparison in consider, means
    // it moves only for a better score.
    int best = std::min(int(back), last);
    double bestLike = likeness(best), bestScore = score(best, bestLike);
    const auto consider = [&](int offset) {
        const double l = likeness(offset);
        if (const double sc = score(offset, l); sc > bestScore) bestScore = sc, bestLike = l, best = offset;
    };
    for (int offset = 0; offset <= last; offset += 8)
        consider(offset);
    for (int offset = std::max(best - 7, 0); offset <= std::min(best + 7, last); ++offset)
        consider(offset);
    // It goes on after the crossfade from there: the frames of it in the crossfade are the ones it plays.
    seekItem(next, std::int64_t(best) + fade - got);
    // Moves the chosen window to the front of each plane, so renderCrossfade can index both sides
    // by the frames faded. The target lies before the source, so copying forward is sound despite
    // the overlap.
    if (best > 0)
        for (int c = 0; c < channels; ++c)
            std::copy_n(toPlanes[c] + best, fade, toPlanes[c]);
    switch_.likeness = float(bestLike);
    return true;
}

// Renders the next part of the crossfade and returns its frames. It returns 0 when it only
// completed the switch; render then goes round again and plays the new front item in the same
// block.
int PlayerNode::renderCrossfade(const RenderBlock& out, int at, RenderContext& context) noexcept {
    Item& next = *switch_.item;
    const int left = switch_.fade - switch_.faded;
    // With no fade, or nothing playing to fade from, the switch is a plain cut.
    if (left <= 0 || itemCount_ == 0) {
        completeSwitch(context);
        return 0;
    }
    // Tried only before the first faded frame. After a refusal the plain crossfade moves faded on,
    // so the search is not repeated halfway.
    if (switch_.align > 0 && switch_.faded == 0 && !switch_.aligned)
        switch_.aligned = prepareAlignedFade(out.channelCount);
    if (switch_.aligned) {
        // Equal-power gains made to keep the level two sides of this likeness share (their sum's power is
        // 1 + likeness sin 2 theta of either's); sides nearer opposite than -0.5 are taken as that.
        const int m = std::min(left, out.frames - at);
        // At the middle of a crossfade between exact opposites the gain below would divide by
        // zero. The limit of -0.5 keeps the boost to at most about 1.41.
        const double c = std::clamp(double(switch_.likeness), -0.5, 1.0);
        for (int ch = 0; ch < out.channelCount; ++ch) {
            const float* a = fadeFrom_.data() + std::size_t(ch) * kMaxAlignedFade + switch_.faded;
            const float* b = fadeTo_.data() + std::size_t(ch) * (kMaxAlignedFade + 2 * kMaxAlignFrames) + switch_.faded;
            float* d = out.channels[ch] + at;
            for (int i = 0; i < m; ++i) {
                // The half frame puts each step at its frame's centre, so the two sides' curves
                // mirror each other.
                const double theta = M_PI / 2 * (double(switch_.faded + i) + 0.5) / double(switch_.fade);
                // Halfway through, a likeness of 1 gives each side a gain of 0.5, and a likeness
                // of 0 gives about 0.71.
                const double k = 1.0 / std::sqrt(1.0 + c * std::sin(2 * theta));
                d[i] += float(k * (std::sin(theta) * b[i] + std::cos(theta) * a[i]));
            }
        }
        switch_.faded += m;
        playerTime_ += m;
        if (switch_.faded >= switch_.fade) completeSwitch(context);
        return m;
    }
    const int m = std::min({left, out.frames - at, kFadePiece});
    const int channels = std::min(out.channelCount, kFadeChannels);
    float from[kFadeChannels][kFadePiece];
    float to[kFadeChannels][kFadePiece];
    float* fromPlanes[kFadeChannels];
    float* toPlanes[kFadeChannels];
    for (int c = 0; c < channels; ++c) {
        // renderItem adds to its target, so the pieces must start at zero; whatever an item cannot
        // fill stays silent.
        std::fill_n(from[c], m, 0.0f);
        std::fill_n(to[c], m, 0.0f);
        fromPlanes[c] = from[c];
        toPlanes[c] = to[c];
    }
    const RenderBlock fromBlock{fromPlanes, channels, m, out.sampleTime + at};
    const RenderBlock toBlock{toPlanes, channels, m, out.sampleTime + at};
    Item& old = *items_[itemHead_];
    if (!old.finished()) renderItem(old, fromBlock, 0, m);
    // The call on the left runs first and may set sounded. A short piece counts as an underrun
    // only for a stream with more still to be read, not for one at its end.
    if (renderItem(next, toBlock, 0, m) < m && next.stream && next.sounded && !next.stream->fullyRead())
        underruns_.fetch_add(1, std::memory_order_relaxed);
    for (int c = 0; c < channels; ++c) {
        float* d = out.channels[c] + at;
        for (int i = 0; i < m; ++i) {
            // Linear gain that ends exactly on the incoming side: over 100 frames the first gets
            // 0.01 and the last 1.0.
            const float g = float(switch_.faded + i + 1) / float(switch_.fade);
            d[i] += from[c][i] + g * (to[c][i] - from[c][i]);
        }
    }
    switch_.faded += m;
    playerTime_ += m;
    if (switch_.faded >= switch_.fade) completeSwitch(context);
    return m;
}

// Makes the incoming item the front of the list and puts the items scheduled after the switch
// behind it. The outgoing item is retired as dropped, even if it ran out during the crossfade.
void PlayerNode::completeSwitch(RenderContext& context) noexcept {
    Item* next = switch_.item;
    switch_.item = nullptr; // dropAll leaves it alone, and what follows it
    Item* after[kMaxScheduled];
    const int following = std::exchange(afterSwitchCount_, 0);
    // Copied out before dropAll, which would otherwise retire these items as well. The zeroed
    // count is what makes it pass them by.
    std::copy_n(afterSwitch_, following, after);
    dropAll(context);
    items_[0] = next;
    itemHead_ = 0;
    itemCount_ = 1;
    for (int i = 0; i < following && itemCount_ < kMaxScheduled; ++i)
        items_[itemCount_++] = after[i];
}

// Applies volume and pan to the finished mix, gliding from the last block's gains to the new ones
// so that a change makes no step.
void PlayerNode::applyGains(const RenderBlock& out, int from) noexcept {
    const float volume = volume_.load(std::memory_order_relaxed);
    float target[2] = {volume, volume};
    const bool stereo = out.channelCount == 2;
    if (stereo) {
        // Pan -1, 0 and 1 become 0, 45 and 90 degrees. Scaled by the square root of 2 and capped
        // at 1, the centre leaves both channels at full level, and panning only turns down the far
        // side.
        const double theta = (double(pan_.load(std::memory_order_relaxed)) + 1.0) * M_PI / 4.0;
        target[0] = volume * float(std::min(1.0, M_SQRT2 * std::cos(theta)));
        target[1] = volume * float(std::min(1.0, M_SQRT2 * std::sin(theta)));
    }
    if (rampFromNow_) {
        gainsNow_[0] = target[0];
        gainsNow_[1] = target[1];
        rampFromNow_ = false;
    }
    const int n = out.frames - from;
    if (n <= 0) return;
    for (int c = 0; c < out.channelCount; ++c) {
        // Layouts other than stereo ignore the pan and share the first gain.
        const int g = stereo ? c : 0;
        const float start = gainsNow_[g];
        const float step = (target[g] - start) / float(n);
        float* d = out.channels[c] + from;
        if (step == 0.0f) {
            if (start != 1.0f)
                for (int i = 0; i < n; ++i)
                    d[i] *= start;
        } else {
            // Counting from i + 1 lands the last frame on the target: from 0 to 1 over 4 frames
            // the gains are 0.25, 0.5, 0.75 and 1.
            for (int i = 0; i < n; ++i)
                d[i] *= start + step * float(i + 1);
        }
    }
    gainsNow_[0] = target[0];
    gainsNow_[1] = target[1];
}

// Stores which player time belongs to which render clock time, for playerTimeForNodeTime to read.
// The plain increments of the sequence number rely on there being one writer at a time.
void PlayerNode::publishAnchor(std::int64_t blockEnd) noexcept {
    std::int64_t node = blockEnd;
    std::uint8_t state = 0;
    switch (state_) {
    case State::stopped: break;
    case State::waiting:
        // With a known start the anchor is that future moment, so earlier node times give a player
        // time that counts up towards it.
        if (startTime_ != kNextBlock) {
            node = startTime_;
            state = 1;
        }
        break;
    case State::playing: state = 1; break;
    case State::paused: state = 2; break;
    }
    const std::uint32_t seq = anchorSeq_.load(std::memory_order_relaxed);
    // The odd number marks the values as being written. The release fence after it keeps them from
    // becoming visible before the mark does.
    anchorSeq_.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    anchorNode_.store(node, std::memory_order_relaxed);
    anchorPlayer_.store(playerTime_, std::memory_order_relaxed);
    anchorState_.store(state, std::memory_order_relaxed);
    // The release store makes the number even again only once all three values can be seen.
    anchorSeq_.store(seq + 2, std::memory_order_release);
}

void PlayerNode::render(const RenderBlock& out, RenderInputs&, RenderContext& context) noexcept {
    // Everything that follows adds to the output, and the early returns leave it as silence.
    for (int c = 0; c < out.channelCount; ++c)
        std::fill(out.channels[c], out.channels[c] + out.frames, 0.0f);
    const std::int64_t blockEnd = out.sampleTime + out.frames;
    int pos = 0;
    if (state_ == State::waiting) {
        const std::int64_t start = startTime_ == kNextBlock ? out.sampleTime : startTime_;
        if (start >= blockEnd) {
            publishAnchor(blockEnd);
            return;
        }
        // A start inside the block leaves silence before it: a block at 1000 with start 1200
        // begins at frame 200. A start already past begins at frame 0, with nothing skipped to
        // catch up.
        pos = int(std::max<std::int64_t>(0, start - out.sampleTime));
        state_ = State::playing;
    }
    if (state_ != State::playing) {
        publishAnchor(blockEnd);
        return;
    }
    // The gain ramp starts where the audio does, so frames before a delayed start are left out of
    // it.
    const int from = pos;
    // Each turn must move pos, remove an item, finish a switch or leave the loop; a new branch
    // that does none of these would hang the audio thread.
    while (pos < out.frames) {
        // Tried again each turn until the incoming item is ready. Meanwhile what plays goes on
        // past the switch's frame.
        if (switch_.item && !switch_.active && playerTime_ >= switch_.at) beginSwitch();
        if (switch_.active) {
            pos += renderCrossfade(out, pos, context);
            continue;
        }
        // What plays now plays up to the switch's frame at most.
        int span = out.frames - pos;
        // Cutting the span here lets the switch begin on its exact frame, even in the middle of a
        // block.
        if (switch_.item && switch_.at > playerTime_)
            span = int(std::min<std::int64_t>(span, switch_.at - playerTime_));
        if (itemCount_ == 0) {
            playerTime_ += span; // out of audio: the player's time runs on in silence
            pos += span;
            continue;
        }
        Item& item = *items_[itemHead_];
        // Catches items with nothing left before they are rendered, such as a buffer whose offset
        // reached its end.
        if (item.finished()) {
            finishFront(context);
            continue;
        }
        // The wait for a timed item is silence in which player time runs on. It is cut to span, so
        // a switch due earlier still gets its turn.
        if (item.hasTime && !item.begun && item.time > playerTime_) {
            const int gap = int(std::min<std::int64_t>(item.time - playerTime_, span));
            pos += gap;
            playerTime_ += gap;
            continue;
        }
        // A stream starts once it holds its start lead: time stands still until then, as for an empty one.
        if (item.stream && !item.sounded && !item.stream->readyToStart()) break;
        item.begun = true;
        const int n = renderItem(item, out, pos, span);
        pos += n;
        playerTime_ += n;
        // Finished at once, so the next item starts on the very next frame of the same block.
        if (item.finished()) {
            finishFront(context);
        } else if (n == 0) {
            // A stream whose reader is behind: silence now, and the audio goes on where it stopped. (A start
            // waits above, until its stream is ready.)
            if (item.sounded) underruns_.fetch_add(1, std::memory_order_relaxed);
            break;
        }
    }
    // Reached after a break too, so the gains arrive at their targets even when the block ends in
    // silence.
    applyGains(out, from);
    // Pairs the block's end with the player time reached. After a stall that time has not moved
    // on, so the mapping shifts by the frames missed.
    publishAnchor(blockEnd);
}

} // namespace qv::audio
