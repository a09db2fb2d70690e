#pragma once
// A shape painted again and again where nothing about it changed (a panel's ground, a button's face): the
// pixels it made last time are put back instead of filling and stroking its outline anew. A drawing is kept
// with the pixels it made, which of them depend on what was under them (its antialiased edges, a see-through
// colour) and what those were; it is put back only where those pixels are the same again, so nothing shown
// changes. Only on the surfaces keptSurface() accepts; anything else is drawn as usual. Kept per thread,
// within a memory budget; keeping a new shape costs three drawings of it, and a thread gives that a share of
// each frame's time (a frame of shapes all new keeps some, and the rest in the frames after).
#include <QByteArrayView>
#include <QRectF>

#include <cstddef>
#include <functional>

class QImage;
class QPainter;

namespace qv {

/// The image `painter` draws into where a drawing on it can be kept and put back: a raster image of
/// 32-bit pixels this thread can read, of one device pixel per pixel, under a transform that only scales
/// and moves by whole pixels, with nothing between the pen and the pixels (opacity, another composition);
/// null elsewhere.
QImage* keptSurface(QPainter& painter);

/// Paints what `draw` paints on `painter`, within `bounds` (the painter's coordinates). `draw` gets a
/// painter with the same transform and render hints and otherwise a fresh state, and may be called more than
/// once (on images of its patch, a band of rows at a time); `key` holds every input of the drawing besides
/// those (colours, sizes, places). Solid colours only: a gradient drawn on an image of its patch can come
/// out a step apart from the same drawn in place.
void drawKept(QPainter& painter, const QRectF& bounds, QByteArrayView key, const std::function<void(QPainter&)>& draw);

/// Off, every shape is drawn afresh (the baseline a benchmark measures against); on unless set. Either way
/// the time for keeping new shapes starts whole.
void setKeptPaintEnabled(bool on);

/// Lets every kept shape go, as in a thread that has drawn none yet (a benchmark's cold frames).
void forgetKeptPaint();

/// Drawings kept, and how many were put back rather than drawn (for tests).
std::size_t keptPaintCount();
std::size_t keptPaintReuses();

} // namespace qv
