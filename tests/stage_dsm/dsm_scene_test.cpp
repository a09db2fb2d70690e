// The stage display's scene, built from input values without a window: clock colours, sizes, places,
// the header and footer, the flash, blackout, and hostile stored values.
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "DsmSceneSupport.h"
#include "shell/theme/KeptText.h"
#include "stage/dsm/DsmFonts.h"
#include "stage/dsm/DsmScenePainter.h"
#include "stage/dsm/DsmValueText.h"
#include "stage/glyphs/CachedLineText.h"

namespace qv::test {
namespace {

using Scene = SceneTest;

// The colours a scene is expected to hand back, compared exactly. The same three serve the clock,
// the cue light and the progress bar, so a changed shade in the scene builder shows up in several
// tests at once.
const QColor kGreen{61, 220, 151}, kAmber{232, 180, 74}, kRed{224, 69, 69};
// NaN compares false with everything, itself included, so it slips past a plain range check. It is
// fed in as a stored position, a duration and a size to prove that it is handled on purpose.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Roles the scene does not hold are skipped, so a label and its title can be measured as one block
// whether or not the label is there. If none of the roles is present the result is a null
// rectangle, whose centre would be 0.
QRectF unionOf(const DsmScene& scene, std::initializer_list<DsmRole> roles) {
    QRectF r;
    for (auto role : roles)
        if (const auto* t = scene.text(role)) r = r.isNull() ? t->box : r.united(t->box);
    return r;
}

// Both window edges belong to the more urgent colour: 61 s is green but 60 s amber, 16 s amber but
// 15 s red. Counting up is amber at each time tried, from 0 to 5000 s, since there is no end to
// run towards.
TEST_F(Scene, ClockColourFollowsTheWrapWindowsAndIsAmberCountingUp) {
    struct Case {
        double seconds;
        GameClockDirection direction;
        // Unset is a third state and not the same as false: the plain countdown cases leave both
        // unset and still turn amber and red. With red off, 10 s falls back to amber because the
        // yellow window covers it too; with yellow off and red on, 30 s is green and 10 s is still
        // red.
        std::optional<bool> redOn, yellowOn;
        QColor expected;
    };
    const auto down = GameClockDirection::countDown, up = GameClockDirection::countUp;
    const Case cases[] = {
        {61, down, {}, {}, kGreen},      {60, down, {}, {}, kAmber},    {16, down, {}, {}, kAmber},
        {15, down, {}, {}, kRed},        {0, down, {}, {}, kRed},       {0, up, {}, {}, kAmber},
        {30, up, {}, {}, kAmber},        {5000, up, {}, {}, kAmber},    {10, down, false, {}, kAmber},
        {0, down, false, false, kGreen}, {10, down, true, false, kRed}, {30, down, true, false, kGreen},
    };
    for (const auto& c : cases) {
        DsmSceneInput in = stageWithClock(c.seconds);
        in.gameClockDirection = c.direction;
        in.extras.wrapRedOn = c.redOn;
        in.extras.wrapYellowOn = c.yellowOn;
        const DsmScene scene = build(in);
        // An ASSERT and not an EXPECT, because the next line reads through the pointer. It leaves
        // the whole test, so the cases after a missing clock are not tried.
        ASSERT_TRUE(scene.text(DsmRole::clock)) << c.seconds;
        EXPECT_EQ(scene.text(DsmRole::clock)->color, c.expected)
            << c.seconds << " s, counting " << (c.direction == up ? "up" : "down");
    }
}

// Sizes are in points and places are shares of the stage, measured at the centre of a block. An
// unknown layout name must give the same result as "default". A large scale multiplies the
// layout's own size by 1.28, so 112 becomes 143.36, while the fill scale gives what the countdown
// layout gives: 220 points at half height with no standby title.
TEST_F(Scene, EachLayoutSizesAndPlacesItsBlocks) {
    struct Case {
        std::string layout;
        std::optional<DsmClockScale> scale;
        double clockPoints, clockY;
        bool standby, nowLabel;
        // The next-cue layout draws the title 1.12 times larger, 56 × 1.12 = 62.72. Where no
        // standby title is expected the 0 is a filler that is not compared.
        double titlePoints;
        bool meets = false; // at their places the clock's figures and the title's glyphs would meet
    };
    const Case cases[] = {
        {"default", {}, 112, 0.54, true, false, 56},
        {"walkup", {}, 168, 0.54, true, false, 56, true},
        {"nextcue", {}, 84, 0.54, true, true, 62.72},
        {"timeout", {}, 168, 0.54, true, false, 56, true},
        {"countdown", {}, 220, 0.50, false, false, 0},
        {"no such layout", {}, 112, 0.54, true, false, 56},
        {"default", DsmClockScale::large, 112 * 1.28, 0.54, true, false, 56},
        {"walkup", DsmClockScale::large, 168 * 1.28, 0.54, true, false, 56, true},
        {"default", DsmClockScale::fill, 220, 0.50, false, false, 0},
    };
    for (const auto& c : cases) {
        DsmSceneInput in = stageWithClock();
        in.dsmTemplate = c.layout;
        in.extras.clockScale = c.scale;
        in.nextTitle = QStringLiteral("Finale");
        // Switched off although a next title is set, so that the layout alone decides about the
        // label: the next-cue layout still brings the label over the title, yet no layout may show
        // the next title itself.
        in.extras.showNext = false;
        const DsmScene scene = build(in);
        SCOPED_TRACE(c.layout);
        const auto* clock = scene.text(DsmRole::clock);
        ASSERT_TRUE(clock);
        // Only cases without a collision can be held to exact numbers. Where clock and title would
        // meet, the builder moves and perhaps shrinks the clock by font measurements that differ
        // between machines, so just the direction of the change is checked.
        if (!c.meets) {
            EXPECT_NEAR(points(clock->font), c.clockPoints, 0.01);
            EXPECT_NEAR(fractionOf(*clock, kSize).y(), c.clockY, 1e-9);
        } else {
            // Moved below the title, drawn smaller where the stage has not the room: never on it.
            EXPECT_LE(points(clock->font), c.clockPoints + 0.01);
            EXPECT_GT(fractionOf(*clock, kSize).y(), c.clockY);
            // Ink rectangles are compared here, not layout boxes: what matters is whether drawn
            // glyphs touch. The title is read without a check of its own, which holds because the
            // cases marked as meeting all expect a standby title.
            EXPECT_FALSE(dsmInkRect(*clock).intersects(dsmInkRect(*scene.text(DsmRole::standbyTitle))));
        }
        EXPECT_NEAR(fractionOf(*clock, kSize).x(), 0.5, 1e-9);
        EXPECT_EQ(bool(scene.text(DsmRole::standbyTitle)), c.standby);
        EXPECT_EQ(bool(scene.text(DsmRole::nowLabel)), c.nowLabel);
        EXPECT_FALSE(scene.text(DsmRole::nextTitle)) << "next is off";
        if (c.standby && !c.meets) {
            EXPECT_NEAR(points(scene.text(DsmRole::standbyTitle)->font), c.titlePoints, 0.01);
            // The label and the title are centred as one unit at 0.34 of the height. Measuring the
            // title alone would fail in the next-cue layout, where the label above pushes it below
            // that line.
            EXPECT_NEAR(unionOf(scene, {DsmRole::nowLabel, DsmRole::standbyTitle}).center().y() / kSize.height(), 0.34,
                        1e-9);
        }
    }
}

// The stored size is first held to 18 to 220, then the next-cue layout enlarges the standby title
// by 1.12: 300 becomes 220, then 246.4, and 10 becomes 18, then 20.16. The next title is 0.62 of
// the held size before that enlargement, and at least 36: 220 gives 136.4 in both layouts, 100
// gives 62, and 56 would give 34.72 and so becomes 36.
TEST_F(Scene, TitleSizesAreHeldWithinTheirRangeAndTheNextTitleFollows) {
    struct Case {
        std::optional<double> titleSize;
        std::string layout;
        double standby, next;
    };
    const Case cases[] = {
        {300, "default", 220, 136.4}, {300, "nextcue", 246.4, 136.4}, {10, "default", 18, 36},
        {10, "nextcue", 20.16, 36},   {{}, "default", 56, 36},        {100, "default", 100, 62},
    };
    for (const auto& c : cases) {
        DsmSceneInput in = stageWithClock();
        in.dsmTemplate = c.layout;
        in.extras.titleSize = c.titleSize;
        in.extras.showNext = true;
        in.nextTitle = QStringLiteral("Finale");
        // A stage of room for the largest titles, so that the sizes are the stored ones.
        constexpr QSizeF kLarge{2000, 1000};
        // The builder is called directly because the canvas differs from the fixture's. On a
        // smaller one the titles could be shrunk to fit, and the test would then measure the
        // fitting instead of the range.
        const DsmScene scene = buildDsmScene(in, kLarge);
        SCOPED_TRACE(c.layout + " " + std::to_string(c.titleSize.value_or(-1)));
        ASSERT_TRUE(scene.text(DsmRole::standbyTitle) && scene.text(DsmRole::nextTitle));
        EXPECT_NEAR(points(scene.text(DsmRole::standbyTitle)->font), c.standby, 0.01);
        EXPECT_NEAR(points(scene.text(DsmRole::nextTitle)->font), c.next, 0.01);
        EXPECT_TRUE(scene.text(DsmRole::nowLabel)) << "showNext brings the NOW label";
        // The next label and title are centred together at 0.78, so the pair has to be measured as
        // one block, as the standby pair is.
        EXPECT_NEAR(unionOf(scene, {DsmRole::nextLabel, DsmRole::nextTitle}).center().y() / kLarge.height(), 0.78, 1e-9);
    }
}

TEST_F(Scene, PositionsAreClampedAndAlignChoosesTheDefaultColumn) {
    struct Case {
        // A NaN counts as a stored value, not as a missing one: it lands on the lower limit, 0.06,
        // even when a place such as "belowClock" is given. Only an empty optional lets align and
        // place decide.
        std::optional<double> x, y;
        std::optional<std::string> align, place;
        double fx, fy;
    };
    const Case cases[] = {
        {1.2, {}, {}, {}, 0.94, 0.40},          {{}, {}, "trailing", {}, 0.78, 0.40},
        {{}, {}, "leading", "top", 0.22, 0.18}, {{}, {}, "sideways", "nowhere", 0.5, 0.40},
        {0.3, 0.01, "trailing", {}, 0.3, 0.06}, {{}, kNaN, {}, "belowClock", 0.5, 0.06},
        {kNaN, 1e300, {}, {}, 0.06, 0.94},      {-5, -5, {}, {}, 0.06, 0.06},
        {{}, {}, {}, "belowClock", 0.5, 0.72},
    };
    for (const auto& c : cases) {
        // A small message on an empty stage: it sits exactly where it is placed.
        DsmSceneInput in = stageWithClock();
        // Clock, standby title and stage title are all removed, since the message gives way to
        // other blocks and would then no longer sit at the expected spot.
        in.dsmShowCountdown = false;
        in.gameClockEnabled = false;
        in.standbyTitle.clear();
        in.extras.showStageTitle = false;
        // Small enough that even at 0.06 or 0.94 the text does not have to be shifted inwards to
        // stay on the stage, which would hide the clamped position.
        in.extras.messageSize = 8;
        in.live.stageMessage = QStringLiteral("Places");
        in.extras.messageX = c.x;
        in.extras.messageY = c.y;
        in.extras.messageAlign = c.align;
        in.extras.messagePlace = c.place;
        const DsmScene scene = build(in);
        const auto* message = scene.text(DsmRole::message);
        ASSERT_TRUE(message);
        EXPECT_NEAR(fractionOf(*message, kSize).x(), c.fx, 1e-9) << c.x.value_or(-1);
        EXPECT_NEAR(fractionOf(*message, kSize).y(), c.fy, 1e-9) << c.y.value_or(-1);
    }
}

// The filling clock normally sits at 0.50 and moves away from the message: up to 0.36 for one
// below it, down to 0.62 for one at the top and to 0.66 for one above it. An unset place acts as
// above the clock.
TEST_F(Scene, FillingClockMakesRoomForTheMessageByItsPlace) {
    struct Case {
        std::optional<std::string> place;
        bool message;
        double clockY;
    };
    const Case cases[] = {{"belowClock", true, 0.36},
                          {"top", true, 0.62},
                          {"aboveClock", true, 0.66},
                          {{}, true, 0.66},
                          {"belowClock", false, 0.50}};
    for (const auto& c : cases) {
        DsmSceneInput in = stageWithClock();
        in.dsmTemplate = "countdown";
        in.extras.messagePlace = c.place;
        // The last case sets a place but no message and expects 0.50, so the clock must react to a
        // message that is really there and not to the stored place alone.
        if (c.message) in.live.stageMessage = QStringLiteral("Five minutes");
        const DsmScene scene = build(in);
        EXPECT_NEAR(fractionOf(*scene.text(DsmRole::clock), kSize).y(), c.clockY, 1e-9) << c.place.value_or("unset");
    }
}

// The draft is used only if the view is a preview and the draft has something left after trimming.
// In all other cases the live message shows, and a live message of nothing but white space gives
// no block at all.
TEST_F(Scene, MessageIsTrimmedAndThePreviewDraftReplacesItOnlyWhenNotBlank) {
    DsmSceneInput in = stageWithClock();
    in.live.stageMessage = QStringLiteral("  \n Hold please \t\n");
    DsmScene scene = build(in);
    ASSERT_TRUE(scene.text(DsmRole::message));
    EXPECT_EQ(scene.text(DsmRole::message)->text, QStringLiteral("Hold please"));
    // Above the other placed blocks, behind the header and footer.
    const auto at = [&](DsmRole role) {
        // The order in the list is the order of drawing, so a later iterator means further in
        // front. A missing role yields the end iterator, which is greater than the others: a
        // missing clock or standby title makes the first two comparisons fail, but a missing stage
        // title would let the third one pass.
        return std::find_if(scene.texts.begin(), scene.texts.end(), [role](const auto& t) { return t.role == role; });
    };
    EXPECT_GT(at(DsmRole::message), at(DsmRole::standbyTitle));
    EXPECT_GT(at(DsmRole::message), at(DsmRole::clock));
    EXPECT_LT(at(DsmRole::message), at(DsmRole::stageTitle));

    in.preview = true;
    in.previewDraft = QStringLiteral("   ");
    EXPECT_EQ(build(in).text(DsmRole::message)->text, QStringLiteral("Hold please"));
    in.previewDraft = QStringLiteral(" Go now ");
    EXPECT_EQ(build(in).text(DsmRole::message)->text, QStringLiteral("Go now"));
    in.preview = false; // a live view ignores a draft
    EXPECT_EQ(build(in).text(DsmRole::message)->text, QStringLiteral("Hold please"));

    in.live.stageMessage = QStringLiteral(" \n ");
    EXPECT_FALSE(build(in).text(DsmRole::message));
}

// The fitting goes in steps: keep the chosen size (168 if none is stored), shrink to the width,
// and break into two lines only when one line would become too small to read. Both the place and
// the size may give way, but the message may not touch the clock.
TEST_F(Scene, TheMessageTakesTheChosenSizeWhereItFitsElseShrinksThenWrapsAndStaysOffTheClock) {
    const QString longText = QStringLiteral("Doors close in five minutes: please take your seats, thanks!");
    struct Case {
        const char* what;
        QSizeF canvas;
        QString text;
        std::optional<double> size, y;
        int lines;
        // Sizes that come out of shrinking depend on the installed fonts, so those cases leave
        // this empty and ask only for something smaller than the chosen size.
        std::optional<double> points; // exactly this size, else below the chosen one
    };
    const Case cases[] = {
        {"room for the chosen size", {4000, 2400}, QStringLiteral("Hold"), {}, {}, 1, 168},
        {"a smaller chosen size is kept", {960, 540}, QStringLiteral("Hold"), 40, {}, 1, 40},
        {"shrunk to the width", {960, 540}, QStringLiteral("Hold for applause"), {}, {}, 1, {}},
        {"two lines below the floor", {960, 540}, longText, {}, {}, 2, {}},
        {"two lines on a large stage too", {1920, 1080}, longText, {}, {}, 2, {}},
        {"placed on the clock", {960, 540}, QStringLiteral("Hold for applause"), {}, 0.54, 1, {}},
        {"placed below the clock", {960, 540}, QStringLiteral("Hold for applause"), {}, 0.9, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DsmSceneInput in = stageWithClock();
        in.live.stageMessage = c.text;
        in.extras.messageSize = c.size;
        // In one case the message is put at 0.54, the default layout's own clock height, which
        // forces the builder to move it away instead of obeying the stored place.
        in.extras.messageY = c.y;
        const DsmScene scene = buildDsmScene(in, c.canvas);
        const DsmTextBlock* message = scene.text(DsmRole::message);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->lines, c.lines);
        // The line breaks chosen by the builder are stored in the text itself, so two lines mean
        // exactly one newline. A count that disagrees with the breaks would give the wrong box
        // height.
        EXPECT_EQ(message->text.count(QLatin1Char('\n')), c.lines - 1);
        if (c.points)
            EXPECT_NEAR(points(message->font), *c.points, 0.01);
        else
            EXPECT_LT(points(message->font), c.size.value_or(168));
        // Inside the side margins, on the surface, off the clock; measured in the font drawn.
        EXPECT_TRUE(QRectF(36, 0, c.canvas.width() - 72, c.canvas.height()).contains(message->box));
        EXPECT_FALSE(message->box.intersects(scene.text(DsmRole::clock)->box));
        // Each line is measured again in the font the block carries. This catches a box computed
        // with the font before shrinking; the half unit allows for rounding in the metrics.
        const QFontMetricsF drawn(message->font);
        for (const QString& line : message->text.split(QLatin1Char('\n')))
            EXPECT_LE(drawn.horizontalAdvance(line), message->box.width() + 0.5);
    }
}

// Both effects act only in the pulse phase and are independent: the plain flash dims to 0.35, the
// red flash changes the colour, and together they give a dimmed red. Out of the pulse the message
// is opaque white whatever the flags say.
TEST_F(Scene, FlashPhasesDimAndRedden) {
    struct Case {
        bool flash, red, pulse;
        QColor rgb;
        double alpha;
    };
    const QColor white(Qt::white), flashRed(255, 59, 48);
    const Case cases[] = {
        {false, false, true, white, 1},   {true, false, false, white, 1}, {true, false, true, white, 0.35},
        {false, true, true, flashRed, 1}, {false, true, false, white, 1}, {true, true, true, flashRed, 0.35},
        {true, true, false, white, 1},
    };
    for (const auto& c : cases) {
        DsmSceneInput in = stageWithClock();
        in.live.stageMessage = QStringLiteral("Hold");
        in.live.messageFlash = c.flash;
        in.live.messageFlashRed = c.red;
        in.messagePulse = c.pulse;
        // Copied out of the block, so that the two checks below do not depend on how long the
        // scene lives.
        const QColor color = build(in).text(DsmRole::message)->color;
        // QColor::rgb() leaves the alpha out and reports it as opaque, so the hue can be compared
        // exactly. The alpha is checked apart with a tolerance, because QColor stores it in steps
        // and 0.35 does not come back as the same double.
        EXPECT_EQ(color.rgb(), c.rgb.rgb()) << c.flash << c.red << c.pulse;
        EXPECT_NEAR(color.alphaF(), c.alpha, 0.01) << c.flash << c.red << c.pulse;
    }
}

// The placeholder test is on the whole trimmed title without regard to case: "UNTITLED " hides,
// while "Untitled Song" is a real title and shows. A lone dash counts as empty.
TEST_F(Scene, StandbyTitleHidesWhenEmptyDashOrUntitled) {
    for (const char* title : {"", "   ", " — ", "untitled", "UNTITLED ", "—"}) {
        DsmSceneInput in = stageWithClock();
        // The list holds a dash outside ASCII, so the bytes must be read as UTF-8. Read as Latin-1
        // they would become other characters and the title would not be recognised as a dash.
        in.standbyTitle = QString::fromUtf8(title);
        EXPECT_FALSE(build(in).text(DsmRole::standbyTitle)) << title;
    }
    DsmSceneInput in = stageWithClock();
    in.standbyTitle = QStringLiteral("  Untitled Song ");
    EXPECT_EQ(build(in).text(DsmRole::standbyTitle)->text, QStringLiteral("Untitled Song"));
    in.dsmShowStandbyTitle = false;
    EXPECT_FALSE(build(in).text(DsmRole::standbyTitle));
    // showNext with no next cue: the NOW label stays, the next block does not show.
    in = stageWithClock();
    in.extras.showNext = true;
    const DsmScene scene = build(in);
    EXPECT_TRUE(scene.text(DsmRole::nowLabel));
    EXPECT_FALSE(scene.text(DsmRole::nextTitle));
    // The label says NOW only while the title's cue plays; a cue standing by is said to stand by.
    EXPECT_EQ(scene.text(DsmRole::nowLabel)->text, QStringLiteral("STANDBY"));
    // Nothing else in the input changes between the two labels, so the wording depends on whether
    // the cue sounds and not on the layout or on showNext.
    in.standbySounding = true;
    EXPECT_EQ(build(in).text(DsmRole::nowLabel)->text, QStringLiteral("NOW"));
}

// Only the automatic light looks at the game clock: no light while the clock is disabled, amber
// when enabled but stopped, green when running. A chosen light ignores the clock both ways:
// standby and go show with it disabled, and off stays dark while it runs.
TEST_F(Scene, CueLightFollowsTheLightAndTheGameClock) {
    struct Case {
        DsmCueLight light;
        bool enabled, running;
        std::optional<QColor> expected;
    };
    const Case cases[] = {
        {DsmCueLight::automatic, false, false, {}},   {DsmCueLight::automatic, true, false, kAmber},
        {DsmCueLight::automatic, true, true, kGreen}, {DsmCueLight::standby, false, false, kAmber},
        {DsmCueLight::go, false, false, kGreen},      {DsmCueLight::off, true, true, {}},
    };
    for (const auto& c : cases) {
        DsmSceneInput in = stageWithClock();
        in.live.cueLight = c.light;
        in.gameClockEnabled = c.enabled;
        in.gameClockRunning = c.running;
        const DsmScene scene = build(in);
        const auto* light = scene.fill(DsmRole::cueLight);
        // Presence is compared in both directions, so a light that shows when none is expected
        // fails as well. It must be an ASSERT: with a light but no expected colour, the block
        // below would read an empty optional.
        ASSERT_EQ(bool(light), bool(c.expected)) << int(c.light) << c.enabled << c.running;
        if (light) {
            EXPECT_EQ(light->color, *c.expected);
            EXPECT_EQ(light->rect.size(), QSizeF(22, 22));
            EXPECT_DOUBLE_EQ(light->rect.right(), kSize.width() - 36) << "the light keeps the right edge";
        }
    }
}

// The header's right side is laid out from the right edge inwards: first the light, then a gap of
// 12, then the time of day. On a stage 1000 wide the light spans 942 to 964, so the time ends at
// 930.
TEST_F(Scene, HeaderKeepsTimeAndLightRightWithOrWithoutTheTitle) {
    DsmSceneInput in = stageWithClock();
    in.extras.showTimeOfDay = true;
    in.timeOfDayText = QStringLiteral("20:15:07");
    in.live.cueLight = DsmCueLight::go;
    DsmScene scene = build(in);
    ASSERT_TRUE(scene.text(DsmRole::stageTitle) && scene.text(DsmRole::timeOfDay));
    EXPECT_DOUBLE_EQ(scene.text(DsmRole::stageTitle)->box.left(), 36);
    EXPECT_EQ(scene.text(DsmRole::stageTitle)->text, QStringLiteral("DOWNSTAGE"));
    EXPECT_NEAR(scene.text(DsmRole::timeOfDay)->box.right(), scene.fill(DsmRole::cueLight)->rect.left() - 12, 1e-9);
    // A copy, since the scene is replaced below and a pointer into the old one would dangle.
    const QRectF time = scene.text(DsmRole::timeOfDay)->box;

    in.extras.showStageTitle = false;
    scene = build(in);
    EXPECT_FALSE(scene.text(DsmRole::stageTitle));
    // Exact equality is meant: the time must not shift when the title goes, as it would in a row
    // that spreads its remaining items.
    EXPECT_EQ(scene.text(DsmRole::timeOfDay)->box, time);
}

// The fill is the clock's seconds over the duration: 30 of 60 gives half the track, 464 of 928 on
// a stage 1000 wide. Its colour is the clock's own, here amber because it counts up.
TEST_F(Scene, ProgressBarShowsTheShareOfTheClockOnlyWithAClock) {
    DsmSceneInput in = stageWithClock(30);
    in.gameClockDurationSec = 60;
    in.gameClockDirection = GameClockDirection::countUp;
    in.extras.showProgress = true;
    DsmScene scene = build(in);
    ASSERT_TRUE(scene.fill(DsmRole::progressTrack) && scene.fill(DsmRole::progressFill));
    const QRectF track = scene.fill(DsmRole::progressTrack)->rect;
    EXPECT_DOUBLE_EQ(track.width(), kSize.width() - 72);
    EXPECT_DOUBLE_EQ(track.height(), 10);
    EXPECT_DOUBLE_EQ(scene.fill(DsmRole::progressFill)->rect.width(), track.width() / 2);
    EXPECT_EQ(scene.fill(DsmRole::progressFill)->color, kAmber);

    for (double duration : {0.0, -3.0, kNaN}) { // any time shown against no length is a full bar
        in.gameClockDurationSec = duration;
        EXPECT_DOUBLE_EQ(build(in).fill(DsmRole::progressFill)->rect.width(), track.width()) << duration;
    }
    in.gameClockDurationSec = 60;
    in.gameClockSeconds = 0; // never thinner than 2 %
    // At 0 of 60 the share is 0, but the bar is held at 2 % of the track so that it can still be
    // seen.
    EXPECT_DOUBLE_EQ(build(in).fill(DsmRole::progressFill)->rect.width(), track.width() * 0.02);

    // Both displays must be off before the bar goes, even though showProgress stays set: the bar
    // belongs to a visible clock.
    in.dsmShowCountdown = false;
    in.dsmShowGameClock = false;
    EXPECT_FALSE(build(in).fill(DsmRole::progressTrack));
}

// The footer is stacked from the bottom up: the custom line ends 22 above the edge, the notes 6
// above that line, the shot clock 10 above the notes. Each is placed against the top of the one
// below, so a wrapped line lifts what stands over it.
TEST_F(Scene, FooterShowsOnlyLinesWithTextStackedAboveTheBottomEdge) {
    DsmSceneInput in = stageWithClock();
    // Cleared explicitly so that the result does not hang on what the fixture's base input puts
    // there.
    in.notesLine = QString();
    in.dsmCustomText = QString();
    EXPECT_FALSE(build(in).text(DsmRole::notesLine));
    EXPECT_FALSE(build(in).text(DsmRole::bottomLine));

    in.notesLine = QStringLiteral("Quick change for Ana");
    in.dsmCustomText = QStringLiteral("House opens 19:30");
    in.shotClockEnabled = true;
    in.shotClockText = QStringLiteral("24");
    const DsmScene scene = build(in);
    const auto *notes = scene.text(DsmRole::notesLine), *bottom = scene.text(DsmRole::bottomLine),
               *shot = scene.text(DsmRole::shotClock);
    ASSERT_TRUE(notes && bottom && shot);
    EXPECT_DOUBLE_EQ(bottom->box.bottom(), kSize.height() - 22);
    EXPECT_NEAR(notes->box.bottom(), bottom->box.top() - 6, 1e-9);
    EXPECT_NEAR(shot->box.bottom(), notes->box.top() - 10, 1e-9);
    EXPECT_TRUE(notes->wraps && bottom->wraps);

    // A long line wraps to more lines instead of running off.
    in.dsmCustomText = QString(QStringLiteral("a long line of house notes ")).repeated(12);
    // More than twice the height of the single line measured before, so the text takes at least
    // three lines. The earlier scene is still alive here, which keeps the pointer to its bottom
    // line valid.
    EXPECT_GT(build(in).text(DsmRole::bottomLine)->box.height(), 2 * bottom->box.height());
}

// The input is filled with everything that could show through: message, progress bar, cue light
// and a white idle image. Blackout has to empty the scene itself, so that nothing remains for a
// painter to draw by mistake.
TEST_F(Scene, BlackoutPaintsEverythingBlack) {
    DsmSceneInput in = stageWithClock();
    in.live.stageMessage = QStringLiteral("Hold");
    in.live.blackout = true;
    in.extras.showProgress = true;
    in.live.cueLight = DsmCueLight::go;
    in.idleImage = QImage(40, 30, QImage::Format_RGB32);
    in.idleImage.fill(Qt::white);
    // Run with video too, because blackout must win over it: a video area left in the scene would
    // keep the picture on the stage.
    for (bool video : {false, true}) {
        in.live.videoActive = video;
        const DsmScene scene = build(in);
        EXPECT_TRUE(scene.blackout);
        EXPECT_TRUE(scene.texts.empty() && scene.fills.empty() && scene.idleImage.isNull() && !scene.videoArea);
        QImage image(480, 270, QImage::Format_RGB32);
        // A loud colour under the painting makes any pixel the painter leaves alone show up as a
        // failure. The image is 16:9 while the scene is 2:1, so bars beside the scene would be
        // noticed too.
        image.fill(Qt::magenta);
        QPainter p(&image);
        paintDsmScene(p, scene, QRectF(image.rect()));
        p.end();
        // Gathered into one flag so that a failure is reported once and not for each of the 129600
        // pixels.
        bool allBlack = true;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                allBlack = allBlack && image.pixel(x, y) == qRgb(0, 0, 0);
        EXPECT_TRUE(allBlack) << "video " << video;
    }
}

// A live view gives the whole canvas to the video and holds no texts, fills or idle image. A
// preview has no video area and shows the title instead, or "VIDEO" if the title is empty. The
// overlay flag follows the operator's setting in dsmOverlayOnVideo.
TEST_F(Scene, VideoReplacesTheCanvasLiveAndShowsItsTitleInPreview) {
    DsmSceneInput in = stageWithClock();
    in.live.videoActive = true;
    in.live.stageMessage = QStringLiteral("Hold");
    in.idleImage = QImage(4, 4, QImage::Format_RGB32);
    DsmScene scene = build(in);
    ASSERT_TRUE(scene.videoArea);
    EXPECT_EQ(*scene.videoArea, QRectF(QPointF(0, 0), kSize));
    EXPECT_TRUE(scene.texts.empty() && scene.fills.empty() && scene.idleImage.isNull());
    EXPECT_TRUE(scene.videoOverlay);

    in.preview = true;
    scene = build(in);
    EXPECT_FALSE(scene.videoArea);
    ASSERT_TRUE(scene.text(DsmRole::videoTitle));
    EXPECT_EQ(scene.text(DsmRole::videoTitle)->text, QStringLiteral("VIDEO"));
    in.live.videoTitle = QStringLiteral("Walk-in loop");
    in.dsmOverlayOnVideo = false;
    scene = build(in);
    EXPECT_EQ(scene.text(DsmRole::videoTitle)->text, QStringLiteral("Walk-in loop"));
    EXPECT_FALSE(scene.videoOverlay);
}

// Covering takes the larger of the two ratios: 1000 / 400 = 2.5 against 500 / 400 = 1.25. The
// square becomes 1000 × 1000 and is centred, so 250 is cut off above and below. Only the image's
// size matters here; its pixels are not read.
TEST_F(Scene, IdleImageCoversTheSurfaceKeepingItsAspect) {
    DsmSceneInput in = stageWithClock();
    in.idleImage = QImage(400, 400, QImage::Format_RGB32);
    const DsmScene scene = build(in);
    EXPECT_EQ(scene.idleRect, QRectF(0, -250, 1000, 1000));
    EXPECT_DOUBLE_EQ(scene.idleOpacity, 0.38);
}

// The first half fixes the defaults, bold for clock and message and medium for the title. The
// second half shows that an unknown weight falls back to the block's own default, and that letter
// spacing is held to -2 to 24, so -5 becomes -2 and 30 becomes 24.
TEST_F(Scene, TypographyComesFromTheStoredTextsWithEachBlocksDefaults) {
    DsmSceneInput in = stageWithClock();
    in.live.stageMessage = QStringLiteral("Hold");
    DsmScene scene = build(in);
    EXPECT_EQ(scene.text(DsmRole::clock)->font.weight(), QFont::Bold);
    // Either answer will do: the font may ask for a fixed pitch, or the face that the system
    // resolves may have one. Digits of equal width keep the clock from jittering as it counts.
    EXPECT_TRUE(scene.text(DsmRole::clock)->font.fixedPitch() ||
                QFontInfo(scene.text(DsmRole::clock)->font).fixedPitch());
    EXPECT_EQ(scene.text(DsmRole::message)->font.weight(), QFont::Bold);
    EXPECT_EQ(scene.text(DsmRole::standbyTitle)->font.weight(), QFont::Medium);

    in.extras.clockWeight = "heavy";
    in.extras.messageWeight = "regular";
    in.extras.titleWeight = "no such weight";
    in.extras.clockTracking = -5;
    in.extras.messageTracking = 30;
    in.extras.titleTypeface = "rounded";
    scene = build(in);
    EXPECT_EQ(scene.text(DsmRole::clock)->font.weight(), QFont::ExtraBold);
    EXPECT_EQ(scene.text(DsmRole::message)->font.weight(), QFont::Normal);
    EXPECT_EQ(scene.text(DsmRole::standbyTitle)->font.weight(), QFont::Medium);
    EXPECT_DOUBLE_EQ(scene.text(DsmRole::clock)->font.letterSpacing(), -2);
    EXPECT_DOUBLE_EQ(scene.text(DsmRole::message)->font.letterSpacing(), 24);
    // The rounded face falls back to an installed sans face: it still draws.
    EXPECT_FALSE(QFontInfo(scene.text(DsmRole::standbyTitle)->font).family().isEmpty());
    EXPECT_GT(scene.text(DsmRole::standbyTitle)->box.width(), 0);
}

// Each bad number is put into all the numeric settings at once, so a single scene shows whether
// any of them leaks through. The required blocks must still be there, with finite geometry, and
// the painter must get through the result.
TEST_F(Scene, HostileStoredValuesGiveASaneScene) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {1e300, kNaN, -5.0, 0.0, inf, -inf}) {
        DsmSceneInput in = stageWithClock();
        in.live.stageMessage = QStringLiteral("Hold");
        in.extras.showNext = true;
        in.nextTitle = QStringLiteral("Finale");
        in.extras.showProgress = true;
        auto& x = in.extras;
        x.messageSize = x.titleSize = x.clockPoints = bad;
        x.messageTracking = x.titleTracking = x.clockTracking = x.blockSpacing = bad;
        x.messageX = x.titleX = x.clockX = x.messageY = x.titleY = x.clockY = x.nextY = bad;
        x.wrapYellowSec = x.wrapRedSec = bad;
        in.gameClockSeconds = bad;
        in.gameClockDurationSec = bad;
        const DsmScene scene = build(in);
        SCOPED_TRACE(bad);
        ASSERT_TRUE(scene.text(DsmRole::message) && scene.text(DsmRole::clock) && scene.text(DsmRole::standbyTitle));
        for (const auto& t : scene.texts) {
            const double size = points(t.font);
            // The upper bound matters as much as finiteness: 1e300 is a finite size, but no font
            // could be laid out with it.
            EXPECT_TRUE(std::isfinite(size) && size > 0 && size <= kDsmLargestTextSize) << int(t.role) << " " << size;
            EXPECT_TRUE(std::isfinite(t.font.letterSpacing()) && t.font.letterSpacing() >= -2 &&
                        t.font.letterSpacing() <= 24);
            EXPECT_TRUE(std::isfinite(t.centre.x()) && std::isfinite(t.centre.y()));
            EXPECT_TRUE(std::isfinite(t.box.width()) && std::isfinite(t.box.height()));
        }
        for (const auto& f : scene.fills)
            EXPECT_TRUE(std::isfinite(f.rect.width()) && f.rect.width() >= 0 && f.rect.width() <= kSize.width());
        // Only these two are held to the clamped range; titles are checked for finite positions
        // alone.
        for (DsmRole role : {DsmRole::message, DsmRole::clock}) {
            const QPointF at = fractionOf(*scene.text(role), kSize);
            EXPECT_TRUE(at.x() >= 0.06 && at.x() <= 0.94 && at.y() >= 0.06 && at.y() <= 0.94) << int(role);
        }
        // Sizes that are not drawable count as unset: the built-in sizes.
        if (!(bad > 0) || !std::isfinite(bad)) {
            // An upper limit and not an exact size, because a message at the built-in 168 may
            // still be shrunk to fit.
            EXPECT_LE(points(scene.text(DsmRole::message)->font), 168 + 0.01);
            EXPECT_NEAR(points(scene.text(DsmRole::clock)->font), 112, 0.01);
            EXPECT_NEAR(points(scene.text(DsmRole::standbyTitle)->font), 56, 0.01);
        }
        QImage image(320, 180, QImage::Format_RGB32);
        QPainter p(&image);
        // No pixel is looked at afterwards; the point is that drawing such a scene ends without a
        // crash or a hang.
        paintDsmScene(p, scene, QRectF(image.rect()));
    }
}

