#pragma once
// What the envelope tests compare: the times and levels of points, without their ids.
#include "model/EnvelopePoint.h"

#include <utility>
#include <vector>

namespace qv::test {

using TL = std::vector<std::pair<double, double>>; // (time, level)

inline TL timesAndLevels(const std::vector<EnvelopePoint>& pts) {
    TL out;
    for (const auto& p : pts)
        out.emplace_back(p.time, p.level);
    return out;
}

} // namespace qv::test
