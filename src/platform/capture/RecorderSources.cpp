/*
 * Turns what the directory reports into two sorted lists and keeps a selected id valid for each. A
 * change travels from the directory's thread through a queued call to scheduleRefresh(), then the
 * timer, then runScheduledRefresh(), which refreshes the lists and compares the selections before
 * and after. Selections are stored as ids and looked up on demand, so replacing a list leaves no
 * stale reference. captureTarget() asks the directory again instead of relying on the list.
 */
#include "platform/capture/RecorderSources.h"

#include <QCollator>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <set>

namespace qv::capture {

namespace {

class QtRefreshTimer final : public RefreshTimer {
public:
    QtRefreshTimer() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (fire_) fire_();
        });
    }
    // QTimer::start() restarts a running timer, so the newer delay and callback replace the
    // pending ones.
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        fire_ = std::move(fire);
        timer_.start(delay);
    }
    void cancel() override { timer_.stop(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

bool blank(const std::string& text) { return QString::fromStdString(text).trimmed().isEmpty(); }

// Locale-aware and case-insensitive, as the operator reads the list.
template <typename T> void sortByName(std::vector<T>& list) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Entries whose names compare equal keep the order the directory gave them.
    std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) {
        return collator.compare(QString::fromStdString(a.name), QString::fromStdString(b.name)) < 0;
    });
}

} // namespace

std::unique_ptr<RefreshTimer> makeQtRefreshTimer() { return std::make_unique<QtRefreshTimer>(); }

RecorderSources::CaptureSource RecorderSources::systemSource() {
    return {kSystemSourceId, "System Audio", "Everything playing on this computer, including Quorvales", std::nullopt,
            std::nullopt};
}

RecorderSources::RecorderSources(audiohw::CaptureDirectory& directory, std::unique_ptr<RefreshTimer> timer,
                                 QObject* parent)
    : QObject(parent), directory_(directory), timer_(timer ? std::move(timer) : makeQtRefreshTimer()) {
    observing_ = true;
    // The directory calls on its own thread; the refresh is scheduled on ours. The destructor removes
    // the listener (waiting for a call in progress) before the object goes.
    directory_.setChangeListener([self = QPointer<RecorderSources>(this)] {
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                // The call was queued, so observing may have stopped since; scheduleRefresh()
                // checks that again.
                if (self) self->scheduleRefresh();
            },
            Qt::QueuedConnection);
    });
}

// The listener goes first so that nothing new is scheduled, then the timer, whose callback holds a
// plain pointer to this object.
RecorderSources::~RecorderSources() {
    stopObserving();
    timer_->cancel();
}

void RecorderSources::stopObserving() {
    if (!observing_) return;
    observing_ = false;
    directory_.setChangeListener({});
}

void RecorderSources::setSelectedSourceID(const std::string& id) {
    if (id == selectedSourceID_) return;
    selectedSourceID_ = id;
    emit selectionChanged();
}

void RecorderSources::setSelectedDeviceID(const std::string& id) {
    if (id == selectedDeviceID_) return;
    selectedDeviceID_ = id;
    emit selectionChanged();
}

void RecorderSources::setSourceStatus(const std::string& status) {
    if (status == sourceStatus_) return;
    sourceStatus_ = status;
    emit sourceStatusChanged();
}

RecorderSources::CaptureSource RecorderSources::selectedSource() const {
    const auto it = std::find_if(captureSources_.begin(), captureSources_.end(),
                                 [&](const CaptureSource& s) { return s.id == selectedSourceID_; });
    return it != captureSources_.end() ? *it : systemSource();
}

std::optional<RecorderSources::InputDevice> RecorderSources::selectedDevice() const {
    const auto it = std::find_if(inputDevices_.begin(), inputDevices_.end(),
                                 [&](const InputDevice& d) { return d.id == selectedDeviceID_; });
    if (it == inputDevices_.end()) return std::nullopt;
    return *it;
}

// Without a process id the client must be set, so callers skip applications that have no client.
// Process 4312 gives "app-4312"; no process and client 57 give "app-client-57".
std::string RecorderSources::applicationId(const audiohw::CaptureApplication& app) {
    if (app.processId) return "app-" + std::to_string(*app.processId);
    return "app-client-" + std::to_string(*app.client);
}

