#pragma once
// Waiting on real time in the event loop, for tests against a real sound server: the server's threads,
// the engine's and the store's timers run while the test waits.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <functional>

namespace qv::test {

/// Runs the event loop until `done` holds; false after `seconds` of real time.
inline bool waitInEventLoop(const std::function<bool()>& done, double seconds = 15) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QTimer wake; // bounds each wait; the engine's and the store's own timers wake the loop too
        wake.setSingleShot(true);
        wake.start(20);
        QCoreApplication::eventDispatcher()->processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace qv::test
