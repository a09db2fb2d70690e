/*
 * Keeps a list of virtual devices and, on the manual clock, mixes running streams into per-device
 * recordings. A device lives in three places that insertDevice() and removeDevice() keep in step:
 * its config, its capture if it has outputs, and the entry held by the base class. configMutex_
 * guards the configs, clockMutex_ the captures and the running list, and neither is taken while
 * the other is held. Streams enter and leave through streamStarted() and streamStopped(), and
 * pump() walks them.
 */
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"

#include "platform/audio_hw/backends/dummy/DummyOutputStream.h"

#include <algorithm>

namespace qv::audiohw {

namespace {

DeviceInfo infoFor(const DummyDeviceConfig& c) {
    DeviceInfo info;
    info.id = c.id;
    info.uid = c.uid;
    info.name = c.name;
    info.outputChannels = c.outputChannels;
    info.inputChannels = c.inputChannels;
    info.nominalSampleRate = c.sampleRate;
    info.bufferFrameSize = c.bufferFrameSize;
    // The highest rate offered, counting the current one: the default config runs at 48000 and
    // lists up to 96000, so this becomes 96000.
    info.maxSampleRate = c.sampleRate;
    for (double r : c.supportedRates)
        info.maxSampleRate = std::max(info.maxSampleRate, r);
    return info;
}

// A device may lack one direction but not both: 0 outputs with 2 inputs passes, 0 with 0 does not.
bool validConfig(const DummyDeviceConfig& c) {
    const bool channels = c.outputChannels >= 0 && c.outputChannels <= kMaxChannels && c.inputChannels >= 0 &&
                          c.inputChannels <= kMaxChannels && c.outputChannels + c.inputChannels > 0;
    return channels && !c.uid.empty() && c.sampleRate >= kMinSampleRate && c.sampleRate <= kMaxSampleRate &&
           c.bufferFrameSize >= kMinBufferFrames && c.bufferFrameSize <= kMaxBufferFrames;
}

} // namespace

// The ids stay 0, so create() numbers the devices 1, 2 and 3 in this order, and the stereo output,
// being first, becomes the default.
std::vector<DummyDeviceConfig> DummyAudioHardware::standardDevices() {
    std::vector<DummyDeviceConfig> devices(3);
    devices[0].uid = "dummy-output";
    devices[0].name = "Dummy Output";
    devices[1].uid = "dummy-output-8";
    devices[1].name = "Dummy 8-Channel Output";
    devices[1].outputChannels = 8;
    devices[2].uid = "dummy-input";
    devices[2].name = "Dummy Input";
    devices[2].outputChannels = 0;
    devices[2].inputChannels = 2;
    return devices;
}

std::shared_ptr<DummyAudioHardware> DummyAudioHardware::create(std::vector<DummyDeviceConfig> devices,
                                                               DummyClock clock) {
    std::shared_ptr<DummyAudioHardware> hw(new DummyAudioHardware(clock));
    std::string output, input;
    for (auto& c : devices) {
        const auto id = hw->insertDevice(c, nullptr);
        if (!id) continue;
        // validConfig() refuses an empty uid, so an empty string here reliably means that no
        // device of this direction has been found yet.
        if (output.empty() && c.outputChannels > 0) output = c.uid;
        if (input.empty() && c.inputChannels > 0) input = c.uid;
    }
    hw->setDefaultUids(output, input);
    return hw;
}

DummyAudioHardware::~DummyAudioHardware() { stopNotifications(); }

std::optional<DeviceId> DummyAudioHardware::insertDevice(const DummyDeviceConfig& config, Status* status) {
    auto fail = [status]() -> std::optional<DeviceId> {
        if (status) *status = kBadArgument;
        return std::nullopt;
    };
    if (!validConfig(config)) return fail();
    DummyDeviceConfig c = config;
    {
        std::lock_guard lock(configMutex_);
        // An id of 0 asks for a free one, so only the uid can clash then.
        for (const auto& other : configs_)
            if (other.uid == c.uid || (c.id != 0 && other.id == c.id)) return fail();
        if (c.id == 0) {
            auto taken = [this](DeviceId id) {
                return std::any_of(configs_.begin(), configs_.end(), [id](const auto& o) { return o.id == id; });
            };
            // Skips ids that were given explicitly: if 1 and 2 are taken and nextId_ is 1, the
            // device gets 3 and nextId_ becomes 4. The counter never goes back when a device is
            // removed.
            while (taken(nextId_))
                ++nextId_;
            c.id = nextId_++;
        }
        configs_.push_back(c);
    }
    if (c.outputChannels > 0) {
        std::lock_guard lock(clockMutex_);
        captures_.emplace_back(c.id, std::vector<std::vector<float>>(c.outputChannels));
    }
    // Comes last, when the config and the capture already exist for whoever finds the device in
    // the list.
    putDevice(infoFor(c));
    if (status) *status = kOk;
    return c.id;
}

std::optional<DeviceId> DummyAudioHardware::addDevice(DummyDeviceConfig config, Status* status) {
    const auto id = insertDevice(config, status);
    if (id) notifyDeviceListChanged();
    return id;
}

Status DummyAudioHardware::removeDevice(DeviceId id) {
    const auto info = deviceInfo(id);
    if (!info) return kUnknownDevice;
    // Runs with neither mutex held, since streamStopped() takes clockMutex_.
    stopStreamsOn(id);
    const auto oldOutput = defaultOutputDevice();
    const auto oldInput = defaultInputDevice();
    eraseDevice(id);
    std::string output, input;
    {
        std::lock_guard lock(configMutex_);
        std::erase_if(configs_, [id](const auto& c) { return c.id == id; });
        // The first device of a direction is a fallback that the old default overrides if it
        // remains. With outputs 1, 2 and 3 and default 3, removing 2 picks 1 and then 3; with
        // default 2, it stays at 1.
        for (const auto& c : configs_) {
            if (c.outputChannels > 0 && (output.empty() || c.id == oldOutput)) output = c.uid;
            if (c.inputChannels > 0 && (input.empty() || c.id == oldInput)) input = c.uid;
        }
    }
    {
        std::lock_guard lock(clockMutex_);
        std::erase_if(captures_, [id](const auto& c) { return c.first == id; });
    }
    setDefaultUids(output, input);
    notifyDeviceListChanged();
    return kOk;
}

Status DummyAudioHardware::setDeviceAlive(DeviceId id, bool alive) {
    // Marked before the streams are stopped, so a start() from then on finds the device dead.
    // Setting it alive again restarts no stream.
    if (!editDevice(id, [alive](DeviceInfo& d) { d.alive = alive; })) return kUnknownDevice;
    if (!alive) stopStreamsOn(id);
    notifyDeviceListChanged();
    return kOk;
}

Status DummyAudioHardware::setDefaultOutputDevice(DeviceId id) {
    const auto info = deviceInfo(id);
    if (!info) return kUnknownDevice;
    if (info->outputChannels <= 0) return kBadArgument;
    // setDefaultUids() takes both directions at once, so the current input is passed along to keep
    // it.
    const auto input = defaultInputDevice();
    const auto inputInfo = input ? deviceInfo(*input) : std::nullopt;
    if (setDefaultUids(info->uid, inputInfo ? inputInfo->uid : std::string())) notifyDeviceListChanged();
    return kOk;
}

Status DummyAudioHardware::setNominalSampleRate(DeviceId id, double rate) {
    return changeDeviceSetting(
        id,
        [&](const DeviceInfo&) {
            std::lock_guard lock(configMutex_);
            for (auto& c : configs_) {
                if (c.id != id) continue;
                const auto& rates = c.supportedRates;
                // The rate must equal a listed one exactly: with the default list 48000 passes and
                // 48001 does not.
                if (!rateInRange(rate) || std::find(rates.begin(), rates.end(), rate) == rates.end())
                    return kBadArgument;
                c.sampleRate = rate;
                return kOk;
            }
            return kUnknownDevice;
        },
        [rate](DeviceInfo& d) { d.nominalSampleRate = rate; });
}

Status DummyAudioHardware::setBufferFrameSize(DeviceId id, std::uint32_t frames) {
    return changeDeviceSetting(
        id,
        [&](const DeviceInfo&) {
            if (!framesInRange(frames)) return kBadArgument;
            std::lock_guard lock(configMutex_);
            for (auto& c : configs_)
                if (c.id == id) c.bufferFrameSize = frames;
            return kOk;
        },
        [frames](DeviceInfo& d) { d.bufferFrameSize = frames; });
}

std::unique_ptr<OutputStream> DummyAudioHardware::makeStream(RenderSource& source, DeviceId device,
                                                             int engineChannels) {
    // The stream is handed shared ownership, so the hardware outlives it. This needs an object
    // already held by a shared_ptr, which create() ensures.
    auto self = std::static_pointer_cast<DummyAudioHardware>(shared_from_this());
    return std::make_unique<DummyOutputStream>(std::move(self), source, device, engineChannels);
}

void DummyAudioHardware::streamStarted(DummyOutputStream* stream) {
    std::lock_guard lock(clockMutex_);
    running_.push_back(stream);
}

// Waits for a pump() pass in progress; once it returns, no pass uses the pointer and the stream
// may be destroyed.
void DummyAudioHardware::streamStopped(DummyOutputStream* stream) {
    std::lock_guard lock(clockMutex_);
    std::erase(running_, stream);
}

Status DummyAudioHardware::pump(std::int64_t frames) {
    if (clock_ != DummyClock::manual) return kUnsupported;
    if (frames < 0) return kBadArgument;
    // Held while sources render, so a source must not call capture(), clearCapture() or pump()
    // from its render call: the mutex is not recursive.
    std::lock_guard lock(clockMutex_);
    for (auto& [id, channels] : captures_) {
        // Every capture has at least one channel, so front() is valid. All channels grow by zeros
        // first and the streams then render into that range: with 1000 frames recorded, pump(256)
        // grows them to 1256 and rendering begins at 1000.
        const std::size_t start = channels.front().size();
        for (auto& ch : channels)
            ch.resize(start + frames, 0.0f);
        for (auto* stream : running_)
            if (stream->device() == id) stream->renderInto(channels, start, frames);
    }
    return kOk;
}

// Returns a copy taken between passes. An unknown or input-only device gives no vectors at all, an
// output with nothing recorded one empty vector per channel.
std::vector<std::vector<float>> DummyAudioHardware::capture(DeviceId id) const {
    std::lock_guard lock(clockMutex_);
    for (const auto& [device, channels] : captures_)
        if (device == id) return channels;
    return {};
}

// Empties the channels but keeps their vectors, which pump() relies on; the next pass records from
// index 0.
void DummyAudioHardware::clearCapture() {
    std::lock_guard lock(clockMutex_);
    for (auto& [id, channels] : captures_)
        for (auto& ch : channels)
            ch.clear();
}

} // namespace qv::audiohw
