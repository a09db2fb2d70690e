#pragma once
// Hosts an in-place effect stage (EQ, reverb, dynamics, or any EffectProcessor) in the graph. The
// node's bypass is the processor's bypass: a bypassed node passes its input through untouched and
// the processor is not run; switching crossfades dry and processed audio over one block.
#include <memory>
#include <vector>

#include "platform/audio/AudioNode.h"
#include "platform/audio/EffectProcessor.h"

namespace qv::audio {

class EffectNode final : public AudioNode {
public:
    explicit EffectNode(std::shared_ptr<EffectProcessor> processor);

    /// Main thread (the parameters of the processor are its own business).
    EffectProcessor& processor() const { return *processor_; }
    /// Any thread.
    void setBypass(bool bypass) { processor_->setBypass(bypass); }
    bool bypass() const { return processor_->bypass(); }

protected:
    int maxInputs() const override { return 1; }
    void prepareNode(double sampleRate, int maxFrames, int channels) override;
    void render(const RenderBlock& block, RenderInputs& inputs, RenderContext& context) noexcept override;

private:
    std::shared_ptr<EffectProcessor> processor_;
    std::vector<float> dry_; // channels × maxFrames, for the crossfade
    int maxFrames_ = 0;
    int channels_ = 0;
    bool wasBypassed_ = false;
};

} // namespace qv::audio
