#pragma once
// Devices of a PulseAudio server (or PipeWire's PulseAudio server): sinks are output devices, sources
// (monitors left out) input devices. The list is read once at start and then kept current from the
// server's subscription on this object's own libpulse loop thread; streams use connections of their own
// so that device queries never hold up rendering. When the server goes away every device is reported
// dead, and the list comes back when the server does.
//
// Rate and buffer size: a client cannot change a sink's rate, so a rate set here is kept per device uid
// and every stream of this process on that device renders at it (the server resamples); DeviceInfo and
// OutputStream::sampleRate report the rate in effect. The buffer size is the stream's block and maps to
// its latency: target length three blocks, minimum request one block, which leaves the server about
// half a block of device buffer (total latency near three blocks).
#include "platform/audio_hw/AudioHardwareBase.h"
#include "platform/audio_hw/backends/pulse/PulseConnection.h"

#include <array>
#include <atomic>
#include <map>

namespace qv::audiohw {

class PulseAudioHardware final : public AudioHardwareBase {
public:
    static constexpr std::uint32_t kDefaultBufferFrames = 512;

    /// Main thread. Connects and reads the device list; null with a reason when no server answers.
    static std::shared_ptr<PulseAudioHardware> create(std::string* reason);
    /// Main thread. Like create, but without a server (none running, refusing, or not answering within
    /// the connect timeout) it starts with no devices, says why in `notice`, and keeps trying every
    /// PulseConnection::kReconnectInterval: the devices appear, with a device-list notification, when a
    /// server does. Null (with the reason) only when libpulse itself cannot start.
    static std::shared_ptr<PulseAudioHardware> createWaitingForServer(std::string* notice);
    ~PulseAudioHardware() override;

    std::string backendName() const override { return "pulse"; }
    bool serverReachable() const override { return reachable_.load(); }
    Status setNominalSampleRate(DeviceId id, double rate) override;
    Status setBufferFrameSize(DeviceId id, std::uint32_t frames) override;

    /// Any thread. The sink's own channel layout, which a stream on it uses so that no remixing happens.
    std::optional<pa_channel_map> sinkChannelMap(DeviceId id);

private:
    std::unique_ptr<OutputStream> makeStream(RenderSource& source, DeviceId device, int engineChannels) override;
    PulseAudioHardware() = default;
    bool start(std::string* reason, bool waitForServer);
    std::array<pa_operation*, 4> requestDeviceList(); // loop lock held

    // Loop thread, lock held.
    static void subscriptionEvent(pa_context* c, pa_subscription_event_type_t t, std::uint32_t index, void* self);
    static void sinkInfo(pa_context* c, const pa_sink_info* info, int eol, void* self);
    static void sourceInfo(pa_context* c, const pa_source_info* info, int eol, void* self);
    static void sourceListInfo(pa_context* c, const pa_source_info* info, int eol, void* self);
    static void serverInfo(pa_context* c, const pa_server_info* info, void* self);
    void changed(bool didChange);
    void serverStateChanged(pa_context_state_t state);

    struct Preferences {
        std::optional<double> rate;
        std::optional<std::uint32_t> frames;
    };
    /// Applies this process's preferences for the uid to a device record.
    void applyPreferences(DeviceInfo& info);

    PulseConnection connection_;
    bool listReady_ = false; // loop thread, lock held: the initial list is in; notify from now on
    std::atomic<bool> reachable_{false};

    std::mutex prefsMutex_;
    std::map<std::string, Preferences> preferences_; // by uid, so a re-plugged device keeps them
    std::map<DeviceId, pa_channel_map> channelMaps_;
};

} // namespace qv::audiohw
