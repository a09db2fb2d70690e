#pragma once
// The recorder's model: what it captures (the system mix, one application or an input device), the
// format and folder of new takes, the operator's input gain, the meters, and the takes found in the
// output folder. One per open recorder window. The folder, gain and format are kept in the settings
// owner. Main thread; the only state read elsewhere is the linear gain in gainBox(), which capture
// threads read without a lock. Neither the output folder nor the take being written is touched on the
// main thread: the folder is made and listed on a thread of its own, and a take's file is made and
// written on its writer's.
#include <QObject>

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings/SettingKey.h"
#include "platform/capture/RecorderGainLinearBox.h"
#include "platform/capture/RecordingFormat.h"
#include "store/recorder/RecorderInputs.h"
#include "store/recorder/RecorderPhase.h"
#include "store/recorder/RecorderServices.h"
#include "store/recorder/RecorderTakes.h"

namespace qv {
class Settings;
}
namespace qv::capture {
class LevelMailbox;
class RecorderSources;
class SystemAudioCaptureWriter;
class TakeAudition;
} // namespace qv::capture

namespace qv::recorder {

using capture::RecorderGainLinearBox;
using capture::RecordingFormat;

class SystemAudioRecorder final : public QObject {
    Q_OBJECT

public:
    // The recorder's vocabulary, each in the header of its unit.
    using SourceMode = recorder::SourceMode;
    using CaptureSource = recorder::CaptureSource;
    using InputDevice = recorder::InputDevice;
    using RecordedTake = recorder::RecordedTake;
    using Phase = recorder::Phase;
    using Services = RecorderServices;
    using Clock = RecordedTake::Clock;
    using SteadyClock = std::chrono::steady_clock;

    static constexpr StringKey outputFolderKey{"QuorvalesRecorderOutputFolder"};
    /// The folder takes go to: the stored one, else "~/Music/Quorvales Recordings".
    static std::filesystem::path outputFolderIn(Settings& settings);
    static constexpr DoubleKey inputGainKey{"QuorvalesRecorderInputGainDB", 0, -24.0, 24.0};
    static constexpr StringKey formatKey{"QuorvalesRecorderFormat"};
    static constexpr float kMinGainDB = -24, kMaxGainDB = 24;
    static constexpr std::size_t kWaveformLength = 240;

    /// Reads the folder, gain and format from `settings` (which must outlive the recorder) and asks for
    /// the output folder to be made and its takes listed (reloadTakes()).
    explicit SystemAudioRecorder(Settings& settings, QObject* parent = nullptr);
    SystemAudioRecorder(Settings& settings, Services services, QObject* parent = nullptr);
    ~SystemAudioRecorder() override;

    const Phase& phase() const { return phase_; }
    /// A take is being started or finalized (recording itself does not count).
    bool isBusy() const { return phase_.kind == Phase::Kind::preparing || phase_.kind == Phase::Kind::finishing; }
    /// A take is under way: the folder and other take settings stay as they are.
    bool isTakeActive() const { return phase_.kind == Phase::Kind::recording || isBusy(); }

    double elapsed() const { return elapsed_; }
    const std::optional<std::filesystem::path>& recordingURL() const { return recordingURL_; }
    const std::vector<CaptureSource>& captureSources() const { return captureSources_; }
    const std::vector<InputDevice>& inputDevices() const { return inputDevices_; }
    const std::vector<RecordedTake>& takes() const { return takes_; }
    const std::filesystem::path& outputFolderURL() const { return outputFolder_; }
    SourceMode sourceMode() const { return sourceMode_; }
    RecordingFormat recordingFormat() const { return format_; }
    const std::string& selectedSourceID() const { return selectedSourceID_; }
    const std::string& selectedDeviceID() const { return selectedDeviceID_; }
    float levelL() const { return levelL_; }
    float levelR() const { return levelR_; }
    float peakL() const { return peakL_; }
    float peakR() const { return peakR_; }
    const std::vector<float>& waveformLevels() const { return waveformLevels_; }
    bool isClipping() const { return isClipping_; }
    const std::string& sourceStatus() const { return sourceStatus_; }
    const std::optional<std::string>& auditioningTakeID() const { return auditioningTakeID_; }
    float inputGainDB() const { return inputGainDB_; }
    /// Frames of the take under way (or of the last one) that the capture could not hand to the disk in
    /// time: a gap in the file.
    std::int64_t lostFrames() const { return lostFrames_; }

