// The take lifecycle: start, stop, a take that fails, and shutdown. A state machine on the main thread;
// the generation moves at every start, stop and shutdown, so a start or a writer's report that arrives
// after the recorder moved on gives up. A take is written from the monitoring capture (a new stream
// would start late) and never loses audio it got: a failed stop of the capture, a source that ends by
// itself and a late write failure all finalize what was written. The main thread never waits on the
// disk: the writer makes the file and completes it on its thread and says so, and a disk that keeps it
// waiting for the bound fails the start, or ends the take with what it took.
#include <QMetaObject>

#include <algorithm>
#include <cstdio>

#include "platform/capture/LevelMailbox.h"
#include "platform/capture/RecorderSources.h"
#include "platform/capture/SystemAudioCaptureWriter.h"
#include "platform/capture/TakeAudition.h"
#include "platform/capture/TakeFile.h"
#include "store/recorder/RecorderLiveCapture.h"

namespace qv::recorder {

using capture::SystemAudioCaptureWriter;

namespace {

/// The longest shutdown() waits for a take's file (no longer than the disk bound) before leaving it to its
/// writer.
constexpr std::chrono::milliseconds kShutdownWait{500};

std::string keptText(const std::string& failure) { return failure + " · the audio recorded until then is kept"; }

constexpr const char* kEndsWithWhatWasWritten = "the take ends with what was written";
constexpr const char* kNothingRecorded = "nothing was recorded";

/// The end of a take whose disk kept its writer waiting for `bound`; `outcome` says what came of it.
std::string diskSilentText(std::chrono::milliseconds bound, const char* outcome) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", double(bound.count()) / 1000.0);
    return std::string("The disk did not answer for ") + seconds + " s · " + outcome;
}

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
    noteLostFrames(0);
    levelL_ = levelR_ = peakL_ = peakR_ = 0;
    isClipping_ = false;
    lastMeterPublication_ = clipHoldUntil_ = SteadyClock::time_point::min();
    emit metersChanged();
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
    // The folder and the file are made on the writer's thread, however long the disk takes.
    writer_ = SystemAudioCaptureWriter::create(
        [folder = outputFolder_, url, format = format_, open = openTakeFile_](std::string* error) {
            std::error_code ec;
            std::filesystem::create_directories(folder, ec); // a folder that cannot be made takes no file
            return open(url, format, error);
        },
        gainBox_);
    writer_->setMeter(levels_);
    // Writer thread: the file could not be made, or failed (a full disk…). The main thread ends the take
    // if it is this one.
    writer_->setFailureHandler([this, generation](const std::string& message) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, message] {
                if (generation != generation_) return;
                if (phase_.kind == Phase::Kind::preparing)
                    abandonStart(message);
                else if (phase_.kind == Phase::Kind::recording)
                    failAndTearDown(message);
            },
            Qt::QueuedConnection);
    });
    writer_->setOpenedHandler([this, generation](const std::filesystem::path&) {
        QMetaObject::invokeMethod(
            this, [this, generation] { beginRecording(generation); }, Qt::QueuedConnection);
    });
    // The audio goes to the take from now on; it waits in the writer's ring while the file is made.
    monitor_->meter.setRecordingWriter(writer_.get());
    startedAt_ = SteadyClock::now();
    diskWatch_.start();
}

// The take's file is made: the take records.
void SystemAudioRecorder::beginRecording(std::uint64_t generation) {
    if (generation != generation_ || phase_.kind != Phase::Kind::preparing) return;
    setPhase({Phase::Kind::recording, {}});
    clockTimer_.start();
}

// A take whose file could not be made, or whose disk did not answer while it was made, never began: its
// writer is cancelled (a file made later is removed), the phase fails with `message` and monitoring goes
// on.
void SystemAudioRecorder::abandonStart(const std::string& message) {
    ++generation_;
    if (monitor_) monitor_->meter.setRecordingWriter(nullptr);
    if (writer_) writer_->cancel();
    finishing_ = Finishing{message, true};
    settleTake(std::nullopt, message, true);
}

void SystemAudioRecorder::stop(bool restartMonitoring) {
    if (phase_.kind != Phase::Kind::recording && phase_.kind != Phase::Kind::preparing) return;
    finishTake(writer_ && monitor_ && monitor_->hasEnded() ? sourceEndedText() : std::string(), restartMonitoring);
}

void SystemAudioRecorder::failAndTearDown(const std::string& message) { finishTake(message, true); }

std::string lostAudioText(std::int64_t frames) {
    const double seconds = std::max(0.1, double(frames) / capture::kRecordingSampleRate);
    char text[64];
    std::snprintf(text, sizeof text, "Disk too slow: %.1f s lost", seconds);
    return text;
}

