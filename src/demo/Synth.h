#pragma once
// The small synthesiser the stock sound pack is made with: a stereo buffer, a seeded random source,
// band-limited oscillators, filters, envelopes, a delay, a reverb and the level finishing every sound gets.
// Everything is deterministic: the same calls give the same samples, so a pack version names exact bytes.
// Pure computation on the caller's thread; one Buffer per thread.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace qv::synth {

inline constexpr double kRate = 44100;
inline constexpr double kTwoPi = 2 * std::numbers::pi;

/// MIDI note number to Hz (69 = A4 = 440 Hz).
inline double noteHz(double midi) { return 440.0 * std::exp2((midi - 69.0) / 12.0); }

/// sin(2π·cycles) from a table with linear interpolation (error below 1e-6): the oscillators' sine.
double sineOfCycles(double cycles);

/// Frames in `seconds` (rounded), the same everywhere a length is computed.
inline std::size_t framesOf(double seconds) { return std::size_t(std::llround(seconds * kRate)); }

/// splitmix64: a fixed sequence for a seed on every platform (unlike the standard distributions).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// [0, 1)
    double uniform() { return double(next() >> 11) * 0x1.0p-53; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    /// [-1, 1)
    double bipolar() { return 2 * uniform() - 1; }
    /// Roughly normal (sum of four uniforms), mean 0, deviation 1.
    double gauss() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508; }
    bool chance(double p) { return uniform() < p; }
    /// A fresh independent generator (for one voice of many).
    Rng fork() { return Rng(next()); }

private:
    std::uint64_t state_;
};

/// Precomputed pan gains for a fixed position (constant power, unity in the middle).
struct Pan {
    double l = 1, r = 1;
    static Pan at(double pan) {
        const double a = (pan + 1) * std::numbers::pi / 4;
        return {std::cos(a) * std::numbers::sqrt2, std::sin(a) * std::numbers::sqrt2};
    }
};

/// While one lives on a thread, the buffers made on that thread reuse each other's memory: a pack is made
/// of many buffers, and fresh memory for each costs more in page faults than the synthesis itself. The
/// memory goes with the pool.
class PlanePool {
public:
    PlanePool();
    ~PlanePool();
    PlanePool(const PlanePool&) = delete;
    PlanePool& operator=(const PlanePool&) = delete;

    std::vector<float> take(std::size_t frames);
    void give(std::vector<float>&& plane);

private:
    std::vector<std::vector<float>> spare_;
    PlanePool* previous_;
};

/// Two planes of float samples at kRate (memory from the thread's PlanePool when there is one).
class Buffer {
public:
    explicit Buffer(double seconds);
    ~Buffer();
    Buffer(Buffer&&) = default;
    Buffer& operator=(Buffer&&) = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    std::size_t frames() const { return l_.size(); }
    double seconds() const { return double(frames()) / kRate; }
    float* left() { return l_.data(); }
    float* right() { return r_.data(); }
    const float* left() const { return l_.data(); }
    const float* right() const { return r_.data(); }
    /// Adds a mono sample at frame i to both sides; out of range ignored.
    void add(std::size_t i, double v) {
        if (i >= l_.size()) return;
        l_[i] += float(v);
        r_[i] += float(v);
    }
    void add(std::size_t i, double v, const Pan& p) {
        if (i >= l_.size()) return;
        l_[i] += float(v * p.l);
        r_[i] += float(v * p.r);
    }
    void addStereo(std::size_t i, double l, double r) {
        if (i >= l_.size()) return;
        l_[i] += float(l);
        r_[i] += float(r);
    }
    /// Mixes `other` in from frame `at`, scaled.
    void mix(const Buffer& other, std::size_t at, double gain = 1);
    void scale(double gain);
    /// The two planes, moved out (an initializer list would copy them).
    std::vector<std::vector<float>> planes() && {
        std::vector<std::vector<float>> out;
        out.reserve(2);
        out.push_back(std::move(l_));
        out.push_back(std::move(r_));
        return out;
    }

private:
    std::vector<float> l_, r_;
};

/// A phase accumulator with band-limited (polyBLEP) waveforms. Each call advances by one sample.
class Osc {
public:
    Osc() = default;
    explicit Osc(double phase) : phase_(phase - std::floor(phase)) {}
    double sine(double hz) {
        const double v = sineOfCycles(phase_);
        advance(hz);
        return v;
    }
    double saw(double hz) {
        const double dt = hz / kRate;
        const double v = 2 * phase_ - 1 - blep(phase_, dt);
        advance(hz);
        return v;
    }
    /// Pulse of the given width (0.5 = square).
    double pulse(double hz, double width = 0.5) {
        const double dt = hz / kRate;
        double v = phase_ < width ? 1.0 : -1.0;
        v += blep(phase_, dt);
        double t2 = phase_ - width;
        if (t2 < 0) t2 += 1;
        v -= blep(t2, dt);
        advance(hz);
        return v;
    }
    double triangle(double hz) {
        const double v = phase_ < 0.5 ? 4 * phase_ - 1 : 3 - 4 * phase_;
        advance(hz);
        return v;
    }
    double phase() const { return phase_; }

private:
    static double blep(double t, double dt) {
        if (dt <= 0) return 0;
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1;
        }
        if (t > 1 - dt) {
            t = (t - 1) / dt;
            return t * t + t + t + 1;
        }
        return 0;
    }
    void advance(double hz) {
        phase_ += hz / kRate;
        phase_ -= std::floor(phase_);
    }
    double phase_ = 0;
};

