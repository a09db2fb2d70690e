/*
 * Implements the views' read-only picture of the sound on top of a running engine. The getters are
 * const and forward their question, while the inherited signals are fired by connections the
 * constructor makes, so a new engine notice needs a connection there before a view hears of it.
 * Nothing here changes the engine's playback or routing.
 */
#pragma once
// LiveSound read from the engine (only AppStore builds it).
#include "store/core/EngineFwd.h"
#include "store/core/LiveSound.h"

namespace qv {

class EngineLiveSound final : public LiveSound {
    Q_OBJECT
public:
    // The signals are wired up here, so notices flow from construction on; `parent` owns the
    // object in the usual Qt way.
    explicit EngineLiveSound(AudioEngine& engine, QObject* parent = nullptr);

    float levelL() const override;
    float levelR() const override;
    float peakHoldL() const override;
    float peakHoldR() const override;
    std::size_t voiceCount() const override;
    bool isButtonPlaying(const Uuid& buttonId) const override;
    double playheadProgress(const Uuid& buttonId) const override;
    double total(const Uuid& buttonId) const override;
    double displayElapsed(const Uuid& buttonId) const override;
    bool isPaused() const override;
    bool ducking() const override;
    std::vector<Device> outputDevices() const override;
    std::optional<std::uint32_t> broadcastDeviceID() const override;
    std::optional<std::uint32_t> monitorDeviceID() const override;
    bool devicesBusy() const override;
    std::vector<AudioDeviceInfo> detailedOutputDevices() const override;
    std::vector<AudioDeviceInfo> detailedInputDevices() const override;
    int primaryOutputChannelCount() const override;
    QFuture<WaveformPeaksPtr> peaks(const std::string& path, std::int64_t buckets) const override;
    WaveformPeaksPtr overviewIfCached(const std::string& path) const override;
    QFuture<WaveformPeaksPtr> overview(const std::string& path) const override;
    QFuture<WaveformPeaksPtr> peaksWindow(const std::string& path, double start, double end, double pixelWidth,
                                          int quality, bool normalize) const override;
    double duration(const std::string& path) const override;
    QFuture<std::vector<double>> durations(std::vector<std::string> paths) const override;
    QFuture<std::optional<StereoAnalysis>> stereoAnalysis(const std::string& path) const override;
    std::vector<float> spectrum() const override;
    bool analyserOn() const override;

private:
    // Borrowed, not owned: the engine has to outlive this object, since nearly every getter reads
    // through the reference without a check.
    AudioEngine& engine_;
};

} // namespace qv
