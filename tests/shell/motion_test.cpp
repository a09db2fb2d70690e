// The motion building blocks with animations on, driven frame by frame: every named curve moves a value
// from its start through the curve's middle to exactly its end and bends from where it is when the
// target changes mid-way; the unsaved dot and the rail toggles animate through them; with the switch off
// everything lands at once.
#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "MotionTestSupport.h"
#include "ShellTestSupport.h"
#include "shell/BoardShellBody.h"
#include "shell/ShellRoot.h"
#include "shell/menus/MenuKit.h"
#include "shell/theme/FadeLabel.h"
#include "shell/theme/KeyedMotion.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/RevealVeil.h"
#include "shell/theme/SlideRail.h"
#include "shell/top/TopChromeBar.h"
#include "store/document/ShowDocument.h"
#include "store/view/ViewPrefs.h"

namespace qv {
namespace {

// Makes a top bar on request rather than in set-up, so a test can choose whether animations are on
// before the bar exists.
struct MotionTest : test::ShellFixture {
    ShellParts parts;
    std::unique_ptr<TopChromeBar> topBar() {
        auto bar = std::make_unique<TopChromeBar>(shell::menuServices(store(), parts));
        bar->resize(1440, bar->sizeHint().height());
        // Needed for the visibility checks: a child widget never reports itself visible while its
        // window is hidden.
        bar->show();
        return bar;
    }
};

TEST_F(MotionTest, EveryCurveRunsFromStartThroughItsMiddleToItsEndAndRetargetsFromWhereItIs) {
    const test::MotionOn on;
    // The name serves only SCOPED_TRACE, so a failure inside the loop says which curve it belongs
    // to.
    const struct {
        const char* name;
        MotionCurve curve;
    } curves[] = {{"rail", QVMotion::rail()},    {"panel", QVMotion::panel()}, {"micro", QVMotion::micro()},
                  {"fade", QVMotion::fade()},    {"press", QVMotion::press()}, {"chip", QVMotion::chip()},
                  {"rename", QVMotion::rename()}};
    QObject owner;
    for (const auto& c : curves) {
        SCOPED_TRACE(c.name);
        int steps = 0;
        // The callback counts the changes the value reports, which shows that a run tells its user
        // about its progress.
        MotionValue v(0, &owner, [&] { ++steps; });
        QSignalSpy arrived(&v, &MotionValue::arrived);
        v.animateTo(10, c.curve);
        ASSERT_NE(v.animation(), nullptr);
        EXPECT_EQ(v.animation()->duration(), c.curve.durationMs);
        // holdAt puts the run at a fraction of its duration and returns the value drawn there, so
        // no real time has to pass.
        EXPECT_DOUBLE_EQ(test::holdAt(&v, 0), 0);
        const double mid = test::holdAt(&v, 0.5);
        // The expected middle is computed from the curve itself, since an eased curve need not
        // stand at 5 halfway through a move from 0 to 10.
        EXPECT_NEAR(mid, test::along(c.curve, 0, 10, 0.5), 1e-9);
        EXPECT_GT(mid, 0);
        EXPECT_DOUBLE_EQ(test::holdAt(&v, 1), 10) << "ends exactly on the target";
        EXPECT_FALSE(v.isMoving());
        // Stopping at 0 and at the middle must not count as arriving, so exactly one signal is
        // expected after the end.
        EXPECT_EQ(arrived.count(), 1);
        EXPECT_GT(steps, 0);

        // A finished run leaves its animation at the end: the next move still starts where the value stands.
        v.animateTo(0, c.curve);
        EXPECT_DOUBLE_EQ(v.value(), 10) << "no jump to the new target";
        EXPECT_TRUE(v.isMoving());
        EXPECT_EQ(arrived.count(), 1) << "not reported as reached before it moved";

        // Mid-way back: the new move starts where the value stands.
        v.animateTo(0, c.curve);
        // The value partway from 10 down to 0, kept as the start of the next move.
        const double turn = test::holdAt(&v, 0.5);
        v.animateTo(20, c.curve);
        EXPECT_DOUBLE_EQ(v.value(), turn) << "no jump when the target changes";
        EXPECT_DOUBLE_EQ(test::holdAt(&v, 0), turn);
        // The new run covers the way from turn to 20 along the whole curve again, instead of
        // continuing the old run's timing.
        EXPECT_NEAR(test::holdAt(&v, 0.5), test::along(c.curve, turn, 20, 0.5), 1e-9);
        EXPECT_DOUBLE_EQ(test::holdAt(&v, 1), 20);
    }
}

TEST_F(MotionTest, WithTheSwitchOffEveryBuildingBlockLandsAtOnce) {
    QVMotion::setAnimationsEnabled(false);
    QObject owner;
    MotionValue v(0, &owner);
    v.animateTo(5, QVMotion::rail());
    EXPECT_EQ(v.value(), 5);
    // With the switch off no animation object is made at all, so there is nothing that could later
    // overwrite the 5.
    EXPECT_EQ(v.animation(), nullptr);

    KeyedMotion rows(&owner, {});
    const Uuid a = Uuid::random();
    // The first call introduces the key at 0 and the second moves it to 1. The fallback of -1 was
    // never given to a row, so reading 1 proves that the key is known and has already landed.
    rows.follow({{a, 0}}, QVMotion::micro());
    rows.follow({{a, 1}}, QVMotion::micro());
    EXPECT_EQ(rows.value(a, -1), 1);

    QWidget host;
    auto* box = new QVBoxLayout(&host);
    auto* label = new FadeLabel;
    box->addWidget(label);
    auto* target = new QLabel("target");
    box->addWidget(target);
    host.show();
    label->fadeTo("B");
    // A single layer means that no outgoing text is left fading beneath the new one.
    ASSERT_EQ(label->layers().size(), 1u);
    EXPECT_EQ(label->layers()[0].opacity, 1);
    // Null means no veil was made; a caller has to expect this whenever animations are off.
    EXPECT_EQ(RevealVeil::crossFade(target, target->grab(), QVMotion::micro()), nullptr);
    bool hidden = false;
    // The callback runs before start() returns, so hidden can be checked on the very next line.
    EXPECT_EQ(RevealVeil::start(target, false, QVChrome::rail, QVMotion::micro(), [&] { hidden = true; }), nullptr);
    EXPECT_TRUE(hidden) << "the end runs at once";

    auto bar = topBar();
    store().document().setIsDirty(true);
    EXPECT_TRUE(bar->dirtyDot()->isVisible());
    EXPECT_EQ(MotionPresence::of(bar->dirtyDot())->value(), 1);
}

TEST_F(MotionTest, TheUnsavedDotFadesAndScalesInAndOutAndTurnsBackMidWay) {
    const test::MotionOn on;
    auto made = topBar();
    TopChromeBar& bar = *made;
    // Fixes the starting state: the dot must be hidden before the project turns dirty, or the fade
    // in could not be observed from 0.
    store().document().setIsDirty(false);
    auto* presence = MotionPresence::of(bar.dirtyDot());
    ASSERT_NE(presence, nullptr);
    ASSERT_FALSE(bar.dirtyDot()->isVisible());

    store().document().setIsDirty(true);
    EXPECT_TRUE(bar.dirtyDot()->isVisible()) << "shown at once, then faded in";
    // Visibility and the presence value are separate: the widget is already shown while its value
    // is still 0.
    EXPECT_DOUBLE_EQ(test::holdAt(presence->motion(), 0), 0);
    const double mid = test::holdAt(presence->motion(), 0.5);
    EXPECT_NEAR(mid, test::along(QVMotion::micro(), 0, 1, 0.5), 1e-9);
    test::savePng(bar, "motion_dirty_dot_mid");

    store().document().setIsDirty(false);
    EXPECT_DOUBLE_EQ(presence->value(), mid) << "leaves from where it stood";
    EXPECT_TRUE(bar.dirtyDot()->isVisible()) << "still fading out";
    // The way back runs from mid to 0 rather than from 1 to 0, so its middle is computed from mid.
    EXPECT_NEAR(test::holdAt(presence->motion(), 0.5), test::along(QVMotion::micro(), mid, 0, 0.5), 1e-9);
    // Driving the run to its end is what triggers the hiding; until the value reaches 0 the dot
    // must stay visible.
    test::holdAt(presence->motion(), 1);
    EXPECT_EQ(presence->value(), 0);
    EXPECT_FALSE(bar.dirtyDot()->isVisible()) << "hidden once gone";
}

TEST_F(MotionTest, ARailToggleBlendsItsOnLookAlongTheMicroCurve) {
    const test::MotionOn on;
    auto made = topBar();
    TopChromeBar& bar = *made;
    // The chrome is a copy that is changed and handed back whole, so its other settings keep their
    // values.
    auto chrome = store().view().boardChrome();
    chrome.leftOpen = true;
    store().view().setBoardChrome(chrome);
    auto* toggle = bar.leftRailToggle();
    // The rail may already have been open, in which case nothing moves and there may be no motion;
    // if there is one, it is finished so that the test starts from the settled on look.
    if (auto* m = toggle->lookMotion()) test::holdAt(m, 1);
    ASSERT_EQ(toggle->shownLook().foreground, QVChrome::accent);

    chrome.leftOpen = false;
    store().view().setBoardChrome(chrome);
    ASSERT_NE(toggle->lookMotion(), nullptr);
    // This motion carries the progress of the blend from 0 to 1, not a colour.
    EXPECT_EQ(test::holdAt(toggle->lookMotion(), 0), 0);
    EXPECT_EQ(toggle->shownLook().foreground, QVChrome::accent) << "starts from the on look";
    // t is the eased progress at half the time, so the expected mix uses t and not a fixed 0.5.
    const double t = test::holdAt(toggle->lookMotion(), 0.5);
    EXPECT_EQ(toggle->shownLook().foreground, mixColors(QVChrome::accent, QVChrome::muted, t));
    // Back on mid-way: the blend starts from the colour drawn now.
    const QColor midColour = toggle->shownLook().foreground;
    chrome.leftOpen = true;
    store().view().setBoardChrome(chrome);
    // Turning back starts a new blend at 0 whose first colour is the one just drawn. Reusing the
    // old end colours would make the toggle jump here.
    EXPECT_EQ(test::holdAt(toggle->lookMotion(), 0), 0);
    EXPECT_EQ(toggle->shownLook().foreground, midColour);
    test::holdAt(toggle->lookMotion(), 1);
    EXPECT_EQ(toggle->shownLook().foreground, QVChrome::accent);
}

TEST_F(MotionTest, AWorkspaceSwitchFadesTheLeavingBodyOutOverTheNewOne) {
    const test::MotionOn on;
    ShellRoot root(store());
    root.show();
    // Kept to compare addresses after the switch; it is not used as a widget again.
    QWidget* board = root.body();
    store().view().setWorkspaceMode(WorkspaceMode::stacks);
    EXPECT_NE(root.body(), board) << "the new workspace takes the clicks at once";
    auto* veil = root.findChild<RevealVeil*>();
    ASSERT_NE(veil, nullptr);
    // The veil lies over the new body, so without this attribute it would swallow the clicks meant
    // for that body.
    EXPECT_TRUE(veil->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(veil->geometry(), root.body()->parentWidget()->geometry());
    EXPECT_EQ(veil->motion()->animation()->duration(), QVMotion::rail().durationMs);
    // With false the veil fades out: the motion itself runs from 0 to 1 and the opacity is one
    // minus it, so progress 0 gives opacity 1.
    EXPECT_DOUBLE_EQ(RevealVeil::opacityAt(false, test::holdAt(veil->motion(), 0)), 1);
    const double mid = test::holdAt(veil->motion(), 0.5);
    EXPECT_NEAR(RevealVeil::opacityAt(false, mid), 1 - test::along(QVMotion::rail(), 0, 1, 0.5), 1e-9);
    test::savePng(root, "motion_workspace_switch_mid");
    test::holdAt(veil->motion(), 1);
    // deleteLater() takes effect only when its posted event is delivered. No event loop runs here,
    // so the event is sent by hand before the veil is looked up.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(root.findChild<RevealVeil*>(), nullptr);
}

TEST_F(MotionTest, ASideRailFadesOutAsItSlidesShutAndBackInAsItOpens) {
    QWidget host;
    host.setStyleSheet("background: #202024");
    auto* content = new QLabel("Rail content");
    content->setAutoFillBackground(true);
    content->setStyleSheet("background: #3a6ea5; color: white");
    SlideRail rail(HorizontalEdge::leading, content, &host);
    // All later widths are measured against this 180.
    rail.setRailWidth(180);
    host.resize(400, 200);
    host.show();

    rail.setOpen(false); // switch off: shut at once, no effect left behind
    EXPECT_EQ(rail.width(), 0);
    EXPECT_EQ(content->graphicsEffect(), nullptr);
    rail.setOpen(true);
    EXPECT_EQ(rail.contentOpacity(), 1);

    // Finds the first animation under the rail that is not stopped and pauses it, so that only the
    // test's setCurrentTime() calls move it from then on. Returns null when nothing is running.
    const auto running = [&] {
        for (auto* a : rail.findChildren<QPropertyAnimation*>())
            if (a->state() != QAbstractAnimation::Stopped) {
                a->pause();
                return a;
            }
        // The cast gives both returns the same type, which the lambda's deduced return type
        // requires.
        return static_cast<QPropertyAnimation*>(nullptr);
    };
    const test::MotionOn on;
    rail.setOpen(false);
    auto* slide = running();
    ASSERT_NE(slide, nullptr);
    ASSERT_NE(content->graphicsEffect(), nullptr) << "faded only while sliding";
    slide->setCurrentTime(0);
    EXPECT_DOUBLE_EQ(rail.contentOpacity(), 1);
    slide->setCurrentTime(slide->duration() / 2);
    const double mid = rail.contentOpacity();
    EXPECT_NEAR(mid, 1 - test::along(QVMotion::rail(), 0, 1, 0.5), 0.01);
    // The width is a whole number of pixels and one pixel is 1/180, about 0.0056, so a tolerance
    // of 0.01 covers the rounding.
    EXPECT_NEAR(mid, rail.width() / 180.0, 0.01) << "the fade keeps pace with the slide";
    test::savePng(host, "motion_rail_fade_mid");

    // Reopened mid-way: fades back in from the opacity drawn now.
    rail.setOpen(true);
    // Looked up again because reopening may run a different animation from the one held before.
    slide = running();
    ASSERT_NE(slide, nullptr);
    slide->setCurrentTime(0);
    EXPECT_NEAR(rail.contentOpacity(), mid, 0.01);
    slide->setCurrentTime(slide->duration() / 2);
    EXPECT_GT(rail.contentOpacity(), mid);
    // Reaching the full duration ends the run, and the effect's removal hangs on that end.
    slide->setCurrentTime(slide->duration());
    EXPECT_EQ(rail.width(), 180);
    EXPECT_EQ(content->graphicsEffect(), nullptr) << "removed at the end of the slide";
    EXPECT_EQ(rail.contentOpacity(), 1);

    rail.setOpen(false);
    slide = running();
    ASSERT_NE(slide, nullptr);
    // Run to its end, closing also hides the rail, where the mid-way stop above left it visible at
    // a partial width.
    slide->setCurrentTime(slide->duration());
    EXPECT_FALSE(rail.isVisible());
    EXPECT_EQ(content->graphicsEffect(), nullptr);
}

using test::runToEnd;

// A rail shut and opened again before its slide took a step (a double press of Ctrl+[): the column beside
// it ends inset by the rail's width. Its inset's animation was once left running towards 0.
TEST_F(MotionTest, ARailShutAndReopenedBeforeItsSlideStepsLeavesTheCentreBesideIt) {
    const test::MotionOn on;
    ShellRoot root(store());
    root.resize(1440, 900);
    root.show();
    auto* body = qobject_cast<BoardShellBody*>(root.boardBody());
    ASSERT_NE(body, nullptr);
    const double width = store().view().boardChrome().leftWidth;
    // Pass 0 reopens before any step; pass 1 first moves each running animation a third of the
    // way. Two toggles per pass bring the rail back to open, so both passes start from the same
    // state.
    for (int gap : {0, 1}) {
        SCOPED_TRACE(gap);
        store().view().toggleActiveLeftRail();
        if (gap)
            for (auto* a : body->findChildren<QVariantAnimation*>())
                if (a->state() != QAbstractAnimation::Stopped) a->setCurrentTime(a->duration() / 3);
        store().view().toggleActiveLeftRail();
        runToEnd(root);
        EXPECT_TRUE(body->leftRail()->isOpen());
        // A widget's width is a whole number and has to be rounded for the comparison, while the
        // inset keeps the stored fraction.
        EXPECT_EQ(body->leftRail()->width(), qRound(width));
        EXPECT_DOUBLE_EQ(body->leftInset(), width);
        EXPECT_EQ(body->centerStage()->x(), qRound(width));
    }
}

// A property asked again for where it already heads keeps its animation running; asked for the value
// it holds at rest, nothing starts.
TEST_F(MotionTest, AnimatingAPropertyToWhereItAlreadyHeadsOrStandsChangesNothing) {
    const test::MotionOn on;
    QWidget host;
    SlideRail w(HorizontalEdge::leading, new QWidget, &host);
    // Read from the fresh rail instead of assuming a number, so the next call asks for exactly the
    // value at rest.
    const double open = w.shownWidth();
    EXPECT_EQ(QVMotion::animateProperty(&w, "shownWidth", open, QVMotion::fade()), nullptr);
    EXPECT_EQ(w.findChild<QPropertyAnimation*>(), nullptr);
    QVariantAnimation* a = QVMotion::animateProperty(&w, "shownWidth", 50.0, QVMotion::fade());
    ASSERT_NE(a, nullptr);
    a->setCurrentTime(a->duration() / 2);
    const int at = a->currentTime();
    // The same pointer comes back, so a caller asking twice shares one run; a restart would put
    // its time back to 0.
    EXPECT_EQ(QVMotion::animateProperty(&w, "shownWidth", 50.0, QVMotion::fade()), a);
    EXPECT_EQ(a->currentTime(), at) << "not started again";
    // A default-made curve lands at once even with animations on: it returns null, stops the run
    // towards 50 and leaves the property on the new target.
    EXPECT_EQ(QVMotion::animateProperty(&w, "shownWidth", open, MotionCurve{}), nullptr);
    EXPECT_EQ(a->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(w.shownWidth(), open);
}

// A slide under way when the rails freeze (a splitter drag begins) ends at once where it is sent, and
// the stopped slide does not carry it back later.
TEST_F(MotionTest, ARailSlidingWhenMotionFreezesEndsAtOnce) {
    const test::MotionOn on;
    QWidget host;
    SlideRail rail(HorizontalEdge::leading, new QLabel("Rail"), &host);
    // Frozen, the rail takes its width without a slide. Motion is released again afterwards
    // because the next setOpen() has to start one.
    rail.setFreezeMotion(true);
    rail.setRailWidth(180);
    rail.setFreezeMotion(false);
    host.resize(400, 200);
    host.show();
    rail.setOpen(false);
    ASSERT_NE(rail.findChild<QPropertyAnimation*>(), nullptr);
    rail.setFreezeMotion(true);
    rail.setOpen(true);
    EXPECT_EQ(rail.width(), 180);
    // Any slide still alive would now be carried to its end at width 0, so the checks that follow
    // prove that the freeze really ended it.
    runToEnd(host);
    EXPECT_EQ(rail.width(), 180);
    EXPECT_TRUE(rail.isVisible());
    EXPECT_EQ(rail.contentOpacity(), 1);
}

// A widget deleted while its veil runs: the veil goes with it, its `done` (about the widget) is not run,
// and nothing reads the widget afterwards.
TEST_F(MotionTest, AWidgetDeletedUnderItsVeilTakesTheVeilWithIt) {
    const test::MotionOn on;
    QWidget host;
    host.resize(300, 300);
    auto* column = new QVBoxLayout(&host);
    auto* target = new QLabel("Section");
    column->addWidget(target);
    host.show();
    int done = 0;
    RevealVeil* veil = RevealVeil::start(
        target, false, Qt::black, QVMotion::micro(), [&] { ++done; }, true);
    ASSERT_NE(veil, nullptr);
    // A QPointer turns null when its object is deleted, so it can be asked afterwards where the
    // raw pointer could not.
    QPointer<RevealVeil> watch = veil;
    // Stops partway, so done has not run yet and a later count of 1 could only come from the
    // period after the deletion.
    test::holdAt(veil->motion(), 0.5);
    delete target;
    // Gives surviving animations the chance to finish and run done; the count must still be 0
    // afterwards.
    runToEnd(host);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(done, 0);

    auto* before = new QLabel("Before");
    column->addWidget(before);
    // Handles the posted layout work now, ahead of the grab, since no event loop runs in between.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    RevealVeil* fade = RevealVeil::crossFade(before, before->grab(), QVMotion::micro());
    ASSERT_NE(fade, nullptr);
    watch = fade;
    delete before;
    runToEnd(host);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

} // namespace
} // namespace qv
