/*
 * Keeps the list of a PulseAudio server's sinks and sources, together with the settings this
 * process wants for them. Starting opens the connection, subscribes to changes and asks for the
 * lists; later events either erase a device or ask for its details, and the answers are stored
 * through the base class. Settings are kept per device name and laid over a device's record when
 * it is stored. The server's callbacks run on the connection's loop thread, so prefsMutex_ guards
 * the preferences and channel maps that callers on other threads reach too.
 */
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"

#include "platform/audio_hw/backends/pulse/PulseOutputStream.h"

#include <cmath>

namespace qv::audiohw {

// The private constructor rules out make_shared, but the object must still live in a shared_ptr,
// since makeStream calls shared_from_this.
std::shared_ptr<PulseAudioHardware> PulseAudioHardware::create(std::string* reason) {
    std::shared_ptr<PulseAudioHardware> hw(new PulseAudioHardware());
    if (!hw->start(reason, false)) return nullptr;
    return hw;
}

std::shared_ptr<PulseAudioHardware> PulseAudioHardware::createWaitingForServer(std::string* notice) {
    std::shared_ptr<PulseAudioHardware> hw(new PulseAudioHardware());
    if (!hw->start(notice, true)) return nullptr;
    return hw;
}

// The explicit close matters: connection_ is declared before the mutex and the maps, so by itself
// it would be destroyed after them, while callbacks could still be using them.
PulseAudioHardware::~PulseAudioHardware() {
    stopNotifications();
    connection_.close();
}

bool PulseAudioHardware::start(std::string* reason, bool waitForServer) {
    const auto onState = [this](pa_context_state_t s) { serverStateChanged(s); };
    bool connected = false;
    if (waitForServer) {
        if (!connection_.openWaiting("Quorvales", onState, &connected, reason)) return false;
    } else {
        if (!connection_.open("Quorvales", reason, onState)) return false;
        connected = true;
    }
    connection_.lock();
    bool ok = true;
    if (connected) {
        // sync stands first in the expression so that each operation is waited for even after one
        // has failed.
        for (pa_operation* op : requestDeviceList())
            ok = connection_.sync(op) && ok;
        if (!ok && reason) *reason = "the server did not answer the device list";
    }
    // Waiting for a server, whatever the list holds now is completed by later events, which notify.
    listReady_ = ok || waitForServer;
    reachable_ = connected;
    connection_.unlock();
    if (!ok && !waitForServer) connection_.close();
    return ok || waitForServer;
}

// Subscribes before listing, so nothing that happens in between is missed (a device seen twice is
// simply stored twice). The source list comes last; its end clears devices a lost server left behind.
std::array<pa_operation*, 4> PulseAudioHardware::requestDeviceList() {
    pa_context* c = connection_.context();
    pa_context_set_subscribe_callback(c, &PulseAudioHardware::subscriptionEvent, this);
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                          PA_SUBSCRIPTION_MASK_SERVER);
    // libpulse returns null for an operation it could not start, which is why serverStateChanged
    // tests each one before releasing it.
    return {pa_context_subscribe(c, mask, nullptr, nullptr),
            pa_context_get_server_info(c, &PulseAudioHardware::serverInfo, this),
            pa_context_get_sink_info_list(c, &PulseAudioHardware::sinkInfo, this),
            pa_context_get_source_info_list(c, &PulseAudioHardware::sourceListInfo, this)};
}

// Until listReady_ is set, changes are stored but not announced, so reading the first list causes
// no burst of notifications.
void PulseAudioHardware::changed(bool didChange) {
    if (didChange && listReady_) notifyDeviceListChanged();
}

// After a connection loss every device is marked dead and a new connection is tried every second;
// once it is up the list is read again and what did not come back is removed. Streams notice the loss
// on their own connections and stay stopped until started again.
void PulseAudioHardware::serverStateChanged(pa_context_state_t state) {
    if (state == PA_CONTEXT_READY) {
        reachable_ = true;
        // Before the first list is in, start() reads it itself.
        if (!listReady_) return;
        for (pa_operation* op : requestDeviceList())
            if (op) pa_operation_unref(op);
        return;
    }
    // Steps on the way up, such as connecting or authorizing, count as good and leave the list
    // alone.
    if (PA_CONTEXT_IS_GOOD(state) || !connection_.reconnectLater()) return;
    reachable_ = false;
    changed(markAllDead());
}

// An event carries only an index, so a removal is applied at once while a new or changed device
// needs a query. The server numbers sinks and sources separately: sink 3 keeps the id 3, and
// source 3 becomes 3 | kSourceIdFlag, so the two cannot be mixed up.
void PulseAudioHardware::subscriptionEvent(pa_context* c, pa_subscription_event_type_t t, std::uint32_t index,
                                           void* userdata) {
    auto* self = static_cast<PulseAudioHardware*>(userdata);
    const auto facility = t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const bool removed = (t & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
    pa_operation* op = nullptr;
    if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
        if (removed) {
            {
                std::lock_guard lock(self->prefsMutex_);
                self->channelMaps_.erase(index);
            }
            self->changed(self->eraseDevice(index));
        } else {
            op = pa_context_get_sink_info_by_index(c, index, &PulseAudioHardware::sinkInfo, self);
        }
    } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
        if (removed)
            self->changed(self->eraseDevice(index | kSourceIdFlag));
        else
            op = pa_context_get_source_info_by_index(c, index, &PulseAudioHardware::sourceInfo, self);
    } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        op = pa_context_get_server_info(c, &PulseAudioHardware::serverInfo, self);
    }
    // The answer arrives later on this thread, in the order the events came.
    if (op) pa_operation_unref(op);
}

