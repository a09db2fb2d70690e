#pragma once
// The one interface timer of the board: meters and playheads read the latest values on its frames
// (30 per second) and repaint only when what they show changed. One per store.
#include <QObject>
#include <QTimer>

namespace qv {

class AppStore;

class BoardFrameClock : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 33;

    /// The store's clock, made on first use as the store's child.
    static BoardFrameClock& of(AppStore& store);

    /// Delivers one frame now (tests).
    void tick() { emit frame(); }

signals:
    void frame();

private:
    explicit BoardFrameClock(QObject* parent);
    QTimer timer_;
};

} // namespace qv
