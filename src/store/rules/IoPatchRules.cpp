// Audio I/O patch rules: device resolution, apply tables, matrix and factory rules, health and lines.
#include "store/rules/IoPatchRules.h"
#include "engine/routing_policy/OutputDeviceResolver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace qv::rules {

namespace {

// Turns a saved audio patch and the list of present devices into something playable and
// explainable. Saved ids and UIDs go through OutputDeviceResolver, and the listed device found
// then decides channel counts, warnings and status text. The editing functions work on the
// caller's AudioIoConfig: they take a bus map out, change the copy and write it back with setMap,
// without which the change is lost. For an apply, devices are to be resolved first, then
// prepareRouting builds the engine's tables. Nothing is kept between calls, and device pointers
// handed back point into the caller's list, so they last no longer than its elements.
std::string joinTitles(const std::vector<AudioBusId>& buses) {
    std::string out;
    for (AudioBusId b : buses)
        out += (out.empty() ? "" : ", ") + std::string(title(b));
    return out;
}

std::optional<std::uint32_t> deviceNumber(const std::optional<std::string>& id) {
    return id ? parseDeviceNumber(*id) : std::nullopt;
}

// Writes id and UID together, so a map never pairs the number of one device with the UID of
// another.
void pointAt(BusChannelMap& m, const RoutingDeviceDescriptor& d) {
    m.deviceId = d.numericID;
    m.deviceUID = d.uid;
}

// The buses whose maps reach the hardware: the house pair and the monitor always; every bus once the
// house plays wide on a multi-channel device.
std::vector<AudioBusId> routedBuses(const AudioIoConfig& io, const AudioDeviceInfo* house) {
    // With no house device known the answer is the narrow one, whatever useAllDeviceChannels says.
    const bool wide = house && house->outputChannelCount > 2 && io.useAllDeviceChannels;
    if (wide) return {kAllAudioBuses.begin(), kAllAudioBuses.end()};
    return {AudioBusId::broadcast, AudioBusId::monitor};
}

// Keeps the first of each repeated channel and the order of the rest, since position tells left
// from right: {3, 1, 3} becomes {3, 1}.
std::vector<std::int64_t> withoutRepeats(const std::vector<std::int64_t>& channels) {
    std::vector<std::int64_t> out;
    for (std::int64_t c : channels)
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    return out;
}

} // namespace

// Walks the accepted sizes from small to large and keeps the nearest. 100 gives 128 (28 away
// against 36 for 64), 96 lies 32 from both 64 and 128 and gives 64; values outside the table end
// at 32 or 2048.
std::int64_t snapBufferSize(std::int64_t samples) {
    std::int64_t best = kPatchBufferSizes[0];
    for (std::int64_t size : kPatchBufferSizes) {
        if (samples == size) return size;
        // Strictly nearer only: on a tie the smaller size, met first, stays.
        const auto dist = [&](std::int64_t s) { return s > samples ? s - samples : samples - s; };
        if (dist(size) < dist(best)) best = size;
    }
    return best;
}

const AudioDeviceInfo* deviceWithId(const std::vector<AudioDeviceInfo>& devices, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    for (const auto& d : devices)
        if (d.id == *id) return &d;
    return nullptr;
}

std::vector<RoutingDeviceDescriptor> routingDescriptors(const std::vector<AudioDeviceInfo>& devices) {
    std::vector<RoutingDeviceDescriptor> out;
    out.reserve(devices.size());
    for (const auto& d : devices)
        out.push_back(RoutingDeviceDescriptor{d.id, d.uid, d.isDefault});
    return out;
}

