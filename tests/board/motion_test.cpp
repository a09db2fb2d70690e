// The board's animations with the motion switch on, frame by frame: the page change slides the new grid
// in over a picture of the old one; the hero's title cross-fades; the dock's "Unsaved" badge fades and
// scales; the inspector's content cross-fades on a new selection and on rename; mode pills glide to their
// new places. Each starts where it should, passes its curve's middle, ends in place and, changed
// mid-way, goes on from what is on screen. With the switch off every one of them lands at once.
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "BoardTestSupport.h"
#include "board/BoardParts.h"
#include "board/grid/PadGridView.h"
#include "board/inspector/RightInspector.h"
#include "board/modes/ModeStrip.h"
#include "board/stage/CenterStage.h"
#include "board/stage/StageHero.h"
#include "model/BoardTheme.h"
#include "shell/MotionTestSupport.h"
#include "shell/ShellRoot.h"
#include "shell/dock/TransportDock.h"
#include "shell/theme/PageTransition.h"
#include "shell/theme/PresenceBadge.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/ReflowVeil.h"
#include "shell/theme/RevealVeil.h"
#include "shell/top/TopChromeBar.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"
#include "support/BoardViews.h"

namespace qv {
namespace {

// Drives the board's real widgets through store changes and reads each animation at fixed points
// of its duration instead of waiting for it. A test turns the motion switch on, makes a store
// change, finds the transition, label or veil that change started, and holds it at 0, 0.5 or 1.
// Views with one motion value go through test::holdAt; the pad grid, where several animations may
// run together, goes through holdRunning. The switch must be set before the change it is to
// affect. Finished veils go by deferred deletion, so those events are sent before veils are
// counted.
struct BoardMotionTest : test::BoardFixture {
    // The factory captures the fixture, so a stage that holds it must not outlive the test. The
    // stage passes itself or a child of its own as the parent of the grid it gets.
    CenterStage::GridFactory realGrid() {
        return [this](QWidget* parent) { return test::padGrid(store(), parent); };
    }
    /// The cross-fade veil lying over `target`'s parent, if any.
    static RevealVeil* veilIn(QWidget* parent) { return parent->findChild<RevealVeil*>(); }
    /// Holds every running animation of `owner` at `share` of its duration.
    static void holdRunning(QObject& owner, double share) {
        // findChildren searches the whole tree below the owner, so animations held by nested
        // objects are caught too. Only animations that have already started are touched: the
        // change under test has to reach the owner first.
        for (auto* a : owner.findChildren<QVariantAnimation*>()) {
            if (a->state() == QAbstractAnimation::Stopped) continue; // one that was replaced
            // Paused before it is moved, so that the animation timer cannot carry it on between
            // this call and the test's next reading.
            a->pause();
            // Animation time is in whole milliseconds: half of 125 ms is 62.5, which lround makes
            // 63. The cast and the rounding keep the error under one millisecond.
            a->setCurrentTime(int(std::lround(share * a->duration())));
        }
    }
};

TEST_F(BoardMotionTest, ThePageSlidesInOverTheOldOneAndAChangeMidWayLeavesFromWhatIsOnScreen) {
    const test::MotionOn on;
    // The test walks from page 0 to 1 and, while that slide is held, on to 2, so fewer than three
    // pages could not show the change mid-way.
    ASSERT_GE(store().document().show().groups[0].pages.size(), 3u);
    store().editing().selectPage(0);
    CenterStage stage(store().view(), store().document(), store().playback(), store().clocks(), store().shell(),
                      store().media(), store(), realGrid());
    stage.resize(1100, 760);
    stage.show();
    // Watched, not compared by address: the new grid may be made where the old one was.
    const QPointer<QWidget> first = stage.grid();

    // The grid is fetched after the page change, since the stage replaces the widget. The null
    // QPointer then shows that the old grid is already destroyed when selectPage returns, so what
    // slides out can only be a picture of it.
    store().editing().selectPage(1);
    QWidget* grid = stage.grid();
    ASSERT_TRUE(first.isNull()) << "a new grid for the new page";
    PageTransition* t = PageTransition::on(grid);
    ASSERT_NE(t, nullptr);
    // The picture is measured in device-independent units: on a display with a pixel ratio of 2,
    // an image 2000 pixels wide matches a grid 1000 units wide.
    EXPECT_EQ(t->outgoing().deviceIndependentSize(), QSizeF(grid->size()));

    const double w = grid->width();
    // Share 1 is left out because the transition removes itself there; the end is checked further
    // down, on the second slide. The last pass leaves the motion held at 0.5, which the pictures
    // below rely on.
    const struct { double share; } frames[] = {{0}, {0.5}};
    for (const auto& f : frames) {
        const double v = test::holdAt(t->motion(), f.share);
        EXPECT_NEAR(v, test::along(QVMotion::fade(), 0, 1, f.share), 1e-9);
        // Both layers follow from the one eased value v. With v = 0.5 and a grid 800 wide, the new
        // page stands 400 to the right at scale 0.9925 and opacity 0.5, while the old one has
        // scale 0.995 and opacity 0.5. At v = 0 the new page is a full width away and invisible.
        const auto in = PageTransition::entering(v, w);
        const auto out = PageTransition::leaving(v);
        EXPECT_NEAR(in.offsetX, (1 - v) * w, 1e-9) << "enters from the trailing edge";
        EXPECT_NEAR(in.scale, 0.985 + 0.015 * v, 1e-9);
        EXPECT_NEAR(in.opacity, v, 1e-9);
        EXPECT_NEAR(out.scale, 1 - 0.01 * v, 1e-9);
        EXPECT_NEAR(out.opacity, 1 - v, 1e-9);
    }
    // Mid-way: the right half shows the new page coming in, the left half the old page fading.
    const QImage mid = test::savePng(stage, "motion_page_slide_mid");
    // Grabbed before the next page change, because that change destroys this grid and the half-way
    // frame with it.
    const QImage midGrid = grid->grab().toImage();

    // Another page now: the leaving picture is exactly the frame on screen.
    store().editing().selectPage(2);
    // The transition is looked up again because it belongs to a grid, and the stage now has
    // another one.
    PageTransition* next = PageTransition::on(stage.grid());
    ASSERT_NE(next, nullptr);
    // QImage's comparison also takes in the pixel format, so both sides are brought to ARGB32
    // first. The match is exact, with no tolerance: the half-way frame itself has to become the
    // outgoing picture.
    EXPECT_EQ(next->outgoing().toImage().convertToFormat(QImage::Format_ARGB32),
              midGrid.convertToFormat(QImage::Format_ARGB32));
    EXPECT_DOUBLE_EQ(test::holdAt(next->motion(), 0), 0);
    // Reaching the end takes the transition off the grid at once; no deferred deletion has to be
    // sent before on() gives null.
    test::holdAt(next->motion(), 1);
    EXPECT_EQ(PageTransition::on(stage.grid()), nullptr) << "gone at the end";
    test::savePng(stage, "motion_page_slide_end");
    (void)mid;
}

TEST_F(BoardMotionTest, OtherPadsDimAlongThePressCurveWhenAMoveStartsAndBrightenFromWhereTheyAre) {
    const test::MotionOn on;
    PadGridView grid(store().playback(), store().document(), store().shell(), store().view(), store().media(),
                     store().editing(), store().stacks(), store());
    grid.resize(1000, 600);
    grid.show();
    grid.refresh();
    const auto pads = padsWithAudio();
    const int source = grid.indexOf(pads[0].id), other = grid.indexOf(pads[1].id);
    ASSERT_GE(source, 0);
    ASSERT_GE(other, 0);
    // Every running animation in the grid is held at the same share, so the source and the other
    // pads are read at one moment of the move.
    const auto holdAll = [&](double share) { holdRunning(grid, share); };
    store().playback().boardMove().beginBoardMoveMode(pads[0].id, false);
    // refresh() brings the store change into the grid before anything is held, as holdRunning
    // finds only animations that already run. The same pair of steps follows each later change.
    grid.refresh();
    // lookAt gives the opacity the pad is heading for, shownOpacityAt the one in the current
    // frame. Taking the target from the grid keeps the test free of a fixed dimming figure; it
    // must only be below 1 for the fade to be visible.
    const double dimmed = grid.lookAt(other).opacity;
    ASSERT_LT(dimmed, 1);
    holdAll(0);
    EXPECT_EQ(grid.shownOpacityAt(other), 1);
    EXPECT_EQ(grid.shownOpacityAt(source), 1) << "the source is never dimmed";
    holdAll(0.5);
    const double mid = grid.shownOpacityAt(other);
    EXPECT_NEAR(mid, test::along(QVMotion::press(), 1, dimmed, 0.5), 1e-6);
    test::savePng(grid, "motion_move_dim_mid");

    store().playback().boardMove().cancelBoardMoveMode(true);
    grid.refresh();
    holdAll(0);
    // The way back is a new animation whose share 0 has to equal the value read before the cancel.
    // Had it started from the full dimming, the pad would jump darker first.
    EXPECT_NEAR(grid.shownOpacityAt(other), mid, 1e-9) << "brightens from where it stood";
    holdAll(1);
    EXPECT_EQ(grid.shownOpacityAt(other), 1);

    // A search dims at once: only presses and moves ease.
    store().shell().setSearchText("zzzz-no-such-pad");
    // No animation is held after this refresh: the shown opacity has to equal the target straight
    // away, although the motion switch is on. The text is one that no pad should match, so the pad
    // is sure to dim.
    grid.refresh();
    EXPECT_LT(grid.shownOpacityAt(other), 1);
    EXPECT_EQ(grid.shownOpacityAt(other), grid.lookAt(other).opacity);
    store().shell().setSearchText("");
}

TEST_F(BoardMotionTest, AMoveSourcesOutlineBadgeAndShadowEaseWithItsScaleAndTurnBackFromWhereTheyAre) {
    // The grid is made and painted before the switch goes on. That gives a settled picture of the
    // tile to compare the animated frames with.
    PadGridView grid(store().playback(), store().document(), store().shell(), store().view(), store().media(),
                     store().editing(), store().stacks(), store());
    grid.resize(1000, 600);
    grid.show();
    grid.refresh();
    const auto pads = padsWithAudio();
    const int source = grid.indexOf(pads[0].id);
    ASSERT_GE(source, 0);
    const auto holdAll = [&](double share) { holdRunning(grid, share); };
    // The source tile with its outline, badge and shadow, compared within a rounding step.
    const QRect tile = grid.tileRect(source).toAlignedRect().adjusted(-12, -12, 12, 12);
    // Each call paints the grid afresh and cuts out the tile with 12 units added on every side, so
    // parts drawn outside the tile's own rectangle are compared as well.
    const auto shot = [&] { return grid.grab().toImage().copy(tile).convertToFormat(QImage::Format_ARGB32); };
    // Pictures of different size are never near. Otherwise each colour channel may differ by up to
    // 3 of 255: 100 against 103 passes, 100 against 104 fails, and one failing pixel decides.
    // Alpha is not compared.
    const auto near = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) > 3 || std::abs(qGreen(p) - qGreen(q)) > 3 ||
                    std::abs(qBlue(p) - qBlue(q)) > 3)
                    return false;
            }
        return true;
    };
    store().playback().boardMove().beginBoardMoveMode(pads[0].id, false);
    grid.refresh();
    EXPECT_EQ(grid.lookBlendAt(source), 1) << "switch off: the new look at once";
    store().playback().boardMove().cancelBoardMoveMode(true);
    grid.refresh();
    const QImage rest = shot(); // cards painted

    // The same move as above, now eased. The blend runs from 0, the look the tile is leaving, to
    // 1, the look it is taking on.
    const test::MotionOn on;
    store().playback().boardMove().beginBoardMoveMode(pads[0].id, false);
    grid.refresh();
    holdAll(0);
    EXPECT_EQ(grid.lookBlendAt(source), 0);
    EXPECT_TRUE(near(shot(), rest)) << "the first frame is the tile as it was";
    holdAll(0.5);
    const double mid = grid.lookBlendAt(source);
    EXPECT_NEAR(mid, test::along(QVMotion::press(), 0, 1, 0.5), 1e-6);
    test::savePng(grid, "motion_move_source_look_mid");
    holdAll(1);
    EXPECT_EQ(grid.lookBlendAt(source), 1);
    const QImage lifted = shot();
    test::savePng(grid, "motion_move_source_look_end");
    // Shows that the tolerance in near can tell the two looks apart; without this the equal
    // pictures elsewhere would prove nothing.
    EXPECT_FALSE(near(lifted, rest));

    // Dropped mid-way back: the blend starts again from the picture on screen, and lands on the rest look.
    store().playback().boardMove().cancelBoardMoveMode(true);
    grid.refresh();
    // The drop is held half-way and its picture kept, so that the next change starts from a frame
    // that is neither the rest look nor the lifted one.
    holdAll(0.5);
    const QImage between = shot();
    store().playback().boardMove().beginBoardMoveMode(pads[0].id, false);
    grid.refresh();
    holdAll(0);
    // The blend is 0 again although the tile is not at rest: 0 stands for the picture on screen
    // when the change came, here the half-way one, and not for a fixed look.
    EXPECT_EQ(grid.lookBlendAt(source), 0);
    EXPECT_TRUE(near(shot(), between)) << "no jump when it turns back";
    holdAll(1);
    EXPECT_TRUE(near(shot(), lifted));

    // A press eases the same way, alongside its scale.
    store().playback().boardMove().cancelBoardMoveMode(true);
    grid.refresh();
    // Ends the move's animations, so that the blend read below comes from the press alone.
    holdAll(1);
    // Taken for the paint it forces, which settles the tiles in their rest look before the press;
    // the picture itself is dropped.
    grid.grab();
    const int other = grid.indexOf(pads[1].id);
    // Only pressed, not released: the pressed look has to last while its animation is held. The
    // release at the end of the test completes the click.
    QTest::mousePress(&grid, Qt::LeftButton, {}, grid.tileRect(other).center().toPoint());
    grid.refresh();
    holdAll(0.5);
    EXPECT_NEAR(grid.lookBlendAt(other), test::along(QVMotion::press(), 0, 1, 0.5), 1e-6);
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, grid.tileRect(other).center().toPoint());
}

