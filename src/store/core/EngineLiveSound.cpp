/*
 * Answers the views' questions about the sound by forwarding each one to the engine or to the
 * waveform and stereo analysers. No state is kept here beyond the engine reference, so a getter
 * returns what the engine holds at that moment. Change notices travel the other way: engine
 * signals are connected straight to this object's signals, and a view reads the getters again when
 * one arrives. File analysis that may take long comes back as a future.
 */
#include "store/core/EngineLiveSound.h"

#include "engine/AudioEngine.h"
#include "engine/decode/StereoFileAnalysis.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "platform/core/OffMainThread.h"

namespace qv {

EngineLiveSound::EngineLiveSound(AudioEngine& engine, QObject* parent) : LiveSound(parent), engine_(engine) {
    // Signal to signal, with no slot between. Qt drops these connections when either object is
    // destroyed.
    connect(&engine_, &AudioEngine::levelsChanged, this, &LiveSound::levelsChanged);
    connect(&engine_, &AudioEngine::voicesChanged, this, &LiveSound::voicesChanged);
    connect(&engine_, &AudioEngine::isPausedChanged, this, &LiveSound::isPausedChanged);
    connect(&engine_, &AudioEngine::duckingChanged, this, &LiveSound::duckingChanged);
    connect(&engine_, &AudioEngine::spectrumChanged, this, &LiveSound::spectrumChanged);
    // Six engine signals end in one devicesChanged, which doesn't tell which of them fired, so a
    // listener has to read again every device value it shows. The braced list compiles only while
    // all six signals share one signature.
    for (auto signal : {&AudioEngine::outputDevicesChanged, &AudioEngine::devicesBusyChanged,
                        &AudioEngine::broadcastDeviceIDChanged, &AudioEngine::monitorDeviceIDChanged,
                        &AudioEngine::detailedOutputDevicesChanged, &AudioEngine::detailedInputDevicesChanged})
        connect(&engine_, signal, this, &LiveSound::devicesChanged);
}

float EngineLiveSound::levelL() const { return engine_.levelL(); }
float EngineLiveSound::levelR() const { return engine_.levelR(); }
float EngineLiveSound::peakHoldL() const { return engine_.peakHoldL(); }
float EngineLiveSound::peakHoldR() const { return engine_.peakHoldR(); }
std::size_t EngineLiveSound::voiceCount() const { return engine_.voices().size(); }
bool EngineLiveSound::isButtonPlaying(const Uuid& buttonId) const { return engine_.isButtonPlaying(buttonId); }
double EngineLiveSound::playheadProgress(const Uuid& buttonId) const { return engine_.playheadProgress(buttonId); }
double EngineLiveSound::total(const Uuid& buttonId) const { return engine_.total(buttonId); }
double EngineLiveSound::displayElapsed(const Uuid& buttonId) const { return engine_.displayElapsed(buttonId); }
bool EngineLiveSound::isPaused() const { return engine_.isPaused(); }
bool EngineLiveSound::ducking() const { return engine_.ducking(); }

// Narrows the engine's entries to id and name, in the engine's order; the detailed lists below
// pass through whole.
std::vector<LiveSound::Device> EngineLiveSound::outputDevices() const {
    std::vector<Device> out;
    out.reserve(engine_.outputDevices().size());
    for (const auto& d : engine_.outputDevices())
        out.push_back({d.id, d.name});
    return out;
}

std::optional<std::uint32_t> EngineLiveSound::broadcastDeviceID() const { return engine_.broadcastDeviceID(); }
std::optional<std::uint32_t> EngineLiveSound::monitorDeviceID() const { return engine_.monitorDeviceID(); }
bool EngineLiveSound::devicesBusy() const { return engine_.devicesBusy(); }
std::vector<AudioDeviceInfo> EngineLiveSound::detailedOutputDevices() const { return engine_.detailedOutputDevices(); }
std::vector<AudioDeviceInfo> EngineLiveSound::detailedInputDevices() const { return engine_.detailedInputDevices(); }
int EngineLiveSound::primaryOutputChannelCount() const { return engine_.primaryOutputChannelCount(); }

QFuture<WaveformPeaksPtr> EngineLiveSound::peaks(const std::string& path, std::int64_t buckets) const {
    // The path is captured by value because the job can run after this call has returned and the
    // caller's string is gone. The first argument names the file the work is for, the lambda does
    // the work.
    return offMainThreadFor(path, [path, buckets] { return WaveformAnalyzer::peaks(path, buckets); });
}

WaveformPeaksPtr EngineLiveSound::overviewIfCached(const std::string& path) const {
    return WaveformAnalyzer::stickyOverviewIfCached(path);
}

QFuture<WaveformPeaksPtr> EngineLiveSound::overview(const std::string& path) const {
    return WaveformAnalyzer::stickyOverviewAsync(path);
}

QFuture<WaveformPeaksPtr> EngineLiveSound::peaksWindow(const std::string& path, double start, double end,
                                                       double pixelWidth, int quality, bool normalize) const {
    return WaveformAnalyzer::peaksWindowAsync(path, start, end, pixelWidth, quality, normalize);
}

// Runs on the calling thread, so a miss costs the caller a file read; durations() does the same
// lookup off the main thread.
double EngineLiveSound::duration(const std::string& path) const { return WaveformAnalyzer::duration(path); }

QFuture<std::vector<double>> EngineLiveSound::durations(std::vector<std::string> paths) const {
    // Takes over the caller's list and runs the lambda with one path at a time.
    return offMainThreadForEach(std::move(paths), [](const std::string& path) { return WaveformAnalyzer::duration(path); });
}

QFuture<std::optional<StereoAnalysis>> EngineLiveSound::stereoAnalysis(const std::string& path) const {
    return offMainThreadFor(path, [path] { return ChannelDSP::analyzeFile(path); });
}

std::vector<float> EngineLiveSound::spectrum() const { return engine_.spectrum(); }
bool EngineLiveSound::analyserOn() const { return engine_.rtaEnabled(); }

} // namespace qv
