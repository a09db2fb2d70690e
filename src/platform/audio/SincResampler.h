#pragma once
// Band-limited variable-step resampler for the audio thread: Kaiser-windowed sinc, 64 taps when not
// decimating, widened in proportion to the step when decimating so that nothing above the output's
// Nyquist frequency folds back (stopband about 80 dB down, passband flat to about 20 kHz at 48 kHz).
//
// Alignment: output frame k sits at input frame k x step counted from the last reset (the input before
// it counts as silence); there is no delay, the resampler reads ahead of that position by half its
// kernel instead. A step of exactly 1 on a whole-frame position copies the input unchanged.
//
// Decimating steps read coefficient tables built for a grid of steps, kStepsPerOctave to the octave, that
// every resampler shares; the prepare that first needs a table builds it, off the audio thread. A step
// between two grid steps reads the wider one's table, whose cutoff lies at most a 24th of an octave lower
// (the passband ends up to 3% lower, never higher, so nothing folds back). A step change, every block of
// a pitch glide, therefore only picks a table.
//
// Threads: prepare for a non-audio thread; everything else for the audio thread only (no allocation).
#include "platform/audio/EffectProcessor.h"

#include <vector>

namespace qv::audio {

class SincResampler {
public:
    static constexpr int kHalfTaps = 32;       // taps each side of the centre at steps up to 1
    static constexpr int kPhases = 128;        // coefficient rows per input frame, interpolated between
    static constexpr int kStepsPerOctave = 24; // the grid of decimating steps with a table

    /// Non-audio thread. Sizes the input window for pulls of up to `maxPull` frames and takes the tables
    /// for steps up to `maxStep` (at least 1). Leaves the resampler reset at a step of 1.
    void prepare(int channels, int maxPull, double maxStep);
    /// Audio thread. Forgets the input; the next output frame is the next input frame pulled.
    void reset() noexcept;
    /// Audio thread. Input frames per output frame, clamped to (0, maxStep]: above 1 raises the pitch.
    void setStep(double step) noexcept;
    double step() const { return step_; }
    /// Audio thread. Writes `frames` frames to out[0 .. channels), pulling its input in pieces of at
    /// most maxPull frames.
    void render(float* const* out, int frames, PullSource& input) noexcept;

private:
    struct Table;
    static const Table* sharedTable(int gridIndex);
    void fill(PullSource& input, int upTo) noexcept;

    int channels_ = 0;
    int maxPull_ = 0;
    double maxStep_ = 1;

    double step_ = 1;
    std::vector<const Table*> tables_; // by grid index, up to the one covering maxStep
    const float* table_ = nullptr;     // (kPhases + 1) rows of taps_ coefficients for the step
    int half_ = kHalfTaps;             // taps each side for the step
    int taps_ = 2 * kHalfTaps;
    std::vector<float> coeff_; // one output frame's interpolated row

    // Per channel, a window of input: history, the read position, and what was pulled ahead of it.
    int capacity_ = 0;
    int maxHalf_ = kHalfTaps;
    std::vector<float> storage_;
    std::vector<float*> window_;
    std::vector<float*> fillPtr_;
    int have_ = 0;   // frames held in the window
    double pos_ = 0; // read position in the window (frames)
};

} // namespace qv::audio
