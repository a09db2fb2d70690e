#include "stage/scoreboard/ScoreboardLook.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

#include "shell/theme/QVChrome.h"

namespace qv::scoreboard {

QColor grey() { return toQColor(QVColor::muted); }
QColor teal() { return toQColor(QVColor::nowPlaying); }
QColor amber() { return QVChrome::warn; }
QColor home() { return {61, 127, 224}; }
QColor away() { return toQColor(QVColor::btnCue); }
QColor flashRed() { return toQColor(QVColor::btnStop); }
QColor runGreen() { return toQColor(QVColor::playlist); }

void paintBackdrop(QPainter& painter, const QRectF& rect) {
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, toQColor(QVColor::meterWell));
    g.setColorAt(1, toQColor(QVColor::appBg));
    painter.fillRect(rect, g);
}

QFont fittedFont(const QFont& font, const QString& text, double width, double smallestShare) {
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    if (advance <= width || advance <= 0) return font;
    const double smallest = font.pointSizeF() * smallestShare;
    double size = std::max(smallest, font.pointSizeF() * width / advance);
    QFont f = font;
    // Advances do not scale exactly with the size: the size drawn is measured, and stepped down until it fits.
    for (int i = 0; i < 40; ++i) {
        f.setPointSizeF(size);
        if (size <= smallest || QFontMetricsF(f).horizontalAdvance(text) <= width) break;
        size = std::max(smallest, size * 0.98);
    }
    return f;
}

} // namespace qv::scoreboard
