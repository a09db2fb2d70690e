#pragma once
// Short work for another thread whose result the main thread takes: a stat, a read of a small file, a
// probe. The work runs on the detached pool, so quitting never waits for a disk that stopped answering;
// the result reaches `then` on the owner's thread only while the owner lives. The work holds copies of
// what it reads, never the owner. Work that throws delivers nothing. Work that an operator waits for and
// may want to stop (a copy, a walk) goes through a BackgroundTask instead, with progress and Cancel.
//
// Threads: call on the owner's thread; `work` runs on a pool thread, `then` on the owner's thread.
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

#include "platform/core/DetachedPool.h"
#include "platform/core/WhenReady.h"

namespace qv {

template <class Work, class Then> void offMainThread(QObject* owner, Work&& work, Then&& then) {
    using Result = std::invoke_result_t<std::decay_t<Work>&>;
    if constexpr (std::is_void_v<Result>) {
        // A future without a result delivers nothing, so a void work reports that it returned.
        whenReady(QtConcurrent::run(&detachedPool(),
                                    [w = std::forward<Work>(work)]() mutable {
                                        w();
                                        return true;
                                    }),
                  owner, [t = std::forward<Then>(then)](bool) mutable { t(); });
    } else {
        whenReady(QtConcurrent::run(&detachedPool(), std::forward<Work>(work)), owner, std::forward<Then>(then));
    }
}

} // namespace qv
