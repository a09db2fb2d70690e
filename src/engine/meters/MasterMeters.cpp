#include "engine/meters/MasterMeters.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "platform/audio/MixerNode.h"

namespace qv {
namespace {

constexpr int kFftSize = CueMeterMail::kSpectrumFrames;
constexpr int kBins = kFftSize / 2;
constexpr double kPowerFloor = 1e-12;
// 20 log10(256): the magnitude a full-scale tone reaches in one bin of the Hann-windowed transform.
constexpr double kReferenceDB = 48.1648;
constexpr double kRangeDB = 36;
// The bands' scale was set against a forward real transform that returns twice the DFT, so the
// squared magnitudes are four times FFTW's (which returns the DFT itself).
constexpr double kPowerScale = 4;

// The 1024-point transform, its aligned buffers and the periodic Hann window, made once. FFTW's
// planner is not thread-safe; the plan is made here, on first use, and then only executed.
class SpectrumFft {
public:
    static SpectrumFft* shared() {
        static SpectrumFft fft;
        return fft.plan_ ? &fft : nullptr;
    }

    /// Squared magnitudes of bins 0 ... kBins-1 of the windowed first kFftSize samples.
    void powers(const float* samples, std::array<double, kBins>& out) {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < kFftSize; ++i)
            in_[i] = samples[i] * window_[std::size_t(i)];
        fftwf_execute(plan_);
        for (int k = 0; k < kBins; ++k)
            out[std::size_t(k)] = kPowerScale * (double(out_[k][0]) * out_[k][0] + double(out_[k][1]) * out_[k][1]);
    }

private:
    SpectrumFft() {
        in_ = fftwf_alloc_real(kFftSize);
        out_ = fftwf_alloc_complex(kBins + 1);
        if (in_ && out_) plan_ = fftwf_plan_dft_r2c_1d(kFftSize, in_, out_, FFTW_ESTIMATE);
        for (int n = 0; n < kFftSize; ++n)
            window_[std::size_t(n)] = float(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * n / kFftSize)));
    }
    ~SpectrumFft() {
        if (plan_) fftwf_destroy_plan(plan_);
        fftwf_free(in_);
        fftwf_free(out_);
    }

    std::mutex mutex_;
    float* in_ = nullptr;
    fftwf_complex* out_ = nullptr;
    fftwf_plan plan_ = nullptr;
    std::array<float, kFftSize> window_{};
};

// Band edges e_0 ... e_14 (Hz); e_15 is half the sample rate.
constexpr std::array<double, MasterMeters::kBandCount> lowerEdges() {
    std::array<double, MasterMeters::kBandCount> e{};
    e[0] = 20;
    for (int i = 1; i < MasterMeters::kBandCount; ++i) {
        // constexpr square root by Newton's method (std::sqrt is not constexpr).
        const double v = MasterMeters::kBandCentres[std::size_t(i - 1)] * MasterMeters::kBandCentres[std::size_t(i)];
        double x = v;
        for (int it = 0; it < 60; ++it)
            x = 0.5 * (x + v / x);
        e[std::size_t(i)] = x;
    }
    return e;
}
constexpr auto kLowerEdges = lowerEdges();

// Instant rise; a fall by `factor` per tick, never below the new value, and to 0 once negligible.
struct Fall {
    float value;
    bool decaying; // falling by the factor, not yet at rest
};
Fall ballistics(float current, float incoming, float factor) {
    if (current <= incoming) return {incoming, false};
    const float d = current * factor;
    if (d < 0.002f) return {0.0f, true};
    return d > incoming ? Fall{d, true} : Fall{incoming, false};
}

} // namespace

MasterMeters::MasterMeters(QObject* parent) : QObject(parent) {}

MasterMeters::~MasterMeters() = default;

float MasterMeters::norm(float x) {
    if (!(x > 0) || !std::isfinite(x)) return 0;
    const float db = 20.0f * std::log10(std::max(x, 1e-6f));
    return std::clamp((db + 60.0f) / 60.0f, 0.0f, 1.0f);
}

