#pragma once
// Where a monitored capture stream's frames go: measured at the operator's gain into the level mailbox,
// or, while a take from that stream runs, handed to the take's writer, which then meters what it
// writes (so the meters show exactly what the file gets).
//
// Threads: accept() on the capture thread (never blocks or allocates); setRecordingWriter() on the main
// thread.
#include <atomic>
#include <cstddef>
#include <memory>

#include "platform/capture/LevelMailbox.h"
#include "platform/capture/RecorderGainLinearBox.h"

namespace qv::capture {

class SystemAudioCaptureWriter;

class RecorderMeterOutput {
public:
    RecorderMeterOutput(std::shared_ptr<RecorderGainLinearBox> gain, std::shared_ptr<LevelMailbox> levels);

    /// Capture thread: `frames` interleaved stereo float frames. During a take, what the writer's full ring
    /// refuses is counted by the writer (its lostFrames()), never waited for.
    void accept(const float* interleavedStereo, std::size_t frames) noexcept;

    /// Main thread: sends the frames to `writer` from the next callback on (nothing: back to the
    /// meters). Returns once no callback still uses the previous writer, so it may be finished then.
    void setRecordingWriter(SystemAudioCaptureWriter* writer) noexcept;

private:
    std::shared_ptr<RecorderGainLinearBox> gain_;
    std::shared_ptr<LevelMailbox> levels_;
    std::atomic<SystemAudioCaptureWriter*> writer_{nullptr};
    std::atomic<int> inCallback_{0};
};

} // namespace qv::capture
