#pragma once
// A tap on a mixer's output: the render thread copies every block it renders into a preallocated
// single-producer single-consumer ring of block slots; the delivery thread (the engine's notifier, or
// drainNotifications) assembles them into buffers of the requested size and calls the handler with
// the buffer and the render-clock time of its first frame. A ring that overflows (delivery stalled
// for longer than the ring holds) drops blocks and counts them; the next buffer then starts afresh.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/AudioNode.h"
#include "platform/audio/AudioTime.h"
#include "platform/audio/PcmBuffer.h"

namespace qv::audio {

class MixerTap {
public:
    /// Delivery thread. The buffer is reused for the next call: copy what must outlive the call.
    using Handler = std::function<void(const PcmBuffer& buffer, const AudioTime& when)>;

    /// Any non-audio thread. `bufferSize` frames per delivered buffer; 0 delivers each rendered block
    /// as it is. The ring holds about 0.75 s.
    MixerTap(double sampleRate, int channels, int maxFrames, std::uint32_t bufferSize, Handler handler);

    int channelCount() const { return channels_; }
    int maxFrames() const { return maxFrames_; }
    std::uint32_t bufferSize() const { return bufferSize_; }
    const Handler& handler() const { return handler_; }

    /// Audio thread. Copies the block (it must have this tap's channel count and at most maxFrames).
    void write(const RenderBlock& block) noexcept;
    /// Delivery thread. Hands every complete buffer to the handler.
    void deliver();
    /// Any thread. Blocks dropped because the ring was full.
    std::uint64_t droppedBlocks() const { return dropped_.load(std::memory_order_relaxed); }

private:
    void flush();

    double sampleRate_;
    int channels_;
    int maxFrames_;
    std::uint32_t bufferSize_;
    Handler handler_;

    int slots_ = 0;
    std::vector<float> storage_;         // slots × channels × maxFrames
    std::vector<std::int64_t> slotTime_; // render-clock time of each slot's first frame
    std::vector<int> slotFrames_;
    alignas(64) std::atomic<std::uint64_t> written_{0};
    alignas(64) std::atomic<std::uint64_t> read_{0};
    std::atomic<std::uint64_t> dropped_{0};

    // Delivery side.
    std::shared_ptr<PcmBuffer> chunk_;
    std::int64_t chunkTime_ = 0;
};

} // namespace qv::audio
