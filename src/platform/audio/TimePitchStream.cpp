/*
 * Renders a voice's range at another rate and pitch into a ring, one step per produce call. make
 * clamps the range, opens the input and sizes the ring; produce then pulls audio through the
 * stretcher, or straight from the input when rate and pitch are neutral. Input serves the buffer
 * or file, starting over for a loop and giving silence past the end, which is what pushes the
 * stretcher's decay out. Without a loop, a length worked out in make tells produce where the range
 * stops and the decay begins.
 */
#include "platform/audio/TimePitchStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/EffectProcessor.h"
#include "platform/audio/FileStream.h"
#include "platform/audio/Stretcher.h"
#include "platform/audio/TimePitch.h"

namespace qv::audio {

// The voice's audio as the stretcher pulls it: the range from the offset on, again from its start for a
// loop, silence after the end otherwise. A file is read here, a pass of the range at a time.
class TimePitchStream::Input final : public PullSource {
public:
    Input(Source source, double engineRate) : source_(std::move(source)), engineRate_(engineRate) {}

    int channelCount() const {
        return source_.buffer ? int(source_.buffer->channelCount()) : source_.file->processingFormat().channelCount();
    }

    /// Frames at the engine's rate from the offset to the range's end.
    std::int64_t framesLeft() const {
        // Buffer frames are counted as they are, without conversion, while a file's are scaled to
        // the engine's rate: 44100 frames of a 44100 Hz file become 48000 at 48000 Hz.
        const std::int64_t left = source_.count - source_.offset;
        if (source_.buffer) return left;
        return std::int64_t(std::llround(double(left) * engineRate_ / source_.file->processingFormat().sampleRate()));
    }

    /// Opens the first pass of a file (its converter allocates); false when it cannot be made.
    bool open(AudioError* error) {
        if (!source_.file) return true;
        // Only this first pass starts at the offset; the passes fromFile opens for a loop cover
        // the whole range.
        pass_ = FileStream::make(source_.file, source_.first + source_.offset, source_.count - source_.offset,
                                 engineRate_, error);
        return pass_ != nullptr;
    }

    void pull(float* const* channels, int channelCount, int frames) noexcept override {
        int done = 0;
        while (done < frames) {
            const int n = source_.buffer ? fromBuffer(channels, channelCount, done, frames - done)
                                         : fromFile(channels, channelCount, done, frames - done);
            // Nothing more for this call: the rest is filled with silence below, so the caller
            // still gets all the frames it asked for.
            if (n <= 0) break;
            done += n;
        }
        for (int c = 0; c < channelCount; ++c)
            std::fill(channels[c] + done, channels[c] + frames, 0.0f);
    }

private:
    int fromBuffer(float* const* channels, int channelCount, int at, int frames) noexcept {
        if (position_ >= source_.count - source_.offset) {
            if (!source_.loops) return 0;
            // position_ counts from the offset, so the range's start is negative. With first 1000,
            // count 500 and offset 100, it runs from 0 to 400, then restarts at -100, which makes
            // `from` 1000 again.
            position_ = -source_.offset; // from the range's start again
        }
        const std::int64_t from = source_.first + source_.offset + position_;
        // Stops at the range's end; pull calls again for the remainder, and that call does the
        // wrap.
        const int n = int(std::min<std::int64_t>(frames, source_.count - source_.offset - position_));
        const PcmBuffer& b = *source_.buffer;
        for (int c = 0; c < channelCount; ++c) {
            if (c < int(b.channelCount()))
                std::memcpy(channels[c] + at, b.floatChannelData()[c] + from, sizeof(float) * std::size_t(n));
            else
                std::fill(channels[c] + at, channels[c] + at + n, 0.0f);
        }
        position_ += n;
        return n;
    }

    int fromFile(float* const* channels, int channelCount, int at, int frames) noexcept {
        // A pass that gives nothing (a file read error) is tried once more, so a loop cannot spin.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // A used-up pass is dropped before anything is read, so a loop's next pass opens
            // within the same pull and its audio follows directly.
            if (pass_ && pass_->drained()) pass_.reset();
            if (!pass_) {
                if (!source_.loops) return 0;
                pass_ = FileStream::make(source_.file, source_.first, source_.count, engineRate_);
                if (!pass_) return 0;
            }
            // Reads the file on the calling thread, and only once the pass's ring is empty.
            if (pass_->readable() == 0) pass_->fill();
            const std::int64_t ready = pass_->readable();
            if (ready > 0) return copyFromPass(channels, channelCount, at, int(std::min<std::int64_t>(frames, ready)));
            // Empty but not at its end: the pass is kept for the next pull, and this one is
            // completed with silence.
            if (!pass_->drained()) return 0;
        }
        return 0;
    }

    int copyFromPass(float* const* channels, int channelCount, int at, int n) noexcept {
        const std::int64_t mask = pass_->mask();
        const std::int64_t read = pass_->readPosition();
        for (int c = 0; c < channelCount; ++c) {
            float* d = channels[c] + at;
            if (c >= pass_->channelCount()) {
                std::fill(d, d + n, 0.0f);
                continue;
            }
            const float* s = pass_->plane(c);
            for (int i = 0; i < n; ++i)
                d[i] = s[(read + i) & mask];
        }
        // Released once all channels are copied, as they share one read position.
        pass_->consume(n);
        return n;
    }

    Source source_;
    double engineRate_;
    std::int64_t position_ = 0; // buffer: frames from the offset
    std::shared_ptr<FileStream> pass_;
};

