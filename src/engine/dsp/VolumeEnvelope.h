#pragma once
// Renders a pad's volume envelope into its own copy of the played audio before it is scheduled.
// Main thread at fire time; allocates one gain per frame.
#include "engine/dsp/PcmView.h"
#include "model/EnvelopePoint.h"

#include <span>

namespace qv {

/// Multiplies every channel of `buffer` by the straight-line envelope through `points` (times in seconds on
/// the file's timeline, frame 0 of the buffer at `regionStart`; levels linear). Before the first point the
/// first level holds, after the last point the last one. Nothing happens with fewer than 2 points, no audio,
/// or a rate not above 0; points whose time or level is not a finite number are left out.
void applyEnvelopeInPlace(const dsp::PcmView& buffer, std::span<const EnvelopePoint> points, double regionStart,
                          double sampleRate);

} // namespace qv
