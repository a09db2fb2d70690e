#include "board/grid/PadTilePainter.h"

#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "platform/core/BoundedMap.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/InkContrast.h"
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

WrappedText wrapNow(const QString& text, const QFont& font, double width, int maxLines) {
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

/// Wrapping is the most of a card's cost: the cards of a page wrap the same subtitle again and again, and
/// a card painted anew for a change of its state (a file mark, the selection) wraps the same texts.
WrappedText wrap(const QString& text, const QFont& font, double width, int maxLines) {
    struct Key {
        QString text;
        QFont font;
        double width;
        int maxLines;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            return qHashMulti(0, k.text, k.font, k.width, k.maxLines);
        }
    };
    // Some pages' cards in each of their wrappings.
    constexpr std::size_t kMostWraps = 2048;
    thread_local BoundedMap<Key, WrappedText, KeyHash> known{kMostWraps};
    Key key{text, font, width, maxLines};
    if (const WrappedText* kept = known.find(key)) return *kept;
    return known.put(std::move(key), wrapNow(text, font, width, maxLines));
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

namespace {

/// The length on the left of `row` measured in the font it is drawn in, and the small state items from the
/// row's right end, as many as fit beside it: the length is never covered nor cut (in a row too short for
/// even the length, its font is made smaller until it fits).
PadTilePainter::BottomRow layoutBottomRow(const QRectF& row, const QFont& timeFont, const PadCardFace& face) {
    using Item = PadTilePainter::RowItem;
    PadTilePainter::BottomRow out;
    double lengthRight = row.left();
    if (face.showLength) {
        out.lengthText = QString::fromStdString(formatTime(face.length));
        out.lengthFont = QVFonts::fitted(timeFont, out.lengthText, row.width(), 0.5);
        const double w = std::ceil(QFontMetricsF(out.lengthFont).horizontalAdvance(out.lengthText));
        out.length = QRectF(row.left(), row.top(), std::min(w, row.width()), row.height());
        lengthRight = out.length.right() + rowSpacing;
    }
    double x = row.right();
    bool room = true;
    const auto place = [&](Item::Kind kind, double w) {
        room = room && x - w >= lengthRight;
        if (!room) return;
        out.items.push_back({kind, QRectF(x - w, row.top(), w, row.height())});
        x -= w + rowSpacing;
    };
    if (face.showHotkey)
        place(Item::hotkey, pillWidth(QString::fromStdString(face.hotkey), QVFonts::system(hotkeyFont, QFont::Bold), 4));
    if (face.showMidi) place(Item::midi, midiIconSize);
    if (face.playing) place(Item::playing, playingDot);
    if (face.showLoop) place(Item::loop, loopIconSize);
    if (face.showVideo) place(Item::video, 10);
    if (face.fileMark != PadFileMark::none) place(Item::missing, 10);
    return out;
}

void paintBottomRow(QPainter& p, const PadTilePainter::BottomRow& row, const PadCardFace& face) {
    using Item = PadTilePainter::RowItem;
    if (!row.lengthText.isEmpty()) {
        p.setFont(row.lengthFont);
        p.setPen(readableDimmed(face.ink, 0.85, face.ground));
        p.drawText(row.length, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, row.lengthText);
    }
    for (const Item& item : row.items) {
        const QRectF& r = item.rect;
        switch (item.kind) {
        case Item::hotkey: {
            const QFont hk = QVFonts::system(hotkeyFont, QFont::Bold);
            const double h = QFontMetricsF(hk).height() + 4;
            // A darker chip under light ink, a lighter one under dark ink.
            const bool lightInk = face.ink == QColor(Qt::white);
            drawPill(p, QRectF(r.left(), r.center().y() - h / 2, r.width(), h), QString::fromStdString(face.hotkey), hk,
                     lightInk ? withAlpha(Qt::black, 0.25) : withAlpha(Qt::white, 0.35), face.ink);
            break;
        }
        case Item::midi:
            ShellIcons::paint(p, r, "pianokeys", withAlpha(face.ink, 0.85), midiIconSize, QFont::Bold);
            break;
        case Item::playing:
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(face.ink, 0.95));
            p.drawEllipse(QRectF(r.center().x() - playingDot / 2, r.center().y() - playingDot / 2, playingDot, playingDot));
            break;
        case Item::loop: ShellIcons::paint(p, r, "repeat", PadTilePalette::loopIcon, loopIconSize, QFont::Bold); break;
        case Item::video: ShellIcons::paint(p, r, "film", withAlpha(face.ink, 0.85), 10, QFont::Bold); break;
        case Item::missing:
            // A file not known yet is a question, not a fault.
            if (face.fileMark == PadFileMark::notKnown)
                ShellIcons::paint(p, r, "questionmark.circle", withAlpha(face.ink, 0.85), 10);
            else
                ShellIcons::paint(p, r, "exclamationmark.triangle.fill", PadTilePalette::missing, 10);
            break;
        }
    }
}

/// Where the card's texts go, in the card's own coordinates, and what of them fits.
struct CardText {
    QFont titleFont, subFont, pillFont, timeFont;
    QString badge;
    WrappedText title, sub;
    PadTilePainter::CardParts parts;
};

CardText layoutText(QSizeF size, const PadCardFace& face) {
    CardText t;
    t.titleFont = QVFonts::system(face.fontSize, QFont::DemiBold);
    t.subFont = QVFonts::system(std::max(face.fontSize - 1, 8.0));
    t.pillFont = QVFonts::system(PadTileMetrics::badgeFont, QFont::Black);
    t.timeFont = QVFonts::monoDigits(PadTileMetrics::lengthFont);
    const QRectF content =
        QRectF(QPointF(0, 0), size).adjusted(contentMargin, contentMargin, -contentMargin, -contentMargin);
    const double rowH = QFontMetricsF(t.timeFont).height();
    const bool bottomRow = face.showLength || face.showHotkey || face.showMidi || face.playing || face.showLoop ||
                           face.showVideo || face.fileMark != PadFileMark::none;
    t.badge = QString::fromStdString(face.badge);
    const double badgeW = t.badge.isEmpty() ? 0 : pillWidth(t.badge, t.pillFont, 4);
    const double badgeH = t.badge.isEmpty() ? 0 : QFontMetricsF(t.pillFont).height() + 2;
    const double titleRoom = std::max(0.0, content.width() - (t.badge.isEmpty() ? 0 : badgeW + rowSpacing));

    // Title and subtitle take two lines each where the tile has the height. A badge narrows the title and
    // may wrap it, so in a short tile lines give way (the subtitle's second, the title's second, then the
    // subtitle) rather than run into each other or into the bottom row.
    const double room = content.height() - (bottomRow ? rowH + contentSpacing : 0);
    const QString titleText = QString::fromStdString(face.title);
    const QString subText = QString::fromStdString(face.subtitle);
    t.title = wrap(titleText, t.titleFont, titleRoom, 2);
    if (!subText.isEmpty()) t.sub = wrap(subText, t.subFont, content.width(), 2);
    const auto topRowH = [&] { return std::max(t.title.height(), badgeH); };
    const auto needed = [&] { return topRowH() + (t.sub.lines.isEmpty() ? 0 : contentSpacing + t.sub.height()); };
    if (needed() > room && t.sub.lines.size() > 1) t.sub = wrap(subText, t.subFont, content.width(), 1);
    if (needed() > room && t.title.lines.size() > 1) t.title = wrap(titleText, t.titleFont, titleRoom, 1);
    if (needed() > room) t.sub = {};
    // A tile too short for even one title line over the bottom row keeps the title, as the operator
    // names a pad by it; the row falls off the card's bottom edge.
    const bool rowShown = bottomRow && topRowH() <= room;

    auto& parts = t.parts;
    parts.titleLines = int(t.title.lines.size());
    parts.subtitleLines = int(t.sub.lines.size());
    parts.title = QRectF(content.left(), content.top(), t.title.width, t.title.height());
    if (!t.badge.isEmpty())
        parts.badge = QRectF(content.left() + t.title.width + rowSpacing, content.top() + (topRowH() - badgeH) / 2,
                             badgeW, badgeH);
    if (!t.sub.lines.isEmpty())
        parts.subtitle =
            QRectF(content.left(), content.top() + topRowH() + contentSpacing, t.sub.width, t.sub.height());
    if (rowShown) {
        parts.bottomRow = QRectF(content.left(), content.bottom() - rowH, content.width(), rowH);
        parts.row = layoutBottomRow(parts.bottomRow, t.timeFont, face);
    }
    return t;
}

} // namespace