    /// The holder shared with every meter output and capture writer.
    const std::shared_ptr<RecorderGainLinearBox>& gainBox() const { return gainBox_; }

    /// Clamps to -24…+24 dB, publishes a change of more than 0.0001 dB, always stores the linear factor
    /// in gainBox(), and writes the setting when `persist`.
    void setInputGainDB(float dB, bool persist);
    /// Refused while a take is under way.
    void setOutputFolder(const std::filesystem::path& folder);
    /// Refused while a take is under way; remembered for the next sheet.
    void setRecordingFormat(RecordingFormat format);
    void setSourceMode(SourceMode mode);
    /// Relists the takes in the output folder off the main thread: takes() and takesChanged follow when
    /// the newest listing asked for is back.
    void reloadTakes();

    // Sources, monitoring, takes and audition. Each returns at once; the phase, the meters and the
    // signals below tell what came of it.
    /// The chosen entry of captureSources(); the system source when the id matches none.
    CaptureSource selectedSource() const;
    /// The chosen input device; none when the id is empty or matches none.
    std::optional<InputDevice> selectedDevice() const;
    /// Refused while a take is under way.
    void setSelectedSourceID(const std::string& id);
    void setSelectedDeviceID(const std::string& id);
    /// Relists the capturable applications (and the input devices).
    void refreshSources();
    void refreshInputDevices();
    /// Listens to the chosen source for the meters while no take runs.
    void prepareMonitoring();
    /// prepareMonitoring() unless the monitor already runs on the chosen source.
    void monitorSelection();
    void stopMonitoring();
    /// Starts a take of the chosen source named after `title`: the phase is preparing at once, and
    /// recording once the capture runs and the take file is made on the writer's thread (the audio that
    /// comes meanwhile is kept); failed, with the reason, when either cannot be or the disk does not
    /// answer within the bound. A stop or shutdown before then makes the start give up.
    void start(const std::string& title);
    /// Ends the take and returns at once: the phase is finishing while the writer completes the file on
    /// its thread, then ready (the take listed) or failed; monitoring resumes when `restartMonitoring`. A
    /// take whose source ended or whose file failed late keeps the audio it got, and the failed phase
    /// says so; so does a take whose disk did not answer within the bound, which ends with what the disk
    /// took. The phase names a gap the disk left (lostFrames()). A take recording on a disk that does not
    /// answer within the bound ends so by itself.
    void stop(bool restartMonitoring);
    /// Releases everything; the window is closing. A take under way is finalized, never lost: shutdown
    /// waits a moment for its file (half a second at most) and otherwise leaves the writer to complete it.
    void shutdown();
    /// Plays the take, or stops it when it is the one playing.
    void toggleAudition(const RecordedTake& take);

    /// One meter reading (levels 0…1, clipped after gain) at `now`: the clip state follows every
    /// reading; levels, decaying peaks and the history are published at most 30 times a second.
    void acceptLevels(float left, float right, bool clipped, SteadyClock::time_point now = SteadyClock::now());

signals:
    void phaseChanged();
    void takesChanged();
    void outputFolderChanged();
    void inputGainChanged();
    void recordingFormatChanged();
    void sourceModeChanged();
    void sourcesChanged();
    void selectionChanged();
    void metersChanged();
    void elapsedChanged();
    void lostFramesChanged();
    void sourceStatusChanged();
    void auditionChanged();

private:
    friend struct SystemAudioRecorderTestAccess; // tests set published fields directly
    struct LiveCapture;
    struct TakeListing;

