// Where the stage windows come up, as tables of rectangles on two and four screens: centred over the
// main show window on whichever screen it is, shrunk and kept inside the 12 px margin of that screen;
// a centre within 8 px of a screen's edge counts as lost; and which window is the main show window.
#include <gtest/gtest.h>

#include "shell/frame/AppWindowPlacement.h"

namespace qv {
namespace {

using placement::WindowFacts;

// Two screens side by side, and four: a third to the right and a small one below the primary.
const QRect kPrimary{0, 0, 1920, 1080};
// This screen is 56 px shorter than the primary, so below y = 1024 there is a strip that belongs
// to no screen.
const QRect kRight{1920, 0, 1280, 1024};
const QRect kFarRight{3200, 0, 1920, 1080};
// Only 1024 px wide under a primary of 1920, so a point below the primary can still be off every
// screen.
const QRect kBelow{0, 1080, 1024, 768};
const std::vector<QRect> kTwo{kPrimary, kRight};
// The primary stands first in both lists.
const std::vector<QRect> kFour{kPrimary, kRight, kFarRight, kBelow};

TEST(StagePlacement, OutputWindowsOpenCentredOverTheMainWindowOnItsScreen) {
    const QRect dsm{0, 0, 960, 540};
    const QRect editor{0, 0, 1080, 720};
    // The window's centre is laid on the main window's: a main window at 100, 100 of 1400 by 900
    // has its centre at 800, 550, and taking off half of 960 by 540 gives 320, 280. The result is
    // then pushed inside the margin: on the second screen the left edge can be at most 1920 + 1280
    // - 12 - 960 = 2228. A window too large for its screen is shrunk first, so 1024 by 768 leaves
    // at most 1000 by 744.
    struct Case {
        const char* what;
        std::vector<QRect> screens;
        QRect frame;
        // Without a main window the frame is centred on the primary.
        std::optional<QRect> mainWindow;
        QRect placed;
    } cases[] = {
        {"two: main window on the primary", kTwo, dsm, QRect(100, 100, 1400, 900), {320, 280, 960, 540}},
        {"two: main window on the second screen", kTwo, dsm, QRect(1960, 40, 1200, 900), {2080, 220, 960, 540}},
        {"two: no main window, the primary's centre", kTwo, dsm, std::nullopt, {480, 270, 960, 540}},
        {"two: main window partly off the second screen's right edge", kTwo, dsm, QRect(2600, 200, 1200, 700),
         {2228, 280, 960, 540}},
        {"four: main window on the far right screen", kFour, editor, QRect(3400, 100, 1500, 900),
         {3610, 190, 1080, 720}},
        {"four: on the small screen below, shrunk to it less the margin", kFour, editor,
         QRect(10, 1100, 1000, 700), {12, 1092, 1000, 720}},
        {"four: the editor on the small screen keeps the margin both ways", kFour, QRect(0, 0, 1080, 800),
         QRect(10, 1100, 1000, 700), {12, 1092, 1000, 744}},
        {"four: a main window above every screen: the primary", kFour, dsm, QRect(500, -2000, 1200, 800),
         {620, 12, 960, 540}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::centredOnMainApp(c.frame, c.mainWindow, c.screens), c.placed) << c.what;
}

TEST(StagePlacement, ACentreWithin8pxOfAScreensEdgeAndOnNoOtherIsLost) {
    // 101 px square frames: the centre is 50 px in from the frame's corner.
    const auto at = [](int cx, int cy) { return QRect(cx - 50, cy - 50, 101, 101); };
    // The far right screen's last row is 1079, so 1071 is the last centre that still counts.
    // Around the seam the two margins meet, and a centre from 1912 to 1927 is on neither screen,
    // although it is well inside the desktop.
    struct Case {
        const char* what;
        QRect frame;
        bool on;
    } cases[] = {
        {"8 px in from the primary's left", at(8, 500), true},
        {"7 px in from the primary's left", at(7, 500), false},
        {"7 px before the seam, 7 px after it: neither screen", at(1913, 500), false},
        {"on the seam", at(1920, 500), false},
        {"8 px into the second screen", at(1928, 500), true},
        {"below the second screen (it is shorter)", at(2500, 1050), false},
        {"on the small screen below", at(500, 1500), true},
        {"beside the small screen, below the second", at(1500, 1500), false},
        {"the far right screen's bottom edge less 8 px", at(4000, 1071), true},
        {"the far right screen's bottom edge less 7 px", at(4000, 1072), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::centreOnScreens(c.frame, kFour), c.on) << c.what;
}

TEST(StagePlacement, TheMainShowWindowIsTheRememberedOneElseTheWidestPlainWindow) {
    // The program's name at the end of a title does not make an output window; only a title that
    // starts with it and the dot does.
    const WindowFacts main{{0, 0, 1280, 800}, "Show — Quorvales", true};
    const WindowFacts wide{{0, 0, 1600, 900}, "Other", true};
    const WindowFacts scoreboard{{0, 0, 1024, 576}, "Quorvales \u00b7 Scoreboard", true};
    const WindowFacts editor{{0, 0, 1080, 720}, "Quorvales \u00b7 Edit DSM", true};
    // Its title has no auxiliary prefix, so the title rule alone would not keep it out.
    const WindowFacts videoCue{{0, 0, 960, 540}, "Intro film", true};
    // This and the windows below are copies with one fact changed, so each case turns on that fact
    // alone.
    WindowFacts remembered = main;
    remembered.remembered = true;
    WindowFacts hiddenRemembered = remembered;
    hiddenRemembered.visible = false;
    WindowFacts sheet = wide;
    sheet.sheet = true;
    WindowFacts hidden = wide;
    hidden.visible = false;
    // Differs from the main window only in its title, so that nothing but the order in the list
    // can decide between the two.
    WindowFacts sameWidth = main;
    sameWidth.title = "Second";
    struct Case {
        const char* what;
        std::vector<WindowFacts> windows;
        // An index into the case's own list, or nothing when no window qualifies.
        std::optional<std::size_t> found;
    } cases[] = {
        {"the remembered window, even when a wider one is there", {wide, remembered}, 1},
        {"a hidden remembered window: the widest instead", {hiddenRemembered, wide}, 1},
        {"output windows and a video cue window never count", {scoreboard, editor, videoCue}, std::nullopt},
        {"the widest plain one over the outputs", {editor, main, scoreboard}, 1},
        {"sheets and hidden windows never count", {sheet, hidden, main}, 2},
        {"of equally wide windows the first", {main, sameWidth}, 0},
        {"of equally wide windows the first, either way", {sameWidth, main}, 0},
        {"a wider window after a narrower one", {main, wide}, 1},
        {"nothing at all", {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::showWindow(c.windows), c.found) << c.what;
}

TEST(StagePlacement, TheAuxiliaryTitleIsAPlainCaseSensitivePrefix) {
    // The prefix is the program's name, one space and the middle dot, and it may be the whole
    // title. A missing space, a leading space or a small first letter each break the match.
    struct Case {
        const char* title;
        bool auxiliary;
    } cases[] = {
        {"Quorvales \u00b7 DSM", true},       {"Quorvales \u00b7 Audio Patch", true}, {"Quorvales \u00b7", true},
        {"Quorvales", false},                 {"quorvales \u00b7 DSM", false},       {"Quorvales\u00b7 DSM", false},
        {" Quorvales \u00b7 DSM", false},     {"Show \u2014 Quorvales", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::isAuxiliaryTitle(QString::fromUtf8(c.title)), c.auxiliary) << c.title;
}

} // namespace
} // namespace qv
