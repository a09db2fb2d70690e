#include "platform/audio/SincResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>

#include "platform/audio/Floats4.h"

namespace qv::audio {

namespace {

// Kaiser window for about 80 dB of stopband; with 64 taps its transition band is about 0.078 of the
// sample rate wide, placed just below Nyquist.
constexpr double kBeta = 7.86;
constexpr double kCutoff = 0.5 - 0.0395;  // cycles per input frame at steps up to 1
constexpr int kPrototypeResolution = 512; // prototype points per frame

double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-12) break;
    }
    return sum;
}

// One side of the unity-step kernel, t = 0 .. kHalfTaps frames, plus a guard point. Shared by every
// table; built once, off the audio thread, by the first prepare. Never destroyed: a cache worker may still
// be preparing a stage while the process exits.
const std::vector<float>& prototype() {
    static const std::vector<float>& table = *new std::vector<float>([] {
        const int n = SincResampler::kHalfTaps * kPrototypeResolution;
        std::vector<float> p(static_cast<std::size_t>(n + 2), 0.0f);
        const double norm = besselI0(kBeta);
        for (int i = 0; i <= n; ++i) {
            const double t = double(i) / kPrototypeResolution;
            const double x = 2 * kCutoff * t;
            const double sinc = i == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double r = t / SincResampler::kHalfTaps;
            const double w = besselI0(kBeta * std::sqrt(std::max(0.0, 1 - r * r))) / norm;
            p[static_cast<std::size_t>(i)] = static_cast<float>(2 * kCutoff * sinc * w);
        }
        return p;
    }());
    return table;
}

// n is a multiple of 8.
inline float dot(const float* a, const float* b, int n) {
    v4 s0 = {0, 0, 0, 0}, s1 = {0, 0, 0, 0};
    for (int j = 0; j < n; j += 8) {
        s0 += load4(a + j) * load4(b + j);
        s1 += load4(a + j + 4) * load4(b + j + 4);
    }
    const v4 s = s0 + s1;
    return (s[0] + s[2]) + (s[1] + s[3]);
}

// Taps each side for a table step: the kernel widens with the step, rounded up so that rows are a
// multiple of 8 floats.
int halfFor(double tableStep) { return (static_cast<int>(std::ceil(SincResampler::kHalfTaps * tableStep)) + 3) & ~3; }

// The grid step at or above `step` (steps up to 1 share the unity table). The slack keeps a step that
// was computed as a grid step, give or take rounding, on that grid step.
int gridIndex(double step) {
    if (step <= 1) return 0;
    return std::max(0, static_cast<int>(std::ceil(SincResampler::kStepsPerOctave * std::log2(step) - 1e-9)));
}

double gridStep(int index) { return std::exp2(double(index) / SincResampler::kStepsPerOctave); }

} // namespace

struct SincResampler::Table {
    int half = kHalfTaps;
    int taps = 2 * kHalfTaps;
    std::vector<float> rows; // (kPhases + 1) rows of taps coefficients
};

// Row r holds the kernel for a read position r / kPhases past a whole frame; tap j reads the input
// frame j - half + 1 from that whole frame. Decimating stretches the kernel by the step (lowering its
// cutoff to the output's Nyquist frequency). Each row is scaled to a gain of exactly 1 at DC.
// Tables live as long as the process, a few megabytes for every step up to four, and are never destroyed:
// a cache worker may still be preparing a stage while the process exits.
const SincResampler::Table* SincResampler::sharedTable(int index) {
    static std::mutex& mutex = *new std::mutex;
    static std::vector<std::unique_ptr<const Table>>& tables = *new std::vector<std::unique_ptr<const Table>>;
    std::lock_guard lock(mutex);
    if (tables.size() <= static_cast<std::size_t>(index)) tables.resize(static_cast<std::size_t>(index) + 1);
    auto& slot = tables[static_cast<std::size_t>(index)];
    if (slot) return slot.get();

    const std::vector<float>& p = prototype();
    const double tableStep = gridStep(index);
    auto t = std::make_unique<Table>();
    t->half = halfFor(tableStep);
    t->taps = 2 * t->half;
    t->rows.assign(static_cast<std::size_t>(kPhases + 1) * static_cast<std::size_t>(t->taps), 0.0f);
    const double scale = 1.0 / tableStep;
    const double limit = kHalfTaps;
    for (int r = 0; r <= kPhases; ++r) {
        float* row = t->rows.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(t->taps);
        const double frac = double(r) / kPhases;
        double sum = 0;
        for (int j = 0; j < t->taps; ++j) {
            const double u = std::fabs(double(j - t->half + 1) - frac) * scale;
            float v = 0.0f;
            if (u < limit) {
                const double x = u * kPrototypeResolution;
                const int i = static_cast<int>(x);
                const auto a = static_cast<float>(x - i);
                v = p[static_cast<std::size_t>(i)] +
                    a * (p[static_cast<std::size_t>(i) + 1] - p[static_cast<std::size_t>(i)]);
            }
            row[j] = v;
            sum += v;
        }
        const auto g = static_cast<float>(1.0 / sum);
        for (int j = 0; j < t->taps; ++j)
            row[j] *= g;
    }
    slot = std::move(t);
    return slot.get();
}