std::vector<float> MasterMeters::cheapSpectrum(const float* samples, std::size_t n, double sampleRate) {
    std::vector<float> bands(kBandCount, 0.0f);
    if (!samples || n < std::size_t(kFftSize) || !(sampleRate > 1000)) return bands;
    SpectrumFft* fft = SpectrumFft::shared();
    if (!fft) return bands;
    std::array<double, kBins> power{};
    fft->powers(samples, power);

    const double binHz = sampleRate / kFftSize;
    for (int i = 0; i < kBandCount; ++i) {
        const double lowEdge = kLowerEdges[std::size_t(i)];
        const double highEdge = i + 1 < kBandCount ? kLowerEdges[std::size_t(i + 1)] : sampleRate / 2;
        const long lo = std::max(long(std::floor(lowEdge / binHz)), 1L);
        double sum = kPowerFloor;
        if (lo < kBins) {
            const long hi = std::min(std::max(long(std::floor(highEdge / binHz)), lo), long(kBins - 1));
            sum = 0;
            for (long k = lo; k <= hi; ++k)
                sum += power[std::size_t(k)];
            sum = std::max(sum, kPowerFloor);
        }
        const double value = (10.0 * std::log10(sum) - kReferenceDB + kRangeDB) / kRangeDB;
        bands[std::size_t(i)] = float(std::clamp(value, 0.0, 1.0));
    }
    return bands;
}

void MasterMeters::installMeter(audio::MixerNode& houseMixer) {
    houseMixer.removeTap();
    // The handler holds the mailbox only: it may outlive this object on the delivery thread.
    houseMixer.installTap(kTapFrames, [mail = meterMail_](const audio::PcmBuffer& buffer, const audio::AudioTime&) {
        mail->tap(buffer);
    });
}

void MasterMeters::setRtaEnabled(bool enabled) {
    rtaEnabled_ = enabled;
    meterMail_->setCapture(enabled);
}

void MasterMeters::flushMeters() {
    if (suppressUIPublish_) return;
    CueMeterMail::Snap s = meterMail_->take();
    // The last block's levels stand between tap buffers, never once the mix has stopped rendering.
    flushesWithoutTap_ = s.fresh ? 0 : std::min(flushesWithoutTap_ + 1, kSilentAfterFlushes);
    if (flushesWithoutTap_ >= kSilentAfterFlushes) s.rmsL = s.rmsR = s.peakL = s.peakR = 0;

    const Fall levelL = ballistics(levelL_, norm(s.rmsL), 0.82f);
    const Fall levelR = ballistics(levelR_, norm(s.rmsR), 0.82f);
    const Fall peakL = ballistics(peakHoldL_, norm(s.peakL), 0.985f);
    const Fall peakR = ballistics(peakHoldR_, norm(s.peakR), 0.985f);

    if (rtaEnabled_ && s.samples.size() >= std::size_t(kFftSize)) {
        const auto bands = cheapSpectrum(s.samples.data(), s.samples.size(), s.rate);
        if (spectrum_.size() != bands.size()) {
            spectrum_ = bands;
        } else {
            for (std::size_t i = 0; i < bands.size(); ++i) {
                const float cur = spectrum_[i];
                const float rate = bands[i] > cur ? 0.14f : 0.05f;
                spectrum_[i] = cur + (bands[i] - cur) * rate;
            }
        }
        emit spectrumChanged();
    } else {
        const bool lit = std::any_of(spectrum_.begin(), spectrum_.end(), [](float v) { return v > 0.01f; });
        if (lit) {
            spectrum_.assign(kBandCount, 0.0f);
            emit spectrumChanged();
        } else if (!levelL.decaying && !levelR.decaying && !peakL.decaying && !peakR.decaying &&
                   std::fabs(levelL.value - levelL_) < 0.002f && std::fabs(levelR.value - levelR_) < 0.002f &&
                   std::fabs(peakL.value - peakHoldL_) < 0.002f && std::fabs(peakR.value - peakHoldR_) < 0.002f) {
            // Nothing visible moved: idle meters cause no redraws. A value still falling always moves
            // on, or a peak hold below 0.13 (whose steps are under 0.002) would stall there for good.
            return;
        }
    }

    const bool changed =
        levelL.value != levelL_ || levelR.value != levelR_ || peakL.value != peakHoldL_ || peakR.value != peakHoldR_;
    levelL_ = levelL.value;
    levelR_ = levelR.value;
    peakHoldL_ = peakL.value;
    peakHoldR_ = peakR.value;
    if (changed) emit levelsChanged();
}

} // namespace qv