    void loadSettings();
    void applyTakes(std::vector<RecordedTake> takes);
    void wireSources();
    void setPhase(Phase phase);
    void setSourceStatus(const std::string& status);
    void clearLevels();
    std::unique_ptr<LiveCapture> openCapture(const audiohw::CaptureTarget& target);
    void closeMonitor();
    bool startStreamMonitoring();
    void startDeviceMonitoring();
    std::optional<audiohw::CaptureTarget> streamTarget() const;
    std::string sourceEndedText() const;
    bool monitorFollowsSelection() const;
    void continueStart(std::uint64_t generation, const std::filesystem::path& url);
    void beginRecording(std::uint64_t generation);
    void abandonStart(const std::string& message);
    void failAndTearDown(const std::string& message);
    void finishTake(const std::string& failure, bool restartMonitoring);
    void watchTheDisk();
    void settleTake(const std::optional<std::filesystem::path>& file, const std::string& written, bool diskAnswered);
    void noteLostFrames(std::int64_t frames);
    void poll();

    Settings& settings_;
    Phase phase_;
    double elapsed_ = 0;
    std::optional<std::filesystem::path> recordingURL_;
    std::vector<CaptureSource> captureSources_;
    std::vector<InputDevice> inputDevices_;
    std::vector<RecordedTake> takes_;
    std::unique_ptr<TakeListing> listing_;
    std::filesystem::path outputFolder_;
    SourceMode sourceMode_ = SourceMode::system;
    RecordingFormat format_ = RecordingFormat::m4aAAC;
    std::string selectedSourceID_{kSystemSourceID};
    std::string selectedDeviceID_;
    float levelL_ = 0, levelR_ = 0, peakL_ = 0, peakR_ = 0;
    std::vector<float> waveformLevels_ = std::vector<float>(kWaveformLength, 0.0f);
    bool isClipping_ = false;
    std::string sourceStatus_ = "Loading available applications…";
    std::optional<std::string> auditioningTakeID_;
    float inputGainDB_ = 0;
    std::shared_ptr<RecorderGainLinearBox> gainBox_ = std::make_shared<RecorderGainLinearBox>();

    // The capture side. The directory outlives the lists that observe it.
    std::function<std::unique_ptr<audiohw::CaptureSource>(const audiohw::CaptureTarget&)> openSource_;
    std::unique_ptr<audiohw::CaptureDirectory> directory_;
    std::unique_ptr<capture::RecorderSources> sources_;
    std::unique_ptr<capture::TakeAudition> audition_;
    std::shared_ptr<capture::LevelMailbox> levels_;
    // Monitoring; a take is written from it, so it starts with the press of record rather than after a
    // new stream's start-up latency.
    std::unique_ptr<LiveCapture> monitor_;
    std::function<std::unique_ptr<capture::TakeFile>(const std::filesystem::path&, RecordingFormat, std::string*)>
        openTakeFile_;
    std::unique_ptr<capture::SystemAudioCaptureWriter> writer_; // the take under way, fed by monitor_
    /// A take being finished: how it was ended.
    struct Finishing {
        std::string failure;
        bool restartMonitoring = true;
    };
    std::optional<Finishing> finishing_;
    std::chrono::milliseconds diskAnswerBound_;
    QTimer diskWatch_; // while a take has a writer: how long its disk keeps it waiting
    std::int64_t lostFrames_ = 0;
    /// Counts starts, stops and shutdowns: a start, or a writer's report, that finds it moved on gives up.
    std::uint64_t generation_ = 0;
    std::optional<SteadyClock::time_point> startedAt_;
    SteadyClock::time_point lastMeterPublication_ = SteadyClock::time_point::min();
    SteadyClock::time_point clipHoldUntil_ = SteadyClock::time_point::min();
    QTimer pollTimer_;  // meters and the end of a capture, while one runs
    QTimer clockTimer_; // the running take's elapsed time
};

} // namespace qv::recorder
