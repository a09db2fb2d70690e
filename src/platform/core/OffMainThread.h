#pragma once
// Short work for another thread whose result the main thread takes: a stat, a read of a small file. The
// work runs on the detached pool, so quitting never waits for a disk that stopped answering; the result
// reaches `then` on the owner's thread only while the owner lives. The work holds copies of what it reads,
// never the owner. Work that throws delivers nothing. Work that an operator waits for and may want to stop
// (a copy, a walk) goes through a BackgroundTask instead, with progress and Cancel.
//
// The same on a SerialQueue, for work that must not overlap (writes in order), or on the threads of one
// file's share (ShareWork, the `…For` forms), for the reads of one file (an open, a probe, its peaks),
// which must wait on no other file's disk and leave a share that stopped answering its bound of threads;
// no other code posts to ShareWork itself.
// The work's future alone, for an interface that hands a future on (whenReady takes it to its owner), or
// for work whose end nobody waits for (freeing a large tree).
//
// Threads: call on the owner's thread; `work` runs on a pool or queue thread, `then` on the owner's thread.
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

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

/// The job that runs `work` into `promise`: its result, or none when it throws.
template <class Result, class Work> auto keepingIn(std::shared_ptr<QPromise<Result>> promise, Work&& work) {
    return [promise = std::move(promise), w = std::forward<Work>(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                w();
            else
                promise->addResult(w());
        } catch (...) {
        }
        promise->finish();
    };
}

template <class Result> std::shared_ptr<QPromise<Result>> startedPromise() {
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    return promise;
}

/// The future of `work`, run as the job `post` is handed.
template <class Work, class Post> auto postedFuture(Work&& work, Post&& post) {
    auto promise = startedPromise<WorkResult<Work>>();
    auto future = promise->future();
    post(keepingIn(std::move(promise), std::forward<Work>(work)));
    return future;
}

/// The job that runs `work` and hands its result to `then` on the owner's thread while the owner lives.
template <class Work, class Then> auto promisedJob(QObject* owner, Work&& work, Then&& then) {
    using Result = Carried<Work>;
    auto promise = startedPromise<Result>();
    // The result is taken out of the future, not copied: once delivered, nothing but `then` holds it,
    // however late the job's thread lets go of the promise.
    whenEnded(promise->future(), owner,
              [fn = deliverTo<Work>(std::forward<Then>(then))](QFuture<Result> done) mutable {
                  if (done.isCanceled() || done.resultCount() == 0) return;
                  fn(done.takeResult());
              });
    return keepingIn(std::move(promise), carrying(std::forward<Work>(work)));
}

} // namespace detail

/// `work` on `queue` (at `priority`, see SerialQueue::post), its result to `then` on the owner's thread
/// while the owner lives. Work the queue drops (cleared, or let go at its finish) delivers nothing.
template <class Work, class Then>
void offMainThread(SerialQueue& queue, QObject* owner, Work&& work, Then&& then, int priority = 0) {
    queue.post(detail::promisedJob(owner, std::forward<Work>(work), std::forward<Then>(then)), priority);
}

/// The future of `work` on the threads of `path`'s share (at `priority`, see ShareWork). A job its share
/// has not run yet keeps the future running: whoever waits on it is told nothing until the share answers.
template <class Work> auto offMainThreadFor(const std::string& path, Work&& work, int priority = 0) {
    return detail::postedFuture(std::forward<Work>(work),
                                [&](auto job) { ShareWork::post(path, std::move(job), priority); });
}

/// The same on the share ShareWork::shareFor named, for work grouped by share already (no look at the
/// mount table).
template <class Work> auto offMainThreadOnShare(const std::string& share, Work&& work, int priority = 0) {
    return detail::postedFuture(std::forward<Work>(work),
                                [&](auto job) { ShareWork::postOnShare(share, std::move(job), priority); });
}

/// The future of `work(path)` for each of `paths`, in their order, every one run on the threads of its
/// own file's share: the batch's answer waits for its slowest file, but no file's read waits for another's.
/// A read that throws leaves its place value-initialised.
template <class Work> auto offMainThreadForEach(std::vector<std::string> paths, Work work, int priority = 0) {
    using Result = std::invoke_result_t<Work&, const std::string&>;
    struct Batch {
        std::vector<Result> results;
        std::atomic<std::size_t> left;
        std::shared_ptr<QPromise<std::vector<Result>>> promise;
    };
    auto batch = std::make_shared<Batch>();
    batch->results.resize(paths.size());
    batch->left = paths.size();
    batch->promise = detail::startedPromise<std::vector<Result>>();
    auto future = batch->promise->future();
    if (paths.empty()) {
        batch->promise->addResult(std::vector<Result>{});
        batch->promise->finish();
    }
    for (std::size_t i = 0; i < paths.size(); ++i)
        ShareWork::post(
            paths[i],
            [batch, work, path = paths[i], i]() mutable {
                try {
                    batch->results[i] = work(path);
                } catch (...) {
                }
                if (batch->left.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
                batch->promise->addResult(std::move(batch->results));
                batch->promise->finish();
            },
            priority);
    return future;
}

/// `work` on the threads of `path`'s share (at `priority`, see ShareWork), its result to `then` on the
/// owner's thread while the owner lives.
template <class Work, class Then>
void offMainThreadFor(const std::string& path, QObject* owner, Work&& work, Then&& then, int priority = 0) {
    ShareWork::post(path, detail::promisedJob(owner, std::forward<Work>(work), std::forward<Then>(then)), priority);
}

} // namespace qv