std::shared_ptr<TimePitchStream> TimePitchStream::make(Source source, float rate, float cents, double engineRate,
                                                       AudioError* error) {
    if ((!source.buffer && !source.file) || (source.buffer && !source.buffer->floatChannelData())) {
        setAudioError(error, AudioError::Code::badArgument, "no audio to shift");
        return nullptr;
    }
    // Each clamp relies on the one before. For 1000 frames available, first 900 and count 300 give
    // count 100, and an offset of 100 then becomes 99, so at least one frame is left to play.
    const std::int64_t available = source.buffer ? std::int64_t(source.buffer->frameLength()) : source.file->length();
    source.first = std::clamp<std::int64_t>(source.first, 0, available);
    source.count = std::clamp<std::int64_t>(source.count, 0, available - source.first);
    source.offset = std::clamp<std::int64_t>(source.offset, 0, std::max<std::int64_t>(source.count - 1, 0));
    if (source.count <= 0) {
        setAudioError(error, AudioError::Code::badArgument, "the range is empty");
        return nullptr;
    }
    std::shared_ptr<TimePitchStream> s(new TimePitchStream());
    // Zero, negative, infinite and NaN rates become 1, which keeps the division for the length
    // below valid.
    s->rate_ = std::isfinite(rate) && rate > 0 ? rate : 1.0f;
    s->cents_ = std::isfinite(cents) ? cents : 0.0f;
    s->engineRate_ = engineRate;
    // Read before source is moved into the input.
    const bool loops = source.loops;
    s->input_ = std::make_unique<Input>(std::move(source), engineRate);
    const int channels = s->input_->channelCount();
    if (!s->input_->open(error)) return nullptr;
    // Output frames are input frames divided by the rate: 48000 at rate 1.5 give 32000. A loop
    // leaves length_ unset, so produce never reaches the tail for it.
    if (!loops)
        s->length_ = std::max<std::int64_t>(std::llround(double(s->input_->framesLeft()) / double(s->rate_)), 1);
    if (!s->allocateRing(channels, engineRate, std::int64_t(kRingSeconds * engineRate), error)) return nullptr;
    s->setStartLead(std::int64_t(kPrimeSeconds * engineRate));
    try {
        s->scratch_.assign(std::size_t(channels) * kStepFrames, 0.0f);
    } catch (const std::bad_alloc&) {
        setAudioError(error, AudioError::Code::outOfMemory, "no memory for the stream buffer");
        return nullptr;
    }
    // These pointers lead into scratch_, one plane of kStepFrames per channel, so scratch_ must
    // not be resized afterwards.
    for (int c = 0; c < channels; ++c)
        s->planes_.push_back(s->scratch_.data() + std::size_t(c) * kStepFrames);
    return s;
}

TimePitchStream::~TimePitchStream() = default;

// Writes at most one step to the ring. False means that nothing more can be done for now, because
// the ring lacks room or the end has been marked.
bool TimePitchStream::produce() {
    if (fullyRead()) return false;
    // Room for a whole step is required before any input is pulled, since pulled audio could not
    // be given back.
    if (!hasRoomFor(kStepFrames)) return false;
    const int channels = channelCount();
    if (!started_) {
        // The stretcher is built on the first step, not in make, and must be prepared before it
        // renders: without a prepared state it gives only silence. At neutral settings it stays
        // null and the input is copied.
        started_ = true;
        if (rate_ != 1.0f || cents_ != 0.0f) {
            stretcher_ = std::make_unique<TimePitch>();
            stretcher_->prepare(engineRate_, kStepFrames, channels);
            stretcher_->setRate(rate_);
            stretcher_->setPitch(cents_);
        }
    }
    // The range, then (without a loop) the stretcher's decay after it, step by step while it is heard.
    const bool tail = length_ && produced_ >= *length_;
    int n = kStepFrames;
    // The last step of the range is cut short so that produced_ lands exactly on length_ and the
    // next call starts the tail.
    if (length_ && !tail) n = int(std::min<std::int64_t>(n, *length_ - produced_));
    // The time limit ends a decay that never falls below the floor.
    if (tail && (!stretcher_ || produced_ - *length_ >= std::int64_t(kMaxTailSeconds * engineRate_))) {
        markEnd();
        return false;
    }
    if (stretcher_)
        stretcher_->render(planes_.data(), channels, n, *input_);
    else
        input_->pull(planes_.data(), channels, n);
    if (tail) {
        // Carried from channel to channel, so each scan runs backwards only as far as the latest
        // frame found so far. If channel 0 is last heard at index 99, heard is 100 and channel 1
        // is searched down to index 100.
        int heard = 0; // frames up to the last one above the floor
        for (int c = 0; c < channels; ++c)
            for (int i = n; i > heard; --i)
                if (std::fabs(planes_[std::size_t(c)][i - 1]) > kStretchDecayFloor) {
                    heard = i;
                    break;
                }
        // A step that ends in silence ends the stream, trimmed after its last audible frame. One
        // heard up to its last frame is written whole, and the decay goes on in the next call.
        if (heard < n) {
            if (heard > 0) write(planes_.data(), heard);
            markEnd();
            return false;
        }
    }
    write(planes_.data(), n);
    produced_ += n;
    if (length_ && !stretcher_ && produced_ >= *length_) markEnd(); // copied audio has no decay
    return true;
}

} // namespace qv::audio
