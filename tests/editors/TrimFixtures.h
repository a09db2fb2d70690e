#pragma once
// Pad values for the trim editor's tests: marks and fades, and envelope points with fresh ids.
#include "editors/trim/TrimEditorCore.h"

namespace qv::test {

inline EnvelopePoint pt(double time, double level) { return EnvelopePoint{Uuid::random(), time, level}; }

inline TrimValues marks(double in, double out, double fadeIn = 0, double fadeOut = 0) {
    TrimValues v;
    v.markIn = in;
    v.markOut = out;
    v.fadeIn = fadeIn;
    v.fadeOut = fadeOut;
    return v;
}

} // namespace qv::test
