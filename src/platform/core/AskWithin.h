#pragma once
// Short work the caller waits for, but only so long: a stat or a look-up that a disk which stopped
// answering could hold for minutes. The work runs on the detached pool; past `bound` the caller goes on
// without the answer and the work, once it returns, delivers to nobody. The work holds copies of what it
// reads, never the caller.
//
// Threads: any caller (the main thread, to keep a fire within a frame); the work runs on a pool thread.
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/core/DetachedPool.h"

namespace qv {

/// The work's result when it returned within `bound`; nothing when it did not (or threw).
template <class Work>
auto askWithin(std::chrono::milliseconds bound, Work&& work) -> std::optional<std::invoke_result_t<std::decay_t<Work>&>> {
    using Result = std::invoke_result_t<std::decay_t<Work>&>;
    auto answer = std::make_shared<std::promise<Result>>();
    std::future<Result> answered = answer->get_future();
    (void)QtConcurrent::run(&detachedPool(), [answer, w = std::forward<Work>(work)]() mutable {
        try {
            answer->set_value(w());
        } catch (...) {
            answer->set_exception(std::current_exception());
        }
    });
    if (answered.wait_for(bound) != std::future_status::ready) return std::nullopt;
    try {
        return answered.get();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace qv
