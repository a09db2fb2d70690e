#pragma once
// Carries the hardware's device-list notifications from the backend's listener thread to the engine on
// the main thread. Hardware listeners are never removed, so the listener holds this relay rather than
// the engine; the engine keeps the relay's link (from `link()`) and cutting it on the engine's way out
// turns every later notification into nothing.
//
// Threads: `post` from any thread; the work runs on the target's (main) thread as a queued call, and
// is dropped with the target's pending events when the target goes first.
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace qv::engine {

class DeviceNoteRelay {
public:
    /// `onMain` runs on `target`'s thread after each notification, while the link lives.
    DeviceNoteRelay(QObject* target, std::function<void()> onMain);

    /// Any thread.
    void post();
    /// Main thread. After it returns no notification reaches the target.
    void cut();

    /// An owner token: dropping the last copy cuts the relay.
    static std::shared_ptr<void> link(const std::shared_ptr<DeviceNoteRelay>& relay);

private:
    std::mutex mutex_;
    QObject* target_ = nullptr;
    std::function<void()> onMain_;
};

} // namespace qv::engine