TEST_F(Scene, PainterScalesTheSceneIntoAnyTarget) {
    DsmSceneInput in = stageWithClock();
    in.live.cueLight = DsmCueLight::go;
    const DsmScene scene = build(in);
    // The cue light at full size and at 0.7 lands at the same share of the picture.
    for (double scale : {1.0, 0.7}) {
        QImage image(QSize(int(kSize.width() * scale), int(kSize.height() * scale)), QImage::Format_RGB32);
        QPainter p(&image);
        paintDsmScene(p, scene, QRectF(image.rect()));
        p.end();
        // The scene's coordinates times the scale give the pixel in the smaller picture. The
        // centre of the light is far enough from its antialiased rim for the colour to be compared
        // exactly.
        const QPointF c = scene.fill(DsmRole::cueLight)->rect.center() * scale;
        EXPECT_EQ(QColor(image.pixel(c.toPoint())), kGreen) << scale;
    }
}

// Where a block's glyphs land when the scene is drawn into a surface of `shown` pixels: each block painted
// alone over black.
QRect drawnBounds(const DsmScene& scene, const DsmTextBlock& block, QSize shown) {
    DsmScene alone;
    // The painter maps the scene's size onto the target, so without the same size the lone block
    // would be drawn at another scale and place than in the full scene.
    alone.size = scene.size;
    alone.texts = {block};
    QImage image(shown, QImage::Format_RGB32);
    QPainter p(&image);
    paintDsmScene(p, alone, QRectF(image.rect()));
    // The painter must be finished before the pixels are read below.
    p.end();
    QRect r;
    for (int y = 0; y < image.height(); ++y) {
        // Read by scan line, since this runs for each text of each case on each surface and
        // pixel() would be slow on the larger images. In RGB32 a pixel is one QRgb whose top byte
        // is not colour, so the mask drops it before the test against black.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xffffff) != 0) r |= QRect(x, y, 1, 1);
    }
    return r;
}

