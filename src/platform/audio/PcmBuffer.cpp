/*
 * Allocates planar PCM buffers: one 64-byte-aligned block holds the channels one after another,
 * stride_ bytes apart, and a table of float or 16-bit pointers gives access to the planes. make
 * and copyFrames both build on allocate, which reports failure as an empty pointer; make then
 * clears the samples, while copyFrames writes over them. The capacity is fixed at creation, and
 * the length starts at 0 and is set separately.
 */
#include "platform/audio/PcmBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace qv::audio {

namespace {
constexpr std::size_t kAlignment = 64; // a cache line, and wide enough for any vector unit
// 2^31 frames per plane at most: larger requests are refused rather than attempted.
constexpr std::uint64_t kMaxBytes = std::uint64_t(1) << 36;
} // namespace

std::shared_ptr<PcmBuffer> PcmBuffer::make(const AudioFormat& format, std::uint32_t frameCapacity) {
    auto buffer = allocate(format, frameCapacity);
    if (buffer) buffer->zero();
    return buffer;
}

std::shared_ptr<PcmBuffer> PcmBuffer::allocate(const AudioFormat& format, std::uint32_t frameCapacity) {
    std::shared_ptr<PcmBuffer> buffer(new (std::nothrow) PcmBuffer(format, frameCapacity));
    if (!buffer) return nullptr;
    const std::size_t planeBytes = std::size_t(frameCapacity) * format.bytesPerSample();
    // Rounded up to whole cache lines so that later planes are aligned too: 100 frames of 16 bits
    // need 200 bytes and get 256.
    const std::size_t stride = (planeBytes + kAlignment - 1) / kAlignment * kAlignment;
    const std::uint64_t total = std::uint64_t(stride) * std::uint64_t(format.channelCount());
    if (total > kMaxBytes) return nullptr;
    buffer->stride_ = stride;
    // aligned_alloc wants a size that is a multiple of the alignment, which the stride ensures; a
    // capacity of 0 still gets 64 bytes, so null means failure.
    buffer->storage_ = std::aligned_alloc(kAlignment, total > 0 ? std::size_t(total) : kAlignment);
    if (!buffer->storage_) return nullptr;
    const int channels = format.channelCount();
    try {
        if (format.isFloat()) {
            buffer->floatPlanes_.reset(new float*[std::size_t(channels)]);
            for (int c = 0; c < channels; ++c)
                buffer->floatPlanes_[c] = static_cast<float*>(buffer->channelBytes(c));
        } else {
            buffer->int16Planes_.reset(new std::int16_t*[std::size_t(channels)]);
            for (int c = 0; c < channels; ++c)
                buffer->int16Planes_[c] = static_cast<std::int16_t*>(buffer->channelBytes(c));
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return buffer;
}

PcmBuffer::~PcmBuffer() { std::free(storage_); }

bool PcmBuffer::setFrameLength(std::uint32_t frames) {
    if (frames > capacity_) return false;
    length_ = frames;
    return true;
}

void PcmBuffer::zero() { std::memset(storage_, 0, stride_ * std::size_t(channelCount())); }

std::shared_ptr<PcmBuffer> PcmBuffer::copyFrames(std::uint32_t start, std::uint32_t count) const {
    // Subtracting avoids the 32-bit wrap of start + count: with length 100, start 90 and count 20,
    // the test 20 > 10 refuses the range.
    if (count == 0 || start >= length_ || count > length_ - start) return nullptr;
    auto out = allocate(format_, count); // every frame is written below
    if (!out) return nullptr;
    const std::size_t bpf = bytesPerFrame();
    for (int c = 0; c < channelCount(); ++c)
        std::memcpy(out->channelBytes(c), static_cast<const unsigned char*>(channelBytes(c)) + start * bpf,
                    count * bpf);
    out->length_ = count;
    return out;
}

} // namespace qv::audio
