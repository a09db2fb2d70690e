#pragma once
// One line of large numerals (the stage clocks and scores) drawn from glyph pictures made once per face,
// size, colour and eighth-pixel place, instead of filling each glyph's outline again on every clock tick
// (the painter fills outlines itself for glyphs above its own cache's size). Other text, numerals below
// that size, and any line under a turned or sheared painter are drawn the ordinary way. The pictures are
// kept per thread.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace qv {

/// Draws `text` as QPainter::drawText(box, Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine, text)
/// does with `font` and a pen of `color`.
void drawCachedLine(QPainter& painter, const QRectF& box, const QFont& font, const QColor& color, const QString& text);

/// Turns the pictures off (every line drawn the ordinary way, and no mark of a stage output put back,
/// see KeptMarks) or back on, for comparing the two.
void setLineGlyphCacheEnabled(bool enabled);
bool lineGlyphCacheEnabled();
/// How many glyph pictures this thread holds.
std::size_t lineGlyphCacheSize();

} // namespace qv
