#pragma once
// Paints one pad tile with QPainter: the card (background, outline, move marker, texts, badges, icons)
// is painted once into a cached pixmap; the progress ring's track goes with it, and the ring's arc and
// the level of a sounding pad are painted over it on every interface frame.
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "board/grid/PadTileLook.h"
#include "model/SoundButton.h"

namespace qv {

/// Everything a pad's card shows, read from the pad, its look and the board: equal faces paint equal cards.
/// What the look says of the tile as a whole (its scale, opacity and stacking) is drawn with the card,
/// not in it.
struct PadCardFace {
    QColor background, ground, ink, stroke;
    double strokeWidth = 0;
    bool moveMarker = false;
    std::string title, badge;
    std::string subtitle; // empty unless shown
    bool showHotkey = false;
    std::string hotkey;
    bool showLength = false;
    double length = 0;
    bool playing = false, showLoop = false, showMidi = false, showVideo = false;
    PadFileMark fileMark = PadFileMark::none;
    double fontSize = 11;
    QColor accent;

    static PadCardFace of(const SoundButton& pad, const PadTileLook& look, const PadBoardState& board);
    friend bool operator==(const PadCardFace&, const PadCardFace&) = default;
};

class PadTilePainter {
public:
    PadTilePainter() = delete;

    /// Room around the card inside a cached pixmap, for the half of the outline that lies outside.
    static constexpr double kBleed = 2;

    /// Where the card's texts are drawn, in the card's coordinates (empty rectangles for parts not shown).
    /// One small state item of the bottom row, right of the length.
    struct RowItem {
        enum Kind { hotkey, midi, playing, loop, video, missing } kind;
        QRectF rect;
    };
    /// The bottom row's pieces: the length in the font it is drawn in, the items that fit beside it.
    struct BottomRow {
        QString lengthText;
        QFont lengthFont;
        QRectF length;
        std::vector<RowItem> items;
    };
    struct CardParts {
        QRectF title;
        QRectF badge;
        QRectF subtitle;
        /// The length and the small state items.
        QRectF bottomRow;
        BottomRow row;
        int titleLines = 0;
        int subtitleLines = 0;
    };
    static CardParts layoutCard(QSizeF size, const PadCardFace& face);
    static CardParts layoutCard(QSizeF size, const SoundButton& pad, const PadTileLook& look,
                                const PadBoardState& board);

    /// The card at `size` (the tile's laid-out size), drawn with its top-left corner at `origin`.
    static void paintCard(QPainter& p, QPointF origin, QSizeF size, const PadCardFace& face);
    static void paintCard(QPainter& p, QPointF origin, QSizeF size, const SoundButton& pad, const PadTileLook& look,
                          const PadBoardState& board);
    /// The card in a pixmap of size + 2 × kBleed, at `dpr`.
    static QPixmap renderCard(QSizeF size, double dpr, const PadCardFace& face);
    /// The still part of a sounding pad's ring: its track in the top-right corner.
    static void paintRingTrack(QPainter& p, const QRectF& tile);
    /// The moving parts of a sounding pad, over its track: the ring's arc of `progress` (0…1) and a bar
    /// of `level` (0…1, meter scale) along the bottom edge.
    static void paintLive(QPainter& p, const QRectF& tile, double progress, double level);
    /// The move source's glow in `accent`, under the card.
    static void paintShadow(QPainter& p, const QRectF& tile, const QColor& accent);
    /// `from` turned `t` (0 … 1) of the way into `to`: straight alpha blending, so an opaque card stays
    /// opaque all the way. The result has `to`'s size.
    static QPixmap blendCards(const QPixmap& from, const QPixmap& to, double t);
};

} // namespace qv
