#pragma once
// The end of the program's process: once its quit has waited what it waits for, the file work its workers
// still run is given up. Every copy and write stops at its next check between chunks (its partial file
// removed) and no new temporary file is made, so nothing runs on into the process's end half-written, and
// what a disk that does not answer holds is left to the next start's sweep. Only the program's own process
// sets it: a test's scene shares its process with the test.
//
// Threads: any.
#include <atomic>

namespace qv {

namespace detail {
// Trivially destroyed: a worker still reads it while the process ends.
inline std::atomic<bool> workAbandoned{false};
} // namespace detail

/// From now on the process's unfinished file work is given up (the program's quit, at its end).
inline void abandonUnfinishedWork() { detail::workAbandoned.store(true); }
/// Whether it was: asked by every copy and write between its chunks, on its own thread.
inline bool unfinishedWorkAbandoned() { return detail::workAbandoned.load(std::memory_order_relaxed); }
/// Tests: the process's file work goes on again.
inline void resumeAbandonedWorkForTesting() { detail::workAbandoned.store(false); }

} // namespace qv
