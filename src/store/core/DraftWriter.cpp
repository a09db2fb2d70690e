/*
 * Runs jobs one after another on a single background thread, in posting order, with a waiting
 * draft replaced by a newer one. Posting and waiting calls meet the thread only through the shared
 * State, whose mutex guards the queue and its flags. A bounded finish that runs out of time
 * abandons the queue, which changes how the destructor parts with the thread.
 */
#include "store/core/DraftWriter.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace qv {

struct DraftWriter::State {
    struct Job {
        std::function<void()> run;
        bool draft = false;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    bool busy = false;
    bool stopping = false;
    bool abandoned = false; // quitting gave up on the queue: nothing more is taken or waited for
};

// The thread holds its own shared_ptr to State and never touches the writer, so State outlives the
// writer after a detach.
DraftWriter::DraftWriter() : state_(std::make_shared<State>()), thread_([state = state_] { loop(state); }) {}

DraftWriter::~DraftWriter() {
    bool abandoned = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        abandoned = state_->abandoned;
    }
    state_->wake.notify_all();
    if (abandoned)
        thread_.detach(); // it ends with its job, or with the process
    else
        thread_.join();
}

void DraftWriter::push(std::function<void()> job, bool draft) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->abandoned) return;
        auto& jobs = state_->jobs;
        // Only the last waiting job can be replaced, so order against other jobs holds: draft A,
        // job B, draft C, draft D leaves A, B, D.
        if (draft && !jobs.empty() && jobs.back().draft)
            jobs.back().run = std::move(job);
        else
            jobs.push_back({std::move(job), draft});
    }
    state_->wake.notify_one();
}

void DraftWriter::postDraft(std::function<void()> job) { push(std::move(job), true); }

void DraftWriter::post(std::function<void()> job) { push(std::move(job), false); }

void DraftWriter::waitUntilIdle() {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [this] { return state_->abandoned || (state_->jobs.empty() && !state_->busy); });
}

bool DraftWriter::waitUntilIdleFor(std::chrono::milliseconds bound) {
    std::unique_lock lock(state_->mutex);
    return state_->idle.wait_for(lock, bound, [this] { return state_->jobs.empty() && !state_->busy; });
}

bool DraftWriter::finishWithin(std::chrono::milliseconds bound) {
    std::deque<State::Job> dropped; // destroyed outside the lock
    {
        std::unique_lock lock(state_->mutex);
        if (state_->idle.wait_for(lock, bound, [this] { return state_->jobs.empty() && !state_->busy; })) return true;
        state_->abandoned = true;
        dropped.swap(state_->jobs);
    }
    state_->idle.notify_all();
    return false;
}

void DraftWriter::loop(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
        // Stopping alone doesn't end the loop: the jobs still queued run first, and the
        // destructor's join waits for them.
        if (state->jobs.empty()) return; // stopping with nothing left
        State::Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        // Set under the same lock as the pop, so no waiter sees an empty queue as idle while this
        // job runs.
        state->busy = true;
        lock.unlock();
        job.run();
        job.run = nullptr; // what the job holds goes before the queue is seen idle
        lock.lock();
        state->busy = false;
        if (state->jobs.empty()) state->idle.notify_all();
    }
}

} // namespace qv
