#pragma once
// Where a pad picked up for a move would land: the tiles' frames in the pad grid's own coordinates and
// the tile a drag hovers now. The grid maps the pointer into its own coordinates, so a drop finds its
// tile however the board sits in the window; the store is handed pad ids only (BoardMoveMode). Plain
// values, so the rules are tested without a widget.
#include <QPointF>
#include <QRectF>

#include <map>
#include <optional>

#include "platform/core/Uuid.h"

namespace qv {

class PadMoveTargets {
public:
    /// The shown tiles' frames, replacing the previous ones (a new page's tiles replace the old page's).
    void setFrames(std::map<Uuid, QRectF> frames) { frames_ = std::move(frames); }
    /// The pad of the smallest frame under `at`, never `excluding`.
    std::optional<Uuid> padAt(QPointF at, const std::optional<Uuid>& excluding) const;
    /// A drag of the move source `source` is at `at`: the tile under it becomes the hover target.
    void hover(QPointF at, const Uuid& source) { hover_ = padAt(at, source); }
    /// The drag of `source` ends at `at`: the hover ends, and the tile under `at` is the destination.
    std::optional<Uuid> drop(QPointF at, const Uuid& source);
    void clearHover() { hover_.reset(); }
    const std::optional<Uuid>& hoverTargetId() const { return hover_; }

private:
    std::map<Uuid, QRectF> frames_;
    std::optional<Uuid> hover_;
};

} // namespace qv
