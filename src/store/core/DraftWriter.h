#pragma once
// The store's writer queue: draft flushes, recovery snapshots and the previous-session stash run here, in
// the order they were asked for, from immutable copies taken on the main thread, so the main thread never
// waits on the disk during a show. Project saves have a queue of their own, so a project on a slow stick
// never holds up the drafts in the local data folder. A draft flush that has not started yet is replaced by a newer one
// (only the latest show matters); every other job runs.
//
// Quitting waits for the queue only so long (finishWithin): a disk that does not answer leaves the job it
// hangs in to the thread, which the writer then lets go; the files it was writing stay whole (each is
// renamed into place only once written). Otherwise the writer runs what was posted before it goes.
//
// Threads: post from the main thread; jobs run on the queue's own thread.
#include <functional>
#include <utility>

#include "platform/core/SerialQueue.h"

namespace qv {

class DraftWriter : public SerialQueue {
public:
    DraftWriter() : SerialQueue("quorvales.store.writer", kUnbounded) {}

    /// A draft flush: replaces a flush that is still waiting at the end of the queue.
    void postDraft(std::function<void()> job) { postReplacing(kDraftFlush, std::move(job)); }

private:
    static constexpr int kDraftFlush = 1;
};

} // namespace qv