TEST_F(BoardMotionTest, APageChangeDuringADividerDragSwapsTheGridAtOnce) {
    const test::MotionOn on;
    store().editing().selectPage(0);
    CenterStage stage(store().view(), store().document(), store().playback(), store().clocks(), store().shell(),
                      store().media(), store(), realGrid());
    stage.resize(1100, 760);
    stage.show();
    // The drag flag is set before the page change, so no slide may start, even with motion on.
    store().view().setLayoutDragging(true);
    store().editing().selectPage(1);
    EXPECT_EQ(PageTransition::on(stage.grid()), nullptr);
    store().view().setLayoutDragging(false);
    // With the drag over, a change slides again. This gives the running transition that the next
    // drag has to end.
    store().editing().selectPage(2);
    ASSERT_NE(PageTransition::on(stage.grid()), nullptr);
    store().view().setLayoutDragging(true);
    EXPECT_EQ(PageTransition::on(stage.grid()), nullptr) << "a drag that starts mid-way ends the slide";
    store().view().setLayoutDragging(false);
}

TEST_F(BoardMotionTest, TheHeroTitleCrossFadesAndAChangeMidFadeKeepsWhatIsShown) {
    const test::MotionOn on;
    StageHero hero(store().playback(), store().clocks(), store().view(), store().document(), store().shell(),
                   store().media(), store());
    hero.resize(1100, 86);
    hero.show();
    FadeLabel* title = hero.titleLabel();
    const QString before = title->text();
    const auto pads = padsWithAudio();
    ASSERT_GE(pads.size(), 2u);
    // Firing the pad changes what is playing, and the title follows from the store; the test does
    // not set it here.
    fireUntilSounding(pads[0]);
    const QString now = title->text();
    ASSERT_NE(now, before);
    // Layers run from the oldest title to the newest, so the last one is the title coming in and
    // those before it are leaving.
    auto layers = title->layers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].text, before);
    EXPECT_EQ(layers[1].text, now);
    EXPECT_DOUBLE_EQ(test::holdAt(title->motion(), 0), 0);
    EXPECT_DOUBLE_EQ(title->layers()[0].opacity, 1) << "the old title starts in full";
    const double v = test::holdAt(title->motion(), 0.5);
    EXPECT_NEAR(v, test::along(QVMotion::fade(), 0, 1, 0.5), 1e-9);
    // Read again after the hold, because the local list still has the opacities of the earlier
    // frame.
    layers = title->layers();
    EXPECT_NEAR(layers[0].opacity, 1 - v, 1e-9);
    EXPECT_NEAR(layers[1].opacity, v, 1e-9);
    test::savePng(hero, "motion_hero_title_mid");

    // A third title mid-fade: both titles on screen leave from the opacity they have.
    title->fadeTo("Third");
    // Read with nothing held in between, so this is the very start of the new fade. Had v been
    // 0.7, the three layers would stand at 0.3, 0.7 and 0. Dropping the first title here would
    // make it vanish in one frame.
    layers = title->layers();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_NEAR(layers[0].opacity, 1 - v, 1e-9);
    EXPECT_NEAR(layers[1].opacity, v, 1e-9);
    EXPECT_EQ(layers[2].opacity, 0);
    // At the end the faded layers are removed, not merely left at opacity 0, so repeated changes
    // do not pile up.
    test::holdAt(title->motion(), 1);
    layers = title->layers();
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].text, "Third");
    EXPECT_EQ(layers[0].opacity, 1);
}

