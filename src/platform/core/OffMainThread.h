#pragma once
// Short work for another thread whose result the main thread takes: a stat, a read of a small file, a
// probe, a file's peaks. The work runs on the detached pool, so quitting never waits for a disk that
// stopped answering; the result reaches `then` on the owner's thread only while the owner lives. The work
// holds copies of what it reads, never the owner. Work that throws delivers nothing. Work that an operator
// waits for and may want to stop (a copy, a walk) goes through a BackgroundTask instead, with progress and
// Cancel.
//
// The same on a SerialQueue, for work that must not overlap (writes in order), or on the threads of one
// file's share (ShareWork), for reads of that file that must wait on no other file's disk.
// The work's future alone, for an interface that hands a future on (whenReady takes it to its owner), or
// for work whose end nobody waits for (freeing a large tree).
//
// Threads: call on the owner's thread; `work` runs on a pool or queue thread, `then` on the owner's thread.
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/DetachedPool.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/ShareWork.h"
#include "platform/core/WhenReady.h"

namespace qv {

namespace detail {

template <class Work> using WorkResult = std::invoke_result_t<std::decay_t<Work>&>;
// A future without a result delivers nothing, so a void work reports that it returned.
template <class Work> using Carried = std::conditional_t<std::is_void_v<WorkResult<Work>>, bool, WorkResult<Work>>;

template <class Work> auto carrying(Work&& work) {
    if constexpr (std::is_void_v<WorkResult<Work>>)
        return [w = std::forward<Work>(work)]() mutable {
            w();
            return true;
        };
    else
        return std::forward<Work>(work);
}

template <class Work, class Then> auto deliverTo(Then&& then) {
    if constexpr (std::is_void_v<WorkResult<Work>>)
        return [t = std::forward<Then>(then)](bool) mutable { t(); };
    else
        return std::forward<Then>(then);
}

} // namespace detail

/// The future of `work` on the detached pool.
template <class Work> auto offMainThread(Work&& work) {
    return QtConcurrent::run(&detachedPool(), std::forward<Work>(work));
}

/// `work` on the detached pool, its result to `then` on the owner's thread while the owner lives. The
/// future is the caller's to keep (whether it still runs; tests wait for it).
template <class Work, class Then> auto offMainThread(QObject* owner, Work&& work, Then&& then) {
    auto future = QtConcurrent::run(&detachedPool(), detail::carrying(std::forward<Work>(work)));
    whenReady(future, owner, detail::deliverTo<Work>(std::forward<Then>(then)));
    return future;
}

namespace detail {

/// The job that runs `work` and hands its result to `then` on the owner's thread while the owner lives.
template <class Work, class Then> auto promisedJob(QObject* owner, Work&& work, Then&& then) {
    using Result = Carried<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    // The result is taken out of the future, not copied: once delivered, nothing but `then` holds it,
    // however late the job's thread lets go of the promise.
    whenEnded(promise->future(), owner,
              [fn = deliverTo<Work>(std::forward<Then>(then))](QFuture<Result> done) mutable {
                  if (done.isCanceled() || done.resultCount() == 0) return;
                  fn(done.takeResult());
              });
    return [promise, w = carrying(std::forward<Work>(work))]() mutable {
        try {
            promise->addResult(w());
        } catch (...) {
        }
        promise->finish();
    };
}

} // namespace detail

/// `work` on `queue` (at `priority`, see SerialQueue::post), its result to `then` on the owner's thread
/// while the owner lives. Work the queue drops (cleared, or let go at its finish) delivers nothing.
template <class Work, class Then>
void offMainThread(SerialQueue& queue, QObject* owner, Work&& work, Then&& then, int priority = 0) {
    queue.post(detail::promisedJob(owner, std::forward<Work>(work), std::forward<Then>(then)), priority);
}

/// `work` on the threads of `path`'s share (at `priority`, see ShareWork), its result to `then` on the
/// owner's thread while the owner lives.
template <class Work, class Then>
void offMainThreadFor(const std::string& path, QObject* owner, Work&& work, Then&& then, int priority = 0) {
    ShareWork::post(path, detail::promisedJob(owner, std::forward<Work>(work), std::forward<Then>(then)), priority);
}

} // namespace qv
