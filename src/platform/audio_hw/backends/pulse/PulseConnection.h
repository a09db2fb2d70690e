#pragma once
// The few libpulse chores every user repeats: a threaded main loop with a connected context (open),
// tearing it down (close), waiting for an operation (sync) or a condition with a deadline, and asking
// for realtime priority on the loop thread. Everything that touches pa_* objects runs with the loop
// lock held, and the lock is held only around those calls.
#include <chrono>
#include <functional>
#include <string>

#include <pulse/pulseaudio.h>

namespace qv::audiohw {

class PulseConnection {
public:
    /// How long a server may take to accept us, or to answer one request, before we give up.
    static constexpr std::chrono::milliseconds kConnectTimeout{2000};
    static constexpr std::chrono::milliseconds kOperationTimeout{2000};
    /// How long after losing the server a new connection is tried.
    static constexpr std::chrono::milliseconds kReconnectInterval{1000};

    PulseConnection() = default;
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;
    ~PulseConnection() { close(); }

    /// Main thread, lock not held. Starts the loop thread and connects to the default server (no
    /// autospawn). False with a reason when the server refuses or does not answer in time.
    /// `onState` (optional) runs on the loop thread, lock held, on every later context state change.
    bool open(const char* clientName, std::string* error, std::function<void(pa_context_state_t)> onState = {});
    /// Main thread, lock not held. Like open, but a server that is not there, refuses or is slow leaves
    /// the connection open and `onState` (installed before connecting) sees every state from the first,
    /// failures included, so it can reconnect later. `ready` tells whether the server accepted us within
    /// the connect timeout; false (closed, with a reason) only when libpulse itself cannot start.
    bool openWaiting(const char* clientName, std::function<void(pa_context_state_t)> onState, bool* ready,
                     std::string* why);
    /// Main thread, lock not held. True while connected; otherwise (never opened, or the server dropped
    /// us) opens anew as open() does, and `opened` (optional) says so.
    bool ensureOpen(const char* clientName, std::string* error, bool* opened = nullptr);
    /// Main thread, lock not held. Disconnects and stops the loop thread; no callback runs afterwards.
    void close();
    /// Lock held. True while the context is connected.
    bool ready() const;

    pa_context* context() const { return context_; }
    pa_threaded_mainloop* loop() const { return loop_; }
    void lock() { pa_threaded_mainloop_lock(loop_); }
    void unlock() { pa_threaded_mainloop_unlock(loop_); }
    /// Loop thread, lock held: wakes the waiter.
    void signal() { pa_threaded_mainloop_signal(loop_, 0); }

    /// Lock held, not on the loop thread. Waits until `done()` holds or the timeout passes (the lock is
    /// released while waiting); returns `done()`. Callbacks that change what `done` reads call signal().
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    /// Lock held. Waits for the operation to finish (cancelling it after the timeout) and releases it.
    /// False for a null operation or a timeout.
    bool sync(pa_operation* op, std::chrono::milliseconds timeout = kOperationTimeout);
    /// Lock held, not on the loop thread, after a stream's connect call succeeded. Waits up to the
    /// connect timeout for it to leave the creating state; true when it is ready. The stream's state
    /// callback calls signal().
    bool waitStreamReady(pa_stream* stream);

    /// Loop thread, lock held, never inside a callback of the context itself. Drops a failed context and
    /// starts connecting a fresh one to the same server with the same state hook; false when that failed
    /// at once (the hook then sees the failure too).
    bool reconnect();
    /// Lock held. Runs `fn` once on the loop thread (lock held) after `delay`, unless the connection is
    /// closed first.
    void after(std::chrono::milliseconds delay, std::function<void()> fn);
    /// Loop thread, lock held, after the context failed. Schedules reconnect() after `interval`; false
    /// (nothing scheduled) while an earlier one is still pending, so a server that keeps failing is
    /// tried once per interval.
    bool reconnectLater(std::chrono::milliseconds interval = kReconnectInterval);

    /// Main thread, lock not held. Silences a stream's callbacks, disconnects and releases it (null
    /// afterwards); once it returns no callback of the stream runs.
    void closeStream(pa_stream*& stream);

    /// Main thread, lock not held. Asks for SCHED_FIFO on the loop thread; false with the reason when
    /// the system refuses (the loop then keeps its normal priority).
    bool raiseLoopPriority(std::string* error);

private:
    static void contextStateChanged(pa_context* c, void* self);
    bool newContext();
    /// Creates the loop and connects; false (closed) when the loop or the context cannot be made.
    /// `connecting` is false when the connect call failed at once.
    bool startLoop(std::string* error, bool* connecting);
    /// Lock held. Waits until the context is ready or has failed, up to the connect timeout; false when
    /// no answer came in time.
    bool waitSettled();

    std::string clientName_;
    std::string server_; // the one open() reached, kept for reconnecting
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::function<void(pa_context_state_t)> onState_;
    bool reconnectPending_ = false; // loop thread, lock held
};

/// False for a sink's monitor: only the other sources are input devices.
inline bool isInputDevice(const pa_source_info& source) { return source.monitor_of_sink == PA_INVALID_INDEX; }

/// What a sink or source is shown as: its description, or its name when it has none.
template <class Info> const char* deviceDisplayName(const Info& device) {
    return device.description && *device.description ? device.description : device.name;
}

} // namespace qv::audiohw