TEST_F(BoardMotionTest, TheUnsavedBadgeFadesAndScalesInAndTurnsBackMidWay) {
    const test::MotionOn on;
    // The document has to be clean before the dock is built, so that the badge starts hidden and
    // the next change makes it appear.
    store().document().setIsDirty(false);
    TransportDock dock(store().playback(), store().stacks(), store().view(), store().shell(), store().document(),
                       store().patch(), store());
    dock.resize(1440, dock.sizeHint().height());
    dock.show();
    PresenceBadge* badge = dock.unsavedBadge();
    ASSERT_FALSE(badge->isVisible());
    store().document().setIsDirty(true);
    // The badge counts as visible from the first frame, while its presence is still 0; otherwise
    // none of the fade could be seen.
    ASSERT_TRUE(badge->isVisible());
    MotionValue* m = badge->presence()->motion();
    EXPECT_DOUBLE_EQ(test::holdAt(m, 0), 0);
    const double mid = test::holdAt(m, 0.5);
    EXPECT_NEAR(mid, test::along(QVMotion::micro(), 0, 1, 0.5), 1e-9);
    test::savePng(dock, "motion_unsaved_badge_mid");
    store().document().setIsDirty(false);
    // Nothing is held after the change: the same motion value has to stand where it was, now
    // heading for 0.
    EXPECT_DOUBLE_EQ(m->value(), mid);
    EXPECT_TRUE(badge->isVisible());
    // The share belongs to the animation now running. Share 1 is therefore the end of the way out,
    // and only there is the badge hidden.
    test::holdAt(m, 1);
    EXPECT_FALSE(badge->isVisible());
}

