#pragma once
// A voice shifted in rate and pitch ahead of the device thread: a reader thread (the engine's stream
// reader, or the thread that primes it) runs the time-stretcher (TimePitch) over the voice's audio and
// writes the result into the ring the player reads, half a second ahead at most. The device thread
// only copies from the ring.
//
// The audio comes from decoded frames (a cached buffer, or a voice's processed copy) or from a file,
// read here in passes at the engine's rate; either loops over its range or ends with it. The stream
// starts anywhere in the range, so a voice whose rate or pitch changes while it plays goes on in a new
// stream from where it has got to (PlayerNode::switchToStream). Rate and pitch are fixed for the
// stream's life; at rate 1 and no pitch shift the audio is copied as it is.
//
// Output frame t of the stream is input frame `offset + t x rate` (the stretcher's start delay is
// taken off), so a stream that does not loop holds (range left) / rate frames and then the stretcher's
// decay into the silence after the range, while that is above -80 dBFS (kMaxTailSeconds at most): it
// never ends on a cut.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/PcmBuffer.h"
#include "platform/audio/RingStream.h"

namespace qv::audio {

class FileStream;
class TimePitch;

class TimePitchStream final : public RingStream {
public:
    /// Seconds of shifted audio the ring holds.
    static constexpr double kRingSeconds = 0.5;
    /// Output frames written per step.
    static constexpr int kStepFrames = 512;
    /// Seconds written before a stream is handed to the player when it must start at once; one handed
    /// over sooner starts (or takes over) once it holds them.
    static constexpr double kPrimeSeconds = 0.05;
    /// The longest decay after the range.
    static constexpr double kMaxTailSeconds = 0.1;

    struct Source {
        /// Decoded audio at the engine's rate (float, any channel count) ...
        std::shared_ptr<const PcmBuffer> buffer;
        /// ... or a file at its own rate, read here and converted to the engine's.
        std::shared_ptr<AudioFile> file;
        /// The range played, in the buffer's or the file's frames.
        std::int64_t first = 0;
        std::int64_t count = 0;
        bool loops = false;
        /// Where in the range the stream begins (frames of the range, from `first`).
        std::int64_t offset = 0;
    };

    /// Any non-audio thread; allocates the ring (the stretcher is built by the first fill). `rate` 2
    /// plays twice as fast; `cents` shifts the pitch. Nothing (with `error`) for an empty range or a
    /// file that cannot be converted to `engineRate`.
    static std::shared_ptr<TimePitchStream> make(Source source, float rate, float cents, double engineRate,
                                                 AudioError* error = nullptr);
    ~TimePitchStream() override;

    float rate() const { return rate_; }
    float cents() const { return cents_; }
    /// Output frames of the range at the stream's rate (the decay after them not counted); nothing for a
    /// loop.
    std::optional<std::int64_t> length() const { return length_; }

private:
    class Input;
    TimePitchStream() = default;
    bool produce() override;
    std::int64_t stepFrames() const noexcept override { return kStepFrames; }

    float rate_ = 1;
    float cents_ = 0;
    double engineRate_ = 48000;
    std::optional<std::int64_t> length_;
    std::int64_t produced_ = 0;
    std::unique_ptr<Input> input_;
    std::unique_ptr<TimePitch> stretcher_; // none for rate 1 without a pitch shift
    bool started_ = false;
    std::vector<float> scratch_;
    std::vector<float*> planes_;
};

} // namespace qv::audio
