#pragma once
// Independent playback rate and pitch. The pitch is shifted by a band-limited resampler (SincResampler)
// that reads the input `pitch` times as fast, and Rubber Band's real-time stretcher (R3 engine, short
// window) then stretches the result by pitch / rate, so it only ever changes durations: the library's own
// resampler, which cost half of the stage, never runs. Pitch and rate changes while running are smooth.
//
// Threads: setters and getters for any thread (atomics, relaxed); prepare for any non-audio thread, also
// while render runs (it builds a new stretcher, resampler and buffers aside and swaps them in whole); reset
// for a non-audio thread while render is not running; render for the audio thread only. Rate and pitch
// are read once per render call and handed to the resampler and stretcher on the audio thread, which is
// the thread the stretcher requires for ratio changes. A pitch change picks the resampler's prepared
// table for the new step (no table is built on the audio thread, so a glide costs what a steady pitch
// does).
//
// Alignment: the stretcher delays its output by a window or so. At every (re)start the stage feeds it the
// library's preferred start padding of silence and drops its start delay from the output, pulling that
// much more input from upstream instead; the resampler adds no delay (it reads half its kernel ahead).
// The first output frame is therefore the first input frame, and output time t corresponds to input
// time t x rate: no latency is reported to the graph. A rate or pitch change while running shifts the
// alignment by up to a few milliseconds, which is not corrected.
//
// Rates outside [kMinStretchRate, kMaxStretchRate], and sample rates above 192 kHz, go to a plain
// interpolating resampler instead of the stretcher (which would have to grow its buffers on the audio
// thread for such ratios): the tape-style path keeps the duration right but the pitch follows the speed
// and the pitch setting is not applied. Crossing between the two paths restarts the new one.
//
// Bypass pulls straight through with no delay (rate and pitch are then ignored); lifting it restarts the
// stretcher from the current upstream position. Rate 1 with no pitch shift does the same: no stretcher runs.
//
// The live engine never runs it on a device thread: its voices are shifted ahead (TimePitchStream,
// OfflineStretch). Calls made inside a graph's render call are counted, so that this can be checked.
#include "platform/audio/EffectProcessor.h"

#include <atomic>
#include <cstdint>

namespace qv::audio {

class TimePitch final : public VariableRateProcessor {
public:
    static constexpr float kMinRate = 1.0f / 32.0f;
    static constexpr float kMaxRate = 32.0f;
    static constexpr float kMinPitchCents = -2400.0f;
    static constexpr float kMaxPitchCents = 2400.0f;
    /// The rates the stretcher serves; beyond them the tape-style resampler takes over.
    static constexpr float kMinStretchRate = 0.25f;
    static constexpr float kMaxStretchRate = 4.0f;
    static constexpr int kMaxChannels = 64;

    TimePitch();
    ~TimePitch() override;

    /// Any thread. Playback speed: 2 plays twice as fast (half the duration). Clamped to
    /// [kMinRate, kMaxRate]; NaN counts as 1.
    void setRate(float rate);
    float rate() const { return rate_.load(std::memory_order_relaxed); }
    /// Any thread. Cents, clamped to [-2400, +2400]; NaN counts as 0.
    void setPitch(float cents);
    float pitch() const { return pitch_.load(std::memory_order_relaxed); }

    /// Any thread (one setting thread). Also asks for a restart when the value changes: a host may stop
    /// calling render while the stage is bypassed, and lifting the bypass must not replay what the
    /// stretcher held from before.
    void setBypass(bool b) override;

    /// Non-audio thread, also while render runs: builds the stretcher and every buffer (channels 1 to
    /// kMaxChannels) and swaps them in; returns the set replaced, which a render call may still be using.
    RetiredState prepare(double sampleRate, int maxFrames, int channels) override;
    /// Audio thread. Writes exactly `frames` frames to out[0 .. channelCount) (channels beyond the
    /// prepared count get silence), pulling the input it needs from `input` in pieces of at most
    /// maxFrames frames.
    void render(float* const* out, int channelCount, int frames, PullSource& input) noexcept override;
    /// Drops everything buffered; the next render starts aligned again.
    void reset() override;

    /// Any non-audio thread. Builds and drops one stage, once per process: the first one built pays for
    /// what the library sets up once (10 to 40 ms), which would otherwise delay the first voice shifted
    /// as it plays.
    static void warmUp();

    /// The stretcher options (RubberBandStretcher::Options) the stage builds its stretcher with.
    static int liveStretcherOptions();

    /// Any thread. Render calls, of every TimePitch, made inside a graph's render call (RenderThread).
    static std::uint64_t renderThreadCalls() { return renderThreadCalls_.load(std::memory_order_relaxed); }
    /// Any thread. Times a stretcher, of every TimePitch, was started to shift audio.
    static std::uint64_t stretcherStarts() { return stretcherStarts_.load(std::memory_order_relaxed); }

private:
    class State;

    std::atomic<float> rate_{1.0f};
    std::atomic<float> pitch_{0.0f};
    std::atomic<bool> restart_{false};
    RenderState<State> state_;
    static inline std::atomic<std::uint64_t> renderThreadCalls_{0};
    static inline std::atomic<std::uint64_t> stretcherStarts_{0};
};

} // namespace qv::audio
