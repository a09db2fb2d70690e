/*
 * Lets a stage that consumes a different number of frames than it produces run in a graph that
 * renders in blocks. For each block the node wraps its inputs in a temporary pull source and hands
 * it to the processor, which draws input through it as needed. Bypass skips both and pulls the
 * input straight into the output.
 */
#include "platform/audio/VariableRateNode.h"

#include <algorithm>

#include "platform/audio/AudioGraphEngine.h"

namespace qv::audio {

namespace {

/// The upstream as the stage sees it. Input time starts at the block's time and runs on with what
/// was pulled, so a player upstream still finds its start sample.
class UpstreamPull final : public PullSource {
public:
    // The limit is at least 1: with 0, the loop in pull would take empty pieces and never end.
    UpstreamPull(RenderInputs& inputs, std::int64_t time)
        : inputs_(inputs), time_(time), maxFrames_(std::max(inputs.maxFrames(), 1)) {}

    void pull(float* const* channels, int channelCount, int frames) noexcept override {
        float* planes[64];
        const int count = std::min(channelCount, 64);
        int done = 0;
        // With a limit of 512, a request for 1200 frames becomes pulls of 512, 512 and 176, at
        // times time_, time_ + 512 and time_ + 1024.
        while (done < frames) {
            const int n = std::min(frames - done, maxFrames_);
            for (int c = 0; c < count; ++c)
                planes[c] = channels[c] + done;
            if (inputs_.count() > 0) {
                inputs_.pull(0, RenderBlock{planes, count, n, time_}, false);
            } else {
                for (int c = 0; c < count; ++c)
                    std::fill(planes[c], planes[c] + n, 0.0f);
            }
            time_ += n;
            done += n;
        }
    }

private:
    RenderInputs& inputs_;
    std::int64_t time_;
    int maxFrames_;
};

} // namespace

VariableRateNode::VariableRateNode(std::shared_ptr<VariableRateProcessor> processor)
    : AudioNode(Kind::effect), processor_(std::move(processor)) {}

void VariableRateNode::prepareNode(double sampleRate, int maxFrames, int channels) {
    RetiredState replaced = processor_->prepare(sampleRate, maxFrames, channels);
    if (replaced && engine()) engine()->retireAfterRender(std::move(replaced));
}

void VariableRateNode::render(const RenderBlock& out, RenderInputs& inputs, RenderContext&) noexcept {
    if (processor_->bypass()) {
        if (inputs.count() > 0) {
            inputs.pull(0, out, false);
        } else {
            for (int c = 0; c < out.channelCount; ++c)
                std::fill(out.channels[c], out.channels[c] + out.frames, 0.0f);
        }
        return;
    }
    UpstreamPull upstream(inputs, out.sampleTime);
    processor_->render(out.channels, out.channelCount, out.frames, upstream);
}

} // namespace qv::audio
