#include "board/grid/PadTilePainter.h"

#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "shell/icons/ShellIcons.h"
#include "shell/theme/PadTileTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/TimeText.h"

namespace qv {

namespace {

using namespace PadTileMetrics;

QPainterPath roundedTile(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

/// Lays `text` out in at most `maxLines` lines of `width`, the last one elided. Returns the lines' text
/// and the natural width used.
struct WrappedText {
    QStringList lines;
    double width = 0;
    double lineHeight = 0;
    double height() const { return lineHeight * lines.size(); }
};

WrappedText wrap(const QString& text, const QFont& font, double width, int maxLines) {
    WrappedText out;
    const QFontMetricsF fm(font);
    out.lineHeight = fm.height();
    if (width <= 1) return out;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (out.lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            const QString elided = fm.elidedText(rest, Qt::ElideRight, width);
            out.lines << elided;
            out.width = std::max(out.width, fm.horizontalAdvance(elided));
            break;
        }
        const QString part = text.mid(line.textStart(), line.textLength()).trimmed();
        out.lines << part;
        out.width = std::max(out.width, fm.horizontalAdvance(part));
        if (line.textStart() + line.textLength() >= text.size()) break;
    }
    layout.endLayout();
    return out;
}

void drawLines(QPainter& p, const WrappedText& t, QPointF at, const QFont& font, const QColor& color) {
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF fm(font);
    for (int i = 0; i < t.lines.size(); ++i)
        p.drawText(QPointF(at.x(), at.y() + i * t.lineHeight + fm.ascent()), t.lines[i]);
}

/// A small word on a rounded pill; returns its width.
double pillWidth(const QString& text, const QFont& font, double hMargin) {
    return QFontMetricsF(font).horizontalAdvance(text) + 2 * hMargin;
}

void drawPill(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& fill,
              const QColor& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 2, 2);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter, text);
}

} // namespace

void PadTilePainter::paintCard(QPainter& p, QPointF origin, QSizeF size, const SoundButton& pad,
                               const PadTileLook& look, const PadBoardState& board) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(origin);
    const QRectF tile(QPointF(0, 0), size);
    const QPainterPath shape = roundedTile(tile, cornerRadius);

    p.fillPath(shape, look.background);

    // Content, clipped to the card.
    p.save();
    p.setClipPath(shape);
    const QRectF content = tile.adjusted(contentMargin, contentMargin, -contentMargin, -contentMargin);
    double y = content.top();

    // Top row: the title and at most one badge after it.
    const QFont titleFont = QVFonts::system(board.fontSize, QFont::DemiBold);
    const QFont pillFont = QVFonts::system(PadTileMetrics::badgeFont, QFont::Black);
    const QString badge = QString::fromStdString(look.badge);
    const double badgeW = badge.isEmpty() ? 0 : pillWidth(badge, pillFont, 4);
    const double titleRoom = std::max(0.0, content.width() - (badge.isEmpty() ? 0 : badgeW + rowSpacing));
    const WrappedText title = wrap(QString::fromStdString(look.titleLabel), titleFont, titleRoom, 2);
    drawLines(p, title, QPointF(content.left(), y), titleFont, PadTilePalette::title);
    const double topRowH = std::max(title.height(), badge.isEmpty() ? 0.0 : QFontMetricsF(pillFont).height() + 2);
    if (!badge.isEmpty()) {
        const double bh = QFontMetricsF(pillFont).height() + 2;
        const QRectF br(content.left() + title.width + rowSpacing, y + (topRowH - bh) / 2, badgeW, bh);
        drawPill(p, br, badge, pillFont, themeColor(board.theme.accent), Qt::black);
    }
    y += topRowH + contentSpacing;

    if (look.showSubtitle) {
        const QFont subFont = QVFonts::system(std::max(board.fontSize - 1, 8.0));
        const WrappedText sub = wrap(QString::fromStdString(pad.subtitle), subFont, content.width(), 2);
        drawLines(p, sub, QPointF(content.left(), y), subFont, withAlpha(PadTilePalette::title, 0.9));
    }

    // Bottom row: the length on the left, the small state items on the right.
    const QFont timeFont = QVFonts::monoDigits(PadTileMetrics::lengthFont);
    const double rowH = QFontMetricsF(timeFont).height();
    const QRectF row(content.left(), content.bottom() - rowH, content.width(), rowH);
    if (look.showLength) {
        p.setFont(timeFont);
        p.setPen(withAlpha(PadTilePalette::title, 0.85));
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(formatTime(look.shownLength)));
    }
    double x = row.right();
    const auto item = [&](double w) {
        const QRectF r(x - w, row.top(), w, row.height());
        x -= w + rowSpacing;
        return r;
    };
    if (look.showHotkey) {
        const QFont hk = QVFonts::system(hotkeyFont, QFont::Bold);
        const QString text = QString::fromStdString(*pad.hotkey);
        const double h = QFontMetricsF(hk).height() + 4;
        QRectF r = item(pillWidth(text, hk, 4));
        r = QRectF(r.left(), row.center().y() - h / 2, r.width(), h);
        drawPill(p, r, text, hk, withAlpha(Qt::black, 0.25), Qt::white);
    }
    if (look.showMidi)
        ShellIcons::paint(p, item(midiIconSize), "pianokeys", withAlpha(Qt::white, 0.85), midiIconSize, QFont::Bold);
    if (look.playing) {
        const QRectF r = item(playingDot);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::white, 0.95));
        p.drawEllipse(QRectF(r.center().x() - playingDot / 2, r.center().y() - playingDot / 2, playingDot, playingDot));
    }
    if (look.showLoop)
        ShellIcons::paint(p, item(loopIconSize), "repeat", PadTilePalette::loopIcon, loopIconSize, QFont::Bold);
    if (look.showVideo) ShellIcons::paint(p, item(10), "film", withAlpha(Qt::white, 0.85), 10, QFont::Bold);
    if (look.missingFile) ShellIcons::paint(p, item(10), "exclamationmark.triangle.fill", PadTilePalette::missing, 10);
    p.restore();

    // Outline centred on the edge, then the move marker inside it.
    if (look.strokeWidth > 0) {
        QPen pen(look.stroke, look.strokeWidth);
        pen.setMiterLimit(10);
        p.strokePath(shape, pen);
    }
    if (look.isMoveSource) {
        QPen dash(themeColor(board.theme.accent), 2);
        dash.setDashPattern({5.0 / 2, 3.0 / 2}); // dash lengths are in units of the pen width
        p.strokePath(roundedTile(tile.adjusted(1, 1, -1, -1), cornerRadius), dash);
    }
    p.restore();
}

