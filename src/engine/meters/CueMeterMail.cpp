/*
 * Measures each tap buffer into locals, then stores the results under the mutex for the next take.
 * Levels and rate persist between takes, while the fresh flag and the analyser block are each
 * handed over once.
 */
#include "engine/meters/CueMeterMail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace qv {
namespace {

struct Level {
    float rms = 0;
    float peak = 0;
};

// About kMeterPoints evenly spaced frames: enough for a meter, cheap on every buffer.
Level measure(const float* x, std::uint32_t n, std::uint32_t k) {
    float peak = 0;
    double sum = 0;
    std::uint32_t m = 0;
    for (std::uint32_t i = 0; i < n; i += k, ++m) {
        const float v = x[i];
        peak = std::max(peak, std::fabs(v));
        sum += double(v) * double(v);
    }
    return {float(std::sqrt(sum / double(m))), peak};
}

} // namespace

void CueMeterMail::tap(const audio::PcmBuffer& buffer) {
    float* const* data = buffer.floatChannelData();
    const std::uint32_t n = buffer.frameLength();
    if (!data || n == 0 || buffer.channelCount() < 1) return;
    const float* left = data[0];
    const float* right = buffer.channelCount() > 1 ? data[1] : data[0];
    // The integer stride gives 8 for 1024 frames, hence 128 points; 255 frames still give 1, so
    // all 255 are read.
    const std::uint32_t k = n >= std::uint32_t(kMeterPoints) ? n / std::uint32_t(kMeterPoints) : 1;
    const Level l = measure(left, n, k);
    const Level r = measure(right, n, k);

    std::lock_guard lock(mutex_);
    rmsL_ = l.rms;
    rmsR_ = r.rms;
    peakL_ = l.peak;
    peakR_ = r.peak;
    rate_ = buffer.format().sampleRate();
    fresh_ = true;
    // The flag is read under the same lock setCapture takes, so once capture is switched off no
    // block can slip in afterwards. A block not yet taken is overwritten by the newer one.
    if (n >= std::uint32_t(kSpectrumFrames) && capture_) {
        std::copy_n(left, kSpectrumFrames, spec_.begin());
        specReady_ = true;
    }
}

CueMeterMail::Snap CueMeterMail::take() {
    Snap s;
    s.samples.reserve(kSpectrumFrames); // allocated before the lock, so the copy under it is only a copy
    std::lock_guard lock(mutex_);
    s.rmsL = rmsL_;
    s.rmsR = rmsR_;
    s.peakL = peakL_;
    s.peakR = peakR_;
    s.rate = rate_;
    s.fresh = std::exchange(fresh_, false);
    if (specReady_) {
        s.samples.assign(spec_.begin(), spec_.end());
        specReady_ = false;
    }
    return s;
}

void CueMeterMail::setCapture(bool capture) {
    std::lock_guard lock(mutex_);
    capture_ = capture;
    if (!capture) specReady_ = false;
}

} // namespace qv
