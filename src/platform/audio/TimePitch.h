#pragma once
// Independent playback rate and pitch. The pitch is shifted by a band-limited resampler (SincResampler)
// that reads the input `pitch` times as fast, and Rubber Band's real-time stretcher (R3 engine, short
// window) then stretches the result by pitch / rate, so it only ever changes durations: the library's own
// resampler, which cost half of the stage, never runs. Pitch and rate changes while running are smooth.
//
// Threads: setters and getters for any thread (atomics, relaxed); prepare and reset for a non-audio
// thread while render is not running; render for the audio thread only. Rate and pitch are read once per
// render call and handed to the resampler and stretcher on the audio thread, which is the thread the
// stretcher requires for ratio changes. A pitch change rebuilds the resampler's table there (tens of
// microseconds, no allocation).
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
// stretcher from the current upstream position.
#include "platform/audio/EffectProcessor.h"
#include "platform/audio/SincResampler.h"

#include <atomic>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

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

    /// Non-audio thread: builds the stretcher and every buffer (channels 1 to kMaxChannels).
    void prepare(double sampleRate, int maxFrames, int channels) override;
    /// Audio thread. Writes exactly `frames` frames to out[0 .. channelCount) (channels beyond the
    /// prepared count get silence), pulling the input it needs from `input` in pieces of at most
    /// maxFrames frames.
    void render(float* const* out, int channelCount, int frames, PullSource& input) noexcept override;
    /// Drops everything buffered; the next render starts aligned again.
    void reset() override;

private:
    enum class Path { none, bypass, stretcher, tape };

    void applyRatios(double timeRatio, double pitchScale) noexcept;
    void startStretcher(double timeRatio, double pitchScale) noexcept;
    void startTape() noexcept;
    int renderStretcher(float* const* out, int frames, PullSource& input, double timeRatio, double pitchScale) noexcept;
    void renderTape(float* const* out, int frames, PullSource& input, double rate) noexcept;
    void pullInput(PullSource& input, float* const* dest, int frames) noexcept;

    std::atomic<float> rate_{1.0f};
    std::atomic<float> pitch_{0.0f};
    std::atomic<bool> restart_{false};

    // Audio-thread state, sized in prepare.
    double sampleRate_ = 48000;
    int channels_ = 0;
    int chunk_ = 0; // frames per pull and per stretcher process call
    bool stretcherUsable_ = false;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
    SincResampler resampler_; // shifts the pitch ahead of the stretcher
    double appliedTimeRatio_ = 1, appliedPitchScale_ = 1;
    int discard_ = 0; // stretcher output frames still to drop after a start
    Path path_ = Path::none;

    std::vector<float> storage_;
    std::vector<float*> in_;      // chunk_ frames per channel: pulled input
    std::vector<float*> scratch_; // chunk_ frames per channel: the stretcher's discarded start
    std::vector<float*> outPtr_;  // per channel, offset into the caller's buffers
    std::vector<float*> sink_;    // pull targets for channels the caller did not pass

    // Tape path: per channel, a window of input with one frame of history before the read position.
    std::vector<float> tapeStorage_;
    std::vector<float*> tape_;
    std::vector<float*> tapeFill_;
    int tapeCapacity_ = 0;
    int tapeHave_ = 0;   // frames held in the window
    double tapePos_ = 1; // read position in the window (frames), always >= 1
};

} // namespace qv::audio
