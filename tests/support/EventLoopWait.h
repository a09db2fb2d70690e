#pragma once
// Waiting in real time for what a real device or server brings: the main thread's event loop runs (the
// store's timers, device notes, queued redraws) until a condition holds.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <functional>

namespace qv::test {

/// Runs the main thread's events until `done` holds; false after `seconds`.
inline bool waitInEventLoop(const std::function<bool()>& done, double seconds = 15) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QTimer wake; // bounds each wait; the program's own timers wake the loop too
        wake.setSingleShot(true);
        wake.start(20);
        QCoreApplication::eventDispatcher()->processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace qv::test
