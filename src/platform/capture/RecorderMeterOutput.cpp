/*
 * Sends captured buffers to one of two places: the take's writer while one is set, otherwise the
 * level mailbox, after measuring. A count of running callbacks lets the main thread swap the
 * writer and know when the old one is out of use.
 */
#include "platform/capture/RecorderMeterOutput.h"

#include <thread>

#include "platform/capture/RecordingFormat.h"
#include "platform/capture/SystemAudioCaptureWriter.h"

namespace qv::capture {

RecorderMeterOutput::RecorderMeterOutput(std::shared_ptr<RecorderGainLinearBox> gain,
                                         std::shared_ptr<LevelMailbox> levels)
    : gain_(std::move(gain)), levels_(std::move(levels)) {}

void RecorderMeterOutput::accept(const float* interleavedStereo, std::size_t frames) noexcept {
    // Counted before the writer is loaded: either setRecordingWriter() sees this callback and
    // waits for it, or this callback already sees the new writer.
    inCallback_.fetch_add(1); // sequentially consistent with the store in setRecordingWriter
    if (SystemAudioCaptureWriter* w = writer_.load()) {
        w->push(interleavedStereo, frames);
    } else if (levels_) {
        SampleBuffer buffer{const_cast<float*>(interleavedStereo), kRecordingChannels,
                            std::uint32_t(frames * kRecordingChannels * sizeof(float))};
        if (auto a = RecorderSampleProcessor::measure({&buffer, 1}, kCaptureFormat, gain_ ? gain_->load() : 1.0f))
            levels_->publish(*a);
    }
    inCallback_.fetch_sub(1, std::memory_order_acq_rel);
}

void RecorderMeterOutput::setRecordingWriter(SystemAudioCaptureWriter* writer) noexcept {
    writer_.store(writer);
    // A callback that read the old writer is at most one buffer long.
    while (inCallback_.load() != 0) std::this_thread::yield();
}

} // namespace qv::capture