// Texts too long for their places, on surfaces of every shape: each is drawn smaller (or wrapped) so that no
// glyph leaves the surface or lies on another text, and the message sits where a short one does.
TEST_F(Scene, EveryTextFitsItsPlaceAtEverySize) {
    const QString take = QStringLiteral("System-Capture-20261224-205855");
    const QString sixty = QStringLiteral("Doors close in five minutes: please take your seats, thanks!");
    struct Case {
        const char* name;
        // Changes a fresh base input in place, so each case states only what differs and nothing
        // carries over from one surface to the next. The texts above are captured by reference and
        // outlive the cases.
        std::function<void(DsmSceneInput&)> dress;
    };
    const Case cases[] = {
        {"take name as standby and next", [&](DsmSceneInput& in) {
             in.standbyTitle = in.nextTitle = take;
             in.extras.showNext = true;
         }},
        {"take name in the next-cue layout", [&](DsmSceneInput& in) {
             in.dsmTemplate = "nextcue";
             in.standbyTitle = in.nextTitle = take + take;
             in.extras.titleSize = 220;
         }},
        {"long stage title beside time and light", [&](DsmSceneInput& in) {
             in.dsmTitle = QStringLiteral("MAIN STAGE LEFT · PRODUCTION MANAGER CONSOLE FEED FOR THE TOURING COMPANY");
             in.extras.showTimeOfDay = true;
             in.timeOfDayText = QStringLiteral("20:58:55");
             in.live.cueLight = DsmCueLight::go;
         }},
        {"sixty-character message", [&](DsmSceneInput& in) { in.live.stageMessage = sixty; }},
        {"long message, one word", [&](DsmSceneInput& in) { in.live.stageMessage = take + take + take; }},
        {"long footer lines", [&](DsmSceneInput& in) {
             in.notesLine = take + take + take + take;
             in.dsmCustomText = sixty + QStringLiteral(" ") + sixty;
         }},
        {"huge clock off to the side", [&](DsmSceneInput& in) {
             in.countdownText = QStringLiteral("-1:23:45.6");
             in.extras.clockPoints = 600;
             in.extras.clockX = 0.06;
             in.shotClockEnabled = true;
             in.shotClockText = QStringLiteral("24.0");
         }},
        {"video bar with a long title", [&](DsmSceneInput& in) {
             in.live.videoActive = true;
             in.live.videoTitle = take + take + take;
             in.dsmTitle = take + take + take;
             in.live.cueLight = DsmCueLight::go;
         }},
    };
    const QSize surfaces[] = {{640, 400}, {1280, 800}, {1920, 1080}, {640, 1000}, {2200, 400}};
    // Each case runs on each surface, including a tall one and a very flat one, because a text may
    // be limited by the width on one and by the height on another.
    for (const Case& c : cases)
        for (const QSize shown : surfaces) {
            SCOPED_TRACE(QStringLiteral("%1 at %2×%3").arg(c.name).arg(shown.width()).arg(shown.height()).toStdString());
            DsmSceneInput in = stageWithClock();
            c.dress(in);
            // The canvas is in the scene's own units: dividing the pixels by the fitted scale
            // makes the drawing below fill the surface exactly, with the same scale across and
            // down.
            const QSizeF canvas = QSizeF(shown) / dsmFittedScale(QSizeF(shown));
            const DsmScene scene = buildDsmScene(in, canvas);
            QImage whole(shown, QImage::Format_RGB32);
            QPainter painter(&whole);
            paintDsmScene(painter, scene, QRectF(whole.rect()));
            painter.end();
            QDir().mkpath(QV_VIEW_IMAGE_DIR);
            // Written for looking at by eye; the result of the save is not checked, so a folder
            // that cannot be written does not fail the test. Spaces in the case name become
            // underscores.
            whole.save(QStringLiteral(QV_VIEW_IMAGE_DIR "/dsm_fit_%1_%2x%3.png")
                           .arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')))
                           .arg(shown.width())
                           .arg(shown.height()));
            std::vector<std::pair<QString, QRect>> drawn;
            // The texts that lie over a video are in a list of their own and obey the same rules.
            // Both lists feed one record, so an overlay text is also checked against the ordinary
            // ones.
            for (const auto* list : {&scene.texts, &scene.overlayTexts})
                for (const DsmTextBlock& t : *list) {
                    const QRect r = drawnBounds(scene, t, shown);
                    if (r.isNull()) continue;
                    // The allowed area is one pixel smaller on each side, 638 × 398 inside 640 ×
                    // 400. A glyph cut off by the edge leaves ink in the outermost pixels, and
                    // this is how the cut is noticed.
                    EXPECT_TRUE(QRect(QPoint(1, 1), shown - QSize(2, 2)).contains(r))
                        << t.text.toStdString() << " drawn at " << r.x() << "," << r.y() << " " << r.width() << "×"
                        << r.height();
                    // Only the texts drawn earlier are in the list, so each pair is compared once
                    // and no text with itself. Whole bounding rectangles are compared, which is
                    // stricter than asking whether glyphs overlap.
                    for (const auto& [other, at] : drawn)
                        EXPECT_FALSE(at.intersects(r)) << t.text.toStdString() << " lies on " << other.toStdString();
                    drawn.emplace_back(t.text, r);
                }
        }

    // A long message keeps the short one's place: above the clock, where its centre is chosen.
    for (const QSize shown : surfaces) {
        SCOPED_TRACE(shown.width());
        const QSizeF canvas = QSizeF(shown) / dsmFittedScale(QSizeF(shown));
        DsmSceneInput in = stageWithClock();
        in.live.stageMessage = QStringLiteral("Hold");
        // The short message serves as the reference, built afresh per surface because its side of
        // the clock may depend on the surface's shape.
        const double shortY = buildDsmScene(in, canvas).text(DsmRole::message)->box.center().y();
        const double clockY = buildDsmScene(in, canvas).text(DsmRole::clock)->box.center().y();
        for (const QString& longer : {sixty, sixty + QStringLiteral(" ") + sixty}) {
            in.live.stageMessage = longer;
            const DsmScene scene = buildDsmScene(in, canvas);
            // Compares which side of the clock the message is on, not the exact height: a longer
            // text has another box, but it must not jump to the other side.
            EXPECT_EQ(scene.text(DsmRole::message)->box.center().y() < scene.text(DsmRole::clock)->box.center().y(),
                      shortY < clockY)
                << longer.size() << " characters";
        }
    }
}

