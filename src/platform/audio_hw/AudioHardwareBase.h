#pragma once
// Bookkeeping every backend shares: the device registry, the defaults, the serial listener thread,
// and the list of open streams (so a rate change or a removal can reach the streams on a device).
#include "platform/audio_hw/AudioHardware.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qv::audiohw {

class OutputStreamBase;

class AudioHardwareBase : public AudioHardware, public std::enable_shared_from_this<AudioHardwareBase> {
public:
    ~AudioHardwareBase() override;

    std::vector<DeviceId> devices() override;
    std::optional<DeviceInfo> deviceInfo(DeviceId id) override;
    std::optional<DeviceId> defaultOutputDevice() override;
    std::optional<DeviceId> defaultInputDevice() override;
    void addDeviceListListener(std::function<void()> listener) override;
    std::unique_ptr<OutputStream> openOutput(RenderSource& source, DeviceId device, int engineChannels,
                                             Status* status = nullptr) override;

    /// Streams register themselves for their lifetime. Any thread.
    void registerStream(OutputStreamBase* stream);
    void unregisterStream(OutputStreamBase* stream);

    /// Any thread but the listener thread. Returns once every round of listener calls queued so far has
    /// run (or the notifications stopped): what a device change tells its listeners has been told.
    void waitForDeviceListNotes();

protected:
    AudioHardwareBase();

    /// Main thread. The backend's stream class; arguments already checked.
    virtual std::unique_ptr<OutputStream> makeStream(RenderSource& source, DeviceId device, int engineChannels) = 0;

    /// Any backend thread. Inserts or replaces by id (keeping the position); true when anything changed.
    /// Puts `info` in place of the device of its id, or adds it. `settle` finishes it under the registry's
    /// lock: what it adds (a setting made here) is read as the device is put, so a device listed before a
    /// setting changed cannot put back the setting of before.
    bool putDevice(DeviceInfo info, const std::function<void(DeviceInfo&)>& settle = {});
    /// Any backend thread. True when the device was known.
    bool eraseDevice(DeviceId id);
    /// Any backend thread. Changes one device in place; false when the id is unknown.
    bool editDevice(DeviceId id, const std::function<void(DeviceInfo&)>& edit);
    /// Any backend thread. Marks every device dead (the server went away); true when any was alive.
    bool markAllDead();
    /// Any backend thread. Removes the dead devices; true when there were any.
    bool eraseDeadDevices();
    /// Any backend thread. Defaults by uid, resolved when asked; true when either changed.
    bool setDefaultUids(const std::string& output, const std::string& input);

    /// Main thread. The path both property setters share: kUnknownDevice or kDeviceNotAlive first; then
    /// `accept` checks the value against the device and stores any backend state (returning kOk or the
    /// failure); then `apply` writes it into the device record and the device's streams restart.
    Status changeDeviceSetting(DeviceId id, const std::function<Status(const DeviceInfo&)>& accept,
                               const std::function<void(DeviceInfo&)>& apply);
    static bool rateInRange(double rate) { return rate >= kMinSampleRate && rate <= kMaxSampleRate; }
    static bool framesInRange(std::uint32_t f) { return f >= kMinBufferFrames && f <= kMaxBufferFrames; }

    /// Main thread. Restarts every running stream on the device so it picks up a new rate or block size.
    void restartStreamsOn(DeviceId id);
    /// Main thread. Stops every stream on the device (it vanished).
    void stopStreamsOn(DeviceId id);

    /// Any backend thread. Queues one round of listener calls on the serial listener thread.
    void notifyDeviceListChanged();
    /// Backends call this first in their destructor: no listener runs afterwards.
    void stopNotifications();

private:
    std::optional<DeviceId> idForUid(const std::string& uid);
    std::vector<OutputStreamBase*> streamsOn(DeviceId id);
    void notifierLoop();

    std::mutex registryMutex_;
    std::vector<DeviceInfo> devices_;
    std::string defaultOutputUid_, defaultInputUid_;

    std::mutex streamsMutex_;
    std::vector<OutputStreamBase*> streams_;

    std::mutex notifyMutex_;
    std::condition_variable notifyCv_;
    std::vector<std::function<void()>> listeners_;
    std::condition_variable notesDone_;
    int pendingNotifications_ = 0;
    bool notifying_ = false; // a round of listener calls runs
    bool stopping_ = false;
    std::thread notifier_;
};

} // namespace qv::audiohw
