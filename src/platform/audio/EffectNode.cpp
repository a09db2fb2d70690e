#include "platform/audio/EffectNode.h"

#include <algorithm>

#include "platform/audio/AudioGraphEngine.h"

namespace qv::audio {

EffectNode::EffectNode(std::shared_ptr<EffectProcessor> processor)
    : AudioNode(Kind::effect), processor_(std::move(processor)) {}

void EffectNode::prepareNode(double sampleRate, int maxFrames, int channels) {
    RetiredState replaced = processor_->prepare(sampleRate, maxFrames, channels);
    if (replaced && engine()) engine()->retireAfterRender(std::move(replaced));
}

void EffectNode::render(const RenderBlock& out, RenderInputs& inputs, RenderContext&) noexcept {
    if (inputs.count() > 0) {
        inputs.pull(0, out, false);
    } else {
        for (int c = 0; c < out.channelCount; ++c)
            std::fill(out.channels[c], out.channels[c] + out.frames, 0.0f);
    }
    // Until the plan for a new format is published the stage may see the old channel count; it copes.
    processor_->process(out.channels, out.channelCount, out.frames);
}

} // namespace qv::audio
