#pragma once
// The house mix's master meters and 15-band spectrum: a tap on the house mixer fills the CueMeterMail
// off the render thread, and flushMeters (the engine's meter timer, every 1/30 s) turns the latest
// values into display levels 0 ... 1 with fall-back ballistics and publishes them. The AudioEngine
// owns one and forwards its properties; the monitor engine is not metered.
//
// Display scale: norm(x) = 0 unless x is a positive finite amplitude, else
// clamp((20 log10(max(x, 1e-6)) + 60) / 60, 0, 1): 0 is -60 dBFS or less, 1 is 0 dBFS.
//
// Threads: main thread only, except the tap handler installMeter puts on the mixer (tap-delivery
// thread), which holds only the mailbox, never this object.
#include <QObject>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/meters/CueMeterMail.h"

namespace qv::audio {
class MixerNode;
}

namespace qv {

class MasterMeters : public QObject {
    Q_OBJECT
public:
    static constexpr int kBandCount = 15;
    /// Nominal band centres (Hz); band i spans e_i ... e_(i+1) with e_0 = 20 Hz,
    /// e_i = sqrt(centre(i-1) centre(i)) and e_15 = half the sample rate.
    static constexpr std::array<double, kBandCount> kBandCentres{31,   63,   100,  160,  250,   400,   630,  1000,
                                                                 1600, 2500, 4000, 6300, 10000, 12500, 16000};
    /// The meter timer's period (s); the owner calls flushMeters at this rate.
    static constexpr double kFlushInterval = 1.0 / 30.0;
    /// Tap buffer size in frames.
    static constexpr std::uint32_t kTapFrames = 1024;
    /// Flushes in a row without a tap buffer after which the house counts as silent (the mix no longer
    /// renders: its device or the sound server is gone), half a second.
    static constexpr int kSilentAfterFlushes = 15;

    explicit MasterMeters(QObject* parent = nullptr);
    ~MasterMeters() override;

    /// Replaces any tap on `houseMixer` with the meter tap (1024-frame buffers in the mixer's output
    /// format). Call again after the house engine's channel layout is rebuilt.
    void installMeter(audio::MixerNode& houseMixer);
    /// Drains the mailbox and publishes levels, peak holds and the spectrum (see the .cpp for the
    /// ballistics); levels no tap buffer has brought for kSilentAfterFlushes flushes fall as silence
    /// does. Nothing is read or published while suppressUIPublish is set.
    void flushMeters();

    // ---- published properties (display values 0 ... 1) ----
    float levelL() const { return levelL_; }
    float levelR() const { return levelR_; }
    float peakHoldL() const { return peakHoldL_; }
    float peakHoldR() const { return peakHoldR_; }
    /// Always 15 bands, lowest first.
    const std::vector<float>& spectrum() const { return spectrum_; }

    /// Analyser on: the tap captures blocks and flushMeters computes the spectrum. Off: a block not yet
    /// taken is discarded and the spectrum falls to zeros at the next flush.
    bool rtaEnabled() const { return rtaEnabled_; }
    void setRtaEnabled(bool enabled);
    /// While set, the meters freeze at their last values (the mailbox keeps what the tap leaves).
    bool suppressUIPublish() const { return suppressUIPublish_; }
    void setSuppressUIPublish(bool suppress) { suppressUIPublish_ = suppress; }

    const std::shared_ptr<CueMeterMail>& meterMail() const { return meterMail_; }

    /// The display scale above.
    static float norm(float amplitude);
    /// 15 band values 0 ... 1 from the first 1024 of `n` samples (Hann window, 1024-point FFT, band
    /// power summed over the band's bins, shown over the 36 dB below a near-full-scale tone).
    /// All zeros when n < 1024 or the rate is not above 1000 Hz. Any thread except the render thread
    /// (the FFT plan is made once, on first use).
    static std::vector<float> cheapSpectrum(const float* samples, std::size_t n, double sampleRate);

signals:
    /// levelL, levelR, peakHoldL or peakHoldR changed.
    void levelsChanged();
    void spectrumChanged();

private:
    std::shared_ptr<CueMeterMail> meterMail_ = std::make_shared<CueMeterMail>();
    float levelL_ = 0, levelR_ = 0, peakHoldL_ = 0, peakHoldR_ = 0;
    std::vector<float> spectrum_ = std::vector<float>(kBandCount, 0.0f);
    bool rtaEnabled_ = false;
    bool suppressUIPublish_ = false;
    int flushesWithoutTap_ = 0;
};

} // namespace qv
