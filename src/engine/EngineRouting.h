#pragma once
// The engine as the audio patch sees it: the devices the sound server lists, which of them House and
// Monitor play on, the buses' channel maps and gains, the devices' rate and buffer size, and the bus test
// tone. AudioEngine implements it; code that routes and needs no more of the engine includes this only.
//
// Threads: main thread only, every operation. Device lists arrive later than the call that asks for them
// (refreshDevices, scheduleHotplugRefresh): they are enumerated on a worker and handed back queued.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/AudioBusChannel.h"
#include "model/AudioBusId.h"

namespace qv {

class AudioEngine;

class EngineRouting {
public:
    /// One entry of the output-device pickers; identity is `id`.
    struct OutputDevice {
        std::uint32_t id = 0;
        std::string name;
        friend bool operator==(const OutputDevice&, const OutputDevice&) = default;
    };

    /// The engine's routing face (a reference to the engine itself; no work is done).
    static EngineRouting& of(AudioEngine& engine);

    // ---- Devices
    virtual const std::vector<OutputDevice>& outputDevices() const = 0;
    virtual const std::vector<AudioDeviceInfo>& detailedOutputDevices() const = 0;
    virtual const std::vector<AudioDeviceInfo>& detailedInputDevices() const = 0;
    virtual std::optional<std::uint32_t> broadcastDeviceID() const = 0;
    virtual std::optional<std::uint32_t> monitorDeviceID() const = 0;
    /// Why the last routing failed; nothing after one that worked.
    virtual const std::optional<std::string>& lastRoutingError() const = 0;
    /// The devices are settling after a plug change (a refresh is out).
    virtual bool devicesBusy() const = 0;
    /// Lists the devices again from the last enumeration, and enumerates them anew on a worker unless that
    /// one is fresh or a refresh is out.
    virtual void refreshDevices() = 0;
    /// Enumerates the devices after `delay` seconds on a worker; `completion` runs once the list is in.
    virtual void scheduleHotplugRefresh(std::function<void()> completion, double delay) = 0;
    /// `handler` runs after every device-list change the engine does not settle by itself.
    virtual void installDeviceChangeListener(std::function<void()> handler) = 0;
    /// False from the moment the sound server is lost until it answers again and its devices are listed;
    /// meanwhile nothing can sound. Without hardware, or on a backend without a server, true.
    virtual bool soundServerUp() const = 0;
    /// Output channels of the house device (of the first listed device when none is chosen; 2 with none).
    virtual int primaryOutputChannelCount() const = 0;
    /// Sets the device's nominal rate (Hz); false when the device is gone or refuses it.
    virtual bool setDeviceSampleRate(double rate, std::uint32_t device) = 0;
    /// Sets the device's buffer size (frames); false when the device is gone or refuses it.
    virtual bool setDeviceBufferFrames(std::uint32_t frames, std::uint32_t device) = 0;
    /// The rate (Hz) the house or monitor output's stream runs at: what its voices, the cache (house),
    /// its meters and its effects are made for.
    virtual double outputRate(bool monitor) const = 0;
    /// The rate (Hz) of the decoded audio the house's voices are made from.
    virtual double stereoRate() const = 0;

    // ---- Routing
    /// House and Monitor onto their devices (each only when given), the house channel count, the buses'
    /// device channels and gains; false with lastRoutingError when a step fails.
    virtual bool applyFullRouting(std::optional<std::uint32_t> houseDevice, int houseChannelCount,
                                  std::optional<std::uint32_t> monitorDevice,
                                  const std::map<AudioBusId, std::vector<int>>& busMaps,
                                  const std::map<AudioBusId, float>& busGains) = 0;
    virtual void setBusGains(const std::map<AudioBusId, float>& gains) = 0;
    /// A tone on the bus's channels for `seconds`.
    virtual void playTestTone(AudioBusId bus, double seconds) = 0;

protected:
    // Never deleted through a face: the engine's owner deletes it as the engine.
    ~EngineRouting() = default;
};

} // namespace qv
