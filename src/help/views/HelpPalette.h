/*
 * Keeps the colours as inline constants, so each name is one object however many sources include
 * it, next to two helpers that build colours with an opacity. Entries made with toQColor follow
 * the application's shared QVColor values and change with them; the others are set by the numbers
 * written here.
 */
#pragma once
// The manual's dark palette: the window, the block renderer and the infographics draw from these.
#include <QColor>

#include <cstdint>

#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"

namespace qv::help {

// Opacity is a fraction from 0 to 1, not a byte: 0.4 means 40 percent.
inline QColor rgb(int r, int g, int b, double opacity = 1.0) {
    QColor c(r, g, b);
    c.setAlphaF(float(opacity));
    return c;
}
/// A 0xRRGGBB colour, fully opaque; bits 24 to 31 are ignored.
inline QColor fromHex(std::uint32_t hex, double opacity = 1.0) {
    // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0x4A90D9 gives 74,
    // 144, 217.
    return rgb(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF), opacity);
}

namespace palette {
// Window
inline const QColor windowBg{18, 23, 34};
inline const QColor barBg{14, 18, 26};
inline const QColor divider{42, 49, 64};
inline const QColor text = toQColor(QVColor::text);
inline const QColor muted = toQColor(QVColor::muted);
inline const QColor categoryIcon{122, 168, 216};
inline const QColor headerTop{28, 36, 52};
inline const QColor headerBottom{22, 28, 40};
inline const QColor accentLineStart{74, 144, 217};
inline const QColor articleBg{20, 26, 36};
inline const QColor cardFill{26, 34, 50};
inline const QColor cardOutline{44, 56, 80};
inline const QColor summary{168, 180, 200};
// Blocks
inline const QColor heading1{255, 255, 255};
inline const QColor heading2{208, 216, 232};
inline const QColor heading3{176, 184, 200};
inline const QColor body{197, 205, 216};
inline const QColor marker{74, 144, 217};
inline const QColor keyCapText{232, 200, 74};
inline const QColor keyCapFill{10, 14, 22};
inline const QColor outline{44, 53, 72};
// HelpFrame counts body rows from 0 and leaves the header out, so the first body row gets this
// colour.
inline const QColor rowEven{26, 32, 48};
inline const QColor rowOdd{22, 28, 40};
inline const QColor tableHeaderFill{14, 18, 26};
inline const QColor tableHeaderText{168, 176, 192};
inline const QColor calloutBody{216, 222, 232};
inline const QColor chipFill{35, 42, 58};
inline const QColor chipOutline{58, 69, 92};
// Infographics
inline const QColor panel = toQColor(QVColor::panel);
inline const QColor pillP = toQColor(QVColor::playlist);
inline const QColor pillS{232, 180, 74};
inline const QColor disc = toQColor(QVColor::accent);
inline const QColor discNumber{7, 18, 16};
} // namespace palette

} // namespace qv::help