// The large numerals drawn from glyph pictures look as they do filled as outlines: a frame of several sizes
// of clock (and the titles and message beside it) drawn both ways differs only by antialiasing at glyph
// edges (a glyph sits within a pixel of its place), and a second frame of the same digits makes no new
// pictures.
TEST_F(Scene, GlyphPicturesDrawTheSameFrameAsOutlines) {
    DsmSceneInput in = stageWithClock();
    in.countdownText = QStringLiteral("-1:23:45.6");
    in.standbyTitle = QStringLiteral("System-Capture-20261224-205855");
    in.live.stageMessage = QStringLiteral("Places, please");
    in.live.cueLight = DsmCueLight::go;
    in.shotClockEnabled = true;
    in.shotClockText = QStringLiteral("24.0");
    struct Shown {
        QSize size;
        std::optional<double> clockPoints;
    };
    // The sizes vary the digits on screen in both directions: the layout's own size, a large clock
    // on a small surface and a small clock on a 4K one.
    for (const Shown shown : {Shown{{1920, 1080}, std::nullopt}, Shown{{1280, 800}, 300}, Shown{{3840, 2160}, 90}}) {
        SCOPED_TRACE(shown.size.width());
        in.extras.clockPoints = shown.clockPoints;
        const DsmScene scene = buildDsmScene(in, QSizeF(shown.size) / dsmFittedScale(QSizeF(shown.size)));
        // The switch is global, not part of the scene, so it is set for each frame just before
        // painting. The same scene is used throughout, which leaves the way of drawing as the only
        // difference.
        const auto frame = [&](bool cached) {
            setLineGlyphCacheEnabled(cached);
            QImage image(shown.size, QImage::Format_RGB32);
            QPainter p(&image);
            paintDsmScene(p, scene, QRectF(image.rect()));
            return image;
        };
        // The outlines come first, with the cache off; the second frame then fills it. The count
        // below is taken after both, so it includes the pictures made for this size.
        const QImage outlines = frame(false), pictures = frame(true);
        const std::size_t made = lineGlyphCacheSize();
        EXPECT_GT(made, 0u) << "the clock is drawn from pictures";
        // Two cached frames must agree exactly: pictures taken from the cache have to give what
        // the frame that made them gave. The looser comparison below is only for pictures against
        // outlines.
        EXPECT_EQ(frame(true), pictures);
        EXPECT_EQ(lineGlyphCacheSize(), made) << "the same digits again make no new pictures";

        // Each pixel of one frame within the range of the other's 3 × 3 neighbourhood (with a little slack):
        // a glyph moved by less than a pixel passes, a wrong, missing or misplaced glyph does not.
        const auto outside = [](const QImage& a, const QImage& b) {
            std::size_t n = 0;
            // The outermost row and column on each side are left out, so that the 3 × 3
            // neighbourhood stays inside the image.
            for (int y = 1; y + 1 < a.height(); ++y)
                for (int x = 1; x + 1 < a.width(); ++x)
                    for (const int shift : {16, 8, 0}) {
                        int lo = 255, hi = 0;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const int v = int(b.pixel(x + dx, y + dy) >> shift) & 0xff;
                                lo = std::min(lo, v);
                                hi = std::max(hi, v);
                            }
                        const int v = int(a.pixel(x, y) >> shift) & 0xff;
                        n += v < lo - 32 || v > hi + 32;
                    }
            return n;
        };
        // Both directions are needed. A missing thin stroke leaves black pixels that also occur
        // near the stroke in the other frame, so this check may pass it; the reverse check then
        // finds the bright pixels with nothing like them nearby.
        EXPECT_EQ(outside(pictures, outlines), 0u);
        EXPECT_EQ(outside(outlines, pictures), 0u);
    }
    // The switch outlives this test, so it is put back on for those that follow. The checks above
    // are EXPECTs, which do not leave the function, so a failure still reaches this line.
    setLineGlyphCacheEnabled(true);
}

