#pragma once
// The store's writer queue: draft flushes, recovery snapshots and the previous-session stash run here, in
// the order they were asked for, from immutable copies taken on the main thread, so the main thread never
// waits on the disk during a show. A draft flush that has not started yet is replaced by a newer one
// (only the latest show matters); every other job runs.
//
// Threads: post from the main thread; jobs run on the queue's own thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qv {

class DraftWriter {
public:
    DraftWriter();
    /// Runs what was posted, then stops.
    ~DraftWriter();
    DraftWriter(const DraftWriter&) = delete;
    DraftWriter& operator=(const DraftWriter&) = delete;

    /// A draft flush: replaces a flush that is still waiting at the end of the queue.
    void postDraft(std::function<void()> job);
    /// Any other write; always runs, in order.
    void post(std::function<void()> job);
    /// Blocks until everything posted so far has run.
    void waitUntilIdle();

private:
    struct Job {
        std::function<void()> run;
        bool draft = false;
    };
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace qv
