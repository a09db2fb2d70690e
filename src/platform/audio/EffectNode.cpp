#include "platform/audio/EffectNode.h"

#include <algorithm>
#include <cstring>

namespace qv::audio {

EffectNode::EffectNode(std::shared_ptr<EffectProcessor> processor)
    : AudioNode(Kind::effect), processor_(std::move(processor)) {
    wasBypassed_ = processor_->bypass();
}

void EffectNode::prepareNode(double sampleRate, int maxFrames, int channels) {
    processor_->prepare(sampleRate, maxFrames, channels);
    dry_.assign(std::size_t(maxFrames) * std::size_t(channels), 0.0f);
    maxFrames_ = maxFrames;
    channels_ = channels;
}

void EffectNode::render(const RenderBlock& out, RenderInputs& inputs, RenderContext&) noexcept {
    if (inputs.count() > 0) {
        inputs.pull(0, out, false);
    } else {
        for (int c = 0; c < out.channelCount; ++c)
            std::fill(out.channels[c], out.channels[c] + out.frames, 0.0f);
    }
    const bool bypass = processor_->bypass();
    if (bypass == wasBypassed_ || out.channelCount > channels_ || out.frames > maxFrames_) {
        if (!bypass && out.channelCount <= channels_ && out.frames <= maxFrames_)
            processor_->process(out.channels, out.channelCount, out.frames);
        wasBypassed_ = bypass;
        return;
    }
    // The block the switch happens in: run the stage once more (or already) and fade between the two.
    for (int c = 0; c < out.channelCount; ++c)
        std::memcpy(dry_.data() + std::size_t(c) * std::size_t(maxFrames_), out.channels[c],
                    std::size_t(out.frames) * sizeof(float));
    processor_->process(out.channels, out.channelCount, out.frames);
    const float step = 1.0f / float(out.frames);
    for (int c = 0; c < out.channelCount; ++c) {
        const float* dry = dry_.data() + std::size_t(c) * std::size_t(maxFrames_);
        float* wet = out.channels[c];
        for (int i = 0; i < out.frames; ++i) {
            const float toNew = step * float(i + 1);
            const float wetGain = bypass ? 1.0f - toNew : toNew;
            wet[i] = wet[i] * wetGain + dry[i] * (1.0f - wetGain);
        }
    }
    wasBypassed_ = bypass;
}

} // namespace qv::audio