// Texts put back over the same pixels make the frame they make drawn afresh, to the last bit: the clock,
// titles, a wrapped note and the message, drawn on an unchanged frame again and again.
TEST_F(Scene, KeptTextsDrawTheSameFrameAsTextsDrawnAfresh) {
    DsmSceneInput in = stageWithClock();
    in.standbyTitle = QStringLiteral("System-Capture-20261224-205855");
    in.notesLine = QStringLiteral("Fly cue with the storm, then hold for the house lights to settle fully");
    in.live.stageMessage = QStringLiteral("Places, please");
    in.live.cueLight = DsmCueLight::go;
    const QSize size(1920, 1080);
    const DsmScene scene = buildDsmScene(in, QSizeF(size) / dsmFittedScale(QSizeF(size)));
    // As with the glyph pictures, the switch is global and the scene stays the same, so a
    // difference between frames can only come from putting kept texts back.
    const auto frame = [&](bool kept) {
        setKeptTextEnabled(kept);
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        paintDsmScene(p, scene, QRectF(image.rect()));
        return image;
    };
    const QImage afresh = frame(false);
    // A text is kept from its second drawing on, within a share of each frame's time: the frames until
    // nothing new is kept.
    std::size_t kept = keptTextCount();
    // The limit of 100 frames ends the loop should the count never settle. Each frame on the way
    // is compared too, since some mix texts put back with texts drawn afresh.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(frame(true) == afresh) << "frame " << i;
        // The first frame is exempt: nothing is kept until a text's second drawing, so an
        // unchanged count there would end the loop before it had begun.
        if (i > 0 && keptTextCount() == kept) break;
        kept = keptTextCount();
    }
    // Taken right before the last frame, so a rise can only come from that frame. Equal pixels
    // alone would not prove reuse, as drawing all texts afresh gives the same picture.
    const std::size_t reuses = keptTextReuses();
    const QImage again = frame(true);
    setKeptTextEnabled(true);
    EXPECT_GT(kept, 0u);
    EXPECT_GT(keptTextReuses(), reuses);
    EXPECT_EQ(keptTextCount(), kept) << "the same texts again keep nothing new";
    EXPECT_TRUE(again == afresh);
}