namespace {

/// The listed device a saved id and UID name, the UID first; with nothing saved, the system default (or
/// the first device), which is where such a patch plays. Null when what was saved is not listed.
const AudioDeviceInfo* namedDevice(const std::vector<AudioDeviceInfo>& devices, const std::optional<std::string>& id,
                                   const std::optional<std::string>& uid) {
    using Kind = RoutingDeviceResolution::Kind;
    // A resolution that defaulted after a missing device does carry a device, but not the saved
    // one. It is turned into null here, so callers can tell "missing" from "found";
    // resolvePersistedOutputDevices calls the resolver itself because it wants that replacement.
    const auto r = OutputDeviceResolver::resolve(id, uid, routingDescriptors(devices));
    if (r.kind == Kind::unavailable || r.kind == Kind::defaultedAfterMissingDevice) return nullptr;
    return deviceWithId(devices, r.device->numericID);
}

} // namespace

const AudioDeviceInfo* houseDevice(const AudioIoConfig& io, const std::vector<AudioDeviceInfo>& devices) {
    return namedDevice(devices, io.primaryOutputDeviceId, io.primaryOutputDeviceUID);
}

namespace {

SavedDevice savedDevice(const std::vector<AudioDeviceInfo>& devices, const std::optional<std::string>& id,
                        const std::optional<std::string>& uid) {
    // Without this return a patch that names nothing would come back with the system default as
    // its saved device, because namedDevice falls back to it.
    if (!id && !uid) return {};
    return {true, namedDevice(devices, id, uid)};
}

// Finds the entry for a device number reported as playing. An empty `id` matches no entry, so an
// output that plays nowhere yields null.
const AudioDeviceInfo* listedDevice(const std::vector<AudioDeviceInfo>& devices, std::optional<std::uint32_t> id) {
    for (const auto& d : devices)
        if (id && d.deviceID() == id) return &d;
    return nullptr;
}

} // namespace

SavedDevice savedHouseDevice(const AudioIoConfig& io, const std::vector<AudioDeviceInfo>& devices) {
    return savedDevice(devices, io.primaryOutputDeviceId, io.primaryOutputDeviceUID);
}

SavedDevice savedMonitorDevice(const AudioIoConfig& io, const std::vector<AudioDeviceInfo>& devices) {
    const BusChannelMap m = io.mapFor(AudioBusId::monitor);
    return savedDevice(devices, m.deviceId, m.deviceUID);
}

std::string fallbackWarning(const AudioIoConfig& io, const std::vector<AudioDeviceInfo>& devices,
                            std::optional<std::uint32_t> houseOn, std::optional<std::uint32_t> monitorOn,
                            const std::map<std::string, std::string>& names) {
    struct Fallback {
        std::string output;
        const AudioDeviceInfo* on;
        std::optional<std::string> uid; // of the saved device
    };
    // Yields a value just when three things hold: the patch names a device, that device is not
    // listed, and the output is playing on a listed one. Otherwise there is nothing to report for
    // this output.
    const auto fallback = [&](const char* output, const SavedDevice& saved, const std::optional<std::string>& uid,
                              std::optional<std::uint32_t> playsOn) -> std::optional<Fallback> {
        const AudioDeviceInfo* on = listedDevice(devices, playsOn);
        if (!saved.named || saved.listed || !on) return std::nullopt;
        return Fallback{output, on, uid};
    };
    auto house = fallback("House", savedHouseDevice(io, devices), io.primaryOutputDeviceUID, houseOn);
    const auto monitor =
        fallback("Monitor", savedMonitorDevice(io, devices), io.mapFor(AudioBusId::monitor).deviceUID, monitorOn);
    // The pointers can be compared because both point into `devices`. The UIDs must match too:
    // with House and Monitor both on “Desk” but saved for different devices, each needs its own
    // sentence.
    const bool together = house && monitor && house->on == monitor->on && house->uid == monitor->uid;
    if (together) house->output = "House and Monitor";
    std::string text;
    // When both share one sentence the monitor's slot is null, as the renamed house entry already
    // speaks for it. The pointers refer to the two local optionals above.
    const Fallback* said[] = {house ? &*house : nullptr, monitor && !together ? &*monitor : nullptr};
    for (const Fallback* f : said) {
        if (!f) continue;
        // names.end() stands for both a saved device without a UID and a UID not seen before, so a
        // single test below picks the general wording.
        const auto name = f->uid ? names.find(*f->uid) : names.end();
        const std::string saved = name != names.end() ? "“" + name->second + "”" : "its saved device";
        text +=
            (text.empty() ? "" : " \u00b7 ") + f->output + " on “" + f->on->name + "” — " + saved + " is not connected";
    }
    return text;
}

