#pragma once
// A loop's range at another rate and pitch, rendered whole before it plays (OfflineStretch) so that a
// plain player can repeat it. A pass of shifted audio holds no whole number of its tones' cycles, so
// the rendering is made to meet itself: two passes are stretched as one, and the start of the second
// (which follows on from the first pass's end) is crossfaded into the start of the first over kSeamSeconds.
// The crossfade's gains follow how alike the two sides are (their correlation), so that a tone whose
// phase has moved between them keeps its level through the seam instead of dipping. Sides too opposed
// for that (a correlation under kMinSeamCorrelation) give no result: such a loop is shifted as it plays.
//
// The result holds `lead + pass` frames: the first pass's first `lead` frames (the start heard once,
// from silence), then the repeated range [lead, lead + pass): the rest of the first pass and the seam.
// Played as [0, lead) followed by [lead, lead + pass) looping, output frame t is range frame t x rate
// (wrapped round the range), each pass round(count / rate) frames.
//
// Threads: one non-audio thread at a time.
#include <cstdint>
#include <memory>

#include "platform/audio/PcmBuffer.h"

namespace qv::audio {

class OfflineStretch;

class LoopStretch {
public:
    static constexpr double kSeamSeconds = 0.05;
    static constexpr double kMinSeamCorrelation = -0.5;

    struct Result {
        std::shared_ptr<PcmBuffer> buffer; // null: no smooth seam, or no memory
        std::uint32_t lead = 0;
        std::uint32_t pass = 0;
    };

    /// Frames [first, first + count) of `source` (which must stay unchanged), looped at `rate` and `cents`.
    LoopStretch(const std::shared_ptr<const PcmBuffer>& source, std::uint32_t first, std::uint32_t count, float rate,
                float cents);
    ~LoopStretch();
    LoopStretch(const LoopStretch&) = delete;
    LoopStretch& operator=(const LoopStretch&) = delete;

    /// Does about `inputFrames` frames' worth of the work; true once the result is complete.
    bool step(std::int64_t inputFrames);
    const Result& result() const { return result_; }

    /// All steps at once.
    static Result render(const std::shared_ptr<const PcmBuffer>& source, std::uint32_t first, std::uint32_t count,
                         float rate, float cents);

private:
    void makeSeam(const PcmBuffer& stretched);

    std::unique_ptr<OfflineStretch> stretch_;
    std::uint32_t pass_ = 0;
    std::uint32_t seam_ = 0;
    Result result_;
    bool done_ = false;
};

} // namespace qv::audio
