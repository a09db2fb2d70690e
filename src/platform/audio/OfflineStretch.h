#pragma once
// Decoded audio at another rate and pitch, rendered whole before it is played: Rubber Band's offline
// mode (R3 engine, standard window) studies all of the audio first and then stretches it, which sounds
// better than the real-time form and costs the device thread nothing. The work is done in steps, so a
// queue can run other work between them.
//
// Output frame t is input frame t x rate: the result holds round(frames / rate) frames, at the
// source's rate and channel count, and then the stretcher's decay after the last of them (the window's
// smear into silence, kept while it is above -80 dBFS and never beyond kTailSeconds), so the audio
// never ends on a cut.
//
// Threads: one non-audio thread at a time.
#include <cstdint>
#include <memory>

#include "platform/audio/PcmBuffer.h"

namespace RubberBand {
class RubberBandStretcher;
}

namespace qv::audio {

class OfflineStretch {
public:
    /// Seconds of silence stretched after the source, for its decay.
    static constexpr double kTailSeconds = 0.1;

    /// `rate` 2 plays twice as fast; `cents` shifts the pitch. The source must stay unchanged.
    OfflineStretch(std::shared_ptr<const PcmBuffer> source, float rate, float cents);
    ~OfflineStretch();
    OfflineStretch(const OfflineStretch&) = delete;
    OfflineStretch& operator=(const OfflineStretch&) = delete;

    /// Does about `inputFrames` frames' worth of the work; true once the result is complete (or the
    /// source could not be stretched: then the result is empty).
    bool step(std::int64_t inputFrames);
    /// Once complete: the shifted audio; null when the source was empty or no memory was left.
    std::shared_ptr<PcmBuffer> result() const;
    const std::shared_ptr<const PcmBuffer>& source() const { return source_; }
    float rate() const { return rate_; }
    float cents() const { return cents_; }

    /// All steps at once.
    static std::shared_ptr<PcmBuffer> render(std::shared_ptr<const PcmBuffer> source, float rate, float cents);

private:
    void retrieve();

    std::shared_ptr<const PcmBuffer> source_;
    float rate_;
    float cents_;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
    std::shared_ptr<PcmBuffer> out_;
    std::int64_t nominal_ = 0;  // output frames of the source itself
    std::int64_t tail_ = 0;     // input frames of silence after it
    std::int64_t expected_ = 0; // output frames, the tail's included
    std::int64_t studied_ = 0;  // input frames
    std::int64_t processed_ = 0;
    std::int64_t retrieved_ = 0;
    bool done_ = false;
};

} // namespace qv::audio
