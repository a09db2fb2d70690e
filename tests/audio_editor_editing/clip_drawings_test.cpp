/*
 * Checks the height of the volume line, the length of the fade preview, and where fade shades
 * leave pixels. The drawing tests paint on a plain canvas and compare it with an untouched one, so
 * they prove that something was or was not drawn, not its exact look. A last sheet puts the
 * drawings side by side and is saved for the eye.
 */
#include "audio_editor/views/ClipDrawings.h"

#include "support/GuiApp.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace qv::audioeditor {
namespace {

QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(40, 60, 90));
    return image;
}

TEST(ClipDrawingsTest, VolumeLineHeights) {
    struct Case {
        double gain, y;
    };
    // Up to unity the line is linear, 100 - 84 × gain, so 0.5 lies at 58. Above it the heights fit
    // decibels with the top at +6 dB: sqrt(2) is 3.01 dB, and 16 × (1 - 3.01 / 6) = 7.97. Gains
    // out of range stop at the edges, and NaN counts as silence.
    for (const Case c : {Case{0, 100}, Case{0.5, 58}, Case{1, 16}, Case{std::sqrt(2.0), 7.97}, Case{2, 0},
                         Case{5, 0}, Case{-1, 100}, Case{std::nan(""), 100}}) {
        EXPECT_NEAR(envelopeY(c.gain, 100), c.y, 0.01) << c.gain;
    }
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_DOUBLE_EQ((FadeShapePreview{MiniDawFadeShape::linear, 0.3, 0.3}.previewLength()), 2);
    EXPECT_DOUBLE_EQ((FadeShapePreview{MiniDawFadeShape::linear, 2, 1}.previewLength()), 3.5);
}

TEST(ClipDrawingsTest, ShadesDrawOnlyWhatTheClipHolds) {
    test::guiApp();
    const QImage blank = canvas(300, 60);
    // A fade of 0.001 in a clip of 4, and a clip of only 0.01, are both too short to shade.
    for (const ShapedFadeShade& nothing : {ShapedFadeShade{MiniDawFadeShape::linear, true, 0.001, 4, false},
                                           ShapedFadeShade{MiniDawFadeShape::linear, false, 1, 0.01, false}}) {
        QImage image = blank;
        QPainter p(&image);
        nothing.paint(p, QRectF(0, 0, 300, 60));
        p.end();
        EXPECT_EQ(image, blank);
    }
    // A fade-out longer than the clip shades from the clip's first pixel.
    QImage image = blank;
    {
        QPainter p(&image);
        ShapedFadeShade{MiniDawFadeShape::linear, false, 6, 4, false}.paint(p, QRectF(0, 0, 300, 60));
    }
    // At 75 pixels a second, a 6 s fade-out counted back from the end of a 4 s clip would begin
    // 150 pixels left of it.
    EXPECT_NE(image.pixelColor(1, 58), blank.pixelColor(1, 58));

    // A preview without fades fills its whole width, corners included.
    QImage flat = canvas(200, 60);
    {
        QPainter p(&flat);
        FadeShapePreview{MiniDawFadeShape::linear, 0, 0}.paint(p, QRectF(0, 0, 200, 60));
    }
    // `blank` is wider but filled with the same colour, so it serves as the reference here too.
    EXPECT_NE(flat.pixelColor(2, 57), blank.pixelColor(2, 57)) << "bottom-left";
    EXPECT_NE(flat.pixelColor(197, 57), blank.pixelColor(197, 57)) << "bottom-right";

    // Everything together, to look at.
    QImage sheet = canvas(320, 240);
    {
        QPainter p(&sheet);
        ClipEnvelopeOverlay overlay;
        overlay.duration = 4;
        overlay.showPoints = true;
        overlay.curvePoints = {{Uuid::random(), 0, 1}, {Uuid::random(), 1, 0.5}, {Uuid::random(), 3, 1.6},
                               {Uuid::random(), 4, 1}};
        overlay.anchorPoints = overlay.curvePoints;
        overlay.paint(p, QRectF(10, 10, 300, 60));
        ShapedFadeShade{MiniDawFadeShape::sCurve, true, 1, 4, true}.paint(p, QRectF(10, 80, 300, 60));
        ShapedFadeShade{MiniDawFadeShape::exponential, false, 1.5, 4, false}.paint(p, QRectF(10, 80, 300, 60));
        FadeShapePreview{MiniDawFadeShape::equalPower, 0.8, 0.6}.paint(p, QRectF(10, 150, 240, 56));
        FadeShapePreview::paintMiniIcon(p, QRectF(260, 150, 50, 28), MiniDawFadeShape::easeIn);
    }
    // QImage::save does not create missing folders.
    QDir().mkpath(QV_VIEW_IMAGE_DIR);
    sheet.save(QStringLiteral(QV_VIEW_IMAGE_DIR "/clip_drawings.png"));
}

} // namespace
} // namespace qv::audioeditor