void RecorderSources::refreshSources() {
    if (blocked()) return;
    std::string why;
    const auto playing = directory_.applications(&why);
    std::vector<CaptureSource> apps;
    if (playing) {
        // Streams a module made (loopbacks, tunnels) belong to no application.
        for (const auto& app : *playing)
            if (app.client && !blank(app.name))
                apps.push_back(
                    {applicationId(app), app.name, "Capture only this application", app.processId, app.stream});
        sortByName(apps);
    }
    std::vector<CaptureSource> list{systemSource()};
    // Two streams of one process share an id, and the list takes an id once: the first after
    // sorting stays.
    std::set<std::string> seen{kSystemSourceId};
    for (auto& app : apps)
        if (seen.insert(app.id).second) list.push_back(std::move(app));
    // Counted before the list is moved from; the system entry is not an application.
    const std::size_t count = list.size() - 1;

    // The comparison covers the stream too, so an application that merely changed its stream is
    // also announced.
    if (list != captureSources_) {
        captureSources_ = std::move(list);
        emit captureSourcesChanged();
    }
    // Runs once the new list is in place. If the directory gave no applications, only the system
    // source is left, so a selected application gives way to it.
    if (!playing || std::none_of(captureSources_.begin(), captureSources_.end(),
                                 [&](const CaptureSource& s) { return s.id == selectedSourceID_; }))
        setSelectedSourceID(kSystemSourceId);
    if (!playing)
        setSourceStatus("System Audio available · app list unavailable");
    else if (count == 0)
        setSourceStatus("System Audio available");
    else
        setSourceStatus("System Audio + " + std::to_string(count) + " application sources");
}

void RecorderSources::refreshInputDevices() {
    std::vector<InputDevice> list;
    for (const auto& input : directory_.inputDevices())
        list.push_back({input.uid, input.name});
    sortByName(list);
    if (list != inputDevices_) {
        inputDevices_ = std::move(list);
        emit inputDevicesChanged();
    }
    if (std::any_of(inputDevices_.begin(), inputDevices_.end(),
                    [&](const InputDevice& d) { return d.id == selectedDeviceID_; }))
        return;
    // Also makes the first choice when nothing was selected yet. front() is the first device by
    // name, and an empty id stands for no device.
    setSelectedDeviceID(inputDevices_.empty() ? std::string() : inputDevices_.front().id);
}

// A further report restarts the delay: changes at 0, 200 and 400 ms lead to one refresh at 750 ms.
void RecorderSources::scheduleRefresh() {
    if (!observing_ || blocked()) return;
    timer_->start(kRefreshDelay, [this] { runScheduledRefresh(); });
}

void RecorderSources::runScheduledRefresh() {
    // Copied first, because the refreshes below may move the selections.
    const std::string source = selectedSourceID_, device = selectedDeviceID_;
    refreshSources();
    refreshInputDevices();
    const bool applicationGone = source != selectedSourceID_ && source != kSystemSourceId;
    // An empty id before the refresh means that a first device was chosen, not that one was lost.
    // If both selections moved, the signal still goes out once.
    const bool deviceGone = !device.empty() && device != selectedDeviceID_;
    if (applicationGone || deviceGone) emit selectionFellBack();
}

std::optional<audiohw::CaptureTarget> RecorderSources::captureTarget(const CaptureSource& source) const {
    if (source.id == kSystemSourceId) return audiohw::CaptureTarget::systemMix();
    const auto playing = directory_.applications();
    if (!playing) return std::nullopt;
    // The application may have opened a new stream since the list was made: take its current one,
    // preferring the listed stream.
    std::optional<std::uint32_t> stream;
    for (const auto& app : *playing) {
        if (!app.client || applicationId(app) != source.id) continue;
        // The first matching stream is taken, and the listed one replaces it if it turns up later:
        // with 40 listed, streams 52 and 40 give 40, while 52 and 53 give 52.
        if (!stream || (source.stream && app.stream == *source.stream)) stream = app.stream;
    }
    if (!stream) return std::nullopt;
    return audiohw::CaptureTarget::application(*stream);
}

audiohw::CaptureTarget RecorderSources::captureTarget(const InputDevice& device) {
    return audiohw::CaptureTarget::inputDevice(device.id);
}

} // namespace qv::capture
