#pragma once
// The longest time the main thread went without turning its event loop while one of these lives: a timer
// due every millisecond notes each turn. A route that leaves the main thread free keeps that within a
// frame (16 ms); on a machine too loaded for that, within a few times the longest gap of an idle stretch
// measured the same way in the same test (allowed()).
//
// Threads: main thread.
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "support/EventLoop.h"

namespace qv::test {

class MainThreadGaps {
public:
    MainThreadGaps() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { note(); });
        since_.start();
        timer_.start(1);
    }
    /// The longest gap so far, the one running now included.
    std::chrono::milliseconds longest() {
        note();
        return std::chrono::milliseconds(longest_);
    }
    /// The longest gap over `ms` of an idle loop, turned as settleUntil turns it.
    static std::chrono::milliseconds idleBaseline(int ms = 300) {
        MainThreadGaps gaps;
        QElapsedTimer stretch;
        stretch.start();
        settleUntil([&] { return stretch.elapsed() >= ms; });
        return gaps.longest();
    }
    /// What a route may cost the main thread here: a frame, or three idle gaps where one alone is longer.
    static std::chrono::milliseconds allowed() {
        return std::max(std::chrono::milliseconds(16), 3 * idleBaseline());
    }

private:
    void note() { longest_ = std::max<qint64>(longest_, since_.restart()); }
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

} // namespace qv::test
