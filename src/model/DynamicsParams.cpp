/*
 * Turns a stored level, linear or already in decibels, into decibels.
 */
#include "model/DynamicsParams.h"

#include <algorithm>

namespace qv {

float DynamicsRange::levelFromStored(float stored, float fallbackDB) {
    // 0.5 gives about -6 dB; not a number fails both tests and is returned unchanged.
    if (stored > 0 && stored <= 1.001f) {
        if (stored < 1e-6f) return -120;
        return 20.0f * std::log10(std::max(stored, 1e-12f));
    }
    if (stored > 1.001f) return fallbackDB;
    return stored;
}

} // namespace qv
