#pragma once
// The render thread's view of the graph: an immutable snapshot of who feeds whom, with a buffer per
// node sized for the largest block. Built on the main thread, published by pointer, read by the render
// thread, and freed off it once the render thread has let go (see RenderGate). Internal to the engine.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioNode.h"

namespace qv::audio {

struct RenderProbe;

class RenderPlan {
public:
    RenderPlan(double sampleRate, int maxFrames, int channels)
        : sampleRate_(sampleRate), maxFrames_(maxFrames), channels_(channels) {}

    // ---- building (main thread) ----
    /// Adds a node rendering `channels` channels; returns its entry.
    int add(AudioNode* node, int channels);
    void addInput(int entry, int input);
    void setRoot(int entry) { root_ = entry; }
    /// Sizes the buffers. False when the memory cannot be had.
    bool allocate();
    /// Every attached node: commands are applied to each, every block, and the plan keeps them alive.
    std::vector<std::shared_ptr<AudioNode>> nodes;

    double sampleRate() const { return sampleRate_; }
    int maxFrames() const { return maxFrames_; }
    int channels() const { return channels_; }

    // ---- audio thread ----
    void applyCommands(RenderContext& context) const noexcept;
    /// Renders the root into `out` (channels() planes); silence when nothing is connected.
    void render(const RenderBlock& out, RenderContext& context) noexcept;

private:
    struct Entry {
        AudioNode* node = nullptr;
        int channels = 0;
        std::vector<int> inputs;
        std::vector<float*> planes;
    };
    class Inputs;
    void renderEntry(int entry, const RenderBlock& into, bool add, RenderContext& context) noexcept;
    void renderEntryProbed(int entry, const RenderBlock& into, bool add, RenderContext& context) noexcept;
    void renderEntryOnly(int entry, const RenderBlock& into, bool add, RenderContext& context) noexcept;

    double sampleRate_;
    int maxFrames_;
    int channels_;
    int root_ = -1;
    std::vector<Entry> entries_;
    std::vector<float> storage_;
    RenderProbe* probe_ = nullptr; // the current render call's, if any
};

} // namespace qv::audio
