#pragma once
// The audio hardware layer: devices, their properties, device-list change notifications, and
// output streams that pull audio from the graph through one render entry point.
// No graph header is included here and no backend header (libpulse) leaks out of its folder.
//
// Threads: "main" is the thread that owns the hardware object (the Qt main thread in the app, the test
// thread in tests); the "audio thread" is the backend's render thread (pulse: the stream's own libpulse
// loop thread; dummy: its clock thread, or the caller of pump()).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::audiohw {

/// Numeric device id, stable while the device exists. pulse: the sink's server index; a source's
/// index with kSourceIdFlag set, because the server numbers sinks and sources independently.
/// 0 is a valid id (a server's first sink): "no device" is an empty optional, never 0.
using DeviceId = std::uint32_t;
inline constexpr DeviceId kSourceIdFlag = 0x80000000u;

/// Limits every backend shares. Channels count both engine and device channels.
inline constexpr int kMaxChannels = 64;
inline constexpr double kMinSampleRate = 8000;   // Hz
inline constexpr double kMaxSampleRate = 384000; // Hz
inline constexpr std::uint32_t kMinBufferFrames = 16;
inline constexpr std::uint32_t kMaxBufferFrames = 8192;

struct DeviceInfo {
    DeviceId id = 0;
    std::string uid;        // persistent name (pulse: the sink or source name)
    std::string name;       // human description
    int outputChannels = 0; // summed over all output streams of the device
    int inputChannels = 0;
    bool alive = true;
    /// The rate (Hz) streams of this process render at on the device. pulse: the rate last set with
    /// setNominalSampleRate, else the sink's own rate; the server resamples between the two.
    double nominalSampleRate = 48000;
    /// The block size (frames) streams on the device render in; pulse maps it to the stream latency.
    std::uint32_t bufferFrameSize = 512;
    double maxSampleRate = 48000; // Hz

    bool operator==(const DeviceInfo&) const = default;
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
    /// The clock starts at 0 when the stream is opened and never goes back: stopping, restarting and
    /// moving the stream to another device continue it.
    virtual void render(float* const* channels, int channelCount, int frames, std::int64_t sampleTime) noexcept = 0;
    /// Any non-audio thread, before the first `render` and whenever the rate or block size changes,
    /// always while no `render` call is in progress. Units: Hz, frames.
    virtual void prepareToRender(double sampleRate, int maxFrames, int channelCount) = 0;
};

/// One output stream: an engine's connection to a device. Created by AudioHardware::openOutput.
/// Destroying it stops it; it must not outlive its RenderSource (it keeps its hardware alive itself).
class OutputStream {
public:
    virtual ~OutputStream() = default;
    /// Main thread. Moves the stream to another device, restarting it there if it was running. When the
    /// restart fails the stream is left stopped on the new device and the failure is returned.
    virtual Status setDevice(DeviceId device) = 0;
    /// Any thread.
    virtual DeviceId device() const = 0;
    /// Main thread. For each device output channel d, the engine channel it carries, -1 = silence.
    /// A map shorter than the device's channel count leaves the remaining channels silent; an empty map
    /// means the identity map (engine channel d on device channel d). Entries beyond the device's
    /// channels are ignored. kBadArgument (map unchanged) for an entry below -1 or not below the engine
    /// channel count, or a map longer than kMaxChannels. Takes effect from the next block while running.
    virtual Status setChannelMap(std::vector<std::int32_t> map) = 0;
    /// Any thread. The map as last set.
    virtual std::vector<std::int32_t> channelMap() const = 0;
    /// Main thread. Starts pulling audio: prepares the source for the device's rate and block size,
    /// then opens the device. kUnknownDevice, kDeviceNotAlive, kUnsupported (no output channels) or
    /// kBackendFailure (server refused or did not answer in time). Starting a running stream is kOk.
    virtual Status start() = 0;
    /// Main thread. After it returns no `render` call is in progress or will follow until `start`.
    virtual void stop() = 0;
    /// Any thread. False once stopped, and also when the device vanished or the server dropped the stream.
    virtual bool isRunning() const = 0;
    /// Main thread. Rate the stream renders at (Hz) and the largest block it asks for (frames), as of
    /// the last start (0 before the first).
    virtual double sampleRate() const = 0;
    virtual int maxFramesPerBlock() const = 0;
    /// Main thread. Device output channel count as of the last start (0 before the first).
    virtual int deviceChannels() const = 0;
    /// Frames rendered so far: the render clock. Any thread.
    virtual std::int64_t renderedFrames() const = 0;
    /// Buffer underruns seen since the stream was created. Any thread.
    virtual std::uint64_t underruns() const = 0;
};

class AudioHardware {
public:
    virtual ~AudioHardware() = default;

    /// Any thread. "pulse" or "dummy".
    virtual std::string backendName() const = 0;
    /// Any thread. False while the sound server cannot be reached (pulse: not running, refusing, or gone
    /// away); the backend keeps trying, and the server's devices appear, with a device-list notification,
    /// once it answers. Backends without a server: always true.
    virtual bool serverReachable() const { return true; }

    /// Any thread. Every device the backend knows, outputs and inputs, in the server's order.
    virtual std::vector<DeviceId> devices() = 0;
    /// Any thread. Nothing when the id is unknown (a removed device is unknown).
    virtual std::optional<DeviceInfo> deviceInfo(DeviceId id) = 0;
    /// Any thread. The server's defaults; nothing when there is none or it is not a listed device.
    virtual std::optional<DeviceId> defaultOutputDevice() = 0;
    virtual std::optional<DeviceId> defaultInputDevice() = 0;

    /// Main thread. Nominal rate (Hz) and buffer size (frames) of a device; running streams on it are
    /// reopened with the new value. kUnknownDevice, kDeviceNotAlive, or kBadArgument for a value the
    /// device cannot take (outside kMinSampleRate..kMaxSampleRate, kMinBufferFrames..kMaxBufferFrames,
    /// or the dummy device's own list). Never kOk unless the value is now in effect.
    virtual Status setNominalSampleRate(DeviceId id, double rate) = 0;
    virtual Status setBufferFrameSize(DeviceId id, std::uint32_t frames) = 0;

    /// Any thread. The listener runs on one serial, non-main, non-audio thread after every change of the
    /// device list (added, removed, a device's properties changed, default changed), when the list
    /// already shows the change. Listeners are never removed and may call back into this object.
    virtual void addDeviceListListener(std::function<void()> listener) = 0;

    /// Main thread. Opens a stopped output stream that pulls `engineChannels` (1..kMaxChannels) channels
    /// from `source` and plays them on `device` through the stream's channel map. The device is checked
    /// when the stream starts. Null with kBadArgument for an engine channel count out of range.
    virtual std::unique_ptr<OutputStream> openOutput(RenderSource& source, DeviceId device, int engineChannels,
                                                     Status* status = nullptr) = 0;
};

/// Main thread. The backend chosen by QUORVALES_AUDIO_BACKEND ("pulse" or "dummy"; default pulse).
/// pulse without a sound server (none running, or none answering within the connect timeout) is
/// returned all the same, with one line on stderr: it has no devices until a server answers, then they
/// appear (serverReachable() tells). Only a backend that cannot run at all (libpulse broken) gives way,
/// with one line on stderr, to the dummy backend (real-time clock, its standard virtual devices).
/// Never null.
std::shared_ptr<AudioHardware> createAudioHardware();

} // namespace qv::audiohw
