#pragma once
// The recorder's model: what it captures (the system mix, one application or an input device), the
// format and folder of new takes, the operator's input gain, the meters, and the takes found in the
// output folder. One per open recorder sheet. The folder, gain and format are kept in the settings
// owner. Main thread; the only state read elsewhere is the linear gain in gainBox(), which capture
// threads read without a lock.
#include <QObject>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings/SettingKey.h"
#include "platform/capture/RecorderGainLinearBox.h"
#include "platform/capture/RecordingFormat.h"

namespace qv {
class Settings;
}

namespace qv::recorder {

using capture::RecorderGainLinearBox;
using capture::RecordingFormat;

class SystemAudioRecorder final : public QObject {
    Q_OBJECT

public:
    using Clock = std::chrono::system_clock;

    enum class SourceMode { system, application, device };

    /// One entry of the source list: the system mix or one application.
    struct CaptureSource {
        std::string id;
        std::string name;
        std::string detail;
        std::optional<std::int32_t> processID;
        friend bool operator==(const CaptureSource&, const CaptureSource&) = default;
    };

    struct InputDevice {
        std::string id;
        std::string name;
        friend bool operator==(const InputDevice&, const InputDevice&) = default;
    };

    /// One audio file in the output folder; `createdAt` is Clock::time_point::min() when the file system
    /// gives no creation date.
    struct RecordedTake {
        std::string id; // the path
        std::filesystem::path url;
        Clock::time_point createdAt = Clock::time_point::min();
        std::int64_t bytes = 0;
        friend bool operator==(const RecordedTake&, const RecordedTake&) = default;
    };

    struct Phase {
        enum class Kind { failed, idle, preparing, recording, finishing, ready };
        Kind kind = Kind::idle;
        std::string message; // the operator's text of a failed phase
        friend bool operator==(const Phase&, const Phase&) = default;
    };

    static constexpr StringKey outputFolderKey{"QuorvalesRecorderOutputFolder"};
    static constexpr DoubleKey inputGainKey{"QuorvalesRecorderInputGainDB", 0, -24.0, 24.0};
    static constexpr StringKey formatKey{"QuorvalesRecorderFormat"};
    static constexpr float kMinGainDB = -24, kMaxGainDB = 24;
    static constexpr std::size_t kWaveformLength = 240;
    static constexpr std::string_view kSystemSourceID = "system-mix";

    /// The built-in source of the whole system mix; always first in captureSources().
    static CaptureSource systemSource();
    static std::string_view displayText(SourceMode mode);

    /// Reads the folder, gain and format from `settings` (which must outlive the recorder), creates the
    /// output folder and lists its takes.
    explicit SystemAudioRecorder(Settings& settings, QObject* parent = nullptr);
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
    /// Relists the takes in the output folder, newest first.
    void reloadTakes();

    /// The take file for `title` started at `localTime` ("yyyyMMdd-HHmmss" of it): the title trimmed,
    /// stripped to ASCII letters, digits, spaces, underscores and hyphens, spaces made hyphens
    /// ("Quorvales-Recording" when nothing is left), then "-", the time stamp and the extension. Two
    /// takes in one second share this name; the writer adds a counter rather than replace a file.
    static std::filesystem::path uniqueCaptureURL(const std::filesystem::path& folder, std::string_view title,
                                                  RecordingFormat format, const std::tm& localTime);
    static std::filesystem::path uniqueCaptureURL(const std::filesystem::path& folder, std::string_view title,
                                                  RecordingFormat format);

    /// Orders takes newest first; takes without a creation date last.
    static void sortNewestFirst(std::vector<RecordedTake>& takes);

    // Sources, monitoring, takes and audition. Each returns at once; the phase, the meters and the
    // signals below tell what came of it.
    void setSelectedSourceID(const std::string& id);
    void setSelectedDeviceID(const std::string& id);
    /// Relists the capturable applications (and the input devices).
    void refreshSources();
    void refreshInputDevices();
    /// Listens to the chosen source for the meters while no take runs.
    void prepareMonitoring();
    void stopMonitoring();
    /// Starts a take of the chosen source named after `title`.
    void start(const std::string& title);
    /// Finalizes the take and lists it; monitoring resumes when `restartMonitoring`.
    void stop(bool restartMonitoring);
    /// Releases everything; the window is closing. A take under way is finalized, never lost.
    void shutdown();
    /// Plays the take, or stops it when it is the one playing.
    void toggleAudition(const RecordedTake& take);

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
    void sourceStatusChanged();
    void auditionChanged();

private:
    friend struct SystemAudioRecorderTestAccess; // tests set published fields directly
    void ensureOutputFolder();

    Settings& settings_;
    Phase phase_;
    double elapsed_ = 0;
    std::optional<std::filesystem::path> recordingURL_;
    std::vector<CaptureSource> captureSources_;
    std::vector<InputDevice> inputDevices_;
    std::vector<RecordedTake> takes_;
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
};

} // namespace qv::recorder
