#pragma once
// The interface's one frame timer: meters, playheads and progress rings repaint on its ticks (30 per
// second) and read the latest published values then, instead of repainting on every engine update. It
// runs on the store's clock, so tests step it with the manual clock.
#include <QObject>

#include "store/core/EngineFwd.h"

namespace qv {

class ViewServices;

class InterfaceFrames final : public QObject {
    Q_OBJECT
public:
    static constexpr double kInterval = 1.0 / 30;

    /// The store's timer, made on first use and owned by the store (the QObject that gives the views
    /// `services`).
    static InterfaceFrames& of(ViewServices& services);

    /// Delivers one frame now (tests and benchmarks).
    void tick() { emit frame(); }

signals:
    void frame();

private:
    InterfaceFrames(ViewServices& services, QObject* owner);
    engine::WorkItemPtr timer_;
};

} // namespace qv
