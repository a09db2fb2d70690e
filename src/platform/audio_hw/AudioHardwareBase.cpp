/*
 * Keeps the device list, the default devices, the open streams and the listener calls that
 * backends share. Backend threads edit the list through small locked operations that report
 * whether anything changed, and a notification then queues a round of listener calls for one
 * dedicated thread. Setting changes run from the device record to the streams on that device.
 * Three separate mutexes guard the registry, the stream list and the notification state, and none
 * of them is recursive.
 */
#include "platform/audio_hw/AudioHardwareBase.h"

#include "platform/audio_hw/OutputStreamBase.h"

#include <algorithm>
#include <pthread.h>

namespace qv::audiohw {

AudioHardwareBase::AudioHardwareBase() {
    // Started in the constructor body, when the mutex, condition variables and flags the loop uses
    // are already constructed.
    notifier_ = std::thread([this] { notifierLoop(); });
}

AudioHardwareBase::~AudioHardwareBase() { stopNotifications(); }

void AudioHardwareBase::stopNotifications() {
    {
        // The flag is set under the lock so that a waiter cannot test it, miss the change and then
        // sleep through the wake-up.
        std::lock_guard lock(notifyMutex_);
        stopping_ = true;
    }
    notifyCv_.notify_all();
    notesDone_.notify_all();
    // The joinable test makes a second call harmless, and the id test keeps the listener thread
    // from joining itself.
    if (notifier_.joinable() && notifier_.get_id() != std::this_thread::get_id()) notifier_.join();
}

std::vector<DeviceId> AudioHardwareBase::devices() {
    std::lock_guard lock(registryMutex_);
    std::vector<DeviceId> ids;
    ids.reserve(devices_.size());
    for (const auto& d : devices_)
        ids.push_back(d.id);
    return ids;
}

std::optional<DeviceInfo> AudioHardwareBase::deviceInfo(DeviceId id) {
    std::lock_guard lock(registryMutex_);
    for (const auto& d : devices_)
        if (d.id == id) return d;
    return std::nullopt;
}

std::optional<DeviceId> AudioHardwareBase::idForUid(const std::string& uid) {
    if (uid.empty()) return std::nullopt;
    std::lock_guard lock(registryMutex_);
    for (const auto& d : devices_)
        if (d.uid == uid) return d.id;
    return std::nullopt;
}

std::optional<DeviceId> AudioHardwareBase::defaultOutputDevice() {
    std::string uid;
    {
        // The lock covers only the copy, because idForUid takes the same mutex and would deadlock
        // if it were still held.
        std::lock_guard lock(registryMutex_);
        uid = defaultOutputUid_;
    }
    return idForUid(uid);
}

std::optional<DeviceId> AudioHardwareBase::defaultInputDevice() {
    std::string uid;
    {
        std::lock_guard lock(registryMutex_);
        uid = defaultInputUid_;
    }
    return idForUid(uid);
}

bool AudioHardwareBase::putDevice(DeviceInfo info, const std::function<void(DeviceInfo&)>& settle) {
    std::lock_guard lock(registryMutex_);
    // Settling comes before the comparison, so a device that ends up equal to its stored record
    // counts as unchanged. The callback runs with the registry locked and must not call methods
    // that lock it again.
    if (settle) settle(info);
    for (auto& d : devices_) {
        if (d.id != info.id) continue;
        if (d == info) return false;
        d = info;
        return true;
    }
    devices_.push_back(info);
    return true;
}

bool AudioHardwareBase::eraseDevice(DeviceId id) {
    std::lock_guard lock(registryMutex_);
    return std::erase_if(devices_, [id](const DeviceInfo& d) { return d.id == id; }) > 0;
}

bool AudioHardwareBase::editDevice(DeviceId id, const std::function<void(DeviceInfo&)>& edit) {
    std::lock_guard lock(registryMutex_);
    for (auto& d : devices_) {
        if (d.id != id) continue;
        edit(d);
        return true;
    }
    return false;
}

bool AudioHardwareBase::markAllDead() {
    std::lock_guard lock(registryMutex_);
    bool changed = false;
    for (auto& d : devices_) {
        // The old state is read before it is cleared, so a second call with no device revived
        // returns false.
        changed = changed || d.alive;
        d.alive = false;
    }
    return changed;
}

bool AudioHardwareBase::eraseDeadDevices() {
    std::lock_guard lock(registryMutex_);
    return std::erase_if(devices_, [](const DeviceInfo& d) { return !d.alive; }) > 0;
}

bool AudioHardwareBase::setDefaultUids(const std::string& output, const std::string& input) {
    std::lock_guard lock(registryMutex_);
    // Uids are stored even when no listed device has them; the default then reads as empty until
    // such a device is added.
    const bool changed = output != defaultOutputUid_ || input != defaultInputUid_;
    defaultOutputUid_ = output;
    defaultInputUid_ = input;
    return changed;
}

Status AudioHardwareBase::changeDeviceSetting(DeviceId id, const std::function<Status(const DeviceInfo&)>& accept,
                                              const std::function<void(DeviceInfo&)>& apply) {
    // This works on a copy taken under a lock that is released again, so accept may read the
    // registry. The device can disappear in between, which is why editDevice is checked as well.
    // Streams restart last, once the record holds the new value.
    const auto info = deviceInfo(id);
    if (!info) return kUnknownDevice;
    if (!info->alive) return kDeviceNotAlive;
    if (const Status s = accept(*info); s != kOk) return s;
    if (!editDevice(id, apply)) return kUnknownDevice; // removed meanwhile
    restartStreamsOn(id);
    return kOk;
}

std::unique_ptr<OutputStream> AudioHardwareBase::openOutput(RenderSource& source, DeviceId device, int engineChannels,
                                                            Status* status) {
    const bool valid = engineChannels >= 1 && engineChannels <= kMaxChannels;
    if (status) *status = valid ? kOk : kBadArgument;
    return valid ? makeStream(source, device, engineChannels) : nullptr;
}

void AudioHardwareBase::registerStream(OutputStreamBase* stream) {
    std::lock_guard lock(streamsMutex_);
    streams_.push_back(stream);
}

void AudioHardwareBase::unregisterStream(OutputStreamBase* stream) {
    std::lock_guard lock(streamsMutex_);
    std::erase(streams_, stream);
}

std::vector<OutputStreamBase*> AudioHardwareBase::streamsOn(DeviceId id) {
    // Each stream's device() is called with the list lock held, so it must not register or
    // unregister a stream.
    std::lock_guard lock(streamsMutex_);
    std::vector<OutputStreamBase*> on;
    for (auto* s : streams_)
        if (s->device() == id) on.push_back(s);
    return on;
}

// Streams are created and destroyed on the main thread, so the copied list stays valid here; the
// list lock is not held while streams stop and start (they take backend locks of their own).
void AudioHardwareBase::restartStreamsOn(DeviceId id) {
    for (auto* s : streamsOn(id))
        s->restartIfRunning();
}

void AudioHardwareBase::stopStreamsOn(DeviceId id) {
    for (auto* s : streamsOn(id))
        s->stop();
}

void AudioHardwareBase::addDeviceListListener(std::function<void()> listener) {
    std::lock_guard lock(notifyMutex_);
    listeners_.push_back(std::move(listener));
}

void AudioHardwareBase::notifyDeviceListChanged() {
    {
        std::lock_guard lock(notifyMutex_);
        // Changes are counted, not merged: three calls during a running round lead to three more
        // rounds.
        ++pendingNotifications_;
    }
    notifyCv_.notify_one();
}

// The serial listener thread: one round of calls per change, outside every lock so listeners may
// read the device list back.
void AudioHardwareBase::notifierLoop() {
    pthread_setname_np(pthread_self(), "qv-devices");
    std::unique_lock lock(notifyMutex_);
    for (;;) {
        notifyCv_.wait(lock, [this] { return stopping_ || pendingNotifications_ > 0; });
        // Stopping is tested before the count, so rounds still queued at that point are dropped.
        if (stopping_) return;
        --pendingNotifications_;
        notifying_ = true;
        // A copy is called, so a listener may add another one; the newcomer is first called in the
        // next round.
        const auto listeners = listeners_;
        lock.unlock();
        for (const auto& l : listeners)
            l();
        lock.lock();
        notifying_ = false;
        notesDone_.notify_all();
    }
}

void AudioHardwareBase::waitForDeviceListNotes() {
    std::unique_lock lock(notifyMutex_);
    // The count drops before the listeners run, so zero alone does not mean the last round has
    // finished; notifying_ covers that gap.
    notesDone_.wait(lock, [this] { return stopping_ || (pendingNotifications_ == 0 && !notifying_); });
}

} // namespace qv::audiohw
