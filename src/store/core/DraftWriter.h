#pragma once
// The store's writer queue: draft flushes, recovery snapshots and the previous-session stash run here, in
// the order they were asked for, from immutable copies taken on the main thread, so the main thread never
// waits on the disk during a show. Project saves have a queue of their own, so a project on a slow stick
// never holds up the drafts in the local data folder. A draft flush that has not started yet is replaced by a newer one
// (only the latest show matters); every other job runs.
//
// Quitting waits for the queue only so long (finishWithin): a disk that does not answer leaves the job it
// hangs in to the thread, which the writer then lets go; the files it was writing stay whole (each is
// renamed into place only once written).
//
// Threads: post from the main thread; jobs run on the queue's own thread.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace qv {

class DraftWriter {
public:
    DraftWriter();
    /// Runs what was posted, then stops; after finishWithin() gave up, leaves the running job to its thread.
    ~DraftWriter();
    DraftWriter(const DraftWriter&) = delete;
    DraftWriter& operator=(const DraftWriter&) = delete;

    /// A draft flush: replaces a flush that is still waiting at the end of the queue.
    void postDraft(std::function<void()> job);
    /// Any other write; always runs, in order.
    void post(std::function<void()> job);
    /// Blocks until everything posted so far has run.
    void waitUntilIdle();
    /// The same for at most `bound`; true when all ran. Past the bound the queue goes on as before.
    bool waitUntilIdleFor(std::chrono::milliseconds bound);
    /// Blocks until everything posted so far has run, or `bound` has passed; true when all ran. Past the
    /// bound the jobs not yet started are dropped, later posts are ignored and the running one is no longer
    /// waited for (quitting).
    bool finishWithin(std::chrono::milliseconds bound);
    /// The queue's thread (tests: which thread wrote).
    std::thread::id threadId() const { return thread_.get_id(); }

private:
    struct State;
    static void loop(const std::shared_ptr<State>& state);
    void push(std::function<void()> job, bool draft);

    // Shared with the thread, which may outlive the writer once it was let go.
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace qv
