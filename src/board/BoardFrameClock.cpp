/*
 * Repeats a precise timer from construction on, passing each timeout on as a frame.
 */
#include "board/BoardFrameClock.h"

#include "store/AppStore.h"

namespace qv {

BoardFrameClock::BoardFrameClock(QObject* parent) : QObject(parent) {
    setObjectName("qv.board.frameClock");
    timer_.setInterval(kIntervalMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &BoardFrameClock::frame);
    timer_.start();
}

BoardFrameClock& BoardFrameClock::of(AppStore& store) {
    // Finds the clock by the name its constructor sets; without that name each call would make
    // another.
    if (auto* existing = store.findChild<BoardFrameClock*>("qv.board.frameClock", Qt::FindDirectChildrenOnly))
        return *existing;
    return *new BoardFrameClock(&store);
}

} // namespace qv
