#pragma once
// The engine's output: the render clock, the device the engine plays on and the channel map that
// lays engine channels onto device channels. One per engine, made by the engine.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/audio/AudioNode.h"
#include "platform/audio/AudioTime.h"
#include "platform/audio_hw/AudioHardware.h"

namespace qv::audio {

class OutputNode final : public AudioNode {
public:
    /// Any thread. The render-clock time (sample time at the engine's rate) of the first frame of the
    /// block rendered last; nothing before the first block. Start times for PlayerNode::playAt are
    /// measured on this clock. It never goes back, across stops, restarts and device changes.
    std::optional<AudioTime> lastRenderTime() const;

    /// Main thread. Puts the engine on a device; the engine's channel count follows the device's
    /// output channels (the stream is reopened when it changes, and restarted if it was running).
    /// kUnknownDevice, kUnsupported (no hardware, or a device without outputs) or the stream's status.
    audiohw::Status setDevice(audiohw::DeviceId device);
    std::optional<audiohw::DeviceId> device() const;
    /// Main thread. For each device output channel d, the engine channel it carries; -1 = silence.
    /// Empty = identity. kBadArgument (map unchanged) for an entry below -1 or not below the engine's
    /// channel count; otherwise the stream's status.
    audiohw::Status setChannelMap(std::vector<std::int32_t> map);
    std::vector<std::int32_t> channelMap() const;
    /// Main thread. Output channels of the device (0 when unknown).
    int deviceChannels() const;
    /// Any thread. Device underruns since the stream was opened.
    std::uint64_t underruns() const;

protected:
    int maxInputs() const override { return 1; }
    void render(const RenderBlock& block, RenderInputs& inputs, RenderContext& context) noexcept override;

private:
    friend class AudioGraphEngine;
    OutputNode() : AudioNode(Kind::output) {}
};

} // namespace qv::audio
