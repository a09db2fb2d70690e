/*
 * Finds the pad under a point from the stored frames; drop clears the hover before looking up the
 * target.
 */
#include "board/grid/PadMoveTargets.h"

#include "store/core/FrameHitTest.h"

namespace qv {

std::optional<Uuid> PadMoveTargets::padAt(QPointF at, const std::optional<Uuid>& excluding) const {
    return smallestFrameAt(frames_, at, excluding);
}

std::optional<Uuid> PadMoveTargets::drop(QPointF at, const Uuid& source) {
    hover_.reset();
    return padAt(at, source);
}

} // namespace qv