PadCardFace PadCardFace::of(const SoundButton& pad, const PadTileLook& look, const PadBoardState& board) {
    PadCardFace f;
    f.background = look.background;
    f.ground = look.ground;
    f.ink = look.ink;
    f.stroke = look.stroke;
    f.strokeWidth = look.strokeWidth;
    f.moveMarker = look.isMoveSource;
    f.title = look.titleLabel;
    f.badge = look.badge;
    if (look.showSubtitle) f.subtitle = pad.subtitle;
    f.showHotkey = look.showHotkey;
    if (look.showHotkey && pad.hotkey) f.hotkey = *pad.hotkey;
    f.showLength = look.showLength;
    f.length = look.shownLength;
    f.playing = look.playing;
    f.showLoop = look.showLoop;
    f.showMidi = look.showMidi;
    f.showVideo = look.showVideo;
    f.fileMark = look.fileMark;
    f.fontSize = board.fontSize;
    f.accent = themeColor(board.theme.accent);
    return f;
}

PadTilePainter::CardParts PadTilePainter::layoutCard(QSizeF size, const PadCardFace& face) {
    return layoutText(size, face).parts;
}

PadTilePainter::CardParts PadTilePainter::layoutCard(QSizeF size, const SoundButton& pad, const PadTileLook& look,
                                                     const PadBoardState& board) {
    return layoutCard(size, PadCardFace::of(pad, look, board));
}