void pointHouseAt(AudioIoConfig& io, const std::string& id, const std::string& uid) {
    // The former id must be read before it is overwritten, as the loop compares the maps with it.
    // Moving the house from "55" to "71" takes along maps on "55" and maps without a device, while
    // a map on "60" stays there.
    const std::optional<std::string> oldHouse = io.primaryOutputDeviceId;
    io.ensureMaps();
    io.primaryOutputDeviceId = id;
    io.primaryOutputDeviceUID = uid;
    for (AudioBusId bus : kAllAudioBuses) {
        if (bus == AudioBusId::monitor) continue;
        BusChannelMap m = io.mapFor(bus);
        if (!m.deviceId || m.deviceId == oldHouse) {
            m.deviceId = id;
            m.deviceUID = uid;
            io.setMap(m);
        }
    }
}

std::optional<std::string> resolvePersistedOutputDevices(AudioIoConfig& io,
                                                         const std::vector<AudioDeviceInfo>& devices) {
    const auto descriptors = routingDescriptors(devices);
    // Resolved from the saved id and UID before pointHouseAt replaces them. The verdict in `house`
    // therefore still tells at the end whether the saved device was missing.
    const auto house = OutputDeviceResolver::resolve(io.primaryOutputDeviceId, io.primaryOutputDeviceUID, descriptors);
    // Leaves before the first change, so the saved patch survives a moment without devices and can
    // be resolved again later.
    if (!house.device) return "No output devices found";

    pointHouseAt(io, house.device->numericID, house.device->uid);
    BusChannelMap monitor = io.mapFor(AudioBusId::monitor);
    // The monitor is resolved on its own, as pointHouseAt passes it over. It takes the house
    // device if its own resolution yields none, and a replaced monitor device adds nothing to the
    // returned note.
    const auto mon = OutputDeviceResolver::resolve(monitor.deviceId, monitor.deviceUID, descriptors);
    pointAt(monitor, mon.device ? *mon.device : *house.device);
    io.setMap(monitor);

    // Only a device that was saved and is gone is news; a patch that never named one just takes the default.
    if (house.kind == RoutingDeviceResolution::Kind::defaultedAfterMissingDevice)
        return "Saved output was unavailable — using the system default";
    return std::nullopt;
}

std::map<AudioBusId, float> busGainTable(const ShowOptions& options) {
    std::map<AudioBusId, float> gains;
    for (AudioBusId bus : kAllAudioBuses)
        gains[bus] = options.effectiveBusGain(bus, 1.0f);
    return gains;
}

