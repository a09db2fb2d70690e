#pragma once
// Long work on a worker thread (a folder walk, a copy) and the main thread that waits for it: what the
// work is handed (whether to stop, where to say how far it got) and what the views are shown.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/AbandonedWork.h"

namespace qv {

/// Handed to long work. Both parts may be absent; the work calls them on its own thread only. Work the
/// program's end abandoned counts as cancelled.
struct TaskControl {
    const std::atomic<bool>* cancel = nullptr;
    /// `done` of `total` (0 when not known yet) units, and the item the work is at.
    std::function<void(std::int64_t done, std::int64_t total, const std::string& what)> progress;

    bool cancelled() const { return (cancel && cancel->load(std::memory_order_relaxed)) || unfinishedWorkAbandoned(); }
    void report(std::int64_t done, std::int64_t total, const std::string& what = {}) const {
        if (progress) progress(done, total, what);
    }
};

/// How far long work is, as the views show it: `done` of `total` (total 0: a count with no end known).
struct TaskProgress {
    bool active = false;
    std::string label;
    std::int64_t done = 0;
    std::int64_t total = 0;
    friend bool operator==(const TaskProgress&, const TaskProgress&) = default;
};

} // namespace qv
