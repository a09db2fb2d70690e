#pragma once
// Writes one take. The capture side only copies frames (48 kHz stereo float, interleaved) into a
// lock-free ring and counts the frames that do not fit (the disk fell behind: a gap in the take); the
// writer's own thread drains the ring, applies the operator's gain (smoothed, so a change reaches the
// file over a few blocks rather than as a step), meters what it writes and appends it to the take file
// (TakeFile: 24-bit WAV or AIFF whose header is current after every block, or AAC in an M4A indexed every
// second); either way a process killed mid-take leaves a readable file.
//
// The take file is created new, under a counter when its name is taken ("…-2.wav"): a writer never
// opens, replaces or removes a file it did not make. A take that got no audio, or a cancelled one,
// leaves no file; a take that failed late keeps everything written before the failure.
//
// Nobody waits on the disk without a bound: the file can be made on the writer's thread (frames wait in
// the ring meanwhile), finish() returns at once and the writer's thread completes the file and hands
// over how the take ended; finish(bound) waits at most that long, and diskWait() tells how long the
// disk has kept the writer waiting. A writer let go of finishes its take on its own thread, however long
// its disk takes, and nothing waits for that.
//
// Threads: push() and lostFrames() on the capture thread (never block or allocate); diskWait() and
// outputURL() on any thread; everything else on one other thread (the recorder's main thread). The
// handlers are called on the writer's thread (or at once by a setter called after their event), never
// after the writer is destroyed, and must not call the writer.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/capture/LevelMailbox.h"
#include "platform/capture/RecorderGainLinearBox.h"
#include "platform/capture/RecordingFormat.h"

namespace qv {
class SerialQueue;
}

namespace qv::capture {

class TakeFile;

/// One captured frame, left then right: the ring's element, so a full ring never splits a frame.
struct StereoFrame {
    float left = 0, right = 0;
};
static_assert(sizeof(StereoFrame) == 2 * sizeof(float));

class SystemAudioCaptureWriter {
public:
    /// Frames the ring holds: four seconds, enough to ride out a slow disk or a busy encoder.
    static constexpr std::size_t kDefaultRingFrames = 4 * kRecordingSampleRate;
    /// Frames drained, metered, scaled and written per step; the gain moves once per step.
    static constexpr std::size_t kBlockFrames = 1024;

    static constexpr const char* kNoAudioMessage = "No system audio reached the recorder.";
    static constexpr const char* kFinishedMessage = "The recording could not be finalized.";

    /// How a take ended: the file when it holds audio (kept even when `error` says the take failed),
    /// the operator's text of a failure, and the frames the capture lost because the ring was full.
    struct Result {
        std::optional<std::filesystem::path> file;
        std::string error;
        std::int64_t lostFrames = 0;
        bool ok() const { return file.has_value() && error.empty(); }
    };
    using Completion = std::function<void(const Result&)>;
    /// Makes the take file, waiting on the disk as long as it takes (and may make its folder first):
    /// nothing, with the operator's text in `error`, when it cannot.
    using Opener = std::function<std::unique_ptr<TakeFile>(std::string* error)>;

    /// Creates the take file at `wanted` (or "<stem>-N<ext>" when taken) and starts the writer thread.
    /// Nothing, with `error` (the operator's text), when the file cannot be made.
    static std::unique_ptr<SystemAudioCaptureWriter> create(const std::filesystem::path& wanted, RecordingFormat format,
                                                            std::shared_ptr<RecorderGainLinearBox> gain,
                                                            std::string* error = nullptr,
                                                            std::size_t ringFrames = kDefaultRingFrames);
    /// A writer into a take file made elsewhere (a test's slow or stalling one).
    static std::unique_ptr<SystemAudioCaptureWriter> create(std::unique_ptr<TakeFile> file,
                                                            std::shared_ptr<RecorderGainLinearBox> gain,
                                                            std::size_t ringFrames = kDefaultRingFrames);
    /// A writer that makes its take file with `open` on its own thread before anything else, so the
    /// caller never waits on the disk; frames pushed meanwhile wait in the ring (counted lost once it is
    /// full). The opened handler hears of the file; when it cannot be made, the take fails with `open`'s
    /// text.
    static std::unique_ptr<SystemAudioCaptureWriter> create(Opener open, std::shared_ptr<RecorderGainLinearBox> gain,
                                                            std::size_t ringFrames = kDefaultRingFrames);
    /// Lets the take go without waiting: one neither finished nor cancelled is finished on the writer's
    /// thread, so its audio is kept; the handlers are not called any more.
    ~SystemAudioCaptureWriter();
    SystemAudioCaptureWriter(const SystemAudioCaptureWriter&) = delete;
    SystemAudioCaptureWriter& operator=(const SystemAudioCaptureWriter&) = delete;

    /// Any thread: where the take is written (the counter included); nothing until the file is made.
    std::optional<std::filesystem::path> outputURL() const;

    /// Called once, on the writer's thread, when the take fails (the file cannot be made, a write error
    /// or report()); the file keeps what was written. Set after the failure, it is called at once.
    void setFailureHandler(std::function<void(const std::string&)> handler);
    /// Called once, on the writer's thread, with the take file's path when it is made. Set after that,
    /// it is called at once.
    void setOpenedHandler(std::function<void(const std::filesystem::path&)> handler);
    /// Where the writer's meter readings go (at the smoothed gain); nothing when not set.
    void setMeter(std::shared_ptr<LevelMailbox> mailbox);

    /// Capture thread: copies `frames` frames into the ring. False when the take no longer writes or
    /// the ring was full: what did not fit is dropped and counted in lostFrames(). Never blocks, never
    /// allocates.
    bool push(const float* interleavedStereo, std::size_t frames) noexcept;
    /// Any thread: frames dropped because the ring was full, since the take began.
    std::int64_t lostFrames() const noexcept;
    /// Any thread: how long the writer's thread has been waiting on the disk in the call under way
    /// (making the file, a write, completing it); zero while it waits on none. A wait past a bound says
    /// the disk does not answer.
    std::chrono::steady_clock::duration diskWait() const noexcept;

    /// Any thread: the capture source failed with `message` (its stream ended or moved, the server went
    /// away). The writer writes what is already queued, finalizes the file and reports the failure.
    void report(const std::string& message);

    /// Returns at once; the writer writes everything queued, completes the file and calls `done` (on its
    /// thread) with how the take ended. A take that received no audio leaves no file and reports
    /// kNoAudioMessage, as does a finish after cancel(). A second finish does not start another.
    void finish(Completion done);
    /// finish(), waiting at most `bound` for the outcome: nothing when the disk did not answer in time
    /// (the writer goes on by itself). Asked again, it gives the same outcome.
    std::optional<Result> finish(std::chrono::milliseconds bound);

    /// Stops the take and removes its file (a take abandoned before it began). Returns at once.
    void cancel();

    /// The smoothing step: the gain moves a quarter of the way to `target`, and onto it within 0.0005.
    static float smoothTowards(float current, float target);

private:
    struct Take;

    explicit SystemAudioCaptureWriter(std::shared_ptr<Take> take);

    // What the writer's thread uses is in `take_`, which it holds too: a thread held up by the disk
    // outlives the writer that let it go.
    std::shared_ptr<Take> take_;
    bool done_ = false;                   // finish() or cancel() has run (the caller's thread)
    std::unique_ptr<SerialQueue> thread_; // the writer's thread: runs the take, let go when the writer goes
};

} // namespace qv::capture
