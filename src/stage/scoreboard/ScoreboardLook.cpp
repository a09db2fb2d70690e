/*
 * Supplies the board's shared colours, mostly looked up from the application's palette, and its
 * backdrop gradient, which callers can take as a brush or have painted directly.
 */
#include "stage/scoreboard/ScoreboardLook.h"

#include <QLinearGradient>
#include <QPainter>


#include "shell/theme/QVChrome.h"

namespace qv::scoreboard {

QColor grey() { return toQColor(QVColor::muted); }
QColor teal() { return toQColor(QVColor::nowPlaying); }
QColor amber() { return QVChrome::warn; }
QColor home() { return {61, 127, 224}; }
QColor away() { return toQColor(QVColor::btnCue); }
QColor flashRed() { return toQColor(QVColor::btnStop); }
QColor runGreen() { return toQColor(QVColor::playlist); }

// The gradient is anchored to `rect`'s own top and bottom, so paint with it in the same
// coordinates.
QBrush backdrop(const QRectF& rect) {
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, toQColor(QVColor::meterWell));
    g.setColorAt(1, toQColor(QVColor::appBg));
    return g;
}

void paintBackdrop(QPainter& painter, const QRectF& rect) { painter.fillRect(rect, backdrop(rect)); }

} // namespace qv::scoreboard
