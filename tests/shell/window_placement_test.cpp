// Where a window beside the main one comes up: centred on the main show window or the primary screen,
// shrunk to its screen less a 12 px margin (but not below its own floor), kept inside that margin, on
// the screen under the anchor's centre.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "shell/frame/AppWindowPlacement.h"

namespace qv {
namespace {

// The second screen starts at x 1920, where the first ends, and is 56 px shorter. The first screen
// in a list stands for the primary one.
const QRect kWide{0, 0, 1920, 1080};
const QRect kSecond{1920, 0, 1280, 1024};

// The rules take plain rectangles, so these cases need no application or real screen. The frame's
// own position matters only when there is no screen; otherwise its size alone counts. A main
// window at x 1500, 800 wide, has its centre at 1900, which would put a 1080 px frame at 1360; the
// margin allows at most 1920 - 12 - 1080 = 828.
TEST(WindowPlacement, CentredOnTheMainWindowOrTheScreenFittedAndKeptInside) {
    struct Case {
        const char* what;
        QRect frame;
        std::optional<QRect> mainWindow;
        std::vector<QRect> screens;
        // An empty `{}` is Qt's invalid size, -1 by -1, so it sets no floor.
        QSize minimum;
        QRect placed;
    } cases[] = {
        {"on the main window", {5, 5, 1080, 720}, QRect(0, 0, 1440, 900), {kWide}, {}, {180, 90, 1080, 720}},
        {"no main window: the primary screen", {5, 5, 1080, 720}, std::nullopt, {kWide, kSecond}, {},
         {420, 180, 1080, 720}},
        {"over the right edge: pulled in to the margin", {0, 0, 1080, 720}, QRect(1500, 100, 800, 600), {kWide}, {},
         {828, 40, 1080, 720}},
        {"over the top edge: pulled down to the margin", {0, 0, 1080, 720}, QRect(400, -300, 800, 600), {kWide}, {},
         {260, 12, 1080, 720}},
        {"a small screen: shrunk to it less the margin", {0, 0, 1080, 720}, std::nullopt, {{0, 0, 800, 600}}, {},
         {12, 12, 776, 576}},
        {"a floor above the screen: from the leading and top margins", {0, 0, 1080, 720}, std::nullopt,
         {{0, 0, 800, 600}}, {980, 640}, {12, 12, 980, 640}},
        {"the main window on the second screen: fitted there", {0, 0, 1080, 720}, QRect(2000, 100, 1100, 800),
         {kWide, kSecond}, {}, {2010, 140, 1080, 720}},
        {"on the second screen near its edge", {0, 0, 1080, 720}, QRect(2900, 300, 300, 200), {kWide, kSecond}, {},
         {2108, 40, 1080, 720}},
        {"a main window on no screen: the primary's area", {0, 0, 1080, 720}, QRect(5000, 5000, 400, 300),
         {kWide, kSecond}, {}, {828, 348, 1080, 720}},
        {"no screen at all: left as it was", {7, 9, 1080, 720}, QRect(0, 0, 1440, 900), {}, {}, {7, 9, 1080, 720}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::centredOnMainApp(c.frame, c.mainWindow, c.screens, c.minimum), c.placed) << c.what;
}

// Two steps are checked together: the floor is settled for the screen first, then the frame is
// fitted with that floor. The floor is held to the room, yet not below the content, and is not
// raised to the content either. On the 1024 px screen the room is 1000, so a floor of 1084 becomes
// 1000, or 1004 when the content needs 1004.
TEST(WindowPlacement, AWindowPastItsScreenIsCutToItNotBelowWhatItsContentNeeds) {
    // `paneled` starts at y 28, so its usable bottom is 768 and its room is 740 - 24 = 716 high. A
    // frame 744 high is cut to 716 and moved up to y 40.
    const QRect laptop(0, 0, 1280, 800), small(0, 0, 1024, 768), paneled(1280, 28, 1024, 740);
    struct Case {
        const char* what;
        QRect frame;
        QSize floor, content;
        QRect area;
        QSize minimum;
        QRect fitted;
    } cases[] = {
        {"inside the screen: as it is", {100, 50, 1044, 724}, {964, 644}, {990, 649}, laptop, {964, 644},
         {100, 50, 1044, 724}},
        {"wider than the screen: cut to it less the margin about its centre", {-10, 22, 1044, 724}, {964, 644},
         {990, 649}, small, {964, 644}, {12, 22, 1000, 724}},
        {"taller than the screen: its floor lowered to the room", {0, 0, 1284, 824}, {964, 644}, {834, 525}, laptop,
         {964, 644}, {12, 12, 1256, 776}},
        {"a floor past the screen lowered to the room", {12, 22, 1084, 724}, {1084, 724}, {}, small, {1000, 724},
         {12, 22, 1000, 724}},
        {"a floor past the screen, but not below the content", {12, 22, 1084, 724}, {1084, 724}, {1004, 664}, small,
         {1004, 724}, {12, 22, 1004, 724}},
        {"a floor never raised", {0, 0, 1100, 460}, {320, 200}, {984, 424}, small, {320, 200}, {12, 12, 1000, 460}},
        {"past the bottom of a screen under a panel: moved up inside the margin", {1400, 100, 944, 744}, {944, 364},
         {944, 364}, paneled, {944, 364}, {1348, 40, 944, 716}},
        {"no screen: as it is", {-10, 22, 1044, 724}, {964, 644}, {990, 649}, {}, {964, 644}, {-10, 22, 1044, 724}},
    };
    for (const auto& c : cases) {
        // The fit below uses this result, not `c.floor`: a floor of 1084 passed on unlowered would
        // keep the frame wider than the 1024 px screen.
        const QSize minimum = placement::minimumOn(c.floor, c.content, c.area);
        EXPECT_EQ(minimum, c.minimum) << c.what;
        EXPECT_EQ(placement::fittedOn(c.frame, minimum, c.area), c.fitted) << c.what;
    }
}

// Only the centre decides, not how much of the frame shows: at x -300 and 800 wide the centre is
// near x 100, so it counts as on a screen, while at -600 and 400 wide it is near -400 and does
// not.
TEST(WindowPlacement, ACentreOnNoScreenIsTold) {
    const std::vector<QRect> screens{kWide, kSecond};
    struct Case {
        QRect frame;
        bool on;
    } cases[] = {
        {{100, 100, 400, 300}, true},
        {{1800, 100, 400, 300}, true},   // centre on the second screen
        {{3100, 900, 400, 300}, false},  // centre below the second screen's bottom
        {{-600, 100, 400, 300}, false},  // left of everything
        {{-300, 100, 800, 300}, true},   // mostly off, centre on
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::centreOnScreens(c.frame, screens), c.on) << c.frame.x() << "," << c.frame.y();
    // With no screens the answer is false even for a frame at the origin.
    EXPECT_FALSE(placement::centreOnScreens({0, 0, 10, 10}, {}));
}

// The adapter applies the rules to a live window over the screens there are.
TEST(WindowPlacement, AWindowIsPlacedOverTheScreensThereAre) {
    // A `QWidget` needs a running application object, and this plain test has no shell fixture to
    // provide one.
    test::ensureGuiApp();
    QWidget window(nullptr, Qt::Window);
    window.resize(500, 300);
    window.move(-4000, -4000);
    // Worked out by the pure rule before the window is moved, with no main window given, so the
    // primary screen is the anchor.
    const QRect expected = placement::centredOnMainApp(window.frameGeometry(), std::nullopt,
                                                       AppWindowPlacement::screenAreas());
    // Makes sure the window really has to move; if the two were equal, the check after the call
    // would prove nothing.
    ASSERT_NE(expected, window.frameGeometry());
    AppWindowPlacement::centerOnMainApp(&window);
    EXPECT_EQ(window.frameGeometry(), expected);

    // Presented off every screen, it comes back onto one; pinned, it is centred whatever its place.
    window.move(-4000, -4000);
    AppWindowPlacement::present(&window, true, false);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(placement::centreOnScreens(window.frameGeometry(), AppWindowPlacement::screenAreas()));
    // The place it came back to is the reference for the pinned call.
    const QRect centred = window.frameGeometry();
    // A shift this small leaves the centre on a screen, so being off screen cannot be what brings
    // the window back; only the pinned flag can.
    window.move(centred.topLeft() + QPoint(30, 20));
    AppWindowPlacement::present(&window, true, true);
    EXPECT_EQ(window.frameGeometry().topLeft(), centred.topLeft());
}

} // namespace
} // namespace qv
