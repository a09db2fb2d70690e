#pragma once
// Named ways for a test to let the main thread's event loop run: a few turns of what is queued now, the
// same with the objects let go later (deleteLater), turns until a condition holds, with a hang guard, or
// a stretch of real time for what runs on the wall clock (animations). Tests say which one they mean
// instead of writing their own settle().
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QtCore/qtestsupport_core.h>

#include <chrono>

namespace qv::test {

/// Runs what is queued now, `turns` times: a call queued by a queued call runs on the next turn.
inline void settleEvents(int turns = 1) {
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}

/// Deletes the objects let go with deleteLater() (a closed sheet), which a plain turn leaves alone.
inline void settleDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

/// As settleEvents, and after each turn settleDeletions().
inline void settleEventsAndDeletions(int turns = 1) {
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents();
        settleDeletions();
    }
}

/// Runs the event loop until `done` holds (worker threads, the sound server and the network answer in
/// real time); false when it still does not after `guard`, a hang guard rather than a timing. The one way
/// a test waits on a condition: each test passes the guard its work needs.
template <class Pred> bool settleUntil(Pred done, std::chrono::duration<double> guard = std::chrono::seconds(10)) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(guard);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

/// Lets the event loop run for `ms` of real time, deletions included: for what runs on the wall clock
/// (animations, timers), not on the store's clock.
inline void settleFor(int ms) { QTest::qWait(ms); }

/// As settleFor in steps of 10 ms while `busy` holds (an animation runs); false when it still does after
/// `timeoutMs`.
template <class Pred> bool settleWhile(Pred busy, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (busy()) {
        if (timer.elapsed() > timeoutMs) return false;
        settleFor(10);
    }
    return true;
}

} // namespace qv::test