// Changes `options` in place, so the caller must pass a copy of the show's options. The order
// matters: the patch is snapped and clamped first, and the tables are then read from the fitted
// values.
RoutingRequest prepareRouting(ShowOptions& options, const std::vector<AudioDeviceInfo>& devices,
                              int enginePrimaryChannelCount, std::optional<std::uint32_t> engineMonitorDevice) {
    AudioIoConfig& io = options.io;
    io.bufferSamples = snapBufferSize(io.bufferSamples);
    RoutingRequest r;
    const AudioDeviceInfo* house = houseDevice(io, devices);
    // If the saved house device is not listed, the engine's own channel count is used; the next
    // line lifts a count of 0 to 1.
    const std::int64_t count = house ? house->outputChannelCount : enginePrimaryChannelCount;
    r.deviceChannels = int(std::max<std::int64_t>(count, 1));
    io.clampToDevice(r.deviceChannels);
    for (AudioBusId bus : kAllAudioBuses) {
        std::vector<int> channels;
        // Repeats are dropped after the clamp, so two channels that the clamp puts on one output
        // are also handed over once.
        for (std::int64_t c : withoutRepeats(io.mapFor(bus).outputChannels))
            channels.push_back(int(c));
        r.busMaps[bus] = std::move(channels);
    }
    r.busGains = busGainTable(options);
    r.houseDevice = deviceNumber(io.primaryOutputDeviceId);
    r.monitorDevice = deviceNumber(io.mapFor(AudioBusId::monitor).deviceId);
    // Order of choice for the monitor: the patch's own device, then the one the engine reports,
    // then the house device. It stays empty when none of the three is known.
    if (!r.monitorDevice) r.monitorDevice = engineMonitorDevice;
    if (!r.monitorDevice) r.monitorDevice = r.houseDevice;
    // With 8 outputs this gives 8 when all device channels are in use and 2 otherwise; a device
    // with one output gives 1 either way.
    r.houseChannelCount = io.useAllDeviceChannels ? r.deviceChannels : std::min(r.deviceChannels, 2);
    return r;
}

void togglePatchCell(AudioIoConfig& io, AudioBusId bus, std::int64_t channel) {
    BusChannelMap m = io.mapFor(bus);
    auto& list = m.outputChannels;
    // From {0}, cell 1 gives {0, 1}; cell 0 then gives {1}. On {0, 1}, cell 4 replaces the pair
    // with {4}. Removing the last channel leaves the bus unpatched.
    if (const auto it = std::find(list.begin(), list.end(), channel); it != list.end()) {
        list.erase(it);
    } else if (list.size() == 1) {
        list.push_back(channel);
        // Sorting puts the lower output on the left whichever cell was clicked first: {3} and then
        // 2 gives {2, 3}.
        std::sort(list.begin(), list.end());
    } else {
        list = {channel};
    }
    // The matrix shows the house device's outputs: the id and the UID name that one device together.
    m.deviceId = io.primaryOutputDeviceId;
    m.deviceUID = io.primaryOutputDeviceUID;
    io.setMap(m);
}

namespace {

/// The configuration's house device, the monitor's own device left as it is.
void homeRouteOnDevice(BusChannelMap& map, const AudioIoConfig& io) {
    // The monitor may play on a device of its own, so a new choice of channels must not move it to
    // the house device.
    if (map.bus == AudioBusId::monitor) return;
    map.deviceId = io.primaryOutputDeviceId;
    map.deviceUID = io.primaryOutputDeviceUID;
}

// This and rightRouteChannel answer −1 for a side that is not patched, the same value assignRoute
// takes as "no channel".
std::int64_t leftRouteChannel(const BusChannelMap& map) {
    return map.outputChannels.empty() ? -1 : map.outputChannels[0];
}

std::int64_t rightRouteChannel(const BusChannelMap& map) {
    return map.outputChannels.size() >= 2 ? map.outputChannels[1] : -1;
}

} // namespace

bool assignRoute(AudioIoConfig& io, AudioBusId bus, std::int64_t left, std::int64_t right) {
    if (left < 0) return false;
    BusChannelMap map = io.mapFor(bus);
    // Stores one channel for mono, never the same one twice: left 2 with right −1 or 2 gives {2},
    // left 2 with right 3 gives {2, 3}. Channels are not checked against the device's output count
    // here.
    map.outputChannels = right < 0 || right == left ? std::vector<std::int64_t>{left} : std::vector{left, right};
    homeRouteOnDevice(map, io);
    io.setMap(map);
    return true;
}

bool pickLeftChannel(AudioIoConfig& io, AudioBusId bus, std::int64_t channel) {
    // Picking the channel that is already on the right makes the bus mono, because assignRoute
    // folds equal sides into one.
    return assignRoute(io, bus, channel, rightRouteChannel(io.mapFor(bus)));
}

