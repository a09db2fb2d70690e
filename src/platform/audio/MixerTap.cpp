/*
 * Carries rendered blocks from the audio thread to a handler through a ring of fixed-size slots.
 * write fills the slot at written_ and deliver empties those from read_ on, each side advancing
 * only its own counter. deliver gathers the frames in chunk_, which keeps a partly filled buffer
 * between calls, and flush hands it on and empties it.
 */
#include "platform/audio/MixerTap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::audio {

MixerTap::MixerTap(double sampleRate, int channels, int maxFrames, std::uint32_t bufferSize, Handler handler)
    : sampleRate_(sampleRate), channels_(channels), maxFrames_(std::max(maxFrames, 1)), bufferSize_(bufferSize),
      handler_(std::move(handler)) {
    // At 48000 Hz, blocks of 512 frames give ceil(70.3) = 71 slots; blocks of 4096 would give 9,
    // which is raised to 16 so that large blocks still leave some slack.
    slots_ = std::clamp(int(std::ceil(0.75 * sampleRate / maxFrames_)), 16, 4096);
    storage_.assign(std::size_t(slots_) * std::size_t(channels_) * std::size_t(maxFrames_), 0.0f);
    slotTime_.assign(std::size_t(slots_), 0);
    slotFrames_.assign(std::size_t(slots_), 0);
    const std::uint32_t capacity = bufferSize_ > 0 ? bufferSize_ : std::uint32_t(maxFrames_);
    chunk_ = PcmBuffer::make(AudioFormat::standard(sampleRate, channels), capacity);
}

void MixerTap::write(const RenderBlock& block) noexcept {
    if (block.channelCount != channels_ || block.frames > maxFrames_ || block.frames <= 0) return;
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    // The counters only count up, so their difference is the number of filled slots. The acquire
    // pairs with the release in deliver: a slot is reused only after its frames have been copied
    // out.
    if (w - read_.load(std::memory_order_acquire) >= std::uint64_t(slots_)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const std::size_t slot = std::size_t(w % std::uint64_t(slots_));
    float* base = storage_.data() + slot * std::size_t(channels_) * std::size_t(maxFrames_);
    for (int c = 0; c < channels_; ++c)
        std::memcpy(base + std::size_t(c) * std::size_t(maxFrames_), block.channels[c],
                    std::size_t(block.frames) * sizeof(float));
    slotTime_[slot] = block.sampleTime;
    slotFrames_[slot] = block.frames;
    // Stored last, with release, so a reader that sees the new count also sees the samples, time
    // and length of the slot.
    written_.store(w + 1, std::memory_order_release);
}

void MixerTap::flush() {
    if (chunk_ && chunk_->frameLength() > 0 && handler_)
        handler_(*chunk_, AudioTime::atSampleTime(chunkTime_, sampleRate_));
    if (chunk_) chunk_->setFrameLength(0);
}

void MixerTap::deliver() {
    if (!chunk_) return;
    const std::uint64_t available = written_.load(std::memory_order_acquire);
    std::uint64_t r = read_.load(std::memory_order_relaxed);
    for (; r < available; ++r) {
        const std::size_t slot = std::size_t(r % std::uint64_t(slots_));
        const float* base = storage_.data() + slot * std::size_t(channels_) * std::size_t(maxFrames_);
        const int frames = slotFrames_[slot];
        const std::int64_t time = slotTime_[slot];
        // A gap in time (dropped blocks, a clock that jumped) ends the buffer being assembled.
        if (chunk_->frameLength() > 0 && chunkTime_ + std::int64_t(chunk_->frameLength()) != time) flush();
        int done = 0;
        while (done < frames) {
            // A buffer may begin inside a block. With 1024-frame buffers and 480-frame blocks from
            // time 0, the third block (time 960) gives 64 frames to the first buffer, and the next
            // one starts at 960 + 64 = 1024.
            if (chunk_->frameLength() == 0) chunkTime_ = time + done;
            const std::uint32_t room = chunk_->frameCapacity() - chunk_->frameLength();
            const int n = int(std::min<std::uint32_t>(room, std::uint32_t(frames - done)));
            for (int c = 0; c < channels_; ++c)
                std::memcpy(chunk_->floatChannelData()[c] + chunk_->frameLength(),
                            base + std::size_t(c) * std::size_t(maxFrames_) + done, std::size_t(n) * sizeof(float));
            chunk_->setFrameLength(chunk_->frameLength() + std::uint32_t(n));
            done += n;
            if (bufferSize_ == 0 || chunk_->frameLength() == chunk_->frameCapacity()) flush();
        }
        // Released slot by slot, so the writer regains room while later blocks are still being
        // delivered.
        read_.store(r + 1, std::memory_order_release);
    }
}

} // namespace qv::audio
