// The recorder's capture side: its services, the source lists it mirrors, monitoring of the chosen
// source, the meters, and audition.
#include <algorithm>

#include "platform/capture/CaptureBackend.h"
#include "platform/capture/LevelMailbox.h"
#include "platform/capture/RecorderSources.h"
#include "platform/capture/SystemAudioCaptureWriter.h"
#include "platform/capture/TakeAudition.h"
#include "platform/capture/TakeFile.h"
#include "store/recorder/RecorderLiveCapture.h"
#include "store/recorder/RecorderTakeListing.h"

namespace qv::recorder {

namespace {

/// Levels, peaks and the history move at most this often; the clip state follows every reading.
constexpr std::chrono::microseconds kMeterInterval{33'333};
constexpr std::chrono::milliseconds kClipHold{850};
constexpr float kPeakDecay = 0.965f;
constexpr std::chrono::milliseconds kClockInterval{100};

/// Timer jitter must not halve the meter rate: a poll a little early still publishes.
constexpr auto kMeterSlack = std::chrono::milliseconds(3);

} // namespace

SystemAudioRecorder::SystemAudioRecorder(Settings& settings, QObject* parent)
    : SystemAudioRecorder(settings, Services{}, parent) {}

SystemAudioRecorder::SystemAudioRecorder(Settings& settings, Services services, QObject* parent)
    : QObject(parent), settings_(settings), captureSources_{systemSource()},
      openSource_(services.openSource ? std::move(services.openSource) : capture::openCaptureSource),
      directory_(services.directory ? std::move(services.directory) : capture::openCaptureDirectory()),
      levels_(std::make_shared<capture::LevelMailbox>()),
      openTakeFile_(services.openTakeFile ? std::move(services.openTakeFile) : capture::TakeFile::create),
      diskAnswerBound_(services.diskAnswerBound) {
    listing_ = std::make_unique<TakeListing>(*this, services.listTakes ? std::move(services.listTakes) : listTakes);
    loadSettings();
    sources_ = std::make_unique<capture::RecorderSources>(*directory_, std::move(services.refreshTimer));
    audition_ = std::make_unique<capture::TakeAudition>(std::move(services.auditionHardware));
    wireSources();
    pollTimer_.setTimerType(Qt::PreciseTimer);
    pollTimer_.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kMeterInterval));
    connect(&pollTimer_, &QTimer::timeout, this, &SystemAudioRecorder::poll);
    clockTimer_.setInterval(kClockInterval);
    connect(&clockTimer_, &QTimer::timeout, this, [this] {
        if (!startedAt_) return;
        elapsed_ = std::chrono::duration<double>(SteadyClock::now() - *startedAt_).count();
        emit elapsedChanged();
        if (writer_) noteLostFrames(writer_->lostFrames());
    });
    // Looked at five times a bound, a disk that does not answer is noticed within 1.2 bounds.
    diskWatch_.setInterval(std::max(diskAnswerBound_ / 5, std::chrono::milliseconds(1)));
    connect(&diskWatch_, &QTimer::timeout, this, &SystemAudioRecorder::watchTheDisk);
}

// A take still under way when the model goes keeps its audio: the source stops first, then the writer
// finalizes what it got on its own thread.
SystemAudioRecorder::~SystemAudioRecorder() {
    listing_.reset();
    sources_->stopObserving();
    clockTimer_.stop();
    pollTimer_.stop();
    diskWatch_.stop();
    monitor_.reset();
    writer_.reset();
}

