#pragma once
// What the views read of the sound as it plays: master meters, playheads, voices, the global pause,
// ducking, the output devices and
// the waveform peaks of files. The store hands it out (AppStore::live()) over the
// engine, so a view reads the sound without reaching the engine; every write goes through a store
// operation. Main thread only; the signals follow the engine's publications.
#include <QFuture>
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/AudioBusChannel.h"
#include "model/StereoAnalysis.h"
#include "model/WaveformPeaks.h"
#include "platform/core/Uuid.h"

namespace qv {

class LiveSound : public QObject {
    Q_OBJECT
public:
    /// One entry of the output-device pickers; identity is `id`.
    struct Device {
        std::uint32_t id = 0;
        std::string name;
        friend bool operator==(const Device&, const Device&) = default;
    };

    using QObject::QObject;

    // Master meters, linear 0…1 (levelsChanged).
    virtual float levelL() const = 0;
    virtual float levelR() const = 0;
    virtual float peakHoldL() const = 0;
    virtual float peakHoldR() const = 0;

    // Voices (voicesChanged).
    virtual std::size_t voiceCount() const = 0;
    virtual bool isButtonPlaying(const Uuid& buttonId) const = 0;
    /// 0…1 through the pad's played range; 0 when it does not play.
    virtual double playheadProgress(const Uuid& buttonId) const = 0;
    /// Seconds the pad's first sounding voice plays between its marks (house voices first); 0 when it
    /// does not play.
    virtual double total(const Uuid& buttonId) const = 0;
    /// Seconds the pad's voice has played (wrapped when it loops); 0 when it does not play.
    virtual double displayElapsed(const Uuid& buttonId) const = 0;

    virtual bool isPaused() const = 0;
    virtual bool ducking() const = 0;

    // Output devices (devicesChanged).
    virtual std::vector<Device> outputDevices() const = 0;
    virtual std::optional<std::uint32_t> broadcastDeviceID() const = 0;
    virtual std::optional<std::uint32_t> monitorDeviceID() const = 0;
    /// The devices are settling after a plug change.
    virtual bool devicesBusy() const = 0;
    /// The devices as the sound server lists them, with uid, channel counts and the default flag.
    virtual std::vector<AudioDeviceInfo> detailedOutputDevices() const = 0;
    virtual std::vector<AudioDeviceInfo> detailedInputDevices() const = 0;
    /// Output channels of the house device (of the first listed device when none is chosen; 2 with none).
    virtual int primaryOutputChannelCount() const = 0;

    /// The file's peaks in `buckets` buckets, analysed on a thread of the file's share (a cached analysis
    /// answers at once); null for a file that has none. A share that stopped answering holds up only its
    /// own files' answers.
    virtual QFuture<WaveformPeaksPtr> peaks(const std::string& path, std::int64_t buckets) const = 0;
    /// The file's whole-file overview (32768 buckets, not normalised) when it is already built; never
    /// reads the file.
    virtual WaveformPeaksPtr overviewIfCached(const std::string& path) const = 0;
    /// The same overview, built on a thread of the file's share on a miss; null when the file has none.
    virtual QFuture<WaveformPeaksPtr> overview(const std::string& path) const = 0;
    /// Peaks of start…end seconds of the file, analysed on a thread of its share: about `quality` (1…3)
    /// buckets per point of `pixelWidth`, 512…16384 in all, over bounds snapped to 5 ms (a cached window
    /// answers at once). Without `normalize` the values are the samples' own, clamped to -1…1. Null for a
    /// missing or unreadable file.
    virtual QFuture<WaveformPeaksPtr> peaksWindow(const std::string& path, double start, double end,
                                                  double pixelWidth, int quality, bool normalize) const = 0;
    /// The file's length in seconds (cached per file version); 0 when unknown. Reads the file's header
    /// on a miss.
    virtual double duration(const std::string& path) const = 0;
    /// The same lengths of `paths`, in their order, each read on a thread of its file's share (the main
    /// thread never waits for a disk that stopped answering); the answer comes once every file has one.
    virtual QFuture<std::vector<double>> durations(std::vector<std::string> paths) const = 0;
    /// The quick stereo check of the file's first 2.5 s, on a thread of its share; nothing for a missing,
    /// unreadable or too short file.
    virtual QFuture<std::optional<StereoAnalysis>> stereoAnalysis(const std::string& path) const = 0;

    // The analyser (spectrumChanged): 15 levels 0…1 in EQ band order while it is switched on
    // (Playback::setAnalyserOn).
    virtual std::vector<float> spectrum() const = 0;
    virtual bool analyserOn() const = 0;

signals:
    void levelsChanged();
    void voicesChanged();
    void isPausedChanged();
    void duckingChanged();
    void devicesChanged();
    void spectrumChanged();
};

} // namespace qv
