/*
 * Runs one piece of work on the detached pool and brings its progress and its closing callback to
 * the main thread through a future watcher. Each start makes a fresh shared block, which the work
 * holds too, so the block outlives this object if the work does. Cancelling only sets a flag
 * there. Deleting the watcher on destruction is what cuts off later callbacks.
 */
#include "platform/core/BackgroundTask.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>
#include <mutex>

#include "platform/core/DetachedPool.h"

namespace qv {

// What the work and the main thread share: the cancel flag and the latest progress. The work's thread
// writes the progress, the main thread reads it when Qt says it moved (Qt sends at most 25 a second).
struct BackgroundTask::Shared {
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::string what;
    int serial = 0;
};

BackgroundTask::BackgroundTask(QObject* owner) : owner_(owner) {}

BackgroundTask::~BackgroundTask() {
    cancel();
    delete watcher_; // nothing reaches an owner that is going
}

bool BackgroundTask::start(Work work, OnProgress onProgress) {
    if (running_) return false;
    running_ = true;
    shared_ = std::make_shared<Shared>();
    auto* watcher = new QFutureWatcher<Finish>(owner_);
    watcher_ = watcher;
    QObject::connect(watcher, &QFutureWatcherBase::progressValueChanged, watcher,
                     [shared = shared_, onProgress = std::move(onProgress)](int) {
                         // Copied under the lock and reported after it, so a slow callback does
                         // not hold up the worker.
                         std::unique_lock lock(shared->mutex);
                         const std::int64_t done = shared->done, total = shared->total;
                         const std::string what = shared->what;
                         lock.unlock();
                         if (onProgress) onProgress(done, total, what);
                     });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher] {
        watcher->deleteLater();
        watcher_ = nullptr;
        // Cleared before the finish runs, so that the finish can start the next work.
        running_ = false;
        const QFuture<Finish> future = watcher->future();
        // Work that threw leaves no result; its finish is then skipped.
        if (future.resultCount() > 0)
            if (const Finish finish = future.result()) finish();
    });
    // Set after both connections, so that work ending at once still has its signals heard.
    watcher->setFuture(
        QtConcurrent::run(&detachedPool(), [shared = shared_, work = std::move(work)](QPromise<Finish>& promise) {
            TaskControl control;
            control.cancel = &shared->cancel;
            control.progress = [&promise, &shared](std::int64_t done, std::int64_t total, const std::string& what) {
                int serial = 0;
                {
                    std::lock_guard lock(shared->mutex);
                    shared->done = done;
                    shared->total = total;
                    shared->what = what;
                    serial = ++shared->serial;
                }
                // Qt takes only rising values, hence the serial: reports of done 5, 5, 3 go out as
                // 1, 2, 3.
                promise.setProgressValue(serial);
            };
            promise.setProgressRange(0, std::numeric_limits<int>::max());
            promise.addResult(work(control));
        }));
    return true;
}

void BackgroundTask::cancel() {
    if (shared_) shared_->cancel.store(true);
}

bool BackgroundTask::cancelRequested() const { return shared_ && shared_->cancel.load(); }

void BackgroundTask::waitForFinish() {
    if (!watcher_) return;
    watcher_->waitForFinished();
    // The work has returned, but the event loop has yet to deliver the finished signal, whose
    // handler clears running_.
    while (running_)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace qv
