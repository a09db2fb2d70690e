/*
 * Sums the inputs into a cleared block, scales the sum by a ramped gain and passes the result to
 * an optional tap. The control side owns the tap through tap_, while render sees only the raw
 * pointer in renderTap_, so a replaced tap must outlive any block still writing to it. A format
 * change in prepareNode rebuilds the tap through the same publishing path as installTap.
 */
#include "platform/audio/MixerNode.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioGraphEngine.h"

namespace qv::audio {

MixerNode::~MixerNode() = default;

void MixerNode::setOutputVolume(float volume) {
    volume_.store(std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f, std::memory_order_relaxed);
}

void MixerNode::installTap(std::uint32_t bufferSize, MixerTap::Handler handler) {
    publishTap(bufferSize, std::move(handler));
}

void MixerNode::removeTap() {
    if (!tap_) return;
    // Cleared before the owner is handed over, so no later block picks the pointer up; a block
    // already under way may still hold it, hence the engine retires the tap after rendering
    // instead of it being freed here.
    renderTap_.store(nullptr, std::memory_order_release);
    if (AudioGraphEngine* engine = this->engine()) engine->retireAfterRender(std::move(tap_));
    tap_.reset();
}

std::uint64_t MixerNode::tapDroppedBlocks() const { return tap_ ? tap_->droppedBlocks() : 0; }

void MixerNode::publishTap(std::uint32_t bufferSize, MixerTap::Handler handler) {
    auto tap = std::make_shared<MixerTap>(rate_, channels_, maxFrames_, bufferSize, std::move(handler));
    removeTap();
    tap_ = tap;
    renderTap_.store(tap.get(), std::memory_order_release);
    if (AudioGraphEngine* engine = this->engine()) engine->registerTap(tap);
}

void MixerNode::prepareNode(double sampleRate, int maxFrames, int channels) {
    const bool changed = sampleRate != rate_ || maxFrames != maxFrames_ || channels != channels_;
    rate_ = sampleRate;
    maxFrames_ = maxFrames;
    channels_ = channels;
    // The tap's ring is laid out for one format: a new format gets a new ring, same handler.
    if (changed && tap_) publishTap(tap_->bufferSize(), tap_->handler());
}

void MixerNode::render(const RenderBlock& out, RenderInputs& inputs, RenderContext&) noexcept {
    for (int c = 0; c < out.channelCount; ++c)
        std::fill(out.channels[c], out.channels[c] + out.frames, 0.0f);
    for (int k = 0; k < inputs.count(); ++k)
        inputs.pull(k, out, true);

    const float target = volume_.load(std::memory_order_relaxed);
    if (rampFromNow_) {
        volumeNow_ = target;
        rampFromNow_ = false;
    }
    // Moving from 1.0 to 0.5 over 4 frames gives a step of -0.125 and gains 0.875, 0.75, 0.625,
    // 0.5: the last frame lands on the target, where the next block starts.
    const float step = out.frames > 0 ? (target - volumeNow_) / float(out.frames) : 0.0f;
    if (step != 0.0f || volumeNow_ != 1.0f) {
        for (int c = 0; c < out.channelCount; ++c) {
            float* d = out.channels[c];
            for (int i = 0; i < out.frames; ++i)
                d[i] *= volumeNow_ + step * float(i + 1);
        }
    }
    volumeNow_ = target;

    if (MixerTap* tap = renderTap_.load(std::memory_order_acquire)) tap->write(out);
}

} // namespace qv::audio
