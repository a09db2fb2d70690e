#pragma once
// BackgroundTask: one long piece of work at a time (a folder walk, copies into the project) on a thread of
// the detached pool, so the main thread stays free and quitting never waits on a disk that stopped
// answering. The work is handed a cancel flag and a progress call; the latest progress (coalesced, never
// more than one call waiting) and the work's ending come back on the main thread through the owner, and
// nothing comes back once the owner is gone. The work holds copies of what it reads, never the owner.
//
// Threads: construct, start, cancel and destroy on the main thread; the work runs on a pool thread.
#include <QObject>

#include <functional>
#include <memory>

#include "platform/core/TaskControl.h"

class QFutureWatcherBase;

namespace qv {

class BackgroundTask {
public:
    /// What runs on the main thread once the work is done (its result captured).
    using Finish = std::function<void()>;
    using Work = std::function<Finish(const TaskControl&)>;
    using OnProgress = std::function<void(std::int64_t done, std::int64_t total, const std::string& what)>;

    explicit BackgroundTask(QObject* owner);
    /// Cancels the work in flight without waiting for it.
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    /// True from `start` until the work's finish has run (a cancelled work too ends with its finish).
    bool running() const { return running_; }
    /// Starts `work`; nothing when work is running already (false).
    bool start(Work work, OnProgress onProgress);
    /// Asks the work in flight to stop; it ends at its next check and its finish still runs.
    void cancel();
    /// The work in flight (or the one whose finish is running) was asked to stop, whether or not it had
    /// ended by then.
    bool cancelRequested() const;
    /// Blocks until the work in flight has returned, then runs its finish (tests and benchmarks).
    void waitForFinish();

private:
    struct Shared;
    QObject* owner_;
    std::shared_ptr<Shared> shared_;
    bool running_ = false;
    QFutureWatcherBase* watcher_ = nullptr;
};

} // namespace qv
