// The editors' two-row level meter: which segments a level lights, their colours, and the picture.
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "shell/theme/QVMotion.h"
#include "shell/widgets/HorizontalVU.h"
#include "support/GuiApp.h"
#include "support/ViewImages.h"

namespace qv {
namespace {

// Counts the lit segments and checks their order on the way. In an unbroken run the index of a lit
// segment equals the number counted before it, so a pattern such as 0, 1, 3 fails at index 3,
// where the count is still 2.
int litCount(int segs, float level) {
    int lit = 0;
    for (int i = 0; i < segs; ++i) {
        if (vuSegmentLit(i, segs, level)) {
            EXPECT_EQ(lit, i) << "lit segments form one run from the left, level " << level;
            ++lit;
        }
    }
    return lit;
}

// The 24-segment rows fit a threshold of (i + 0.52) / 24 for segment i: 17.52 / 24 = 0.73 lights
// the 18th and 23.52 / 24 = 0.98 the last. Levels above 1 fill the row; negative levels, NaN and a
// meter of no segments light nothing.
TEST(HorizontalVUSegments, LevelsLightARunFromTheLeft) {
    struct Case {
        int segs;
        float level;
        int lit;
    } cases[] = {
        {24, 0.73f, 18},   // the first amber one included
        {24, 0.7299f, 17}, {24, 1.0f, 24},   {24, 2.0f, 24},   {24, 0.98f, 24}, {24, 0.979f, 23},
        {24, 0.8967f, 22}, {24, 0.8966f, 21}, {24, 0.0217f, 1}, {24, 0.0216f, 0}, {24, 0.0f, 0},
        {24, -1.0f, 0},    {24, NAN, 0},      {10, 0.5f, 5},    {0, 1.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(litCount(c.segs, c.level), c.lit) << c.segs << " segments at " << c.level;
}

// The ranges touch at 16/17 and 20/21, so a boundary shifted by one fails. Red is checked up to
// index 40, past the 24 segments the picture below uses.
TEST(HorizontalVUSegments, ColourFollowsTheIndexNotTheLevel) {
    const QColor green(43, 182, 115), amber(232, 200, 64), red(224, 64, 64);
    struct Case {
        int from, to;
        QColor colour;
    } cases[] = {{0, 16, green}, {17, 20, amber}, {21, 40, red}};
    for (const Case& c : cases)
        for (int i = c.from; i <= c.to; ++i)
            EXPECT_EQ(vuSegmentColor(i), c.colour) << i;
}

TEST(HorizontalVULook, LitSegmentsAreFullColourAndTheRestDark) {
    test::guiApp();
    QVMotion::setAnimationsEnabled(true);
    QWidget panel;
    panel.setAutoFillBackground(true);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, QColor(24, 30, 42));
    panel.setPalette(pal);
    panel.resize(360, 48);
    auto* vu = new HorizontalVU(24, &panel);
    vu->setGeometry(0, 0, 360, 48);
    // L at 0.73 lights indices 0 to 17. R at 0.95 lights 0 to 22, since 22.52 / 24 is about 0.938
    // and 23.52 / 24 is 0.98.
    vu->setLevels(0.73f, 0.95f);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QImage image = test::savePng(panel, "horizontal_vu");

    // Rows of 14 px with 4 px between them, centred in 48: L from y 9, R from y 27; segments after a
    // 12 px label and a 2 px gap, 2 px apart.
    const double segW = (360 - 14 - 2 * 23) / 24.0;
    // Segments are 12.5 px wide and start 14.5 px apart, so segment 17 is sampled at x 266 (14 +
    // 246.5 + 6.25, cut to an int). The rows' middles are 9 + 7 = 16 and 27 + 7 = 34.
    auto centre = [&](int i, int row) {
        return QPoint(int(14 + i * (segW + 2) + segW / 2), row == 0 ? 16 : 34);
    };
    const QColor bg(24, 30, 42);
    // An unlit segment is its own colour at 15 % over the panel's background. Green (43, 182, 115)
    // becomes (27, 53, 53), so the background here must match the palette colour set above.
    auto dark = [&](QColor c) {
        return QColor(int(std::lround(bg.red() * 0.85 + c.red() * 0.15)),
                      int(std::lround(bg.green() * 0.85 + c.green() * 0.15)),
                      int(std::lround(bg.blue() * 0.85 + c.blue() * 0.15)));
    };
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    };
    struct Case {
        int i, row;
        bool lit;
    } cases[] = {{0, 0, true},  {16, 0, true},  {17, 0, true}, {18, 0, false}, {23, 0, false},
                 {20, 1, true}, {22, 1, true},  {23, 1, false}};
    for (const Case& c : cases) {
        const QColor shown = image.pixelColor(centre(c.i, c.row));
        const QColor want = c.lit ? vuSegmentColor(c.i) : dark(vuSegmentColor(c.i));
        EXPECT_TRUE(near(shown, want)) << "row " << c.row << " segment " << c.i << " shows " << shown.name().toStdString()
                                       << ", wanted " << want.name().toStdString();
    }
}

} // namespace
} // namespace qv
