#pragma once
// A worker's result handed to the main thread, only while its receiver still lives.
//
// Qt 6.4's QFuture::then(context, …) keeps a raw pointer to the context: a result that arrives after
// the context is gone (a store torn down while a waveform is still being analysed) posts an event to a
// deleted object. Here a watcher owned by the context carries the result, so it dies with the context
// and nothing is delivered. A future that ends without a result (cancelled, or its task threw) calls
// nothing, as a continuation would not have run; whenEnded is told of every end, with or without one.
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <utility>

namespace qv {

/// `onEnd(future)` on the context's thread once `future` has ended, however (a result, none, cancelled).
template <class T, class F> void whenEnded(QFuture<T> future, QObject* context, F&& onEnd) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, fn = std::forward<F>(onEnd)]() mutable {
        watcher->deleteLater();
        fn(watcher->future());
    });
    watcher->setFuture(std::move(future));
}

/// `onResult(result)` on the context's thread once `future` has one.
template <class T, class F> void whenReady(QFuture<T> future, QObject* context, F&& onResult) {
    whenEnded(std::move(future), context, [fn = std::forward<F>(onResult)](const QFuture<T>& done) mutable {
        if (done.isCanceled() || done.resultCount() == 0) return;
        fn(done.result());
    });
}

} // namespace qv