void SincResampler::prepare(int channels, int maxPull, double maxStep) {
    channels_ = std::max(channels, 1);
    maxPull_ = std::max(maxPull, 1);
    maxStep_ = std::max(maxStep, 1.0);
    const int top = gridIndex(maxStep_);
    tables_.resize(static_cast<std::size_t>(top) + 1);
    for (int k = 0; k <= top; ++k)
        tables_[static_cast<std::size_t>(k)] = sharedTable(k);
    maxHalf_ = tables_.back()->half;
    coeff_.assign(static_cast<std::size_t>(2 * maxHalf_), 0.0f);

    capacity_ = 2 * maxHalf_ + maxPull_ + 8;
    const auto ch = static_cast<std::size_t>(channels_);
    storage_.assign(ch * static_cast<std::size_t>(capacity_), 0.0f);
    window_.resize(ch);
    fillPtr_.resize(ch);
    for (std::size_t c = 0; c < ch; ++c)
        window_[c] = storage_.data() + c * static_cast<std::size_t>(capacity_);

    setStep(1.0);
    reset();
}

void SincResampler::reset() noexcept {
    // Silence before the first input frame, as much as the widest kernel reaches back.
    for (int c = 0; c < channels_; ++c)
        std::memset(window_[c], 0, sizeof(float) * static_cast<std::size_t>(maxHalf_));
    have_ = maxHalf_;
    pos_ = maxHalf_;
}

void SincResampler::setStep(double step) noexcept {
    if (!(step > 0)) step = 1;
    step_ = std::min(step, maxStep_);
    if (tables_.empty()) return;
    const Table* t = tables_[static_cast<std::size_t>(std::min(gridIndex(step_), int(tables_.size()) - 1))];
    table_ = t->rows.data();
    half_ = t->half;
    taps_ = t->taps;
}

// Pulls until the window holds input up to frame `upTo` (exclusive), first dropping what no kernel can
// reach any more.
void SincResampler::fill(PullSource& input, int upTo) noexcept {
    const int drop = static_cast<int>(pos_) - maxHalf_ + 1;
    if (drop > 0) {
        for (int c = 0; c < channels_; ++c)
            std::memmove(window_[c], window_[c] + drop, sizeof(float) * static_cast<std::size_t>(have_ - drop));
        have_ -= drop;
        pos_ -= drop;
        upTo -= drop;
    }
    upTo = std::min(upTo, capacity_);
    while (have_ < upTo) {
        const int n = std::min(upTo - have_, maxPull_);
        for (int c = 0; c < channels_; ++c)
            fillPtr_[c] = window_[c] + have_;
        input.pull(fillPtr_.data(), channels_, n);
        have_ += n;
    }
}

void SincResampler::render(float* const* out, int frames, PullSource& input) noexcept {
    int produced = 0;
    while (produced < frames) {
        // Input reach of the last frame of this call, bounded by what one pull can bring.
        const double lastPos = pos_ + (frames - produced - 1) * step_;
        const int want = std::min(static_cast<int>(lastPos) + half_ + 1, static_cast<int>(pos_) + half_ + maxPull_);
        if (want > have_) fill(input, want);

        // Frames whose kernel lies inside the window (at least one, since the fill reached past pos_).
        int m = std::min(frames - produced, static_cast<int>(std::ceil((have_ - half_ - pos_) / step_)));
        while (m > 1 && static_cast<int>(pos_ + (m - 1) * step_) + half_ >= have_)
            --m;
        if (step_ == 1.0 && pos_ == std::floor(pos_)) {
            const int i0 = static_cast<int>(pos_);
            for (int c = 0; c < channels_; ++c)
                std::memcpy(out[c] + produced, window_[c] + i0, sizeof(float) * static_cast<std::size_t>(m));
        } else {
            float* coeff = coeff_.data();
            for (int k = 0; k < m; ++k) {
                const double x = pos_ + k * step_;
                const int i0 = static_cast<int>(x);
                const double phase = (x - i0) * kPhases;
                const int r = static_cast<int>(phase);
                const auto f = static_cast<float>(phase - r);
                const float* row0 = table_ + static_cast<std::size_t>(r) * static_cast<std::size_t>(taps_);
                const float* row1 = row0 + taps_;
                for (int j = 0; j < taps_; j += 4) {
                    const v4 a = load4(row0 + j);
                    store4(coeff + j, a + f * (load4(row1 + j) - a));
                }
                const int start = i0 - half_ + 1;
                for (int c = 0; c < channels_; ++c)
                    out[c][produced + k] = dot(coeff, window_[c] + start, taps_);
            }
        }
        pos_ += m * step_;
        produced += m;
    }
}

} // namespace qv::audio
