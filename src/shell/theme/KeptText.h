#pragma once
// Text drawn over a surface that has not changed under it since it was last drawn there: the pixels it
// made then are put back instead of laying the line out and drawing its glyphs again (above its own glyph
// cache's size the painter fills each outline on every call, which a clock readout repainted on every tick
// pays for again and again; below it, laying out the line is most of the cost). The pixels put back are
// those the same drawing made over the same pixels, so nothing shown changes. Kept per thread, for a few
// hundred texts within a memory budget, from a text's second drawing on and within the thread's share of
// each frame for keeping (shell/theme/KeepingShare.h).
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace qv {

/// Draws as QPainter::drawText(box, flags, text) with `font` and a pen of `color` does.
void drawKeptText(QPainter& painter, const QRectF& box, int flags, const QFont& font, const QColor& color,
                  const QString& text);

/// Off, every text is drawn afresh (for comparing the two); on unless set.
void setKeptTextEnabled(bool on);

/// Lets every kept text go, as in a thread that has drawn none yet (a benchmark's cold frames).
void forgetKeptText();

/// How many drawings are kept (for tests).
std::size_t keptTextCount();
/// How many drawings were put back rather than drawn (for tests).
std::size_t keptTextReuses();

} // namespace qv
