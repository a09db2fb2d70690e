/*
 * Answers each query with a fixed idle value: zero, false, an empty list, no value or a null
 * pointer, with an output channel count of 2 as the exception. The class holds no state, so the
 * answers are independent of each other, except that `durations` is built from `duration`.
 */
#pragma once
// A LiveSound with nothing playing, no devices and no peaks, for view tests that script only the
// answers they look at (override those).
#include "store/core/LiveSound.h"

namespace qv::test {

class IdleLiveSound : public LiveSound {
public:
    float levelL() const override { return 0; }
    float levelR() const override { return 0; }
    float peakHoldL() const override { return 0; }
    float peakHoldR() const override { return 0; }
    std::size_t voiceCount() const override { return 0; }
    bool isButtonPlaying(const Uuid&) const override { return false; }
    double playheadProgress(const Uuid&) const override { return 0; }
    double total(const Uuid&) const override { return 0; }
    double displayElapsed(const Uuid&) const override { return 0; }
    bool isPaused() const override { return false; }
    bool ducking() const override { return false; }
    std::vector<Device> outputDevices() const override { return {}; }
    std::optional<std::uint32_t> broadcastDeviceID() const override { return std::nullopt; }
    std::optional<std::uint32_t> monitorDeviceID() const override { return std::nullopt; }
    bool devicesBusy() const override { return false; }
    std::vector<AudioDeviceInfo> detailedOutputDevices() const override { return {}; }
    std::vector<AudioDeviceInfo> detailedInputDevices() const override { return {}; }
    // Stays 2 although the device lists are empty, so code that sizes by channels sees a stereo
    // output rather than zero.
    int primaryOutputChannelCount() const override { return 2; }
    // A default-constructed QFuture is already finished and canceled and holds no result: waiting
    // on it returns at once, but a `then` continuation that takes the value does not run.
    QFuture<WaveformPeaksPtr> peaks(const std::string&, std::int64_t) const override { return {}; }
    WaveformPeaksPtr overviewIfCached(const std::string&) const override { return nullptr; }
    QFuture<WaveformPeaksPtr> overview(const std::string&) const override { return {}; }
    QFuture<WaveformPeaksPtr> peaksWindow(const std::string&, double, double, double, int, bool) const override {
        return {};
    }
    double duration(const std::string&) const override { return 0; }
    /// Ready at once with what `duration` answers.
    QFuture<std::vector<double>> durations(std::vector<std::string> paths) const override {
        // `duration` is virtual, so a subclass that overrides it alone changes this too: if it
        // answers 1.5, two paths give {1.5, 1.5}, in the order asked.
        std::vector<double> seconds;
        for (const auto& path : paths) seconds.push_back(duration(path));
        return QtFuture::makeReadyFuture(std::move(seconds));
    }
    QFuture<std::optional<StereoAnalysis>> stereoAnalysis(const std::string&) const override { return {}; }
    std::vector<float> spectrum() const override { return {}; }
    bool analyserOn() const override { return false; }
};

} // namespace qv::test
