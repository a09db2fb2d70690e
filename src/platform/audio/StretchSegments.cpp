/*
 * Drives a shifted stream by hand, filling its ring and emptying it on the calling thread until a
 * segment's worth of frames has been copied out. make opens the file, builds the stream and fixes
 * the segment length. The stream's read position is the only progress kept, so successive next
 * calls continue each other without a gap.
 */
#include "platform/audio/StretchSegments.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioFile.h"
#include "platform/audio/TimePitchStream.h"

namespace qv::audio {

std::unique_ptr<StretchSegments> StretchSegments::make(const std::filesystem::path& path, std::int64_t first,
                                                       std::int64_t count, float rate, float cents, double engineRate) {
    // A file of its own: the voices' streams read theirs on the stream reader meanwhile.
    auto file = AudioFile::openForReading(path);
    if (!file) return nullptr;
    // Not looping, so the stream gets a finite length and can drain; offset 0 starts it at the
    // range's first frame.
    auto stream = TimePitchStream::make({nullptr, std::move(file), first, count, false, 0}, rate, cents, engineRate);
    if (!stream) return nullptr;
    std::unique_ptr<StretchSegments> s(new StretchSegments());
    s->stream_ = std::move(stream);
    s->engineRate_ = engineRate;
    // At 48000 Hz, 4 s gives 192000 frames.
    s->segmentFrames_ = std::int64_t(std::llround(kSegmentSeconds * engineRate));
    return s;
}

StretchSegments::~StretchSegments() = default;

std::shared_ptr<PcmBuffer> StretchSegments::next() {
    if (!stream_ || stream_->drained()) return nullptr;
    const int channels = stream_->channelCount();
    auto out = PcmBuffer::make(AudioFormat::standard(engineRate_, channels), std::uint32_t(segmentFrames_));
    if (!out) return nullptr;
    std::int64_t done = 0;
    while (done < segmentFrames_ && !stream_->drained()) {
        stream_->fill();
        const std::int64_t n = std::min(stream_->readable(), segmentFrames_ - done);
        // The read position runs on and is wrapped by the mask for each frame, so a run crossing
        // the ring's end needs no split copy.
        const std::int64_t mask = stream_->mask(), from = stream_->readPosition();
        for (int c = 0; c < channels; ++c) {
            const float* src = stream_->plane(c);
            float* dst = out->floatChannelData()[c] + done;
            for (std::int64_t i = 0; i < n; ++i)
                dst[i] = src[(from + i) & mask];
        }
        // Only after every channel is copied, since this releases the frames to the next fill.
        stream_->consume(n);
        done += n;
        if (n == 0 && !stream_->fullyRead()) break; // the file gave nothing: what there is goes out
    }
    // The last fill may find only the end; that gives null, not an empty buffer.
    if (done == 0) return nullptr;
    out->setFrameLength(std::uint32_t(done));
    return out;
}

} // namespace qv::audio
