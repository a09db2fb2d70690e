#pragma once
// Hosts an in-place effect stage (EQ, reverb, dynamics, or any EffectProcessor) in the graph. The
// node's bypass is the stage's bypass. The stage runs every block, bypassed or not: by the
// EffectProcessor contract a bypassed stage leaves its input untouched, and seeing every block lets
// it cross-fade the switch and settle its state (clear a tail) while bypassed.
#include <memory>

#include "platform/audio/AudioNode.h"
#include "platform/audio/EffectProcessor.h"

namespace qv::audio {

class EffectNode final : public AudioNode {
public:
    explicit EffectNode(std::shared_ptr<EffectProcessor> processor);

    /// The hosted stage; its parameters are its own business (atomics, any thread).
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
};

} // namespace qv::audio
