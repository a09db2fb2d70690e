#pragma once
// Writes one take. The capture side only copies frames (48 kHz stereo float, interleaved) into a
// lock-free ring; the writer's own thread drains it, applies the operator's gain (smoothed, so a change
// reaches the file over a few blocks rather than as a step), meters what it writes and appends it to
// the file: 24-bit WAV or AIFF whose header is current after every block, or AAC at 256 kbit/s in a
// fragmented M4A whose audio is indexed every second; either way a process killed mid-take leaves a
// readable file.
//
// The take file is created new, under a counter when its name is taken ("…-2.wav"): a writer never
// opens, replaces or removes a file it did not make. A take that got no audio, or a cancelled one,
// leaves no file; a take that failed late keeps everything written before the failure.
//
// Threads: push() on the capture thread (never blocks or allocates); everything else on any other one
// thread (the recorder's main thread), the handlers are called on the writer's thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/SpscQueue.h"
#include "platform/capture/LevelMailbox.h"
#include "platform/capture/RecorderGainLinearBox.h"
#include "platform/capture/RecordingFormat.h"

namespace qv::audio {
class AudioFileWriter;
class AacFileWriter;
} // namespace qv::audio

namespace qv::capture {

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
    /// and the operator's text of a failure.
    struct Result {
        std::optional<std::filesystem::path> file;
        std::string error;
        bool ok() const { return file.has_value() && error.empty(); }
    };

    /// Creates the take file at `wanted` (or "<stem>-N<ext>" when taken) and starts the writer thread.
    /// Nothing, with `error` (the operator's text), when the file cannot be made.
    static std::unique_ptr<SystemAudioCaptureWriter> create(const std::filesystem::path& wanted,
                                                            RecordingFormat format,
                                                            std::shared_ptr<RecorderGainLinearBox> gain,
                                                            std::string* error = nullptr,
                                                            std::size_t ringFrames = kDefaultRingFrames);
    /// Finishes a take neither finished nor cancelled, so its audio is kept.
    ~SystemAudioCaptureWriter();
    SystemAudioCaptureWriter(const SystemAudioCaptureWriter&) = delete;
    SystemAudioCaptureWriter& operator=(const SystemAudioCaptureWriter&) = delete;

    /// Where the take is written (the counter included).
    const std::filesystem::path& outputURL() const { return path_; }

    /// Set before the first push. Called once, on the writer's thread, when the take fails (a write
    /// error or report()); the file keeps what was written.
    void setFailureHandler(std::function<void(const std::string&)> handler);
    /// Where the writer's meter readings go (at the smoothed gain); nothing when not set.
    void setMeter(std::shared_ptr<LevelMailbox> mailbox);

    /// Capture thread: copies `frames` frames into the ring. False when the take no longer writes or
    /// the ring was full (what did not fit is dropped). Never blocks, never allocates.
    bool push(const float* interleavedStereo, std::size_t frames) noexcept;

    /// Any thread: the capture source failed with `message` (its stream ended or moved, the server went
    /// away). The writer writes what is already queued, finalizes the file and reports the failure.
    void report(const std::string& message);

    /// Waits until everything queued is written and the file is complete, then says how the take ended.
    /// A take that received no audio leaves no file and reports kNoAudioMessage; so does a second
    /// finish() or one after cancel(). Blocks: call it off the capture thread.
    Result finish();

    /// Stops the take and removes its file (a take abandoned before it began). Returns at once.
    void cancel();

    /// The smoothing step: the gain moves a quarter of the way to `target`, and onto it within 0.0005.
    static float smoothTowards(float current, float target);

private:
    enum class Command { none, finish, cancel };

    SystemAudioCaptureWriter(std::size_t ringFrames, std::shared_ptr<RecorderGainLinearBox> gain);
    void run();
    bool writeBlock(std::size_t frames, std::string& error);
    void fail(const std::string& message);
    Result finalize();

    std::filesystem::path path_;
    std::unique_ptr<audio::AudioFileWriter> pcm_;
    std::unique_ptr<audio::AacFileWriter> aac_;
    std::shared_ptr<RecorderGainLinearBox> gain_;
    audio::SpscQueue<StereoFrame> ring_;
    std::vector<StereoFrame> block_;
    float smoothGain_ = 1.0f;
    std::int64_t written_ = 0;

    std::atomic<Command> command_{Command::none};
    std::atomic<bool> accepting_{true};
    std::atomic<bool> reported_{false};

    std::mutex mutex_; // guards what the handler and report() hand across, never taken by push()
    std::function<void(const std::string&)> failureHandler_;
    std::shared_ptr<LevelMailbox> meter_;
    std::string reportedMessage_;

    std::string failure_; // writer thread until joined
    Result result_;
    bool done_ = false;   // finish() or cancel() has run (the caller's thread)
    std::thread thread_;
};

} // namespace qv::capture