bool pickRightChannel(AudioIoConfig& io, AudioBusId bus, std::int64_t channel) {
    const std::int64_t left = leftRouteChannel(io.mapFor(bus));
    // Without a left channel the choice is passed as both sides: 5 gives mono {5}, while −1 is
    // refused by assignRoute as a left channel below 0. With 2 on the left, −1 leaves mono {2}.
    return assignRoute(io, bus, left < 0 ? channel : left, channel);
}

void copyRouteChannels(AudioIoConfig& io, AudioBusId from, AudioBusId to) {
    BusChannelMap map = io.mapFor(to);
    // The whole list is copied, even when it is empty, in which case `to` ends up unpatched.
    map.outputChannels = io.mapFor(from).outputChannels;
    homeRouteOnDevice(map, io);
    io.setMap(map);
}

std::int64_t spreadChannelCount(const AudioIoConfig& io, const std::vector<AudioDeviceInfo>& devices,
                                int enginePrimaryChannelCount) {
    const AudioDeviceInfo* house = houseDevice(io, devices);
    const std::int64_t n = house ? house->outputChannelCount : enginePrimaryChannelCount;
    // The engine's count stands in when the house device is not listed; 0, 1 and 2 all give 2, so
    // a caller can count on one pair at least.
    return n < 3 ? 2 : n;
}

AudioIoConfig factoryIoConfig(const AudioIoConfig& current, const std::vector<AudioDeviceInfo>& devices) {
    AudioIoConfig io;
    io.preferredDriver = AudioDriverKind::soundServer;
    io.primaryOutputDeviceId = current.primaryOutputDeviceId;
    io.primaryOutputDeviceUID = current.primaryOutputDeviceUID;
    io.primaryInputDeviceId.reset();
    io.sampleRate = 48000;
    io.bufferSamples = 256;
    io.exclusiveMode = false;
    io.useAllDeviceChannels = true;
    io.busMaps = AudioIoConfig::defaultBusMaps();
    io.ensureMaps();
    // Looked up after the saved id and UID were carried over, as houseDevice reads them from the
    // new configuration.
    const AudioDeviceInfo* house = houseDevice(io, devices);
    const std::int64_t n = house ? std::max<std::int64_t>(house->outputChannelCount, 2) : 2;
    // Whole pairs only: 6 outputs make 3 pairs, 5 make 2 and leave the last output unused. A
    // missing device or one with fewer than 3 outputs makes a single pair, which also keeps the
    // remainder below from dividing by zero.
    const std::int64_t pairs = house && house->outputChannelCount >= 3 ? n / 2 : 1;
    std::int64_t k = 0;
    for (AudioBusId bus : kAllAudioBuses) {
        BusChannelMap m = io.mapFor(bus);
        // Deals the pairs out in bus order and starts again when they run out: with 3 pairs the
        // buses get {0, 1}, {2, 3}, {4, 5}, then {0, 1} again.
        const std::int64_t p = k++ % pairs;
        m.outputChannels = {2 * p, std::min(2 * p + 1, n - 1)};
        m.deviceId = io.primaryOutputDeviceId;
        io.setMap(m);
    }
    return io;
}

