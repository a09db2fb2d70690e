#pragma once
// One piece of work split across threads and waited for: the calling thread does the first share and
// threads of their own the others, so the split never queues behind work that a disk holds up (a bounce,
// a large parse, the stock pack). The call returns once every share has.
//
// Threads: any; `work` runs on the caller's thread and on `shares - 1` others.
#include <cstddef>
#include <functional>

namespace qv {

/// Runs `work(0)` … `work(shares - 1)` at once, `work(0)` on this thread; returns when all have.
void fanOut(std::size_t shares, const std::function<void(std::size_t share)>& work);

} // namespace qv