// Overrides only what was set: with a rate of 44100 and no frames stored, the record gets 44100
// and keeps its own buffer size.
void PulseAudioHardware::applyPreferences(DeviceInfo& info) {
    std::lock_guard lock(prefsMutex_);
    const auto it = preferences_.find(info.uid);
    if (it == preferences_.end()) return;
    if (it->second.rate) info.nominalSampleRate = *it->second.rate;
    if (it->second.frames) info.bufferFrameSize = *it->second.frames;
}

void PulseAudioHardware::sinkInfo(pa_context*, const pa_sink_info* i, int eol, void* userdata) {
    if (eol || !i) return; // end of list, or the sink vanished before we asked
    auto* self = static_cast<PulseAudioHardware*>(userdata);
    DeviceInfo d;
    d.id = i->index;
    d.uid = i->name;
    d.name = deviceDisplayName(*i);
    d.outputChannels = i->sample_spec.channels;
    d.nominalSampleRate = i->sample_spec.rate;
    d.bufferFrameSize = kDefaultBufferFrames;
    d.maxSampleRate = kMaxSampleRate; // the server resamples any rate a stream asks for
    {
        // The lock ends before putDevice, whose callback takes prefsMutex_ itself; std::mutex is
        // not recursive.
        std::lock_guard lock(self->prefsMutex_);
        self->channelMaps_[d.id] = i->channel_map;
    }
    self->changed(self->putDevice(d, [self](DeviceInfo& put) { self->applyPreferences(put); }));
}

void PulseAudioHardware::sourceInfo(pa_context*, const pa_source_info* i, int eol, void* userdata) {
    if (eol || !i) return;
    if (!isInputDevice(*i)) return;
    auto* self = static_cast<PulseAudioHardware*>(userdata);
    DeviceInfo d;
    d.id = i->index | kSourceIdFlag;
    d.uid = i->name;
    d.name = deviceDisplayName(*i);
    d.inputChannels = i->sample_spec.channels;
    d.nominalSampleRate = i->sample_spec.rate;
    d.bufferFrameSize = kDefaultBufferFrames;
    d.maxSampleRate = kMaxSampleRate;
    self->changed(self->putDevice(d, [self](DeviceInfo& put) { self->applyPreferences(put); }));
}

void PulseAudioHardware::sourceListInfo(pa_context* c, const pa_source_info* info, int eol, void* userdata) {
    auto* self = static_cast<PulseAudioHardware*>(userdata);
    // Only the full list may sweep out dead devices, because the answer about a single source ends
    // with the same mark and says nothing of the others. A failed list (eol below 0) goes to
    // sourceInfo, which ignores it, so the dead entries stay.
    if (eol > 0)
        self->changed(self->eraseDeadDevices());
    else
        sourceInfo(c, info, eol, userdata);
}

void PulseAudioHardware::serverInfo(pa_context*, const pa_server_info* i, void* userdata) {
    if (!i) return;
    auto* self = static_cast<PulseAudioHardware*>(userdata);
    // The server may have no default device and then sends null, which a std::string must not be
    // built from.
    self->changed(self->setDefaultUids(i->default_sink_name ? i->default_sink_name : "",
                                       i->default_source_name ? i->default_source_name : ""));
}

// Only sinkInfo fills the map, so the id of an input device gives nullopt. The result is a copy
// and stays valid after the sink has gone.
std::optional<pa_channel_map> PulseAudioHardware::sinkChannelMap(DeviceId id) {
    std::lock_guard lock(prefsMutex_);
    const auto it = channelMaps_.find(id);
    if (it == channelMaps_.end()) return std::nullopt;
    return it->second;
}

// The first function checks the value and remembers it by uid, the second writes it into a device
// record; the server itself is not told.
Status PulseAudioHardware::setNominalSampleRate(DeviceId id, double rate) {
    return changeDeviceSetting(
        id,
        [&](const DeviceInfo& info) {
            // libpulse takes sample rates as whole numbers, so 44100.5 is refused. The check comes
            // before the write, so a refused rate leaves the earlier preference in place.
            if (!rateInRange(rate) || rate != std::floor(rate)) return kBadArgument;
            std::lock_guard lock(prefsMutex_);
            preferences_[info.uid].rate = rate;
            return kOk;
        },
        [rate](DeviceInfo& d) { d.nominalSampleRate = rate; });
}

Status PulseAudioHardware::setBufferFrameSize(DeviceId id, std::uint32_t frames) {
    return changeDeviceSetting(
        id,
        [&](const DeviceInfo& info) {
            if (!framesInRange(frames)) return kBadArgument;
            std::lock_guard lock(prefsMutex_);
            // operator[] adds an entry only for a new uid, so a rate set earlier is kept.
            preferences_[info.uid].frames = frames;
            return kOk;
        },
        [frames](DeviceInfo& d) { d.bufferFrameSize = frames; });
}

std::unique_ptr<OutputStream> PulseAudioHardware::makeStream(RenderSource& source, DeviceId device,
                                                             int engineChannels) {
    // The stream is handed a share in this object rather than a bare pointer.
    auto self = std::static_pointer_cast<PulseAudioHardware>(shared_from_this());
    return std::make_unique<PulseOutputStream>(std::move(self), source, device, engineChannels);
}

} // namespace qv::audiohw
