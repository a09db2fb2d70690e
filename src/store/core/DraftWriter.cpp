#include "store/core/DraftWriter.h"

namespace qv {

DraftWriter::DraftWriter() : thread_([this] { loop(); }) {}

DraftWriter::~DraftWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DraftWriter::postDraft(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (!jobs_.empty() && jobs_.back().draft)
            jobs_.back().run = std::move(job);
        else
            jobs_.push_back({std::move(job), true});
    }
    wake_.notify_one();
}

void DraftWriter::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(job), false});
    }
    wake_.notify_one();
}

void DraftWriter::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void DraftWriter::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return; // stopping with nothing left
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        job.run();
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

} // namespace qv
