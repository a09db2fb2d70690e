#pragma once
// Finding the pad tile or list row under the pointer among frames: the pad grid's own tiles, the rows the
// stack views report.
#include <QPointF>
#include <QRectF>

#include <map>
#include <optional>

#include "platform/core/Uuid.h"

namespace qv {

/// The left and top edges belong to the frame, the right and bottom ones do not.
inline bool frameContains(const QRectF& r, QPointF p) {
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

/// The id of the smallest frame under `point`, skipping `excluding`; among equal areas the first in the
/// map's order.
inline std::optional<Uuid> smallestFrameAt(const std::map<Uuid, QRectF>& frames, QPointF point,
                                           const std::optional<Uuid>& excluding = std::nullopt) {
    std::optional<Uuid> found;
    double area = 0;
    for (const auto& [id, frame] : frames) {
        if (id == excluding || !frameContains(frame, point)) continue;
        const double a = frame.width() * frame.height();
        if (!found || a < area) {
            found = id;
            area = a;
        }
    }
    return found;
}

} // namespace qv