void SystemAudioRecorder::wireSources() {
    sources_->setRefreshBlocked([this] { return isTakeActive(); });
    connect(sources_.get(), &capture::RecorderSources::captureSourcesChanged, this, [this] {
        captureSources_.clear();
        for (const auto& s : sources_->captureSources())
            captureSources_.push_back({s.id, s.name, s.detail, s.processID});
        emit sourcesChanged();
    });
    connect(sources_.get(), &capture::RecorderSources::inputDevicesChanged, this, [this] {
        inputDevices_.clear();
        for (const auto& d : sources_->inputDevices())
            inputDevices_.push_back({d.id, d.name});
        emit sourcesChanged();
    });
    connect(sources_.get(), &capture::RecorderSources::selectionChanged, this, [this] {
        selectedSourceID_ = sources_->selectedSourceID();
        selectedDeviceID_ = sources_->selectedDeviceID();
        emit selectionChanged();
    });
    connect(sources_.get(), &capture::RecorderSources::sourceStatusChanged, this, [this] {
        sourceStatus_ = sources_->sourceStatus();
        emit sourceStatusChanged();
    });
    // The monitored application or device went away: monitor what the selection fell back to.
    connect(sources_.get(), &capture::RecorderSources::selectionFellBack, this, [this] {
        if (sourceMode_ != SourceMode::system) prepareMonitoring();
    });
    connect(audition_.get(), &capture::TakeAudition::auditioningChanged, this, [this] {
        auditioningTakeID_ = audition_->auditioningTakeID();
        emit auditionChanged();
    });
}

SystemAudioRecorder::CaptureSource SystemAudioRecorder::selectedSource() const {
    const auto s = sources_->selectedSource();
    return {s.id, s.name, s.detail, s.processID};
}

std::optional<SystemAudioRecorder::InputDevice> SystemAudioRecorder::selectedDevice() const {
    const auto d = sources_->selectedDevice();
    if (!d) return std::nullopt;
    return InputDevice{d->id, d->name};
}

void SystemAudioRecorder::setSelectedSourceID(const std::string& id) {
    if (isTakeActive()) return;
    sources_->setSelectedSourceID(id);
}

void SystemAudioRecorder::setSelectedDeviceID(const std::string& id) {
    if (isTakeActive()) return;
    sources_->setSelectedDeviceID(id);
}

void SystemAudioRecorder::refreshSources() {
    sources_->refreshSources(); // refused by the lists themselves while a take is under way
    refreshInputDevices();
}

void SystemAudioRecorder::refreshInputDevices() {
    if (isTakeActive()) return;
    sources_->refreshInputDevices();
}

void SystemAudioRecorder::setSourceStatus(const std::string& status) { sources_->setSourceStatus(status); }

void SystemAudioRecorder::clearLevels() {
    levelL_ = levelR_ = 0;
    isClipping_ = false;
    levels_->take(); // what the last capture left is not shown later
    emit metersChanged();
}

std::unique_ptr<SystemAudioRecorder::LiveCapture> SystemAudioRecorder::openCapture(const audiohw::CaptureTarget& target) {
    auto capture = std::make_unique<LiveCapture>(target, openSource_(target), gainBox_, levels_);
    pollTimer_.start();
    return capture;
}

// What the system or application mode captures now: none when the chosen application no longer plays
// (never the whole mix in its place).
std::optional<audiohw::CaptureTarget> SystemAudioRecorder::streamTarget() const {
    if (sourceMode_ != SourceMode::application || selectedSourceID_ == kSystemSourceID)
        return audiohw::CaptureTarget::systemMix();
    return sources_->captureTarget(sources_->selectedSource());
}

// The monitor runs, on what the mode and selection ask for now.
bool SystemAudioRecorder::monitorFollowsSelection() const {
    if (!monitor_ || !monitor_->usable()) return false;
    if (sourceMode_ == SourceMode::device) {
        const auto device = selectedDevice();
        return device && monitor_->target == audiohw::CaptureTarget::inputDevice(device->id);
    }
    const auto target = streamTarget();
    return target && monitor_->target == *target;
}

std::string SystemAudioRecorder::sourceEndedText() const {
    const std::string why = monitor_ ? monitor_->source->error() : std::string();
    return (sourceMode_ == SourceMode::device ? "Input device unavailable · " : "Source unavailable · ") + why;
}

