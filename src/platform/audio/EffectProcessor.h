#pragma once
// DSP stages the graph's effect nodes run. Lifecycle: prepare (off the audio thread, sizes every buffer),
// process (audio thread only: no allocation, no locks, no I/O; any block length up to maxFrames), reset
// (clears tails; call while not processing). Parameters are set from the main thread through atomics and
// read once per block.
#include <atomic>
#include <cstdint>

namespace qv::audio {

/// An in-place stage whose output has as many frames as its input (EQ, reverb, dynamics).
class EffectProcessor {
public:
    virtual ~EffectProcessor() = default;
    /// Any non-audio thread, never while `process` runs. Units: Hz, frames.
    virtual void prepare(double sampleRate, int maxFrames, int channels) = 0;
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
    virtual void prepare(double sampleRate, int maxFrames, int channels) = 0;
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
