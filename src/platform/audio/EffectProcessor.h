#pragma once
// DSP stages the graph's effect nodes run. Lifecycle: prepare (off the audio thread, sizes every buffer),
// process (audio thread only: no allocation, no locks, no I/O; any block length up to maxFrames), reset
// (clears tails; call while not processing). Parameters are set from the main thread through atomics and
// read once per block.
//
// prepare may run while the audio thread is inside process: a stage builds its render state for the new
// format aside and swaps it in by pointer (RenderState), so re-preparing a stage in a playing graph never
// stops the graph. Until the graph publishes its next plan the stage may still be called with the old
// channel count or block length, and copes (extra channels are left as they are or silenced; long blocks
// are processed in pieces).
#include <atomic>
#include <cstdint>

#include "platform/audio/RenderState.h"

namespace qv::audio {

/// An in-place stage whose output has as many frames as its input (EQ, reverb, dynamics).
class EffectProcessor {
public:
    virtual ~EffectProcessor() = default;
    /// Any non-audio thread, also while `process` runs. Units: Hz, frames. Returns the render state
    /// replaced: free it only once the render thread has let go of it.
    virtual RetiredState prepare(double sampleRate, int maxFrames, int channels) = 0;
    /// Audio thread only. Processes `channels[c][0 .. frames)` in place.
    virtual void process(float* const* channels, int channelCount, int frames) noexcept = 0;
    /// Clears internal state (delay lines, envelopes). Never while `process` runs.
    virtual void reset() = 0;
    /// Samples of delay the stage adds (0 for most).
    virtual int latencyFrames() const { return 0; }

    /// Any thread. A bypassed stage passes its input through unchanged.
    void setBypass(bool b) { bypass_.store(b, std::memory_order_relaxed); }
    bool bypass() const { return bypass_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> bypass_{false};
};

/// Pulls input frames from upstream into `channels[c][0 .. frames)`; audio thread only.
class PullSource {
public:
    virtual ~PullSource() = default;
    virtual void pull(float* const* channels, int channelCount, int frames) noexcept = 0;
};

/// A stage that may consume a different number of input frames than it produces (time-pitch).
class VariableRateProcessor {
public:
    virtual ~VariableRateProcessor() = default;
    /// As EffectProcessor::prepare.
    virtual RetiredState prepare(double sampleRate, int maxFrames, int channels) = 0;
    /// Audio thread only. Produces exactly `frames` output frames, pulling as much input as it needs.
    virtual void render(float* const* out, int channelCount, int frames, PullSource& input) noexcept = 0;
    virtual void reset() = 0;
    /// Any thread. Virtual because a host may stop calling render while bypassed, and a stage with
    /// internal state must learn of the change even when set through this interface.
    virtual void setBypass(bool b) { bypass_.store(b, std::memory_order_relaxed); }
    bool bypass() const { return bypass_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> bypass_{false};
};

} // namespace qv::audio
