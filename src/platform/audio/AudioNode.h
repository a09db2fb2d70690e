#pragma once
// The nodes of an audio graph and the interfaces the render thread drives them through.
// A node is created with make_shared, attached to one AudioGraphEngine, connected, and renders
// whatever its inputs deliver. Lifecycle (per node): prepareNode (off the audio thread, sizes all
// buffers) -> applyCommands + render (audio thread, every block, no allocation) -> detached (off the
// audio thread, after the render thread has let go of the node).
#include <cstdint>
#include <optional>

#include "platform/audio/AudioFormat.h"

namespace qv::audio {

class AudioGraphEngine;
class RenderPlan;

/// One block to render: a plane per channel, the frame count (never above the prepared maximum) and
/// the render-clock sample time of the first frame.
struct RenderBlock {
    float* const* channels = nullptr;
    int channelCount = 0;
    int frames = 0;
    std::int64_t sampleTime = 0;
};

/// An object the render thread is done with: it travels back to the delivery thread, which calls
/// `deliver()` (completion handlers) and deletes it, so no destructor runs on the render thread.
class RetiredObject {
public:
    virtual ~RetiredObject() = default;
    /// Delivery thread (the engine's notifier, or the caller of drainNotifications).
    virtual void deliver() noexcept {}
};

/// Render-side services of the engine. Audio thread only (or a thread holding the render gate).
class RenderContext {
public:
    virtual ~RenderContext() = default;
    /// Hands an object back for delivery and deletion. False when the queue is full: keep it and
    /// try again next block.
    virtual bool retire(RetiredObject* object) noexcept = 0;
};

/// The inputs of the node being rendered, in bus order. Audio thread only.
class RenderInputs {
public:
    virtual ~RenderInputs() = default;
    virtual int count() const noexcept = 0;
    /// The most frames one pull may ask for: the plan's block size.
    virtual int maxFrames() const noexcept = 0;
    /// Renders input `index` for `into`'s time and frame count and writes it into `into`'s channels
    /// (adapted as ChannelMix says), replacing what is there, or adding to it when `add`.
    virtual void pull(int index, const RenderBlock& into, bool add) noexcept = 0;
};

class AudioNode {
public:
    enum class Kind { player, mixer, effect, output };

    virtual ~AudioNode() = default;
    AudioNode(const AudioNode&) = delete;
    AudioNode& operator=(const AudioNode&) = delete;

    Kind kind() const { return kind_; }
    /// Main thread. The engine the node is attached to; null when detached.
    AudioGraphEngine* engine() const { return engine_; }
    /// Main thread. The format of the node's output connection; nothing when it is not connected.
    std::optional<AudioFormat> outputFormat() const;

protected:
    explicit AudioNode(Kind kind) : kind_(kind) {}

    /// Inputs the node takes: 0 (player), 1 (effects, output), or many (mixer).
    virtual int maxInputs() const = 0;
    /// Off the audio thread, also while the node renders: what render reads for the new format is built
    /// aside and swapped in, and what it replaces is retired (freed once the render thread has let go),
    /// so a playing graph never stops for it. Units: Hz, frames; `channels` is the channel count of the
    /// node's output connection.
    virtual void prepareNode(double sampleRate, int maxFrames, int channels) {
        (void)sampleRate, (void)maxFrames, (void)channels;
    }
    /// Audio thread at the start of every block, before any node renders (or a thread holding the
    /// render gate): applies control changes queued since the last block.
    virtual void applyCommands(RenderContext& context) noexcept { (void)context; }
    /// Audio thread. Renders `block`; may be called more than once per block (behind a time-pitch node).
    virtual void render(const RenderBlock& block, RenderInputs& inputs, RenderContext& context) noexcept = 0;
    /// Main thread, when the node leaves its engine, after the render thread has let go of it: the
    /// render-side state is the caller's now (players hand back what they still hold to `context`).
    virtual void detached(RenderContext& context) { (void)context; }

private:
    friend class AudioGraphEngine;
    friend class RenderPlan;

    Kind kind_;
    AudioGraphEngine* engine_ = nullptr;
    // What prepareNode was last called with, so the engine prepares only what changed.
    double preparedRate_ = 0;
    int preparedFrames_ = 0;
    int preparedChannels_ = 0;
};

} // namespace qv::audio
