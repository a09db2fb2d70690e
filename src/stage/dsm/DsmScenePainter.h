#pragma once
// Draws a DsmScene. The one painter of the stage display: the live window and the editor's preview both
// draw through it.
#include <QRectF>

class QPainter;

namespace qv {

struct DsmScene;

/// Draws `scene` scaled into `target` (the scene's size maps onto the target's).
void paintDsmScene(QPainter& painter, const DsmScene& scene, const QRectF& target);

} // namespace qv
