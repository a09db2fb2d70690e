#pragma once
// A serial background queue: work submitted from any thread runs one item at a time, in submission
// order, on the queue's own thread. Results go back to the main thread by the submitter's own queued
// call (QMetaObject::invokeMethod with Qt::QueuedConnection).
//
// Threads: `async` from any thread; the work runs on the queue's thread. The destructor drops work not
// yet started and waits for the running item.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qv::engine {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    void async(std::function<void()> work);
    /// Blocks until everything submitted before the call has run (tests and shutdown).
    void waitUntilIdle();

private:
    void run();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> work_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace qv::engine
