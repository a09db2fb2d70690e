#pragma once
// Virtual devices for tests and headless runs. Two clocks: a real-time thread per running stream (for a
// headless app), or a manual clock where pump(frames) renders every running stream on the calling
// thread and records what each device received, so tests run the same way every time.
#include "platform/audio_hw/AudioHardwareBase.h"

#include <mutex>

namespace qv::audiohw {

class DummyOutputStream;

struct DummyDeviceConfig {
    DeviceId id = 0; // 0: the next free id (from 1)
    std::string uid;
    std::string name;
    int outputChannels = 2;
    int inputChannels = 0;
    double sampleRate = 48000;                                      // Hz
    std::uint32_t bufferFrameSize = 512;                            // frames
    std::vector<double> supportedRates{44100, 48000, 88200, 96000}; // Hz; setNominalSampleRate accepts these
};

enum class DummyClock { manual, realtime };

class DummyAudioHardware final : public AudioHardwareBase {
public:
    /// The standard devices of a headless run: a stereo output (the default), an 8-channel output and a
    /// stereo input.
    static std::vector<DummyDeviceConfig> standardDevices();
    /// Main thread. The first device with outputs becomes the default output, the first with inputs the
    /// default input. Entries addDevice would refuse are left out.
    static std::shared_ptr<DummyAudioHardware> create(std::vector<DummyDeviceConfig> devices, DummyClock clock);
    ~DummyAudioHardware() override;

    std::string backendName() const override { return "dummy"; }
    Status setNominalSampleRate(DeviceId id, double rate) override;
    Status setBufferFrameSize(DeviceId id, std::uint32_t frames) override;

    DummyClock clock() const { return clock_; }

    /// Main thread. Adds a device (its id, or the next free one; kBadArgument when the id or uid is
    /// taken) and raises the change notification. Returns the id or nothing.
    std::optional<DeviceId> addDevice(DummyDeviceConfig config, Status* status = nullptr);
    /// Main thread. Removes a device: streams on it stop, its capture is dropped, a default on it moves
    /// to the first remaining device of that direction, and the change notification is raised.
    Status removeDevice(DeviceId id);
    /// Main thread. A dead device stays listed but cannot be started or configured; streams on it stop.
    /// Raises the change notification.
    Status setDeviceAlive(DeviceId id, bool alive);
    /// Main thread. Raises the change notification.
    Status setDefaultOutputDevice(DeviceId id);

    /// Manual clock only (kUnsupported otherwise); any one thread at a time. Advances every output
    /// device by `frames`: each running stream renders in blocks of at most its block size, the blocks
    /// of streams on the same device are summed, and every device's capture grows by `frames` frames
    /// (silence where nothing plays), so capture index = frames pumped since the last clear.
    Status pump(std::int64_t frames);
    /// Any thread. What the device received since the last clear: one vector per device channel.
    std::vector<std::vector<float>> capture(DeviceId id) const;
    /// Any thread. Empties every device's capture.
    void clearCapture();

private:
    std::unique_ptr<OutputStream> makeStream(RenderSource& source, DeviceId device, int engineChannels) override;
    friend class DummyOutputStream;
    DummyAudioHardware(DummyClock clock) : clock_(clock) {}
    std::optional<DeviceId> insertDevice(const DummyDeviceConfig& config, Status* status);
    void streamStarted(DummyOutputStream* stream);
    void streamStopped(DummyOutputStream* stream);

    const DummyClock clock_;
    std::mutex configMutex_;
    std::vector<DummyDeviceConfig> configs_;
    DeviceId nextId_ = 1;

    // Held by pump for the whole pass; streams join and leave the running list under it.
    mutable std::mutex clockMutex_;
    std::vector<DummyOutputStream*> running_;
    std::vector<std::pair<DeviceId, std::vector<std::vector<float>>>> captures_;
};

} // namespace qv::audiohw
