#pragma once
// Records a source (a null sink's monitor) with libpulse, so tests can check what really came out.
#include "platform/audio_hw/backends/pulse/PulseConnection.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::audiohw::test {

class MonitorRecorder {
public:
    using Channels = std::vector<std::vector<float>>;
    ~MonitorRecorder();

    /// Starts recording 32-bit float at `rate` with the source's own channel layout.
    bool start(const std::string& source, const pa_channel_map& map, std::uint32_t rate, std::string* error);
    /// Waits until `done(recorded)` holds; false after the timeout.
    bool waitUntil(const std::function<bool(const Channels&)>& done, std::chrono::milliseconds timeout);
    /// Waits until `channel` has sounded long enough to be measured (measurableSound); the index of its
    /// first sound, or nothing after the timeout.
    std::optional<std::size_t> waitForSound(int channel, std::chrono::milliseconds timeout);
    /// The same without waiting, for a caller that keeps its own event loop running.
    std::optional<std::size_t> soundSoFar(int channel);
    /// Waits until `frames` have come in since the start; false after the timeout.
    bool waitForFrames(std::size_t frames, std::chrono::milliseconds timeout);
    /// How many frames have come in so far.
    std::size_t frames();
    /// Stops recording and hands over what came in, one vector per channel.
    Channels finish();

private:
    static void readable(pa_stream* s, std::size_t bytes, void* self);

    PulseConnection connection_;
    pa_stream* stream_ = nullptr;
    Channels data_;
};

} // namespace qv::audiohw::test
