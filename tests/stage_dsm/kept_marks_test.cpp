// The ground the stage outputs' marks are drawn over, written straight into the image: the pixels
// QPainter::fillRect makes, for a colour and for the scoreboard's gradient, on either kind of image, at
// sizes whose rows do not fall on round numbers, and again after the ground changes on the same surface.
#include <gtest/gtest.h>

#include <QPainter>

#include "stage/glyphs/KeptMarks.h"
#include "stage/scoreboard/ScoreboardLook.h"
#include "support/GuiApp.h"

namespace qv::test {
namespace {

TEST(KeptMarksGround, WritesThePixelsFillRectMakes) {
    guiApp();
    KeptMarks kept;
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32})
        for (const QSize size : {QSize(1920, 1080), QSize(333, 777), QSize(1280, 720)})
            for (int ground = 0; ground < 3; ++ground) {
                SCOPED_TRACE(testing::Message() << int(format) << " " << size.width() << " ground " << ground);
                const QRectF rect(QPointF(0, 0), QSizeF(size));
                const QBrush brush = ground == 0   ? QBrush(Qt::black)
                                     : ground == 1 ? QBrush(QColor(30, 60, 90))
                                                   : scoreboard::backdrop(rect);
                const auto paint = [&](bool direct) {
                    QImage image(size, format);
                    image.fill(0xff123456u);
                    QPainter p(&image);
                    p.setRenderHint(QPainter::Antialiasing);
                    if (direct)
                        kept.begin(p, rect, brush);
                    else
                        p.fillRect(rect, brush);
                    return image;
                };
                EXPECT_TRUE(paint(true) == paint(false));
            }
}

} // namespace
} // namespace qv::test
