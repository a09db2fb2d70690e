#pragma once
// Where a video picture goes in an area by its fit (whole picture with bars, covering and cropped, or
// stretched) and drawing it there at an opacity. Shared by the video cue windows and the stage display.
#include <QImage>
#include <QRectF>

#include "model/stage/DsmVideo.h"

class QPainter;

namespace qv {

/// The rectangle a picture of `picture` size covers in `area` under `fit` (it may run past the area for
/// fill; the caller clips). An empty picture gives an empty rectangle.
QRectF videoPictureRect(QSizeF picture, const QRectF& area, DsmVideoFit fit);

/// Draws `picture` into `area` by `fit` at `opacity` (clamped to 0…1; not a number draws nothing),
/// clipped to the area. The area itself is not cleared.
void paintVideoPicture(QPainter& painter, const QImage& picture, const QRectF& area, DsmVideoFit fit,
                       double opacity);

} // namespace qv
