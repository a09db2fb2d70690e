#pragma once
// The audio hardware layer: devices, their properties, device-list change notifications, and
// output streams that pull audio from the graph through one render entry point.
// No graph header is included here and no backend header (libpulse) leaks out of its folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::audiohw {

/// Numeric device id, stable while the device exists (the server index for pulse).
using DeviceId = std::uint32_t;

struct DeviceInfo {
    DeviceId id = 0;
    std::string uid;        // persistent name (pulse: the sink or source name)
    std::string name;       // human description
    int outputChannels = 0; // summed over all output streams of the device
    int inputChannels = 0;
    bool alive = true;
    double nominalSampleRate = 48000; // Hz
    std::uint32_t bufferFrameSize = 512;
    double maxSampleRate = 48000; // Hz
};

/// Status codes of the property and stream calls: 0 is success.
enum Status : std::int32_t {
    kOk = 0,
    kUnknownDevice = 560227702, // 'who?'
    kDeviceNotAlive = 560164208,
    kUnsupported = 1970171760,   // 'unop'
    kBadArgument = 561211770,    // '!siz'
    kBackendFailure = 1852797029 // 'nope'
};

/// The graph side of an output stream.
class RenderSource {
public:
    virtual ~RenderSource() = default;
    /// Audio thread only; must not block, allocate, lock or do I/O.
    /// Fills `channels[c][0 .. frames)` for every engine channel c < `channelCount` with the block that
    /// starts at `sampleTime` on this stream's render clock (frames since the stream started, counted
    /// by the device). `frames` never exceeds the `maxFrames` given to `prepareToRender`.
    virtual void render(float* const* channels, int channelCount, int frames, std::int64_t sampleTime) noexcept = 0;
    /// Any non-audio thread, before the first `render` and whenever the rate or block size changes,
    /// always while no `render` call is in progress. Units: Hz, frames.
    virtual void prepareToRender(double sampleRate, int maxFrames, int channelCount) = 0;
};

/// One output stream: an engine's connection to a device. Created by AudioHardware::openOutput.
class OutputStream {
public:
    virtual ~OutputStream() = default;
    /// Main thread. Moves the stream to another device (restarting it if it was running).
    virtual Status setDevice(DeviceId device) = 0;
    virtual DeviceId device() const = 0;
    /// Main thread. For each device output channel d, the engine channel it carries, -1 = silence.
    /// A map shorter than the device's channel count leaves the remaining channels silent; an empty map
    /// means the identity map (engine channel d on device channel d).
    virtual Status setChannelMap(std::vector<std::int32_t> map) = 0;
    virtual std::vector<std::int32_t> channelMap() const = 0;
    /// Main thread. Starts or stops pulling audio. Start may fail (device gone, server down).
    virtual Status start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    /// Rate the stream renders at (Hz) and the largest block it asks for (frames).
    virtual double sampleRate() const = 0;
    virtual int maxFramesPerBlock() const = 0;
    /// Device output channel count of the current device.
    virtual int deviceChannels() const = 0;
    /// Frames rendered so far: the render clock. Any thread.
    virtual std::int64_t renderedFrames() const = 0;
    /// Buffer underruns seen since the stream was created. Any thread.
    virtual std::uint64_t underruns() const = 0;
};

class AudioHardware {
public:
    virtual ~AudioHardware() = default;

    /// "pulse" or "dummy".
    virtual std::string backendName() const = 0;

    /// Any thread. Every device the backend knows, outputs and inputs.
    virtual std::vector<DeviceId> devices() = 0;
    /// Any thread. Nothing when the id is unknown.
    virtual std::optional<DeviceInfo> deviceInfo(DeviceId id) = 0;
    virtual std::optional<DeviceId> defaultOutputDevice() = 0;
    virtual std::optional<DeviceId> defaultInputDevice() = 0;

    /// Main thread. Nominal rate (Hz) and buffer size (frames) of a device. Fails on an unknown or
    /// dead device or a value the device cannot take.
    virtual Status setNominalSampleRate(DeviceId id, double rate) = 0;
    virtual Status setBufferFrameSize(DeviceId id, std::uint32_t frames) = 0;

    /// The listener runs on one serial, non-main, non-audio thread after every change of the device
    /// list (added, removed, default changed). Listeners are never removed.
    virtual void addDeviceListListener(std::function<void()> listener) = 0;

    /// Main thread. Opens an output stream that pulls `engineChannels` channels from `source` and
    /// plays them on `device` through the stream's channel map. The source must outlive the stream.
    virtual std::unique_ptr<OutputStream> openOutput(RenderSource& source, DeviceId device, int engineChannels,
                                                     Status* status = nullptr) = 0;
};

/// The backend chosen by QUORVALES_AUDIO_BACKEND ("pulse" or "dummy"; default pulse, falling back to
/// dummy with a diagnostic line when no server answers).
std::shared_ptr<AudioHardware> createAudioHardware();

} // namespace qv::audiohw
