#pragma once
// A block of PCM audio in one plane per channel: a capacity in frames, a frame length (the frames
// that hold audio) and float or 16-bit samples as the format says. Created off the audio thread;
// once scheduled on a player it is read by the render thread and must not change any more.
#include <cstdint>
#include <memory>

#include "platform/audio/AudioFormat.h"

namespace qv::audio {

class PcmBuffer {
public:
    /// Any non-audio thread. Nothing when the memory cannot be had. A capacity of 0 frames is allowed.
    static std::shared_ptr<PcmBuffer> make(const AudioFormat& format, std::uint32_t frameCapacity);

    PcmBuffer(const PcmBuffer&) = delete;
    PcmBuffer& operator=(const PcmBuffer&) = delete;
    ~PcmBuffer();

    const AudioFormat& format() const { return format_; }
    int channelCount() const { return format_.channelCount(); }
    std::uint32_t frameCapacity() const { return capacity_; }
    std::uint32_t frameLength() const { return length_; }
    /// False (length unchanged) above the capacity.
    bool setFrameLength(std::uint32_t frames);

    /// One pointer per channel; null when the format is not float (or not 16-bit for the other).
    float* const* floatChannelData() const { return format_.isFloat() ? floatPlanes_.get() : nullptr; }
    std::int16_t* const* int16ChannelData() const { return format_.isFloat() ? nullptr : int16Planes_.get(); }
    /// The bytes of channel c's plane (the buffer-list view); `bytesPerFrame()` bytes per frame.
    void* channelBytes(int c) const { return static_cast<unsigned char*>(storage_) + std::size_t(c) * stride_; }
    std::size_t bytesPerFrame() const { return format_.bytesPerSample(); }
    std::size_t byteSize() const { return std::size_t(length_) * bytesPerFrame(); }

    /// Sets every sample of the capacity to zero.
    void zero();
    /// A new buffer in the same format holding frames [start, start + count) of this one; nothing
    /// when the range is empty or lies outside the frame length.
    std::shared_ptr<PcmBuffer> copyFrames(std::uint32_t start, std::uint32_t count) const;

private:
    PcmBuffer(const AudioFormat& format, std::uint32_t capacity) : format_(format), capacity_(capacity) {}
    /// As make, the samples left as the allocator gave them.
    static std::shared_ptr<PcmBuffer> allocate(const AudioFormat& format, std::uint32_t frameCapacity);

    AudioFormat format_;
    std::uint32_t capacity_ = 0;
    std::uint32_t length_ = 0;
    std::size_t stride_ = 0; // bytes between channel planes
    void* storage_ = nullptr;
    std::unique_ptr<float*[]> floatPlanes_;
    std::unique_ptr<std::int16_t*[]> int16Planes_;
};

} // namespace qv::audio