void SystemAudioRecorder::noteLostFrames(std::int64_t frames) {
    if (frames == lostFrames_) return;
    lostFrames_ = frames;
    emit lostFramesChanged();
}

// Ends the take under way, keeping what it wrote: the frames stop going to the writer, which then
// completes its file on its own thread while the phase is finishing. With a `failure` the phase fails,
// saying whether audio was kept; otherwise a take with audio is ready. Monitoring goes on where it still
// runs.
void SystemAudioRecorder::finishTake(const std::string& failure, bool restartMonitoring) {
    const std::uint64_t generation = ++generation_;
    setPhase({Phase::Kind::finishing, {}});
    clockTimer_.stop();
    finishing_ = Finishing{failure, restartMonitoring};
    if (!writer_) {
        settleTake(std::nullopt, {}, true);
        return;
    }
    if (monitor_) monitor_->meter.setRecordingWriter(nullptr); // no callback uses the writer after this
    noteLostFrames(writer_->lostFrames());
    // Writer thread: the file is complete (or failed). The main thread settles the take if it is this one.
    writer_->finish([this, generation](const SystemAudioCaptureWriter::Result& result) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, result] {
                if (generation != generation_ || !finishing_) return;
                noteLostFrames(result.lostFrames);
                settleTake(result.file, result.error, true);
            },
            Qt::QueuedConnection);
    });
    diskWatch_.start();
}

// While a take has a writer: a disk that has kept it waiting for the bound does not answer. A start
// fails; a take recording or finishing ends with what the disk took, and its writer is left to finish by
// itself.
void SystemAudioRecorder::watchTheDisk() {
    if (!writer_) {
        diskWatch_.stop();
        return;
    }
    if (writer_->diskWait() < diskAnswerBound_) return;
    if (phase_.kind == Phase::Kind::preparing) {
        abandonStart(diskSilentText(diskAnswerBound_, kNothingRecorded));
        return;
    }
    if (phase_.kind == Phase::Kind::recording) finishTake({}, true); // no frame goes to the writer any more
    noteLostFrames(writer_->lostFrames());
    settleTake(writer_->outputURL(), diskSilentText(diskAnswerBound_, kEndsWithWhatWasWritten), false);
}

// The take is over: the writer goes (a thread the disk still holds is let go), the phase tells what came
// of it (the gap included), the takes are listed (off the main thread) and monitoring resumes where it
// should. `written` is the writer's own word on its file, or, when the disk did not answer, what the
// take ends with.
void SystemAudioRecorder::settleTake(const std::optional<std::filesystem::path>& file, const std::string& written,
                                     bool diskAnswered) {
    diskWatch_.stop();
    const bool wasStarted = writer_ != nullptr;
    writer_.reset();
    const Finishing how = finishing_.value_or(Finishing{});
    finishing_.reset();
    std::string error = how.failure.empty() || !diskAnswered ? written : how.failure;
    if (!wasStarted && error.empty()) error = kNoWriterMessage;
    if (file) {
        recordingURL_ = file;
        reloadTakes(); // on a disk that does not answer, the list comes once it does
    }
    startedAt_.reset();
    levelL_ = levelR_ = 0;
    isClipping_ = false;
    emit metersChanged();
    if (error.empty()) {
        setPhase({Phase::Kind::ready, {}});
    } else {
        if (file && diskAnswered) error = keptText(error);
        if (lostFrames_ > 0) error += " · " + lostAudioText(lostFrames_);
        setPhase({Phase::Kind::failed, error});
    }
    if (!how.restartMonitoring)
        closeMonitor();
    else
        monitorSelection();
}

void SystemAudioRecorder::shutdown() {
    sources_->stopObserving();
    if (phase_.kind == Phase::Kind::recording || phase_.kind == Phase::Kind::preparing) {
        stop(false);
    } else if (!finishing_) {
        ++generation_;
        clockTimer_.stop();
        startedAt_.reset();
        clearLevels();
    }
    if (finishing_) {
        finishing_->restartMonitoring = false;
        // The take's file is waited for a moment; a disk that takes longer is left to its writer.
        const auto wait = std::min(diskAnswerBound_, kShutdownWait);
        if (const auto result = writer_ ? writer_->finish(wait) : std::nullopt) {
            noteLostFrames(result->lostFrames);
            settleTake(result->file, result->error, true);
        } else if (writer_) {
            noteLostFrames(writer_->lostFrames());
            settleTake(writer_->outputURL(), diskSilentText(wait, kEndsWithWhatWasWritten), false);
        }
    }
    audition_->stop();
    closeMonitor();
}

} // namespace qv::recorder
