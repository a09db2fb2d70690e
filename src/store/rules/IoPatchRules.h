#pragma once
// The rules of the audio I/O patch that need no store: which present device a saved patch means, the
// buffer sizes the engine takes, the routing tables handed to the engine, the matrix cell rule, the bus
// rows' channel picks and route copies, the factory patch, and the health warnings and status lines the
// patch window shows. Pure.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/AudioBusChannel.h"
#include "model/ShowOptions.h"

namespace qv {
struct RoutingDeviceDescriptor;
}

namespace qv::rules {

/// The buffer sizes the engine accepts, in samples.
inline constexpr std::int64_t kPatchBufferSizes[] = {32, 64, 128, 256, 512, 1024, 2048};
/// The accepted size nearest to `samples` (the smaller on a tie).
std::int64_t snapBufferSize(std::int64_t samples);

/// The listed device whose `id` is exactly `id`; null when none.
const AudioDeviceInfo* deviceWithId(const std::vector<AudioDeviceInfo>& devices, const std::optional<std::string>& id);
std::vector<RoutingDeviceDescriptor> routingDescriptors(const std::vector<AudioDeviceInfo>& devices);
/// The listed device the patch's house device names: by its UID, else by its numeric id (which changes
/// between starts); the system default (or the first device) when it names none; null when the device
/// it names is not listed.
const AudioDeviceInfo* houseDevice(const AudioIoConfig& io, const std::vector<AudioDeviceInfo>& devices);

/// The device a patch saved for House or for Monitor, as the devices listed now hold it.
struct SavedDevice {
    bool named = false;                      // the patch names one (an id or a UID)
    const AudioDeviceInfo* listed = nullptr; // that device, by its UID, else its numeric id; null when missing
};
SavedDevice savedHouseDevice(const AudioIoConfig& io, const std::vector<AudioDeviceInfo>& devices);
SavedDevice savedMonitorDevice(const AudioIoConfig& io, const std::vector<AudioDeviceInfo>& devices);

/// The standing warning while House or Monitor plays on another device than the one the patch saved for
/// it, because that one is not listed: "House on “Desk” — “Stage PA” is not connected" (both outputs in
/// one sentence when they share the two devices, else a sentence each, joined by " · "). `names` gives
/// the names of devices seen before (by UID): a saved device never seen is "its saved device". Empty
/// when each plays where it should (or has nowhere to play).
std::string fallbackWarning(const AudioIoConfig& io, const std::vector<AudioDeviceInfo>& devices,
                            std::optional<std::uint32_t> houseOn, std::optional<std::uint32_t> monitorOn,
                            const std::map<std::string, std::string>& names);

/// Points the saved house device, the maps that followed it and the monitor map at present devices.
/// Returns the note the status line starts with: "No output devices found" (nothing changed) or
/// "Saved output was unavailable — using the system default" when a saved house device was missing;
/// nothing otherwise (also when nothing had been saved).
std::optional<std::string> resolvePersistedOutputDevices(AudioIoConfig& io,
                                                         const std::vector<AudioDeviceInfo>& devices);

/// Makes a device the house device: the id and UID of the configuration, and of every map but the
/// monitor's that named no device or the former house device.
void pointHouseAt(AudioIoConfig& io, const std::string& id, const std::string& uid);

/// What one apply hands the engine.
struct RoutingRequest {
    std::optional<std::uint32_t> houseDevice;
    std::optional<std::uint32_t> monitorDevice; // already with the engine's and the house fallbacks
    int deviceChannels = 2;                     // outputs of the house device, 1 at least
    int houseChannelCount = 2;
    std::map<AudioBusId, std::vector<int>> busMaps;
    std::map<AudioBusId, float> busGains;
};

/// Fits a copy of the patch to this computer for an apply (buffer snapped, channels kept on the device;
/// its devices already resolved) and builds the engine's tables from it. The copy is the engine's
/// alone: the show keeps its own patch. A bus whose list names one output twice is handed over with it once.
RoutingRequest prepareRouting(ShowOptions& options, const std::vector<AudioDeviceInfo>& devices,
                              int enginePrimaryChannelCount, std::optional<std::uint32_t> engineMonitorDevice);

/// Every bus's gain for the engine: 0 when muted or disabled, else its volume within 0…1.
std::map<AudioBusId, float> busGainTable(const ShowOptions& options);

/// The matrix cell rule: a listed channel is removed; a mono bus gains the channel as its pair; any
/// other bus becomes mono on it. The map is put on the house device.
void togglePatchCell(AudioIoConfig& io, AudioBusId bus, std::int64_t channel);

/// Patches `bus` to `left` and `right` (−1: mono; the left channel again: mono too). The monitor bus
/// stays on its own device, every other bus moves to the house device; input channels are kept. False,
/// with nothing changed, for a left channel below 0.
bool assignRoute(AudioIoConfig& io, AudioBusId bus, std::int64_t left, std::int64_t right);
/// The left picker's choice: `channel` with the bus's present right channel.
bool pickLeftChannel(AudioIoConfig& io, AudioBusId bus, std::int64_t channel);
/// The right picker's choice (−1: "Mono"); on a bus without a left channel, a channel patches it mono
/// there and "Mono" changes nothing.
bool pickRightChannel(AudioIoConfig& io, AudioBusId bus, std::int64_t channel);
/// Gives bus `to` every output channel of bus `from`, on the house device (the monitor keeps its own),
/// keeping its input channels.
void copyRouteChannels(AudioIoConfig& io, AudioBusId from, AudioBusId to);

/// The house device's output count for pair spreading (a count below 3 counts as 2).
std::int64_t spreadChannelCount(const AudioIoConfig& io, const std::vector<AudioDeviceInfo>& devices,
                                int enginePrimaryChannelCount);

/// The factory patch on the saved house device: 48 kHz, 256 samples, all device channels, stereo pairs
/// spread over the device when it is listed, else every bus on outputs 1–2.
AudioIoConfig factoryIoConfig(const AudioIoConfig& current, const std::vector<AudioDeviceInfo>& devices);

/// What the health check reads besides the draft.
struct IoHealthInputs {
    const std::vector<AudioDeviceInfo>* devices = nullptr;
    std::optional<double> engineRate; // the house engine's rate; nothing when it cannot be told
    bool patchDirty = false;
    bool liveMode = false;
    bool missingHouseAppliedAround = false; // the last apply played around the missing saved house device
};
struct IoHealth {
    std::vector<std::string> warnings;
    bool savedDeviceMissing = false; // unless the last apply played around it, the caller marks the patch dirty
};
IoHealth checkIoHealth(const AudioIoConfig& io, const IoHealthInputs& in);

/// "Desk Out · 2 ch · 48000 Hz · buf 256", for the house device, else the first listed device, else
/// "System default" with 2 channels.
std::string ioStatusLine(const AudioIoConfig& io, const std::vector<AudioDeviceInfo>& devices);
/// The first four bus maps, "Broadcast=1+2  ·  Monitor=1+2  ·  …", with "  …" when there are more.
std::string patchSummaryLine(const AudioIoConfig& io);

} // namespace qv::rules
