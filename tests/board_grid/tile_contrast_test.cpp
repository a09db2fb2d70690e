// Every text on every pad colour of every board theme reads: a contrast of at least 4.5 : 1 (WCAG relative
// luminance), computed from the theme's colours and measured on the pixels of the rendered card.
#include <QDir>
#include <QPainter>

#include <functional>

#include "GridTestSupport.h"
#include "board/grid/PadTileLook.h"
#include "board/grid/PadTilePainter.h"
#include "shell/theme/InkContrast.h"
#include "shell/theme/PadTileTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

namespace qv::test {
namespace {

TEST(InkContrast, RatiosOfKnownColourPairs) {
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::black), 21);
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21);
    EXPECT_DOUBLE_EQ(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1);
    // The well-known edge of the readable: #767676 on white passes, #777777 does not.
    EXPECT_GE(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), kReadableContrast);
    EXPECT_LT(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), kReadableContrast);
    EXPECT_EQ(paintedOver(withAlpha(Qt::white, 0.5), Qt::black).rgb(), QColor(128, 128, 128).rgb());
    EXPECT_EQ(inkOn(QColor(0xC5, 0xCB, 0xD6)), QColor(Qt::black)) << "dark ink on a light grey pad";
    EXPECT_EQ(inkOn(QColor(0x3A, 0x45, 0x5C)), QColor(Qt::white)) << "white ink on a dark pad";
}

/// A pad with every text a card draws: title, subtitle, length and hotkey.
SoundButton labelledPad() {
    SoundButton b;
    b.title = "Hill Chant";
    b.subtitle = "Home lift";
    b.filePath = "/media/hill.wav";
    b.duration = 11;
    b.hotkey = "h";
    return b;
}

/// The pad states whose cards differ in colour (a dimmed card is dim by design and not among them).
struct PadState {
    const char* name;
    std::function<void(SoundButton&, PadBoardState&)> set;
};
const std::vector<PadState>& padStates() {
    static const std::vector<PadState> states = {
        {"idle", [](SoundButton&, PadBoardState&) {}},
        {"playing", [](SoundButton& b, PadBoardState& s) { s.playing = {b.id}; }},
        {"armed",
         [](SoundButton& b, PadBoardState& s) {
             s.instantPlay = false;
             s.selectedId = b.id;
         }},
        {"playing armed",
         [](SoundButton& b, PadBoardState& s) {
             s.instantPlay = false;
             s.selectedId = b.id;
             s.playing = {b.id};
         }},
        {"moving", [](SoundButton& b, PadBoardState& s) { s.moveSourceId = b.id; }},
        {"light", [](SoundButton& b, PadBoardState&) { b.kind = ButtonKind::light; }},
        {"video", [](SoundButton& b, PadBoardState&) { b.kind = ButtonKind::video; }},
        {"midi", [](SoundButton& b, PadBoardState&) { b.kind = ButtonKind::midi; }},
    };
    return states;
}

/// What a card lies on: the grid's panel over the shell's background, from the theme's colours.
QColor gridGround(const BoardTheme& theme) {
    return paintedOver(withAlpha(themeColor(theme.panel), PadTileMetrics::gridPanelOpacity), QVChrome::bg);
}

struct TileContrast : ::testing::Test {
    GuiAppFirst gui; // fonts

    static constexpr double kScale = 3;
    QImage image;
    /// The card painted at kScale on its grid.
    void render(const SoundButton& pad, const PadTileLook& look, const PadBoardState& board, QSizeF size) {
        image = QImage((size * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kScale);
        image.fill(gridGround(board.theme));
        QPainter p(&image);
        PadTilePainter::paintCard(p, QPointF(0, 0), size, pad, look, board);
    }
    QColor at(QPointF logical) const { return image.pixelColor((logical * kScale).toPoint()); }
    /// The strongest contrast a pixel of `area` has with `ground`: a glyph's stroke at full ink.
    double strongest(const QRectF& area, const QColor& ground) const {
        const QRect pixels = QRectF(area.topLeft() * kScale, area.size() * kScale).toRect() & image.rect();
        double best = 1;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                best = std::max(best, contrastRatio(image.pixelColor(x, y), ground));
        return best;
    }
};

TEST_F(TileContrast, EveryTextOnEveryPadColourOfEveryThemeReads) {
    const QSizeF size(150, 84);
    // Every card on one sheet to look at: a row per theme, a column per state.
    QImage sheet(QSizeF((size.width() + 6) * double(padStates().size()), (size.height() + 6) * 5).toSize() * kScale,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(kScale);
    sheet.fill(QVChrome::bg);
    int row = 0;
    for (const BoardTheme& theme : BoardTheme::all()) {
        int column = 0;
        for (const PadState& state : padStates()) {
            SCOPED_TRACE(theme.name + " · " + state.name);
            SoundButton pad = labelledPad();
            PadBoardState board;
            board.theme = theme;
            state.set(pad, board);
            const PadTileLook look = PadTileLook::derive(pad, board, {}, PadFileMark::none);

            // From the theme's colours: the card's colour over its grid, and the ink on it.
            const QColor ground = paintedOver(look.background, gridGround(theme));
            EXPECT_GE(contrastRatio(look.ink, ground), kReadableContrast) << "the title's ink";
            if (!look.badge.empty()) {
                EXPECT_GE(contrastRatio(Qt::black, themeColor(theme.accent)), kReadableContrast) << "the badge";
            }

            // On the pixels: each text's strongest pixel against what it is drawn on.
            render(pad, look, board, size);
            const auto parts = PadTilePainter::layoutCard(size, pad, look, board);
            const QColor drawnGround = at({size.width() - 3, size.height() / 2}); // the margin, clear of text
            EXPECT_LE(contrastRatio(drawnGround, ground), 1.02) << "the card is drawn in its colour";
            EXPECT_GE(strongest(parts.title, drawnGround), kReadableContrast) << "title";
            ASSERT_FALSE(parts.subtitle.isEmpty());
            EXPECT_GE(strongest(parts.subtitle, drawnGround), kReadableContrast) << "subtitle";
            ASSERT_FALSE(parts.bottomRow.isEmpty());
            const QRectF bottom = parts.bottomRow;
            EXPECT_GE(strongest(QRectF(bottom.left(), bottom.top(), bottom.width() / 3, bottom.height()), drawnGround),
                      kReadableContrast)
                << "length";
            // The hotkey's chip closes the row on the right; its letter reads on the chip.
            const QFont key = QVFonts::system(PadTileMetrics::hotkeyFont, QFont::Bold);
            const double chipWidth = QFontMetricsF(key).horizontalAdvance("h") + 8;
            const QRectF chip(bottom.right() - chipWidth, bottom.top(), chipWidth, bottom.height());
            const QColor chipFill = at({chip.left() + 1.5, chip.center().y()});
            EXPECT_GE(strongest(chip.adjusted(3, 0, -3, 0), chipFill), kReadableContrast) << "hotkey";
            if (!look.badge.empty()) {
                const QColor badgeFill = at({parts.badge.left() + 1.5, parts.badge.center().y()});
                EXPECT_GE(strongest(parts.badge.adjusted(3, 1, -3, -1), badgeFill), kReadableContrast) << "badge";
            }
            QPainter onSheet(&sheet);
            onSheet.drawImage(QPointF(column * (size.width() + 6), row * (size.height() + 6)), image);
            ++column;
        }
        ++row;
    }
    QDir().mkpath(QV_VIEW_IMAGE_DIR);
    sheet.save(QStringLiteral(QV_VIEW_IMAGE_DIR "/tile_contrast.png"));
}

} // namespace
} // namespace qv::test
