// The take lifecycle: start, stop, a take that fails, and shutdown. A state machine on the main thread;
// the generation moves at every start, stop and shutdown, so a start or a writer's report that arrives
// after the recorder moved on gives up. A take is written from the monitoring capture (a new stream
// would start late) and never loses audio it got: a failed stop of the capture, a source that ends by
// itself and a late write failure all finalize what was written.
#include <QMetaObject>

#include "platform/capture/LevelMailbox.h"
#include "platform/capture/RecorderSources.h"
#include "platform/capture/SystemAudioCaptureWriter.h"
#include "platform/capture/TakeAudition.h"
#include "recorder/RecorderLiveCapture.h"

namespace qv::recorder {

using capture::SystemAudioCaptureWriter;

namespace {

std::string keptText(const std::string& failure) { return failure + " · the audio recorded until then is kept"; }

} // namespace

void SystemAudioRecorder::setPhase(Phase phase) {
    if (phase == phase_) return;
    phase_ = std::move(phase);
    emit phaseChanged();
}

void SystemAudioRecorder::start(const std::string& title) {
    if (isTakeActive()) return;
    const std::uint64_t generation = ++generation_;
    setPhase({Phase::Kind::preparing, {}});
    elapsed_ = 0;
    emit elapsedChanged();
    recordingURL_.reset();
    levelL_ = levelR_ = peakL_ = peakR_ = 0;
    isClipping_ = false;
    lastMeterPublication_ = clipHoldUntil_ = SteadyClock::time_point::min();
    emit metersChanged();
    ensureOutputFolder();
    const auto url = uniqueCaptureURL(outputFolder_, title, format_);
    // The capture opens from the event loop, so the window shows the preparing phase first.
    QMetaObject::invokeMethod(
        this, [this, generation, url] { continueStart(generation, url); }, Qt::QueuedConnection);
}

void SystemAudioRecorder::continueStart(std::uint64_t generation, const std::filesystem::path& url) {
    // A stop or shutdown ran in between: this start gives up.
    if (generation != generation_ || phase_.kind != Phase::Kind::preparing) return;
    if (sourceMode_ == SourceMode::device) {
        if (!selectedDevice()) {
            setPhase({Phase::Kind::failed, kNoInputMessage});
            return;
        }
        if (!monitorFollowsSelection()) {
            setPhase({Phase::Kind::failed, kDeviceNotRunningMessage});
            return;
        }
    } else {
        const auto target = streamTarget();
        if (!target) {
            // Never the whole mix while the take names the application.
            failAndTearDown("Source unavailable · " + selectedSource().name + " is no longer playing");
            return;
        }
        if (!monitorFollowsSelection()) {
            closeMonitor();
            if (!startStreamMonitoring()) {
                failAndTearDown(sourceStatus_);
                return;
            }
        }
    }
    std::string error;
    writer_ = SystemAudioCaptureWriter::create(url, format_, gainBox_, &error);
    if (!writer_) {
        failAndTearDown(error);
        return;
    }
    writer_->setMeter(levels_);
    // Writer thread: the file failed (a full disk…). The main thread ends the take if it is this one.
    writer_->setFailureHandler([this, generation](const std::string& message) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, message] {
                if (generation == generation_ && phase_.kind == Phase::Kind::recording) failAndTearDown(message);
            },
            Qt::QueuedConnection);
    });
    monitor_->meter.setRecordingWriter(writer_.get());
    startedAt_ = SteadyClock::now();
    setPhase({Phase::Kind::recording, {}});
    clockTimer_.start();
}

void SystemAudioRecorder::stop(bool restartMonitoring) {
    if (phase_.kind != Phase::Kind::recording && phase_.kind != Phase::Kind::preparing) return;
    finishTake(writer_ && monitor_ && monitor_->hasEnded() ? sourceEndedText() : std::string(), restartMonitoring);
}

void SystemAudioRecorder::failAndTearDown(const std::string& message) { finishTake(message, true); }

// Ends the take under way, keeping what it wrote: the frames stop going to the writer, which then
// finalizes its file. With a `failure` the phase fails, saying whether audio was kept; otherwise a take
// with audio is ready. Monitoring goes on where it still runs.
void SystemAudioRecorder::finishTake(const std::string& failure, bool restartMonitoring) {
    ++generation_;
    const bool wasStarted = writer_ != nullptr;
    setPhase({Phase::Kind::finishing, {}});
    clockTimer_.stop();
    std::string written;
    const auto file = releaseTake(&written);
    std::string error = failure.empty() ? written : failure;
    if (!wasStarted && error.empty()) error = kNoWriterMessage;
    if (file) {
        recordingURL_ = file;
        reloadTakes();
    }
    startedAt_.reset();
    levelL_ = levelR_ = 0;
    isClipping_ = false;
    emit metersChanged();
    if (error.empty())
        setPhase({Phase::Kind::ready, {}});
    else
        setPhase({Phase::Kind::failed, file ? keptText(error) : error});
    if (!restartMonitoring)
        closeMonitor();
    else
        monitorSelection();
}

// Detaches the writer from the capture and finalizes it: the file when it holds audio, and the writer's
// own failure in `error`.
std::optional<std::filesystem::path> SystemAudioRecorder::releaseTake(std::string* error) {
    if (!writer_) return std::nullopt;
    if (monitor_) monitor_->meter.setRecordingWriter(nullptr); // no callback uses the writer after this
    auto result = writer_->finish();
    writer_.reset();
    if (error) *error = result.error;
    return result.file;
}

void SystemAudioRecorder::shutdown() {
    sources_->stopObserving();
    if (phase_.kind == Phase::Kind::recording || phase_.kind == Phase::Kind::preparing) {
        stop(false);
    } else {
        ++generation_;
        clockTimer_.stop();
        releaseTake(nullptr);
        startedAt_.reset();
        clearLevels();
    }
    audition_->stop();
    closeMonitor();
}

} // namespace qv::recorder
