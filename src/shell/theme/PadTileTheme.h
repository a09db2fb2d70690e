#pragma once
// Colours and metrics of the board's pad tiles and of the grid around them. The theme-dependent colours
// (idle, playing, accent, panel) come from the show's BoardTheme; the fixed ones live here.
#include <QColor>

#include "model/BoardTheme.h"

namespace qv {

namespace PadTilePalette {
inline const QColor placeholder = QColor::fromRgbF(0.08f, 0.09f, 0.12f);
inline const QColor emptySlot = QColor::fromRgbF(0.12f, 0.14f, 0.18f);
inline const QColor light{58, 53, 80};
inline const QColor video{42, 64, 72};
inline const QColor midi{42, 58, 85};
inline const QColor loopIcon{255, 107, 107};
inline const QColor missing{232, 180, 74};
} // namespace PadTilePalette

namespace PadTileMetrics {
/// Content margin inside a tile, and the corner radius of the tile's rounded rectangle.
inline constexpr double contentMargin = 7;
inline constexpr double cornerRadius = 3;
inline constexpr double contentSpacing = 2;
inline constexpr double rowSpacing = 4;
inline constexpr double badgeFont = 8;
inline constexpr double lengthFont = 10;
inline constexpr double hotkeyFont = 9;
inline constexpr double loopIconSize = 9;
inline constexpr double midiIconSize = 8;
inline constexpr double playingDot = 6;
/// Progress ring of a sounding pad (top-right corner) and its level bar along the bottom edge.
inline constexpr double ringDiameter = 14;
inline constexpr double ringWidth = 2;
inline constexpr double levelBarHeight = 3;
/// Opacities of dimmed and of search-unmatched tiles.
inline constexpr double dimmedOpacity = 0.38;
inline constexpr double unmatchedOpacity = 0.28;
inline constexpr double armedBackgroundOpacity = 0.38;
/// Scales of the move source and of a pressed tile.
inline constexpr double moveSourceScale = 1.04;
inline constexpr double pressedScale = 0.97;
/// The grid: margin around the clipped container, background corner radius and opacity, smallest cell.
inline constexpr double gridMargin = 6;
inline constexpr double gridCornerRadius = 8;
inline constexpr double gridPanelOpacity = 0.45;
inline constexpr double minCell = 24;
} // namespace PadTileMetrics

/// A BoardTheme colour (0xRRGGBB) as an opaque colour.
inline QColor themeColor(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

} // namespace qv
