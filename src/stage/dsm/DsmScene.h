#pragma once
// The stage display as a picture description: text blocks (text, font, colour, centre and box) and fills
// (cue light, progress bar), laid out for one canvas size in the design's points. Built by a pure function
// from DsmSceneInput; DsmScenePainter draws it at any size. No widget is involved.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

#include "stage/dsm/DsmSceneInput.h"

namespace qv {

/// What a text block or fill is, so tests and later layers can find it.
enum class DsmRole {
    stageTitle,
    timeOfDay,
    cueLight,
    progressTrack,
    progressFill,
    shotClock,
    notesLine,
    bottomLine,
    clock,
    nowLabel,
    standbyTitle,
    nextLabel,
    nextTitle,
    message,
    videoTitle,
    // The bar over the stage video.
    overlayLabel,
    overlayTitle,
    overlayClock,
    overlayCueLight,
};

struct DsmTextBlock {
    DsmRole role;
    QString text;
    QFont font;   // sized in the design's points (logical pixels)
    QColor color; // opacity included
    QPointF centre;
    QRectF box;         // where the text is drawn; a line too long for its place is drawn smaller
    bool wraps = false; // footer lines wrap inside their box
    int lines = 1;      // the message may take two, broken where its text has a line break
};

struct DsmFill {
    enum class Shape { capsule, circle };
    DsmRole role;
    Shape shape;
    QRectF rect;
    QColor color;
};

struct DsmScene {
    QSizeF size;
    /// Solid black over everything; nothing else is drawn.
    bool blackout = false;
    /// The idle picture over the black, covering the whole surface (aspect kept), at `idleOpacity`.
    QImage idleImage;
    QRectF idleRect;
    double idleOpacity = 0.38;
    /// The area where the stage video plays while one owns the display (live use only); the painter
    /// draws the video's picture here when it is given one, else it stays black.
    std::optional<QRectF> videoArea;
    /// The bar over the video along the top edge, with its own texts and cue light, drawn over
    /// everything else.
    bool videoOverlay = false;
    QRectF overlayBar;
    QColor overlayColor;
    std::vector<DsmTextBlock> overlayTexts;
    std::vector<DsmFill> overlayFills;
    std::vector<DsmFill> fills; // back to front
    /// Back to front: the blocks placed on the stage (clock, standby, next, the message above them), then
    /// the header, shot clock and footer, which are drawn after the fills.
    std::vector<DsmTextBlock> texts;

    /// The block or fill of `role`, the overlay's included.
    const DsmTextBlock* text(DsmRole role) const;
    const DsmFill* fill(DsmRole role) const;
};

/// The stage display's design canvas: its point sizes are for this size, and a surface of another size
/// shows the stage laid out at this size's scale (the shorter way fitted), so everything grows together.
inline constexpr QSizeF kDsmDesignSize{960, 540};
/// The scale a surface of `size` shows the design canvas at.
inline double dsmFittedScale(QSizeF size) {
    const double s = std::min(size.width() / kDsmDesignSize.width(), size.height() / kDsmDesignSize.height());
    return s > 0 ? s : 1;
}

/// Lays the stage display out for a canvas of `size` points.
DsmScene buildDsmScene(const DsmSceneInput& input, QSizeF size);

// ---- The rules the scene applies, for the editor and the tests.

/// `font` made smaller where the glyphs of one line of `text` would be wider than `width` (measured again at
/// each step: advances do not scale exactly with the size).
QFont dsmFittedToWidth(const QFont& font, const QString& text, double width);
/// Where a one-line block's glyphs are drawn (the box of a wrapped or two-line block).
QRectF dsmInkRect(const DsmTextBlock& block);
/// The clock shows a time: the countdown, or the game clock while it is enabled.
bool dsmShowsClock(const DsmSceneInput& input);
/// The clock fills the stage (countdown layout or the fill clock scale).
bool dsmFillsClock(const DsmSceneInput& input);
/// The clock's size in points: the stored size, else 220 when it fills, else the layout's base size.
double dsmClockPoints(const DsmSceneInput& input);
QColor dsmClockColor(const DsmSceneInput& input);
/// The share of the game clock's length on display, 0…1.
double dsmProgress(const DsmSceneInput& input);
std::optional<QColor> dsmCueLightColor(const DsmSceneInput& input);
/// The trimmed stage message (in preview the draft when it is not blank).
QString dsmDisplayedMessage(const DsmSceneInput& input);
/// The trimmed standby title, or none when hidden, empty, "—" or untitled.
std::optional<QString> dsmVisibleStandbyTitle(const DsmSceneInput& input);

/// A stored size as the display draws it: not finite or not above 0 is unset; a size beyond any screen
/// is held at the largest drawable size.
std::optional<double> dsmDrawableSize(std::optional<double> stored);
inline constexpr double kDsmLargestTextSize = 2000;

/// Adds the bar over the stage video to `scene`: the stage title and the video's title (the standby
/// title when it has none) on the left, the clock and the cue light on the right, over black at the
/// show's overlay opacity.
void addDsmVideoOverlay(const DsmSceneInput& input, QSizeF size, DsmScene& scene);
/// A stored position fraction limited to 0.06…0.94 (not a number gives 0.06).
double dsmClampedFraction(double v);

/// The stage message sits inside the surface (its margins) and never on the clock: drawn at the chosen size
/// where that fits, else as large as fits the width and the free height; where one line would fall below
/// the floor size it breaks into two lines when those are larger. It keeps clear of everything `placed`
/// where that leaves it at least half the floor size, else only of the clock, and sits as near `centre`
/// as it fits. The one fitting of the stage display and of the editor's preview.
DsmTextBlock fittedDsmMessage(const QString& text, const QFont& chosen, const QColor& color, QPointF centre,
                              QSizeF canvas, const std::vector<QRectF>& placed, const QRectF& clock);
/// The floor below which a one-line message breaks into two lines, as a share of the surface's height
/// (never above the chosen size), and the smallest size a message is ever drawn at.
inline constexpr double kDsmMessageFloorShare = 0.09;
inline constexpr double kDsmSmallestMessageSize = 6;

} // namespace qv
