#pragma once
// A named pipe in a test folder, for checking that code given it as a file path does not wait on it:
// opening a FIFO for reading blocks until a writer comes. `returnsWithoutAWriter` runs the call on a
// thread of its own and, should the call still wait when the guard runs out (a hang guard, not a
// timing check), plays the writer to let it go and reports the hang as a failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

namespace qv::test {

class Fifo {
public:
    explicit Fifo(std::filesystem::path path) : path_(std::move(path)) { ok_ = ::mkfifo(path_.c_str(), 0600) == 0; }
    ~Fifo() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    bool made() const { return ok_; }
    const std::filesystem::path& path() const { return path_; }

    /// True when `call` returned on its own.
    bool returnsWithoutAWriter(const std::function<void()>& call) const {
        std::packaged_task<void()> task(call);
        auto done = task.get_future();
        std::thread runner(std::move(task));
        const bool returned = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // Open and close the writing end until the reader lets go; without a reader the open just fails.
        while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            if (const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0) ::close(writer);
        runner.join();
        return returned;
    }

private:
    std::filesystem::path path_;
    bool ok_ = false;
};

/// For a call that must run on this thread and is given a FIFO as a file: while the guard lives, a read
/// left waiting on the pipe is let go after 20 s (a hang guard, not a timing check) by opening and closing
/// the writing end, and `hung()` then reports it.
class FifoHangGuard {
public:
    explicit FifoHangGuard(std::filesystem::path path)
        : path_(std::move(path)), watcher_([this] {
              if (done_.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready) return;
              hung_ = true;
              while (!released_)
                  if (const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0) ::close(writer);
          }) {}
    ~FifoHangGuard() {
        released_ = true;
        if (!hung_) done_.set_value();
        watcher_.join();
    }
    FifoHangGuard(const FifoHangGuard&) = delete;
    FifoHangGuard& operator=(const FifoHangGuard&) = delete;

    bool hung() const { return hung_; }

private:
    std::filesystem::path path_;
    std::promise<void> done_;
    std::atomic<bool> hung_{false};
    std::atomic<bool> released_{false};
    std::thread watcher_;
};

} // namespace qv::test
