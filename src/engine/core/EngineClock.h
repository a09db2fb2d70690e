#pragma once
// The engine's main-thread time: the wall date voices are stamped with, a monotonic uptime, and the
// deferred work of the engine (start and end work items, fade steps, the meter timer, debounces).
// The application runs it on Qt timers; tests and benchmarks run a manual clock that they advance in
// step with the frames they pump through the dummy device, so every timer fires at a known moment.
//
// Threads: main thread only (work runs on the thread that owns the clock).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Date.h"

class QObject;

namespace qv::engine {

/// A scheduled piece of work; cancelling it (or dropping the last handle) keeps it from running.
class WorkItem {
public:
    virtual ~WorkItem() = default;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
};
using WorkItemPtr = std::shared_ptr<WorkItem>;

class EngineClock {
public:
    virtual ~EngineClock() = default;
    /// Wall-clock now (voices' start dates).
    virtual Date now() const = 0;
    /// Seconds of a monotonic clock (debounces, ages).
    virtual double uptime() const = 0;
    /// Runs `work` once, `delay` seconds from now (0 or less: at the next turn of the loop).
    /// The work runs only while the returned handle is held and not cancelled.
    virtual WorkItemPtr after(double delay, std::function<void()> work) = 0;
    /// Runs `work` every `interval` seconds until cancelled or the handle is dropped.
    virtual WorkItemPtr every(double interval, std::function<void()> work) = 0;
};

/// Qt timers on the calling (main) thread; precise timers, so 8 ms fade steps keep their pace.
std::unique_ptr<EngineClock> makeQtEngineClock();

/// A clock that moves only when told. Items due at the same moment run in the order they were made.
class ManualEngineClock final : public EngineClock {
public:
    explicit ManualEngineClock(Date start = Date{1'700'000'000.0});
    ~ManualEngineClock() override;

    Date now() const override { return Date{start_.secondsSince1970 + time_}; }
    double uptime() const override { return time_; }
    WorkItemPtr after(double delay, std::function<void()> work) override;
    WorkItemPtr every(double interval, std::function<void()> work) override;

    /// Moves time forward by `seconds`, running every item that falls due on the way at its own time.
    void advance(double seconds);
    /// Items scheduled and neither run (one-shot), cancelled nor dropped.
    int pendingCount() const;

private:
    struct Item;
    Date start_;
    double time_ = 0;
    std::uint64_t sequence_ = 0;
    std::vector<std::weak_ptr<Item>> items_;
};

} // namespace qv::engine
