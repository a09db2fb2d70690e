#pragma once
// The engine as the live readouts see it: the master meters and spectrum, and where each pad's voice is
// in its range. AudioEngine implements it; code that shows the sound as it plays and needs no more of the
// engine includes this header only.
//
// Threads: main thread only, every operation. The values are the ones last taken in by the meter timer
// (meters) or read from the players now (playheads).
#include <vector>

#include "platform/core/Uuid.h"

namespace qv {

class AudioEngine;

class EngineReadouts {
public:
    /// The engine's readouts face (a reference to the engine itself; no work is done).
    static EngineReadouts& of(AudioEngine& engine);

    // ---- Master meters, linear 0…1, and the analyser's spectrum
    virtual float levelL() const = 0;
    virtual float levelR() const = 0;
    virtual float peakHoldL() const = 0;
    virtual float peakHoldR() const = 0;
    virtual const std::vector<float>& spectrum() const = 0;
    virtual bool rtaEnabled() const = 0;
    virtual void setRtaEnabled(bool on) = 0;
    /// Holds the publication of voices and meters while a batch of changes lands (a layout drag).
    virtual void setSuppressUIPublish(bool suppress) = 0;

    // ---- The pad's first sounding voice (house voices first); 0 when it does not play
    /// Seconds between its marks.
    virtual double total(const Uuid& buttonId) const = 0;
    /// Seconds of its range played, however fast it went through it.
    virtual double elapsed(const Uuid& buttonId) const = 0;
    /// As elapsed, wrapped when it loops.
    virtual double displayElapsed(const Uuid& buttonId) const = 0;
    /// 0…1 through its range.
    virtual double playheadProgress(const Uuid& buttonId) const = 0;

protected:
    // Never deleted through a face: the engine's owner deletes it as the engine.
    ~EngineReadouts() = default;
};

} // namespace qv
