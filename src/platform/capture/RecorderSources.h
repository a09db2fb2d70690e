#pragma once
// The recorder's two pick lists: what to capture (the system mix, then the applications that play) and
// the input devices, with the selections kept valid against them. The lists follow the sound server by
// themselves: every change it reports schedules one refresh kRefreshDelay after the last change of a
// burst; when that refresh finds the selected application or device gone, the selection falls back
// (the system mix, the first device) and selectionFellBack() tells the recorder to monitor anew.
// Main thread; no widgets.
#include "platform/audio_hw/CaptureDirectory.h"
#include "platform/audio_hw/CaptureSource.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::capture {

/// A restartable single-shot timer, so tests can run the refresh delay by hand.
class RefreshTimer {
public:
    virtual ~RefreshTimer() = default;
    /// Main thread. Runs `fire` on the main thread after `delay`, replacing a pending run.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    /// Main thread. Drops a pending run.
    virtual void cancel() = 0;
};

/// The event loop's own timer.
std::unique_ptr<RefreshTimer> makeQtRefreshTimer();

class RecorderSources : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRefreshDelay{350};
    static constexpr const char* kSystemSourceId = "system-mix";

    /// One entry of the capture list.
    struct CaptureSource {
        std::string id;     // "system-mix", or "app-" + process id ("app-client-" + client index without one)
        std::string name;   // display name
        std::string detail; // one line
        std::optional<std::int32_t> processID;
        std::optional<std::uint32_t> stream; // the application's playback stream when listed
        bool operator==(const CaptureSource&) const = default;
    };
    struct InputDevice {
        std::string id;   // the device's uid
        std::string name; // its description
        bool operator==(const InputDevice&) const = default;
    };

    /// The built-in source that heads the list: the whole mix of the default output.
    static CaptureSource systemSource();

    /// Starts observing `directory` (which must outlive this) at once; `timer` defaults to the event
    /// loop's. The lists hold only the system source until the first refresh.
    explicit RecorderSources(audiohw::CaptureDirectory& directory, std::unique_ptr<RefreshTimer> timer = nullptr,
                             QObject* parent = nullptr);
    ~RecorderSources() override;

    const std::vector<CaptureSource>& captureSources() const { return captureSources_; }
    const std::vector<InputDevice>& inputDevices() const { return inputDevices_; }
    const std::string& selectedSourceID() const { return selectedSourceID_; }
    const std::string& selectedDeviceID() const { return selectedDeviceID_; }
    /// Any text; selectedSource() and selectedDevice() read an unknown one as none.
    void setSelectedSourceID(const std::string& id);
    void setSelectedDeviceID(const std::string& id);

    /// The first entry with selectedSourceID(), else the system source.
    CaptureSource selectedSource() const;
    /// The first device with selectedDeviceID(); none for an empty or unknown id.
    std::optional<InputDevice> selectedDevice() const;

    /// The one-line status the refresh writes ("System Audio + 2 application sources"…); monitoring
    /// writes its own lines over it, and the latest wins.
    const std::string& sourceStatus() const { return sourceStatus_; }
    void setSourceStatus(const std::string& status);

    /// Refreshes refuse to run while `blocked` says a take is under way (recording, starting or
    /// finishing); a refresh already scheduled is then left alone.
    void setRefreshBlocked(std::function<bool()> blocked) { blocked_ = std::move(blocked); }

    /// Rebuilds captureSources() from the playing applications and repairs the selection.
    void refreshSources();
    /// Rebuilds inputDevices() and repairs the selection.
    void refreshInputDevices();
    /// Stops following the server (the recorder's shutdown); a scheduled refresh still runs.
    void stopObserving();

    /// What to capture for `source` now: the system mix, or the application's current playback stream.
    /// None when the application no longer plays: a capture must then not start (nor fall back to the
    /// whole mix while it names the application).
    std::optional<audiohw::CaptureTarget> captureTarget(const CaptureSource& source) const;
    static audiohw::CaptureTarget captureTarget(const InputDevice& device);

signals:
    void captureSourcesChanged();
    void inputDevicesChanged();
    void selectionChanged();
    void sourceStatusChanged();
    /// A scheduled refresh found the selected application or device gone and moved the selection.
    void selectionFellBack();

private:
    void scheduleRefresh();
    void runScheduledRefresh();
    bool blocked() const { return blocked_ && blocked_(); }
    static std::string applicationId(const audiohw::CaptureApplication& app);

    audiohw::CaptureDirectory& directory_;
    std::unique_ptr<RefreshTimer> timer_;
    std::function<bool()> blocked_;
    bool observing_ = false;

    std::vector<CaptureSource> captureSources_{systemSource()};
    std::vector<InputDevice> inputDevices_;
    std::string selectedSourceID_ = kSystemSourceId;
    std::string selectedDeviceID_;
    std::string sourceStatus_ = "Loading available applications…";
};

} // namespace qv::capture
