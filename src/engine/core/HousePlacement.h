#pragma once
// Laying a voice's stereo audio onto the channels of a wide house output: which house channels its
// bus and its extra sends reach, at what gain. One matrix serves both ways a voice is placed: rendered
// into a decoded voice's own copy at fire time, and applied block by block to a streamed voice by the
// placement stage at the end of its chain (a streamed voice has no copy to render into).
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "engine/dsp/RealtimeMailbox.h"
#include "model/AudioBusId.h"
#include "model/CueEffects.h"
#include "platform/audio/EffectProcessor.h"
#include "platform/audio/PcmBuffer.h"

namespace qv::engine {

/// For each house channel, the gain of the source's left and right channel that it receives.
struct HousePlacement {
    static constexpr int kMaxChannels = 64;
    int channels = 0; // house channels; 0 = nothing to place (a stereo house output)
    std::array<float, kMaxChannels> fromLeft{};
    std::array<float, kMaxChannels> fromRight{};

    bool active() const { return channels > 0; }
};

/// The matrix of `sends` (one send to broadcast at gain 1 when empty) on `houseChannels` channels:
/// each send reaches its bus's first two device channels (left, right; [0, 1] for a bus without a map;
/// one channel or a pair on the same channel gets (L + R) / 2), at the send's gain times the bus's table
/// gain, limited to 1; sends at or below 0.0001 are skipped. Inactive for 2 channels or fewer.
HousePlacement makeHousePlacement(const std::vector<BusSend>& sends,
                                  const std::map<AudioBusId, std::vector<int>>& busMaps,
                                  const std::map<AudioBusId, float>& busGains, int houseChannels);

/// Main thread. A new buffer in `houseFormat` (placement.channels channels) holding `source` (one or two
/// channels) placed by the matrix and clipped to -1 ... 1; `source` itself when the matrix is inactive
/// or the buffer cannot be had.
std::shared_ptr<audio::PcmBuffer> placeBuffer(const std::shared_ptr<audio::PcmBuffer>& source,
                                              const HousePlacement& placement);

/// The placement as a stage of a voice's chain on the house engine. Its input carries the voice's left
/// and right on channels 0 and 1 (a chain in the house format lays stereo there); it writes every house
/// channel from them. Bypassed (passes everything through) while no placement is set.
/// Threads: `setPlacement` on the main thread (reaches the render thread through a mailbox read at the
/// start of each block); `process` on the render thread only.
class HousePlacementStage final : public audio::EffectProcessor {
public:
    HousePlacementStage();
    void setPlacement(const HousePlacement& placement);
    void clearPlacement();

    /// Nothing to size: the stage works through a fixed scratch piece by piece.
    audio::RetiredState prepare(double, int, int) override { return {}; }
    void process(float* const* channels, int channelCount, int frames) noexcept override;
    void reset() override {}

private:
    dsp::RealtimeMailbox<HousePlacement> mailbox_;
    HousePlacement current_; // render thread
};

} // namespace qv::engine
