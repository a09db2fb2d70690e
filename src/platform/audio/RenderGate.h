#pragma once
// The handshake between the render thread and the threads that change what it reads.
//  - Grace periods: after unlinking something from what the render thread can reach (a render plan,
//    a tap), take a ticket; once `passed(ticket)` the render thread no longer holds it and it may be
//    freed. This is what keeps every destructor off the render thread.
//  - Holding: `hold()` waits until no render call is in progress and makes later calls render
//    silence until `release()`. Used only while the engine is not running (to apply player commands
//    at once), never in normal playback: a node whose format changes is prepared while it plays.
// All operations are sequentially consistent; the render side never waits.
#include <atomic>
#include <cstdint>
#include <thread>

namespace qv::audio {

class RenderGate {
public:
    struct Ticket {
        std::uint64_t count = 0;
        bool busy = false;
    };

    /// Audio thread, at the start of a render call. False while held: render silence and call
    /// `leave()` all the same.
    bool enter() noexcept {
        busy_.store(true);
        return !held_.load();
    }
    /// Audio thread, at the end of every render call.
    void leave() noexcept {
        count_.fetch_add(1);
        busy_.store(false);
    }

    /// Any non-audio thread, after the unlink.
    Ticket ticket() const noexcept { return Ticket{count_.load(), busy_.load()}; }
    bool passed(const Ticket& t) const noexcept { return !t.busy || count_.load() != t.count; }
    /// Waits at most one render call.
    void waitPassed(const Ticket& t) const noexcept {
        while (!passed(t))
            std::this_thread::yield();
    }

    /// Non-audio threads; not reentrant, one holder at a time (the engine serialises holders).
    void hold() noexcept {
        held_.store(true);
        while (busy_.load())
            std::this_thread::yield();
    }
    void release() noexcept { held_.store(false); }

private:
    std::atomic<bool> busy_{false};
    std::atomic<bool> held_{false};
    std::atomic<std::uint64_t> count_{0};
};

} // namespace qv::audio