IoHealth checkIoHealth(const AudioIoConfig& io, const IoHealthInputs& in) {
    // An empty list that outlives the call lets a null `devices` be treated like a computer
    // without outputs, so the checks below need no null test.
    static const std::vector<AudioDeviceInfo> none;
    const auto& devices = in.devices ? *in.devices : none;
    IoHealth h;
    auto& w = h.warnings;
    if (devices.empty()) w.push_back("No output devices found");
    const AudioDeviceInfo* house = houseDevice(io, devices);
    if (io.primaryOutputDeviceId && !house) {
        w.push_back("Saved playback engine missing — pick a device");
        h.savedDeviceMissing = true;
    }
    // Skipped when the engine's rate is unknown. Up to 50 Hz of difference is tolerated: 47960
    // against 48000 stays quiet, 44100 warns.
    if (in.engineRate && std::abs(*in.engineRate - double(io.sampleRate)) > 50) {
        char text[160];
        std::snprintf(text, sizeof text, "Engine is %.0f Hz — show wants %lld Hz (Apply retries set)", *in.engineRate,
                      static_cast<long long>(io.sampleRate));
        w.push_back(text);
    }
    if (io.bufferSamples <= 63)
        w.push_back("Buffer " + std::to_string(io.bufferSamples) + " is low-latency — watch for dropouts under load");

    std::vector<AudioBusId> unpatched, beyond, doubled;
    for (AudioBusId bus : kAllAudioBuses)
        if (io.mapFor(bus).outputChannels.empty()) unpatched.push_back(bus);
    if (!unpatched.empty())
        w.push_back("Unpatched buses: " + joinTitles(unpatched) + " — Apply will default to outs 1–2");

    // Buses that reach the hardware: a channel past their device's last, or one output named twice.
    for (AudioBusId bus : routedBuses(io, house)) {
        const BusChannelMap m = io.mapFor(bus);
        // Channels are measured against the device the bus plays on: the monitor's own when it is
        // listed, otherwise the house device. With neither there is no last output to compare
        // with, and just the check for repeats applies.
        const AudioDeviceInfo* monitor =
            bus == AudioBusId::monitor ? namedDevice(devices, m.deviceId, m.deviceUID) : nullptr;
        const AudioDeviceInfo* device = monitor ? monitor : house;
        // Channels count from 0, so on a device with 2 outputs channel 2 is the first one beyond.
        if (device && std::any_of(m.outputChannels.begin(), m.outputChannels.end(),
                                  [&](std::int64_t c) { return c >= device->outputChannelCount; }))
            beyond.push_back(bus);
        if (withoutRepeats(m.outputChannels).size() != m.outputChannels.size()) doubled.push_back(bus);
    }
    if (!beyond.empty())
        w.push_back("Patched past the device’s last output: " + joinTitles(beyond) + " — they play on its last output");
    if (!doubled.empty())
        w.push_back("One output named twice: " + joinTitles(doubled) + " — only the left side plays there");

    if (house && house->outputChannelCount > 2 && !io.useAllDeviceChannels)
        w.push_back("Multi-channel interface — enable “Show all device channels” to route Aux/DSM");
    // A missing saved device counts as an unapplied draft even when nothing was edited, unless the
    // last apply already played around it. In live mode this reminder is left out.
    if ((in.patchDirty || (h.savedDeviceMissing && !in.missingHouseAppliedAround)) && !in.liveMode)
        w.push_back("Draft not applied — house audio still uses last Apply until you press Apply");
    return h;
}

std::string ioStatusLine(const AudioIoConfig& io, const std::vector<AudioDeviceInfo>& devices) {
    const AudioDeviceInfo* d = houseDevice(io, devices);
    // When the saved house device is missing, the line describes the first listed device, so the
    // name shown here need not be the one the patch saved.
    if (!d && !devices.empty()) d = &devices.front();
    const std::string name = d ? d->name : "System default";
    const std::int64_t channels = d ? d->outputChannelCount : 2;
    return name + " · " + std::to_string(channels) + " ch · " + std::to_string(io.sampleRate) + " Hz · buf " +
           std::to_string(io.bufferSamples);
}

std::string patchSummaryLine(const AudioIoConfig& io) {
    std::string line;
    // Bounded by the maps present, so a configuration with fewer than four is never read past its
    // end; an empty one gives an empty line.
    const std::size_t n = std::min<std::size_t>(io.busMaps.size(), 4);
    for (std::size_t i = 0; i < n; ++i) {
        const BusChannelMap& m = io.busMaps[i];
        line += (i ? "  ·  " : "") + std::string(title(m.bus)) + "=" + m.channelsLabel();
    }
    if (io.busMaps.size() > 4) line += "  …";
    return line;
}

} // namespace qv::rules