QPixmap PadTilePainter::renderCard(QSizeF size, double dpr, const SoundButton& pad, const PadTileLook& look,
                                   const PadBoardState& board) {
    const QSizeF full(size.width() + 2 * kBleed, size.height() + 2 * kBleed);
    QPixmap pm(QSize(int(std::ceil(full.width() * dpr)), int(std::ceil(full.height() * dpr))));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintCard(p, QPointF(kBleed, kBleed), size, pad, look, board);
    return pm;
}

namespace {

QRectF ringRect(const QRectF& tile) {
    const double d = std::min({ringDiameter, tile.width() / 3, tile.height() / 3});
    return QRectF(tile.right() - contentMargin + 2 - d, tile.top() + contentMargin - 2, d, d);
}

} // namespace

void PadTilePainter::paintRingTrack(QPainter& p, const QRectF& tile) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(Qt::black, 0.3), ringWidth));
    p.drawEllipse(ringRect(tile));
    p.restore();
}

void PadTilePainter::paintLive(QPainter& p, const QRectF& tile, double progress, double level) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const int span = int(std::lround(-std::clamp(progress, 0.0, 1.0) * 360 * 16));
    if (span != 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(Qt::white, 0.95), ringWidth, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(ringRect(tile), 90 * 16, span);
    }
    const double w = (tile.width() - 2 * cornerRadius) * std::clamp(level, 0.0, 1.0);
    if (w > 0.5) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::white, 0.75));
        p.drawRect(QRectF(tile.left() + cornerRadius, tile.bottom() - levelBarHeight, w, levelBarHeight));
    }
    p.restore();
}

void PadTilePainter::paintShadow(QPainter& p, const QRectF& tile, const QColor& accent) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A soft glow of radius 8: rings of falling opacity summing to about 0.45 at the edge.
    for (int i = 8; i >= 1; i -= 1) {
        p.setBrush(withAlpha(accent, 0.45 / 8.0 * (1.0 - double(i) / 9.0) * 2));
        p.drawRoundedRect(tile.adjusted(-i, -i, i, i), cornerRadius + i, cornerRadius + i);
    }
    p.restore();
}

QPixmap PadTilePainter::blendCards(const QPixmap& from, const QPixmap& to, double t) {
    if (from.isNull() || t >= 1) return to;
    QPixmap out(to.size());
    out.setDevicePixelRatio(to.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    const QRectF area(QPointF(0, 0), to.deviceIndependentSize());
    p.setOpacity(1 - t);
    p.drawPixmap(area, from, QRectF(QPointF(0, 0), from.size()));
    // Adding the weighted pictures keeps the sum of the weights (1) as the alpha of opaque parts.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setOpacity(t);
    p.drawPixmap(area, to, QRectF(QPointF(0, 0), to.size()));
    return out;
}

} // namespace qv