/// Topology-preserving state-variable filter; the cutoff may change every sample.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    void set(double hz, double q) {
        hz = std::clamp(hz, 10.0, kRate * 0.45);
        g_ = std::tan(std::numbers::pi * hz / kRate);
        k_ = 1 / std::max(q, 0.05);
        a1_ = 1 / (1 + g_ * (g_ + k_));
    }
    Out run(double x) {
        const double v3 = x - ic2_;
        const double v1 = a1_ * ic1_ + g_ * a1_ * v3;
        const double v2 = ic2_ + g_ * v1;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        return {v2, v1, x - k_ * v1 - v2};
    }
    double low(double x) { return run(x).low; }
    double band(double x) { return run(x).band; }
    double high(double x) { return run(x).high; }
    /// Band-pass with unity gain at the centre.
    double peak(double x) { return run(x).band * k_; }

private:
    double g_ = 0.1, k_ = 1.4, a1_ = 0, ic1_ = 0, ic2_ = 0;
};

/// One-pole smoothing low-pass (and its high-pass complement).
class OnePole {
public:
    void set(double hz) { a_ = std::exp(-kTwoPi * std::clamp(hz, 1.0, kRate * 0.45) / kRate); }
    double low(double x) { return y_ = x + a_ * (y_ - x); }
    double high(double x) { return x - low(x); }

private:
    double a_ = 0.5, y_ = 0;
};

/// Noise with a -3 dB/octave slope (Paul Kellet's economy filter), roughly ±1.
class PinkNoise {
public:
    explicit PinkNoise(Rng rng) : rng_(rng) {}
    double next() {
        const double w = rng_.bipolar();
        b0_ = 0.99765 * b0_ + w * 0.0990460;
        b1_ = 0.96300 * b1_ + w * 0.2965164;
        b2_ = 0.57000 * b2_ + w * 1.0526913;
        return (b0_ + b1_ + b2_ + w * 0.1848) * 0.25;
    }

private:
    Rng rng_;
    double b0_ = 0, b1_ = 0, b2_ = 0;
};

/// Slowly wandering value in [-1, 1]: random targets at `hz`, joined smoothly.
class Wander {
public:
    Wander(Rng rng, double hz) : rng_(rng), step_(hz / kRate) {
        b_ = rng_.bipolar();
        a_ = rng_.bipolar();
    }
    double next() {
        t_ += step_;
        if (t_ >= 1) {
            t_ -= 1;
            a_ = b_;
            b_ = rng_.bipolar();
        }
        const double s = t_ * t_ * (3 - 2 * t_);
        return a_ + (b_ - a_) * s;
    }

private:
    Rng rng_;
    double step_, t_ = 0, a_ = 0, b_ = 0;
};

// ---- envelopes (pure functions of time in seconds) ------------------------------------------------

/// 0 before `start`, rising linearly over `attack`, holding, falling linearly over `release` to `end`.
double gate(double t, double start, double end, double attack, double release);
/// Attack then exponential decay with time constant `tau`.
double strike(double t, double attack, double tau);
/// Smooth 0→1 between a and b.
double smooth(double t, double a, double b);

/// A rational tanh (exact at 0, within 2 % elsewhere, ±1 beyond ±3): cheap enough for every sample.
inline double fastTanh(double x) {
    if (x <= -3) return -1;
    if (x >= 3) return 1;
    const double x2 = x * x;
    return x * (27 + x2) / (27 + 9 * x2);
}

/// Soft saturation with unity slope at 0.
inline double saturate(double x, double drive = 1) { return fastTanh(x * drive) / fastTanh(drive); }

// ---- effects ---------------------------------------------------------------------------------------

/// A stereo reverb (eight-line feedback delay network, damped), mixed into the buffer in place.
/// `size` 0…1 scales the room, `decay` is the time to -60 dB in seconds, `mix` the wet level.
void reverb(Buffer& buffer, double size, double decay, double mix, double damping = 0.35, double predelay = 0.01);
/// Echoes of the whole buffer (filtered a little more at each repeat), in place.
void echo(Buffer& buffer, double delaySeconds, double feedback, double mix, double lowPassHz = 4000);
/// High-pass both channels in place (removes rumble and any offset).
void highPass(Buffer& buffer, double hz);
/// Short fades at both ends so no sound starts or stops with a click.
void fadeEdges(Buffer& buffer, double fadeIn = 0.002, double fadeOut = 0.05);
/// Brings a finished sound to a common loudness: the loudest 0.4 s window to `loudness` (RMS), but the
/// peak never above `ceiling`.
void finish(Buffer& buffer, double loudness = 0.18, double ceiling = 0.89);

} // namespace qv::synth
