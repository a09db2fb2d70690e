#pragma once
// Draws a DsmScene. The one painter of the stage display: the live window and the editor's preview both
// draw through it.
#include <QImage>
#include <QRectF>

#include "model/stage/DsmVideo.h"

class QPainter;

namespace qv {

struct DsmScene;
class KeptMarks;

/// The stage video's picture as the stage draws it now.
struct DsmVideoPicture {
    QImage frame; // null: black
    DsmVideoFit fit = DsmVideoFit::aspect;
    double opacity = 1;
};

/// Draws `scene` scaled into `target` (the scene's size maps onto the target's), with `video` in the
/// scene's video area when both are there. With `kept`, the marks drawn as in the paint before are put
/// back from it (the pictures of one surface's paints).
void paintDsmScene(QPainter& painter, const DsmScene& scene, const QRectF& target,
                   const DsmVideoPicture* video = nullptr, KeptMarks* kept = nullptr);

} // namespace qv
