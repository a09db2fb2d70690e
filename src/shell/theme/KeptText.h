#pragma once
// Large text drawn over a surface that has not changed under it since it was last drawn there: the pixels
// it made then are put back instead of filling the glyphs' outlines again (the painter fills each outline
// on every call above its own glyph cache's size, which a clock readout repainted on every tick pays for
// again and again). The pixels put back are those the same drawing made over the same pixels, so nothing
// shown changes. Kept per thread, for a few texts.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace qv {

/// Draws as QPainter::drawText(box, flags, text) with `font` and a pen of `color` does.
void drawKeptText(QPainter& painter, const QRectF& box, int flags, const QFont& font, const QColor& color,
                  const QString& text);

/// How many drawings are kept (for tests).
std::size_t keptTextCount();

} // namespace qv
