#pragma once
// A serial background queue: jobs posted from any thread run one at a time on the queue's own thread,
// the higher priority first and in posting order within a priority. A job holds copies of what it reads
// (or shared pointers), never the object that posted it; its result goes back through offMainThread's
// queue form (platform/core/OffMainThread.h) or the poster's own guarded queued call.
//
// Finishing is bounded: the destructor waits for what was posted for at most the queue's finish bound;
// past it (or past finishWithin's), the jobs not yet started are dropped, later posts are ignored and the
// running job is left to the thread, which ends with it or with the process. So quitting never waits on a
// disk that stopped answering.
//
// Threads: post from any thread; construct, finish and destroy on the owner's thread.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace qv {

class SerialQueue {
public:
    /// Waits for ever: the destructor runs everything posted.
    static constexpr std::chrono::milliseconds kUnbounded = std::chrono::milliseconds::max();

    /// `finishBound`: how long the destructor waits for what was posted (0: drops what has not started
    /// and leaves the running job at once).
    explicit SerialQueue(std::string label, std::chrono::milliseconds finishBound = std::chrono::milliseconds{0});
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    /// Queues `job` behind the waiting jobs of the same or a higher priority.
    void post(std::function<void()> job, int priority = 0);
    /// Queues `job` unless the last waiting job was posted with the same (non-zero) `kind`, which it then
    /// replaces: only the newest of a kind of write matters (a draft flush).
    void postReplacing(int kind, std::function<void()> job);
    /// Drops the jobs not yet started.
    void clear();

    /// Blocks until everything posted so far has run (tests, and work a caller must see done).
    void waitUntilIdle();
    /// The same for at most `bound`; true when all ran. Past the bound the queue goes on as before.
    bool waitUntilIdleFor(std::chrono::milliseconds bound);
    /// Blocks until everything posted so far has run, or `bound` has passed; true when all ran. Past the
    /// bound the jobs not started are dropped, later posts are ignored and the running job is no longer
    /// waited for (quitting).
    bool finishWithin(std::chrono::milliseconds bound);

    /// The queue's thread (tests: which thread ran a job).
    std::thread::id threadId() const { return thread_.get_id(); }

private:
    struct State;
    static void loop(const std::shared_ptr<State>& state);

    std::string label_;
    std::chrono::milliseconds finishBound_;
    // Shared with the thread, which may outlive the queue once it was let go.
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace qv
