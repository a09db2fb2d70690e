#pragma once
// The longest time the main thread is busy at once while work it started runs elsewhere: the call that
// starts the work is timed, then the event loop is turned without waiting, each turn timed, until the work
// says it is over. What is measured is main-thread work only, never a wait; beside the wall time of each
// stretch its processor time, which a machine busy with other work does not stretch.
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <functional>

#include "support/BenchTiming.h"

namespace qv::bench {

struct MainThreadStall {
    double worstMs = 0;    // the longest single stretch: the starting call or one turn of the loop
    double worstCpuMs = 0; // the most processor time the main thread spent in one such stretch
    double totalMs = 0;    // from the start until the work was over
    int turns = 0;
};

/// `start` begins the work; `running` holds until its outcome is in place. Gives up after `guardMs`. A turn
/// is one pass of the event loop, or `turn` where the caller drives the loop itself (a store rig's clock).
inline MainThreadStall measureMainThreadStall(const std::function<void()>& start, const std::function<bool()>& running,
                                              double guardMs = 120000, const std::function<void()>& turn = {}) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    MainThreadStall stall;
    const auto begin = Clock::now();
    auto busy = [&](const std::function<void()>& work) {
        const auto t0 = Clock::now();
        const double cpu0 = threadCpuSeconds();
        work();
        stall.worstMs = std::max(stall.worstMs, ms(Clock::now() - t0));
        stall.worstCpuMs = std::max(stall.worstCpuMs, (threadCpuSeconds() - cpu0) * 1e3);
    };
    busy(start);
    while (running()) {
        if (turn)
            busy(turn);
        else
            busy([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
        ++stall.turns;
        QThread::usleep(200);
        if (ms(Clock::now() - begin) > guardMs) break;
    }
    stall.totalMs = ms(Clock::now() - begin);
    return stall;
}

} // namespace qv::bench