TEST_F(BoardMotionTest, TheInspectorCrossFadesToANewSelectionAndToItsRenameFields) {
    const test::MotionOn on;
    const auto pads = padsWithAudio();
    ASSERT_GE(pads.size(), 3u);
    store().playback().setSelectedButtonId(pads[0].id);
    RightInspector inspector(store().playback(), store().document(), store().editing(), store().media(),
                             store().shell(), store().view(), store());
    inspector.resize(300, 800);
    inspector.show();

    // The cases run in this order on one inspector: it starts on the first pad, moves to the
    // second, then opens the rename fields for it. Each names the curve whose duration and shape
    // its veil has to follow.
    const struct {
        const char* name;
        std::function<void()> change;
        MotionCurve curve;
    } cases[] = {
        {"selection", [&] { store().playback().setSelectedButtonId(pads[1].id); }, QVMotion::panel()},
        {"rename", [&] { inspector.renameButton()->click(); }, QVMotion::rename()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        RevealVeil* veil = veilIn(&inspector);
        ASSERT_NE(veil, nullptr);
        EXPECT_TRUE(veil->testAttribute(Qt::WA_TransparentForMouseEvents)) << "never takes a click";
        EXPECT_EQ(veil->motion()->animation()->duration(), c.curve.durationMs);
        // With false as its first argument, opacityAt gives one less the motion's value: 1 at the
        // start, and 0.25 when the motion stands at 0.75. The veil holds the old look, so it fades
        // out over content that has already changed.
        EXPECT_DOUBLE_EQ(RevealVeil::opacityAt(false, test::holdAt(veil->motion(), 0)), 1) << "old look in full";
        const double mid = test::holdAt(veil->motion(), 0.5);
        EXPECT_NEAR(RevealVeil::opacityAt(false, mid), 1 - test::along(c.curve, 0, 1, 0.5), 1e-9);
        test::savePng(inspector, QString("motion_inspector_%1_mid").arg(c.name));
        test::holdAt(veil->motion(), 1);
        // A widget given to deleteLater stays a child until its deletion event is handled. Sending
        // those events here lets the search below find nothing, and keeps a finished veil out of
        // the next case.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(veilIn(&inspector), nullptr) << "removed at the end";
    }
    EXPECT_TRUE(inspector.titleField()->isVisible()) << "the content underneath changed at once";

    // A new pad mid-fade: the picture that leaves is the one on screen, old fade included.
    store().playback().setSelectedButtonId(pads[2].id);
    RevealVeil* first = veilIn(&inspector);
    ASSERT_NE(first, nullptr);
    test::holdAt(first->motion(), 0.5);
    store().playback().setSelectedButtonId(pads[0].id);
    // The replaced veil is cleared first, so that the count shows just the one that now covers the
    // inspector.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto veils = inspector.findChildren<RevealVeil*>();
    ASSERT_EQ(veils.size(), 1);
    EXPECT_DOUBLE_EQ(test::holdAt(veils[0]->motion(), 0), 0);
}

TEST_F(BoardMotionTest, ModePillsGlideToTheirNewPlacesAndTurnBackFromWhereTheyAre) {
    const test::MotionOn on;
    ModeStrip strip(store().playback(), store().view(), store().shell(), store());
    strip.resize(1300, strip.sizeHint().height());
    strip.show();
    // Layout changes are applied when a posted layout request is handled. Sent by hand, it puts
    // the pills in their places before their rectangles are read.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect loopBefore = strip.cell(ModePillID::loop)->cell->geometry();
    const QRect cueBefore = strip.cell(ModePillID::cue)->cell->geometry();

    // "Cue" hidden: it fades out where it was and the pills after it move left.
    store().view().setModePillVisible(ModePillID::cue, false);
    ReflowVeil* veil = strip.findChild<ReflowVeil*>();
    ASSERT_NE(veil, nullptr);
    EXPECT_TRUE(veil->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(veil->motion()->animation()->duration(), QVMotion::micro().durationMs);
    // The layout has moved the real pill already; the glide is drawn by the veil above it. Clicks
    // pass through the veil to the pill's new place.
    const QRect loopAfter = strip.cell(ModePillID::loop)->cell->geometry();
    ASSERT_LT(loopAfter.x(), loopBefore.x()) << "the real pill is in its new place at once";
    EXPECT_DOUBLE_EQ(test::holdAt(veil->motion(), 0), 0);
    EXPECT_EQ(veil->placeOf("Loop"), QRectF(loopBefore));
    const double mid = test::holdAt(veil->motion(), 0.5);
    EXPECT_NEAR(mid, test::along(QVMotion::micro(), 0, 1, 0.5), 1e-9);
    // A straight line between the two places, driven by the eased value. From 300 to 220 with mid
    // at 0.75, the pill is drawn at 300 - 80 * 0.75 = 240.
    EXPECT_NEAR(veil->placeOf("Loop").x(), loopBefore.x() + (loopAfter.x() - loopBefore.x()) * mid, 1e-9);
    EXPECT_EQ(veil->placeOf("Cue"), QRectF(cueBefore)) << "a hidden pill fades out where it was";
    test::savePng(strip, "motion_mode_strip_mid");

    // Shown again mid-way: the pills go back from where they are drawn.
    const double loopMidX = veil->placeOf("Loop").x();
    store().view().setModePillVisible(ModePillID::cue, true);
    // Without this, findChild could return the old veil, still waiting for its deletion, instead
    // of the one made for the way back.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ReflowVeil* back = strip.findChild<ReflowVeil*>();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back, veil);
    EXPECT_DOUBLE_EQ(test::holdAt(back->motion(), 0), 0);
    // The new veil may take the drawn place over in whole pixels, so 240.4 can become 240; one
    // pixel of difference is allowed.
    EXPECT_NEAR(back->placeOf("Loop").x(), std::round(loopMidX), 1) << "no jump back";
    test::holdAt(back->motion(), 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(strip.findChild<ReflowVeil*>(), nullptr) << "gone at the end";

    // The customising look comes the same way.
    store().view().setModeStripCustomizing(true);
    ReflowVeil* custom = strip.findChild<ReflowVeil*>();
    ASSERT_NE(custom, nullptr);
    test::holdAt(custom->motion(), 0.5);
    test::savePng(strip, "motion_mode_strip_customising_mid");
    test::holdAt(custom->motion(), 1);
    store().view().setModeStripCustomizing(false);
}

TEST_F(BoardMotionTest, AThemeChoiceAndASearchClearCrossFadeTheBoardAlongTheMicroCurve) {
    ShellParts parts;
    addBoardParts(parts, test::padGrid);
    ShellRoot root(store(), parts);
    root.show();
    settle();
    auto* bar = qobject_cast<TopChromeBar*>(root.topChrome());
    ASSERT_NE(bar, nullptr);
    // The theme and search fades cover the whole area that holds the body, so the veil is looked
    // up over the body's parent.
    QWidget* bodies = root.body()->parentWidget();
    // Goes through the menu as a user would: the action with exactly this text is triggered, and
    // the document must have that theme's id at once. The menu is built anew for each choice and
    // freed when the lambda returns.
    const auto choose = [&](const std::string& name) {
        const std::unique_ptr<QMenu> menu(bar->buildThemeMenu(nullptr));
        for (QAction* a : menu->actions())
            if (a->text().toStdString() == name) a->trigger();
        for (const BoardTheme& t : BoardTheme::all()) {
            if (t.name == name) {
                EXPECT_EQ(store().document().show().themeId, t.id) << "applied at once, under the veil";
            }
        }
    };
    // Sends pending deletions before it counts, so a veil that has finished is not taken for one
    // still showing. Veils are siblings of the area they cover, hence the search from its parent.
    const auto veils = [&] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return bodies->parentWidget()->findChildren<RevealVeil*>().size();
    };

    choose("Light Board");
    EXPECT_EQ(veils(), 0u) << "switch off: no fade";

    const test::MotionOn on;
    choose("Arena Night");
    RevealVeil* veil = RevealVeil::over(bodies);
    ASSERT_NE(veil, nullptr);
    EXPECT_TRUE(veil->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(veil->motion()->animation()->duration(), QVMotion::micro().durationMs);
    EXPECT_DOUBLE_EQ(RevealVeil::opacityAt(false, test::holdAt(veil->motion(), 0)), 1);
    const double mid = test::holdAt(veil->motion(), 0.5);
    EXPECT_NEAR(RevealVeil::opacityAt(false, mid), 1 - test::along(QVMotion::micro(), 0, 1, 0.5), 1e-9);
    test::savePng(root, "motion_theme_crossfade_mid");

    // Another choice mid-way: one veil, starting from what is on screen.
    choose("Team Blue");
    EXPECT_EQ(veils(), 1u);
    // Fetched again, because the second choice replaces the veil and the earlier pointer must not
    // be used.
    veil = RevealVeil::over(bodies);
    ASSERT_NE(veil, nullptr);
    EXPECT_DOUBLE_EQ(test::holdAt(veil->motion(), 0), 0);
    test::holdAt(veil->motion(), 1);
    EXPECT_EQ(veils(), 0u) << "gone at the end";

    // Any search text will do; it makes the clear button appear, which the click needs.
    store().shell().setSearchText("a");
    ASSERT_TRUE(bar->clearSearch()->isVisibleTo(&root));
    QTest::mouseClick(bar->clearSearch(), Qt::LeftButton);
    EXPECT_EQ(store().shell().searchText(), "");
    veil = RevealVeil::over(bodies);
    ASSERT_NE(veil, nullptr) << "the clear fades the board back too";
    EXPECT_EQ(veil->motion()->animation()->duration(), QVMotion::micro().durationMs);
    test::holdAt(veil->motion(), 1);
    EXPECT_EQ(veils(), 0u);
}

TEST_F(BoardMotionTest, WithTheSwitchOffEveryBoardViewLandsAtOnce) {
    QVMotion::setAnimationsEnabled(false);
    store().editing().selectPage(0);
    // Set clean before the dock exists, so that the later change really is a step from hidden to
    // shown.
    store().document().setIsDirty(false);
    const auto pads = padsWithAudio();
    store().playback().setSelectedButtonId(pads[0].id);
    CenterStage stage(store().view(), store().document(), store().playback(), store().clocks(), store().shell(),
                      store().media(), store(), realGrid());
    stage.resize(1100, 760);
    stage.show();
    TransportDock dock(store().playback(), store().stacks(), store().view(), store().shell(), store().document(),
                       store().patch(), store());
    dock.show();
    RightInspector inspector(store().playback(), store().document(), store().editing(), store().media(),
                             store().shell(), store().view(), store());
    inspector.resize(300, 800);
    inspector.show();

    // From here each change is followed directly by its check. No animation is held and no
    // deletion is sent, so a veil or transition that was made even briefly would be found.
    store().editing().selectPage(1);
    EXPECT_EQ(PageTransition::on(stage.grid()), nullptr);
    store().document().setIsDirty(true);
    EXPECT_TRUE(dock.unsavedBadge()->isVisible());
    EXPECT_EQ(dock.unsavedBadge()->presence()->value(), 1);
    store().playback().setSelectedButtonId(pads[1].id);
    EXPECT_EQ(veilIn(&inspector), nullptr);
    store().view().setModeStripCustomizing(true);
    EXPECT_EQ(stage.modeStrip()->findChild<ReflowVeil*>(), nullptr);
    store().view().setModeStripCustomizing(false);
    fireUntilSounding(pads[0]);
    const auto layers = stage.hero()->titleLabel()->layers();
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].opacity, 1);
}

} // namespace
} // namespace qv
