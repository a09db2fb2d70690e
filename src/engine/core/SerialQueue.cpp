/*
 * Runs submitted closures on one worker thread, with a mutex guarding the deque and both flags;
 * wake_ tells the worker of new work or stopping, and idle_ tells waiters that the deque has run
 * dry.
 */
#include "engine/core/SerialQueue.h"

namespace qv::engine {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) { thread_ = std::thread([this] { run(); }); }

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        work_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        work_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void SerialQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stopping_ || (work_.empty() && !running_); });
}

void SerialQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
        if (stopping_) break;
        auto work = std::move(work_.front());
        work_.pop_front();
        running_ = true;
        lock.unlock();
        work();
        // Destroys the captures while the mutex is free, so their destructors may call async(),
        // and before idle is signalled.
        work = nullptr;
        lock.lock();
        running_ = false;
        if (work_.empty()) idle_.notify_all();
    }
    running_ = false;
    idle_.notify_all();
}

} // namespace qv::engine