void SystemAudioRecorder::prepareMonitoring() {
    if (isTakeActive()) return;
    closeMonitor();
    clearLevels();
    if (sourceMode_ == SourceMode::device)
        startDeviceMonitoring();
    else
        startStreamMonitoring();
}

void SystemAudioRecorder::monitorSelection() {
    if (!monitorFollowsSelection()) prepareMonitoring();
}

void SystemAudioRecorder::stopMonitoring() {
    // A take is written from the monitor: it stays open until the take ends.
    if (writer_) return;
    closeMonitor();
}

void SystemAudioRecorder::closeMonitor() {
    monitor_.reset();
    pollTimer_.stop();
}

// False, with the reason in the status line, when nothing could be monitored.
bool SystemAudioRecorder::startStreamMonitoring() {
    auto target = streamTarget();
    if (!target && !isTakeActive()) {
        // The application no longer plays: the picker falls back where the operator sees it, rather than
        // the whole mix being monitored under the application's name.
        sources_->refreshSources();
        target = streamTarget();
    }
    const CaptureSource chosen = selectedSource();
    if (!target) {
        setSourceStatus("Source unavailable · " + chosen.name + " is no longer playing");
        return false;
    }
    auto capture = openCapture(*target);
    if (!capture->source->start(*capture)) {
        setSourceStatus("Source unavailable · " + capture->source->error());
        closeMonitor();
        return false;
    }
    monitor_ = std::move(capture);
    setSourceStatus(sourceMode_ == SourceMode::application ? "Monitoring " + chosen.name : "Monitoring System Audio");
    return true;
}

void SystemAudioRecorder::startDeviceMonitoring() {
    const auto device = selectedDevice();
    if (!device) {
        setSourceStatus("No audio input device selected");
        return;
    }
    auto capture = openCapture(audiohw::CaptureTarget::inputDevice(device->id));
    if (!capture->source->start(*capture)) {
        setSourceStatus("Input device unavailable · " + capture->source->error());
        closeMonitor();
        return;
    }
    monitor_ = std::move(capture);
    setSourceStatus("Monitoring " + device->name);
}

void SystemAudioRecorder::acceptLevels(float left, float right, bool clipped, SteadyClock::time_point now) {
    const bool wasClipping = isClipping_;
    if (clipped) {
        clipHoldUntil_ = now + kClipHold;
        isClipping_ = true;
    } else if (now >= clipHoldUntil_) {
        isClipping_ = false;
    }
    if (lastMeterPublication_ != SteadyClock::time_point::min() &&
        now - lastMeterPublication_ < kMeterInterval - kMeterSlack) {
        if (isClipping_ != wasClipping) emit metersChanged();
        return;
    }
    lastMeterPublication_ = now;
    levelL_ = std::clamp(left, 0.0f, 1.0f);
    levelR_ = std::clamp(right, 0.0f, 1.0f);
    peakL_ = std::max(levelL_, peakL_ * kPeakDecay);
    peakR_ = std::max(levelR_, peakR_ * kPeakDecay);
    std::rotate(waveformLevels_.begin(), waveformLevels_.begin() + 1, waveformLevels_.end());
    waveformLevels_.back() = std::max(levelL_, levelR_);
    emit metersChanged();
}

// On the meter interval while a capture runs: the readings since the last poll, and a capture that
// ended by itself (the server went away, the application or device is gone).
void SystemAudioRecorder::poll() {
    if (auto reading = levels_->take()) acceptLevels(reading->levelL, reading->levelR, reading->clipped);
    if (!monitor_ || !monitor_->hasEnded()) return;
    if (phase_.kind == Phase::Kind::recording) {
        failAndTearDown(sourceEndedText());
    } else if (!writer_) {
        const std::string text = sourceEndedText();
        closeMonitor();
        setSourceStatus(text);
        clearLevels();
    }
}

void SystemAudioRecorder::toggleAudition(const RecordedTake& take) { audition_->toggle(take.id, take.url); }

} // namespace qv::recorder
