#pragma once
// The pan stage at the end of an Audio Editor track chain: the equal-power law of MiniDawMixLaw on the
// track's stereo sum, so the preview pans exactly as the bounce does (the players' own balance law is
// unity at centre and would not agree).
//
// Threads: setPan from any one non-render thread at a time (the main thread); the gains reach the
// render thread through a mailbox, are read once per block and ramped across it.
#include "engine/dsp/RealtimeMailbox.h"
#include "engine/minidaw/MiniDawMixLaw.h"
#include "platform/audio/EffectProcessor.h"

#include <atomic>

namespace qv::minidaw {

class MiniDawPanStage final : public audio::EffectProcessor {
public:
    MiniDawPanStage();
    /// Main thread. -1 (left) … +1 (right), limited.
    void setPan(double pan);
    double pan() const { return pan_.load(std::memory_order_relaxed); }

    audio::RetiredState prepare(double sampleRate, int maxFrames, int channels) override;
    void process(float* const* channels, int channelCount, int frames) noexcept override;
    void reset() override;

private:
    std::atomic<double> pan_{0};
    dsp::RealtimeMailbox<StereoGains> mail_;
    // Render side.
    StereoGains current_;
    bool fresh_ = true;
};

} // namespace qv::minidaw
