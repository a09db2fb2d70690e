#include "platform/audio/EffectNode.h"

#include <algorithm>

namespace qv::audio {

EffectNode::EffectNode(std::shared_ptr<EffectProcessor> processor)
    : AudioNode(Kind::effect), processor_(std::move(processor)) {}

void EffectNode::prepareNode(double sampleRate, int maxFrames, int channels) {
    processor_->prepare(sampleRate, maxFrames, channels);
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
    // The plan renders this node with the channels and at most the frames it was prepared for.
    if (out.channelCount <= channels_ && out.frames <= maxFrames_)
        processor_->process(out.channels, out.channelCount, out.frames);
}

} // namespace qv::audio
