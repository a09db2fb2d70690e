#pragma once
// The dynamics' stored keys: one list for a pad's cue effects and an Audio Editor channel, whose documents
// keep the same keys for the gate, the compressor and the limiter. Only the make-up gain differs between
// them (each record has its own key for it). A pad's effects, written for every pad of a show, give these
// keys in key order among their others instead.
#include "model/DynamicsParams.h"

namespace qv::json {

/// Calls `f(key, field)` for the gate's and the compressor's fields through the knee.
template <class Stages, class Timing, class F> void visitGateAndCompressor(Stages& s, Timing& t, F&& f) {
    f("gateOn", s.gateOn);
    f("gateThreshold", s.gateThreshold);
    f("gateAttackMs", s.gateAttackMs);
    f("gateHoldMs", s.gateHoldMs);
    f("gateReleaseMs", s.gateReleaseMs);
    f("gateRangeDB", s.gateRangeDB);
    f("compOn", s.compOn);
    f("compThreshold", s.compThreshold);
    f("compRatio", s.compRatio);
    f("compAttackMs", t.compAttackMs);
    f("compReleaseMs", t.compReleaseMs);
    f("compKneeDB", s.compKneeDB);
}

/// Calls `f(key, field)` for the limiter's fields.
template <class Stages, class F> void visitLimiter(Stages& s, F&& f) {
    f("limiterOn", s.limiterOn);
    f("limiterThreshold", s.limiterThreshold);
    f("limiterCeiling", s.limiterCeiling);
    f("limiterReleaseMs", s.limiterReleaseMs);
}

} // namespace qv::json