// The minute and second are single digits on purpose, so the text must pad them to 04 and 09. The
// hour is not checked by itself, because a locale may write 21 or 9 with a day half.
TEST(DsmTimeOfDay, LongTimeWithoutTheZone) {
    const QTime t(21, 4, 9);
    for (const char* name : {"en_US", "de_DE", "fr_FR", "ja_JP", "C"}) {
        const QLocale locale(QString::fromLatin1(name));
        const QString text = dsmTimeOfDayText(t, locale);
        QString format = locale.timeFormat(QLocale::LongFormat);
        // In Qt's time formats the letter t stands for the time zone. Taking it out can leave a
        // double or trailing space, which simplified() and trimmed() clear away.
        format.remove(QLatin1Char('t'));
        EXPECT_EQ(text, locale.toString(t, format.simplified()).trimmed()) << name;
        EXPECT_TRUE(text.contains(QStringLiteral("04")) && text.contains(QStringLiteral("09")))
            << name << " " << text.toStdString();
    }
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, and -0.4 gives "0" without a sign. Values
// beyond the 64-bit integer range stop at its ends, as converting them directly is undefined in
// C++. The case just under 2^63 is the largest double below it, 2^63 - 1024, and must come out
// exactly and not saturated. NaN has no number to show and gives a dash.
TEST(DsmValueText, RoundsHalfAwayFromZeroAndSaturates) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, std::string> cases[] = {
        {168, "168"},
        {2.5, "3"},
        {-2.5, "-3"},
        {0.49, "0"},
        {-0.4, "0"},
        {120.0, "120"},
        {9.2233720368547748e18, "9223372036854774784"},
        {1e300, "9223372036854775807"},
        {inf, "9223372036854775807"},
        {-1e300, "-9223372036854775808"},
        {-inf, "-9223372036854775808"},
        {std::numeric_limits<double>::quiet_NaN(), "—"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(dsmValueText(value), text) << value;
}

} // namespace
} // namespace qv::test
