#pragma once
// The observable list of per-track dynamics meters the Audio Editor's channel strips show. The editor
// reads each track's unit (MiniDawDynamicsAudioUnit::meter(), lock-free) 30 times a second while it
// plays and hands the readings to setMeters, which smooths the falls and publishes only visible changes.
//
// Threads: main thread only.
#include <QObject>

#include <vector>

#include "engine/meters/MiniDawDynamicsMeter.h"

namespace qv {

class MiniDawDynamicsMeterBus : public QObject {
    Q_OBJECT
public:
    explicit MiniDawDynamicsMeterBus(QObject* parent = nullptr);

    const std::vector<MiniDawDynamicsMeter>& meters() const { return meters_; }

    /// One meter per track. Rises show at once; falls move 42 % of the way per call and snap within
    /// 0.04 of the reading; values are quantised (input 0.1 dB, gate 0.02, reduction 0.05 dB).
    /// A track without a previous meter starts from the idle meter. Emits metersChanged only when the
    /// list differs from the one shown.
    void setMeters(const std::vector<MiniDawDynamicsMeter>& incoming);

signals:
    void metersChanged();

private:
    std::vector<MiniDawDynamicsMeter> meters_;
};

} // namespace qv