void PadTilePainter::paintCard(QPainter& p, QPointF origin, QSizeF size, const SoundButton& pad,
                               const PadTileLook& look, const PadBoardState& board) {
    paintCard(p, origin, size, PadCardFace::of(pad, look, board));
}

void PadTilePainter::paintCard(QPainter& p, QPointF origin, QSizeF size, const PadCardFace& face) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(origin);
    const QRectF tile(QPointF(0, 0), size);
    const QPainterPath shape = roundedTile(tile, cornerRadius);

    p.fillPath(shape, face.background);

    // Content, clipped to the card.
    p.save();
    p.setClipPath(shape);
    const CardText text = layoutText(size, face);

    // Top row: the title and at most one badge after it; the subtitle under them.
    drawLines(p, text.title, text.parts.title.topLeft(), text.titleFont, face.ink);
    if (!text.badge.isEmpty()) drawPill(p, text.parts.badge, text.badge, text.pillFont, face.accent, Qt::black);
    drawLines(p, text.sub, text.parts.subtitle.topLeft(), text.subFont, readableDimmed(face.ink, 0.9, face.ground));

    // Bottom row: the length on the left, the small state items on the right.
    if (!text.parts.bottomRow.isEmpty()) paintBottomRow(p, text.parts.row, face);
    p.restore();

    // Outline centred on the edge, then the move marker inside it.
    if (face.strokeWidth > 0) {
        QPen pen(face.stroke, face.strokeWidth);
        pen.setMiterLimit(10);
        p.strokePath(shape, pen);
    }
    if (face.moveMarker) {
        QPen dash(face.accent, 2);
        dash.setDashPattern({5.0 / 2, 3.0 / 2}); // dash lengths are in units of the pen width
        p.strokePath(roundedTile(tile.adjusted(1, 1, -1, -1), cornerRadius), dash);
    }
    p.restore();
}

QPixmap PadTilePainter::renderCard(QSizeF size, double dpr, const PadCardFace& face) {
    const QSizeF full(size.width() + 2 * kBleed, size.height() + 2 * kBleed);
    QPixmap pm(QSize(int(std::ceil(full.width() * dpr)), int(std::ceil(full.height() * dpr))));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintCard(p, QPointF(kBleed, kBleed), size, face);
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
