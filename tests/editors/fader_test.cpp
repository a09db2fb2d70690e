// The editors' vertical fader: where the pointer puts the value, which callback hears a gesture, how the
// caller's echo is taken after a release, and what it draws.
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shell/theme/QVMotion.h"
#include "shell/widgets/ProfessionalFader.h"
#include "support/FaderPointer.h"
#include "support/GuiApp.h"
#include "support/ViewImages.h"

namespace qv {
namespace {

// Sends one pointer event at height y, with the left button unless the test names another.
void mouse(QWidget& w, QEvent::Type type, double y, Qt::MouseButton button = Qt::LeftButton) {
    test::faderPointer(w, type, y, button);
}

TEST(FaderGeometry, InsetsAreCutAndTheTrackKeepsItsLeastHeight) {
    struct Case {
        // With a view of 100 and insets of 60, both are cut to 45 and leave a track from 45 to 55.
        // With a view of 10 and insets of 4, the remaining 2 are raised to 8, so the track ends at
        // 12. In the last case just the bottom inset is too large and is cut to 45, which gives
        // 55.
        double viewH, insetTop, insetBottom, minY, maxY;
    } cases[] = {
        {200, 0, 0, 0, 200},
        {100, 14, 14, 14, 86},
        {100, 60, 60, 45, 55},  // cut to 45 % each
        {10, 4, 4, 4, 12},      // 8 at least, past the bottom edge
        {100, 0, 200, 0, 55},
    };
    for (const Case& c : cases) {
        const FaderTrack t = faderTrack(c.viewH, c.insetTop, c.insetBottom);
        EXPECT_DOUBLE_EQ(t.minY, c.minY) << c.viewH << " " << c.insetTop << " " << c.insetBottom;
        EXPECT_DOUBLE_EQ(t.maxY, c.maxY) << c.viewH << " " << c.insetTop << " " << c.insetBottom;
        EXPECT_DOUBLE_EQ(t.height, c.maxY - c.minY);
    }
}

TEST(FaderGeometry, PointerToValueIsLinearAndHeldToTheRange) {
    struct Case {
        // The top of the track is hi and the bottom is lo. With -60 to 0 and insets of 14 the
        // track is 72 high, so y 32 is 18 / 72 = 0.25 down and gives -15. A y beyond either end
        // gives the value at that end.
        double viewH, insetTop, insetBottom, lo, hi, y, value;
    } cases[] = {
        {200, 0, 0, -12, 12, 50, 6},  {200, 0, 0, -12, 12, -30, 12},   {200, 0, 0, -12, 12, 260, -12},
        {200, 0, 0, -12, 12, 100, 0}, {200, 0, 0, 0, 1, 20, 0.9},      {100, 14, 14, 0, 1, 5, 1},  // top inset
        {100, 14, 14, 0, 1, 95, 0},   {100, 14, 14, 0, 1, 50, 0.5},    {100, 14, 14, -60, 0, 32, -15},
        {200, 0, 0, 3, 3, 50, 3},     // empty range reports lo
    };
    for (const Case& c : cases) {
        const FaderTrack t = faderTrack(c.viewH, c.insetTop, c.insetBottom);
        EXPECT_NEAR(faderValueAt(c.y, t, c.lo, c.hi), c.value, 1e-12) << "y " << c.y << " in " << c.lo << "…" << c.hi;
    }
}

TEST(FaderGeometry, DrawingFractionIsClampedAndNaNSitsAtTheBottom) {
    struct Case {
        // Here 0 is the bottom and 1 the top: 6 in -12 to 12 is 18 / 24 = 0.75. NaN needs its own
        // case, because comparisons with it are false and an ordinary clamp would let it through
        // to the drawing.
        double value, lo, hi, fraction;
    } cases[] = {
        {0.25, 0, 1, 0.25}, {2, 0, 1, 1},   {-1, 0, 1, 0}, {NAN, 0, 1, 0}, {6, -12, 12, 0.75},
        {5, 3, 3, 0},       {0.5, 1, 0, 0}, // reversed range: bottom
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(faderFraction(c.value, c.lo, c.hi), c.fraction) << c.value << " in " << c.lo << "…" << c.hi;
    const FaderTrack t = faderTrack(100, 14, 14);
    // The thumb stays between the insets: the highest value sits at 14, not at the widget's edge.
    EXPECT_DOUBLE_EQ(faderThumbY(1, t, 0, 1), 14);
    EXPECT_DOUBLE_EQ(faderThumbY(0, t, 0, 1), 86);
}

TEST(FaderText, DecibelReadoutsUseTheirFormats) {
    struct Case {
        double db;
        // The styles differ in the number of decimals and in the plus sign. Whole rounds -6.4 to
        // -6 and shows 12 without a sign, while signedTenth puts a plus even before zero.
        DecibelText style;
        const char* text;
    } cases[] = {
        {-6.4, DecibelText::whole, "-6 dB"},           {12, DecibelText::whole, "12 dB"},
        {1.5, DecibelText::signedTenth, "+1.5 dB"},    {0, DecibelText::signedTenth, "+0.0 dB"},
        {-24, DecibelText::signedTenth, "-24.0 dB"},   {-3, DecibelText::tenth, "-3.0 dB"},
        {-0.1, DecibelText::hundredth, "-0.10 dB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decibelText(c.db, c.style), c.text) << c.db;
}

// Collects what the three callbacks report, in order, so that a test can compare a whole gesture
// at once.
struct Heard {
    int grabs = 0;
    std::vector<double> live;
    std::vector<double> commits;
};

// Sets the range and the height and leaves the other fields at their defaults. Tests that need
// insets change the result before building the fader.
ProfessionalFader::Config config(double lo, double hi, double height) {
    ProfessionalFader::Config c;
    c.lo = lo;
    c.hi = hi;
    c.height = height;
    return c;
}

// The callbacks refer to the caller's Heard, so it must be alive for as long as gestures are sent.
// Leaving out the live handler is a case of its own: the commit handler then hears the steps of
// the drag as well.
void listen(ProfessionalFader& f, Heard& heard, bool withLive) {
    f.setGrabHandler([&heard] { ++heard.grabs; });
    f.setCommitHandler([&heard](double v) { heard.commits.push_back(v); });
    if (withLive) f.setLiveHandler([&heard](double v) { heard.live.push_back(v); });
}

TEST(ProfessionalFaderGesture, LiveHandlerHearsTheDragAndTheBindingOnlyTheRelease) {
    // Qt needs its application object before a widget can be built, so this comes first.
    test::guiApp();
    // Range 0…1 over 100 px: y 100 is 0, y 50 is 0.5. The repeated y checks that an unchanged value is
    // still reported.
    const std::vector<double> drag = {90, 70, 70, 50};
    // A press, four moves and a release. With a live handler, the first five values go there and
    // the release alone is committed. Without one, six values are committed, and the last repeats
    // 0.5 because the release reports too.
    struct Case {
        bool withLive;
        std::vector<double> live;
        std::vector<double> commits;
    } cases[] = {
        {true, {0, 0.1, 0.3, 0.3, 0.5}, {0.5}},
        {false, {}, {0, 0.1, 0.3, 0.3, 0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withLive ? "with live handler" : "without live handler");
        ProfessionalFader f(config(0, 1, 100));
        Heard heard;
        listen(f, heard, c.withLive);
        mouse(f, QEvent::MouseButtonPress, 100);
        for (double y : drag)
            mouse(f, QEvent::MouseMove, y);
        mouse(f, QEvent::MouseButtonRelease, 50);
        // The grab is reported once for the whole gesture, not with each move.
        EXPECT_EQ(heard.grabs, 1);
        // The sizes are asserted first, because the loop below indexes both lists.
        ASSERT_EQ(heard.live.size(), c.live.size());
        for (size_t i = 0; i < c.live.size(); ++i)
            EXPECT_NEAR(heard.live[i], c.live[i], 1e-12) << i;
        ASSERT_EQ(heard.commits.size(), c.commits.size());
        for (size_t i = 0; i < c.commits.size(); ++i)
            EXPECT_NEAR(heard.commits[i], c.commits[i], 1e-12) << i;
        EXPECT_NEAR(f.displayed(), 0.5, 1e-12);
    }
}

TEST(ProfessionalFaderGesture, OnlyALeftPressStartsAGesture) {
    test::guiApp();
    ProfessionalFader f(config(0, 1, 100));
    Heard heard;
    listen(f, heard, true);
    // A move and a release with no press before them must do nothing.
    mouse(f, QEvent::MouseMove, 20);
    mouse(f, QEvent::MouseButtonRelease, 20);
    mouse(f, QEvent::MouseButtonPress, 20, Qt::RightButton);
    // If the right press had started a gesture, this move would report 0.7.
    mouse(f, QEvent::MouseMove, 30);
    mouse(f, QEvent::MouseButtonRelease, 30, Qt::RightButton);
    EXPECT_EQ(heard.grabs, 0);
    EXPECT_TRUE(heard.live.empty());
    EXPECT_TRUE(heard.commits.empty());
    EXPECT_FALSE(f.dragging());
    EXPECT_EQ(f.displayed(), 0);

    // A double click is two presses: each one grabs and sets the value.
    mouse(f, QEvent::MouseButtonPress, 40);
    mouse(f, QEvent::MouseButtonRelease, 40);
    // Qt sends a double-click event in place of the second press, so a fader that handled only
    // presses would miss it.
    mouse(f, QEvent::MouseButtonDblClick, 10);
    EXPECT_EQ(heard.grabs, 2);
    // The second press hasn't been released yet, so its gesture is still running.
    EXPECT_TRUE(f.dragging());
    EXPECT_NEAR(f.displayed(), 0.9, 1e-12);
}

// Counts what the fader paints, to see which outside values redraw it.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        // Returning false passes the event on, so the fader still paints while it is being
        // counted.
        return false;
    }
};

TEST(ProfessionalFaderGesture, OutsideValuesWaitForTheGestureAndItsEcho) {
    test::guiApp();
    ProfessionalFader f(config(0, 1, 100));
    Heard heard;
    listen(f, heard, true);
    f.adopt(0.2);
    EXPECT_DOUBLE_EQ(f.displayed(), 0.2) << "idle: taken";

    mouse(f, QEvent::MouseButtonPress, 70);
    // An outside value that arrives during a drag must not pull the thumb away from the pointer.
    f.adopt(0.9);
    EXPECT_NEAR(f.displayed(), 0.3, 1e-12) << "dragging: ignored";
    mouse(f, QEvent::MouseButtonRelease, 50);
    // After the release the fader keeps its own value until the caller confirms it, so that an
    // older value still on its way doesn't make the thumb jump back.
    EXPECT_TRUE(f.holding());

    f.adopt(0.3); // the binding's stale value
    EXPECT_NEAR(f.displayed(), 0.5, 1e-12) << "holding: a far value is ignored";
    EXPECT_TRUE(f.holding());
    // The fader was released at 0.5, and 0.02 away counts as the echo. The 0.3 before it was 0.2
    // away and did not.
    f.adopt(0.52);
    EXPECT_DOUBLE_EQ(f.displayed(), 0.52) << "an echo within 0.05 ends holding and is taken";
    EXPECT_FALSE(f.holding());
    f.adopt(0.3);
    EXPECT_DOUBLE_EQ(f.displayed(), 0.3) << "idle again";

    // A new press ends holding without an echo.
    mouse(f, QEvent::MouseButtonPress, 20);
    mouse(f, QEvent::MouseButtonRelease, 20);
    ASSERT_TRUE(f.holding());
    mouse(f, QEvent::MouseButtonPress, 60);
    EXPECT_FALSE(f.holding());
    // This release starts holding again at 0.4. The adopted 0.4 is its echo and ends it, so the
    // repaint checks below begin from an idle fader.
    mouse(f, QEvent::MouseButtonRelease, 60);
    f.adopt(0.4);
    EXPECT_DOUBLE_EQ(f.displayed(), 0.4);

    // Values closer than 0.0001 do not repaint.
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Lets the first paints of the new window happen before the counter is installed, since they
    // would be counted too.
    QCoreApplication::processEvents();
    PaintCounter counter;
    f.installEventFilter(&counter);
    f.adopt(0.40005);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    // The tiny step isn't taken at all, so the next comparison is still made against 0.4.
    EXPECT_DOUBLE_EQ(f.displayed(), 0.4);
    f.adopt(0.45);
    QCoreApplication::processEvents();
    // Exactly one paint: the new value is drawn in one go, without frames in between.
    EXPECT_EQ(counter.paints, 1);
}

TEST(ProfessionalFaderGesture, APressEndsTheEditingOfATextField) {
    test::guiApp();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* fader = new ProfessionalFader(config(-12, 12, 120), &window);
    layout->addWidget(field);
    layout->addWidget(fader);
    window.show();
    window.activateWindow();
    // A widget gets the keyboard focus only in an active window, so exposure alone wouldn't be
    // enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    Heard heard;
    listen(*fader, heard, false);
    mouse(*fader, QEvent::MouseButtonPress, 30);
    EXPECT_FALSE(field->hasFocus());
    // The focus is cleared and doesn't move to the fader.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    // No live handler is set, so the press itself already commits a value.
    EXPECT_EQ(heard.commits.size(), 1u);
}

TEST(ProfessionalFaderLayout, FixedOrFillingItsBounds) {
    test::guiApp();
    ProfessionalFader fixed(config(0, 1, 100));
    // Equal minimum and maximum sizes keep a layout from stretching or squeezing the fader.
    EXPECT_EQ(fixed.minimumSize(), QSize(28, 100));
    EXPECT_EQ(fixed.maximumSize(), QSize(28, 100));

    QWidget box;
    box.resize(80, 300);
    auto* layout = new QVBoxLayout(&box);
    // Without margins the fader gets the whole box, so its size can be compared with the box
    // directly.
    layout->setContentsMargins(0, 0, 0, 0);
    ProfessionalFader::Config c = config(0, 1, 100);
    c.fillsBounds = true;
    c.trackInsetTop = 14;
    c.trackInsetBottom = 14;
    auto* filling = new ProfessionalFader(c, &box);
    layout->addWidget(filling);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(filling->size(), QSize(80, 300)) << "height is ignored";
    EXPECT_DOUBLE_EQ(filling->track().minY, 14);
    // 300 minus the bottom inset of 14. The track follows the size the layout gave, not the
    // configured 100.
    EXPECT_DOUBLE_EQ(filling->track().maxY, 286);
}

// Compares each colour channel on its own and leaves room for the soft edges and blending of the
// drawing.
bool near(QColor a, QColor b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(ProfessionalFaderLook, ThumbFillAndGrooveSitWhereTheValueSays) {
    test::guiApp();
    QVMotion::setAnimationsEnabled(true); // as operators run the program; the fader must not animate anyway
    QWidget panel;
    // The panel paints a known colour, so the fader's transparent parts can be recognised in the
    // picture.
    panel.setAutoFillBackground(true);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, QColor(24, 30, 42));
    panel.setPalette(pal);
    auto* layout = new QHBoxLayout(&panel);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(16);
    // Two ordinary values, one above the range, one that is NaN, and one that a drag moves before
    // the picture is taken.
    struct Shown {
        double lo, hi, value;
    } shown[] = {{-12, 12, 6}, {-12, 12, 0}, {0, 1, 2}, {0, 1, NAN}, {-60, 0, -45}};
    std::vector<ProfessionalFader*> faders;
    for (const Shown& s : shown) {
        ProfessionalFader::Config c = config(s.lo, s.hi, 200);
        c.trackInsetTop = 7;
        c.trackInsetBottom = 7;
        auto* f = new ProfessionalFader(c, &panel);
        f->adopt(s.value);
        layout->addWidget(f);
        faders.push_back(f);
    }
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // A drag on the last one, frozen mid-gesture, shows no lag between pointer and thumb.
    mouse(*faders.back(), QEvent::MouseButtonPress, 150);
    mouse(*faders.back(), QEvent::MouseMove, 100);
    QCoreApplication::processEvents();
    // Taken before the release, so the picture shows the fader in the middle of its gesture.
    const QImage image = test::savePng(panel, "professional_fader");
    mouse(*faders.back(), QEvent::MouseButtonRelease, 100);

    // The track runs from 7 to 193, a height of 186. A value of 6 is a quarter down and 0 is half
    // way. The 2 is held at the top and NaN lies at the bottom. The last one is where the pointer
    // stands, at 100.
    const double expectedY[] = {7 + 186 * 0.25, 7 + 186 * 0.5, 7, 193, 100};
    for (size_t i = 0; i < faders.size(); ++i) {
        const ProfessionalFader& f = *faders[i];
        const QPoint origin = f.mapTo(&panel, QPoint(0, 0));
        // Half of the fader's fixed width of 28, the middle of the groove.
        const int midX = origin.x() + 14;
        const int thumbY = origin.y() + int(std::lround(expectedY[i]));
        EXPECT_TRUE(near(image.pixelColor(midX, thumbY), Qt::white)) << i << " thumb at " << expectedY[i];
        // Below the thumb's 7 px radius the blue fill runs to the bottom; above it only the dark groove.
        if (expectedY[i] + 12 < 190) {
            EXPECT_TRUE(near(image.pixelColor(midX, thumbY + 12), QColor(64, 124, 186))) << i << " fill";
        }
        // Skipped for the thumb at the top, which has no groove above it, just as the fill check
        // is skipped for the thumb at the bottom.
        if (expectedY[i] - 12 > 10) {
            EXPECT_TRUE(near(image.pixelColor(midX, thumbY - 12), QColor(10, 10, 10), 8)) << i << " groove";
        }
        // Beside the groove the panel shows through.
        EXPECT_TRUE(near(image.pixelColor(origin.x() + 1, origin.y() + 100), QColor(24, 30, 42), 2)) << i;
    }
}

} // namespace
} // namespace qv
