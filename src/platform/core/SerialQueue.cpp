#include "platform/core/SerialQueue.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace qv {

struct SerialQueue::State {
    struct Job {
        std::function<void()> run;
        int priority = 0;
        int kind = 0;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    bool busy = false;
    bool stopping = false;
    bool abandoned = false; // finishing gave up on the queue: nothing more is taken or waited for

    bool idleNow() const { return jobs.empty() && !busy; }
};

SerialQueue::SerialQueue(std::string label, std::chrono::milliseconds finishBound)
    : label_(std::move(label)), finishBound_(finishBound), state_(std::make_shared<State>()),
      thread_([state = state_] { loop(state); }) {
    // The name a debugger and `top -H` show: the label without the program's prefix, 15 characters at most.
    std::string name = label_.rfind("quorvales.", 0) == 0 ? label_.substr(10) : label_;
    pthread_setname_np(thread_.native_handle(), name.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue() {
    if (finishBound_ == kUnbounded)
        waitUntilIdle(); // returns at once when an earlier finishWithin gave up
    else
        finishWithin(finishBound_);
    bool letGo = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        letGo = state_->abandoned;
    }
    state_->wake.notify_all();
    if (letGo)
        thread_.detach(); // it ends with its job, or with the process
    else
        thread_.join();
}

void SerialQueue::post(std::function<void()> job, int priority) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->abandoned || state_->stopping) return;
        auto& jobs = state_->jobs;
        auto at = jobs.end();
        while (at != jobs.begin() && std::prev(at)->priority < priority)
            --at;
        jobs.insert(at, {std::move(job), priority, 0});
    }
    state_->wake.notify_one();
}

void SerialQueue::postReplacing(int kind, std::function<void()> job) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->abandoned || state_->stopping) return;
        auto& jobs = state_->jobs;
        if (kind != 0 && !jobs.empty() && jobs.back().kind == kind)
            jobs.back().run = std::move(job);
        else
            jobs.push_back({std::move(job), 0, kind});
    }
    state_->wake.notify_one();
}

void SerialQueue::clear() {
    std::deque<State::Job> dropped; // destroyed outside the lock
    {
        std::lock_guard lock(state_->mutex);
        dropped.swap(state_->jobs);
        if (!state_->busy) state_->idle.notify_all();
    }
}

void SerialQueue::waitUntilIdle() {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [this] { return state_->abandoned || state_->idleNow(); });
}

bool SerialQueue::waitUntilIdleFor(std::chrono::milliseconds bound) {
    std::unique_lock lock(state_->mutex);
    return state_->idle.wait_for(lock, bound, [this] { return state_->idleNow(); });
}

bool SerialQueue::finishWithin(std::chrono::milliseconds bound) {
    std::deque<State::Job> dropped; // destroyed outside the lock
    {
        std::unique_lock lock(state_->mutex);
        if (state_->abandoned) return false;
        if (state_->idle.wait_for(lock, bound, [this] { return state_->idleNow(); })) return true;
        state_->abandoned = true;
        dropped.swap(state_->jobs);
    }
    state_->idle.notify_all();
    return false;
}

void SerialQueue::loop(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || state->abandoned || !state->jobs.empty(); });
        if (state->abandoned || state->jobs.empty()) return; // let go, or stopping with nothing left
        State::Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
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
