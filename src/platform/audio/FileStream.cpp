/*
 * Feeds a range of file frames into the ring in steps of at most one chunk. make() sets up the
 * converter, ring and scratch planes before the stream is handed out, so produce() works with
 * buffers of fixed size. Each produce() call either reads a chunk, converting it when the rates
 * differ, or takes one more piece of the converter's tail once the range is read. The end is
 * marked only after that tail is empty.
 */
#include "platform/audio/FileStream.h"

#include <algorithm>
#include <cmath>

namespace qv::audio {

std::shared_ptr<FileStream> FileStream::make(std::shared_ptr<AudioFile> file, std::int64_t start, std::int64_t count,
                                             double outputRate, AudioError* error) {
    std::shared_ptr<FileStream> s(new FileStream());
    const AudioFormat& in = file->processingFormat();
    const int channels = in.channelCount();
    s->next_ = start;
    s->end_ = start + count;
    // Without a converter, produce() writes file chunks straight to the ring.
    if (std::fabs(in.sampleRate() - outputRate) > 1e-6) {
        auto out = AudioFormat::make(outputRate, in.channelCount());
        if (!out) {
            setAudioError(error, AudioError::Code::unsupportedSampleRate, "the engine rate is not usable");
            return nullptr;
        }
        s->converter_ = AudioConverter::make(in, *out, error);
        if (!s->converter_) return nullptr;
    }
    // Two seconds, or eight converted chunks if that is more, which is so for files below 16384
    // Hz: from 8000 to 48000 Hz, eight chunks make 196608 frames against 96000.
    const double wanted =
        std::max(kRingSeconds * outputRate, 8.0 * double(kChunkFrames) * outputRate / in.sampleRate());
    if (!s->allocateRing(channels, outputRate, std::int64_t(std::ceil(wanted)), error)) return nullptr;
    s->convertCapacity_ = s->converter_ ? s->converter_->outputCapacityFor(std::uint32_t(kChunkFrames)) : 0;
    try {
        s->fileScratch_.assign(std::size_t(kChunkFrames) * std::size_t(channels), 0.0f);
        s->convertScratch_.assign(std::size_t(s->convertCapacity_) * std::size_t(channels), 0.0f);
    } catch (const std::bad_alloc&) {
        setAudioError(error, AudioError::Code::outOfMemory, "no memory for the stream buffer");
        return nullptr;
    }
    // The scratch vectors are not resized after this, so the plane pointers stay good for the
    // stream's life.
    for (int c = 0; c < channels; ++c) {
        s->filePlanes_.push_back(s->fileScratch_.data() + std::size_t(c) * std::size_t(kChunkFrames));
        s->convertPlanes_.push_back(s->convertScratch_.data() + std::size_t(c) * std::size_t(s->convertCapacity_));
    }
    s->file_ = std::move(file);
    return s;
}

bool FileStream::produce() {
    if (fullyRead()) return false;
    // The end is marked as soon as nothing is left, not once there is room again: the player tells a
    // finished segment from a reader that fell behind by this mark.
    if (next_ >= end_ && (!converter_ || tailDrained_)) {
        markEnd();
        return false;
    }
    // Room for the largest possible step is required before reading, because next_ moves past a
    // chunk once it is read and whatever did not fit would be lost.
    if (!hasRoomFor(stepFrames())) return false;
    if (next_ < end_) {
        // The last read is cut to the range: 10000 frames are read as 4096, 4096 and 1808.
        const std::int64_t want = std::min(kChunkFrames, end_ - next_);
        AudioError error;
        const std::int64_t got = file_->readFrames(next_, filePlanes_.data(), want, &error);
        // Relaxed is enough for a plain count that orders no other data.
        if (got < 0) readErrors_.fetch_add(1, std::memory_order_relaxed);
        if (got <= 0) {
            next_ = end_; // the file ended early or failed: the segment ends here
            return true;
        }
        // Advances by what was read, not what was asked for, so a short read goes on from where it
        // stopped.
        next_ += got;
        if (!converter_) {
            write(filePlanes_.data(), got);
            return true;
        }
        // No output is not the end here: the chunk has been consumed, so the call still reports
        // progress.
        const std::int64_t out = converter_->process(filePlanes_.data(), got, convertPlanes_.data(), convertCapacity_);
        if (out > 0) write(convertPlanes_.data(), out);
        return true;
    }
    // Null input asks the converter for what it still holds, one buffer per call so that the room
    // check runs before each write. The first call that yields nothing ends the tail.
    if (converter_ && !tailDrained_) {
        const std::int64_t out = converter_->process(nullptr, 0, convertPlanes_.data(), convertCapacity_);
        if (out > 0) {
            write(convertPlanes_.data(), out);
            return true;
        }
        tailDrained_ = true;
    }
    markEnd();
    return false;
}

} // namespace qv::audio
