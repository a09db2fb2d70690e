#pragma once
// Hosts a stage that consumes a different number of input frames than it produces (time-pitch).
// The node pulls its input on demand, in pieces no longer than the engine's block; a bypassed node
// passes its input through, frame for frame.
#include <memory>

#include "platform/audio/AudioNode.h"
#include "platform/audio/EffectProcessor.h"

namespace qv::audio {

class VariableRateNode final : public AudioNode {
public:
    explicit VariableRateNode(std::shared_ptr<VariableRateProcessor> processor);

    VariableRateProcessor& processor() const { return *processor_; }
    /// Any thread.
    void setBypass(bool bypass) { processor_->setBypass(bypass); }
    bool bypass() const { return processor_->bypass(); }

protected:
    int maxInputs() const override { return 1; }
    void prepareNode(double sampleRate, int maxFrames, int channels) override;
    void render(const RenderBlock& block, RenderInputs& inputs, RenderContext& context) noexcept override;

private:
    std::shared_ptr<VariableRateProcessor> processor_;
};

} // namespace qv::audio
