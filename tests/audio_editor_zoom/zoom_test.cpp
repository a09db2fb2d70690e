// Zoom: the wheel's steps, the gate that applies at most one zoom per 32 ms, the limits, the anchor kept
// in place, and the Alt+scroll filter on the application.
#include "ZoomKit.h"

#include "audio_editor/MiniDawScrollMonitor.h"
#include "audio_editor/MiniDawZoom.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace qv::zoomtest {
namespace {

using audioeditor::MiniDawScrollMonitor;
using audioeditor::MiniDawZoom;
using audioeditor::WheelZoomStep;
using audioeditor::wheelZoomStep;
using audioeditor::zoomAnchorTime;
using audioeditor::zoomScrollOffset;

TEST(WheelZoomStep, StepsByModifierWindowAndDevice) {
    struct Case {
        bool alt, keyWindow;
        double delta;
        bool precise;
        WheelZoomStep expected;
    };
    const Case cases[] = {
        {false, true, 30, false, {false, std::nullopt}},          // no Alt: passed on
        {true, false, 30, false, {false, std::nullopt}},          // no key window: passed on
        {true, true, 1.5, true, {true, std::nullopt}},            // trackpad 1.5 × 0.12 = 0.18: swallowed
        {true, true, 2, true, {true, std::pow(1.01, 0.24)}},      // trackpad 2: 1.01^0.24
        {true, true, 30, false, {true, 1.22}},                    // a big wheel step is limited
        {true, true, -30, false, {true, 0.82}},                   // and so is a big step out
        {true, true, 15, false, {true, std::pow(1.01, 15)}},      // one notch of a mouse wheel
        {true, true, 0.1, false, {true, std::nullopt}},
    };
    for (const auto& c : cases) {
        const WheelZoomStep got = wheelZoomStep(c.alt, c.keyWindow, c.delta, c.precise);
        EXPECT_EQ(got.consume, c.expected.consume) << c.delta;
        ASSERT_EQ(got.factor.has_value(), c.expected.factor.has_value()) << c.delta;
        if (got.factor) {
            EXPECT_NEAR(*got.factor, *c.expected.factor, 1e-12) << c.delta;
        }
    }
}

TEST(ZoomScrollOffset, KeepsTheAnchorOrTheMiddle) {
    struct Case {
        double anchor, old, z, width, offset, seconds, expected;
    };
    const Case cases[] = {
        {8, 100, 200, 1000, 500, 600, 1300},   // 8 s stays at x 300
        {20, 100, 200, 1000, 500, 600, 1500},  // 20 s is off screen: 10 s (the middle) stays at x 500
        {4.92, 100, 200, 1000, 500, 600, 984}, // 8 px left of the view still counts: kept at x 0
        {0.5, 100, 50, 1000, 0, 600, 0},       // never below 0
        {599, 200, 100, 1000, 119000, 600, 59000}, // never past the end at the new zoom
        {10, 100, 1, 1000, 500, 600, 0},       // the whole timeline fits: no scrolling
    };
    for (const auto& c : cases)
        EXPECT_NEAR(zoomScrollOffset(c.anchor, c.old, c.z, c.width, c.offset, c.seconds), c.expected, 1e-9)
            << c.anchor << " " << c.z;
}

TEST(ZoomAnchorTime, FollowsTheSelection) {
    EditorRig r;
    auto& s = *r.state;
    s.zoomFocusTime = 7;
    EXPECT_EQ(zoomAnchorTime(s), 7);
    s.editSelection = MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, 6, 2};
    EXPECT_EQ(zoomAnchorTime(s), 4);
    s.editSelection = MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, 3, 3.01};
    EXPECT_EQ(zoomAnchorTime(s), 3);
    s.editSelection = MiniDawEditSelection{MiniDawEditSelection::Clip{0, Uuid::random()}, 2, 6};
    EXPECT_EQ(zoomAnchorTime(s), 7);
    s.editSelection = MiniDawEditSelection{MiniDawEditSelection::Channel{1}, 2, 6};
    EXPECT_EQ(zoomAnchorTime(s), 7);
}

TEST(ZoomGate, GathersStepsAndFlushesAtMostEvery32ms) {
    EditorRig r;
    auto& s = *r.state;
    MiniDawZoom& zoom = MiniDawZoom::of(s);
    EXPECT_EQ(&MiniDawZoom::of(s), &zoom) << "one zoom per editor";
    zoom.noteZoom(1.1, nullptr);
    zoom.noteZoom(1.1, nullptr);
    zoom.noteZoom(1.1, nullptr);
    EXPECT_TRUE(s.zoomGate.scheduled);
    EXPECT_EQ(s.pixelsPerSecond, 48);
    r.tick(0); // the first request after a pause applies on the next turn
    EXPECT_NEAR(s.pixelsPerSecond, 48 * 1.331, 1e-9);
    EXPECT_EQ(s.zoomKnob, s.pixelsPerSecond);
    EXPECT_FALSE(s.zoomGate.scheduled);
    EXPECT_EQ(s.zoomGate.factor, 1.0);

    zoom.noteZoom(0.9, nullptr);
    r.tick(0.031);
    EXPECT_NEAR(s.pixelsPerSecond, 48 * 1.331, 1e-9) << "a second flush within 32 ms";
    r.tick(0.001);
    EXPECT_NEAR(s.pixelsPerSecond, 48 * 1.331 * 0.9, 1e-9);

    // The later request wins: an absolute request drops gathered steps, a step drops the absolute one.
    r.tick(1);
    zoom.noteZoom(2, nullptr);
    zoom.noteZoomAbsolute(30);
    EXPECT_EQ(s.zoomGate.factor, 1.0);
    r.tick(0);
    EXPECT_EQ(s.pixelsPerSecond, 30);
    r.tick(1);
    zoom.noteZoomAbsolute(90);
    zoom.noteZoom(2, nullptr);
    EXPECT_FALSE(s.zoomGate.absolute);
    r.tick(0);
    EXPECT_EQ(s.pixelsPerSecond, 60);
}

TEST(ZoomGate, LimitsAndEchoes) {
    struct Case {
        double start, request, expected;
    };
    const Case cases[] = {
        {48, 2000, 1000}, {48, 0.01, 0.05}, {48, 48.005, 48}, {48, 48.02, 48.02}, {48, std::nan(""), 48},
    };
    for (const auto& c : cases) {
        EditorRig r;
        MiniDawZoom& zoom = MiniDawZoom::of(*r.state);
        r.state->pixelsPerSecond = r.state->zoomKnob = c.start;
        zoom.noteZoomAbsolute(c.request);
        r.tick(0);
        EXPECT_NEAR(r.state->pixelsPerSecond, c.expected, 1e-9) << c.request;
        EXPECT_EQ(r.state->zoomKnob, r.state->pixelsPerSecond);
    }
    // Steps never leave the limits either.
    EditorRig r;
    MiniDawZoom& zoom = MiniDawZoom::of(*r.state);
    for (int i = 0; i < 200; ++i) {
        zoom.noteZoom(1.22, nullptr);
        r.tick(0.05);
    }
    EXPECT_EQ(r.state->pixelsPerSecond, 1000);
    for (int i = 0; i < 400; ++i) {
        zoom.noteZoom(0.82, nullptr);
        r.tick(0.05);
    }
    // Near the bottom a step smaller than 0.01 px/s counts as an echo and is dropped.
    EXPECT_NEAR(r.state->pixelsPerSecond, 0.05, 0.01);
    EXPECT_GE(r.state->pixelsPerSecond, 0.05);
}

TEST(ZoomApply, KeepsTheAnchorTimeWhereItIsOnScreen) {
    EditorRig r;
    auto& s = *r.state;
    s.pixelsPerSecond = s.zoomKnob = 100;
    Timeline t(s);
    ASSERT_EQ(t.viewportWidth(), 1000);
    t.area.horizontalScrollBar()->setValue(500);
    s.zoomFocusTime = 8;
    MiniDawZoom& zoom = MiniDawZoom::of(s);
    zoom.applyZoom(200, t.content);
    QApplication::processEvents();
    EXPECT_EQ(s.pixelsPerSecond, 200);
    EXPECT_EQ(t.x(), 1300);
    EXPECT_EQ(s.zoomFocusTime, 8);

    // The anchor off screen: the middle of the view stays.
    s.zoomFocusTime = 80;
    const double middle = (t.x() + 500) / 200.0;
    zoom.applyZoom(100, t.content);
    QApplication::processEvents();
    EXPECT_NEAR(t.x(), middle * 100 - 500, 1);
    EXPECT_EQ(s.zoomFocusTime, 80);
}

TEST(ScrollMonitor, AltWheelZoomsUntilRemoved) {
    EditorRig r;
    auto& s = *r.state;
    Timeline t(s);
    t.area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t.area));
    MiniDawScrollMonitor::install(s, qApp);
    ASSERT_TRUE(s.scrollMonitor);

    const auto wheel = [&](QPoint angle, Qt::KeyboardModifiers mods) {
        const QPointF at(200, 50);
        QWheelEvent e(at, t.content->mapToGlobal(at), QPoint(), angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(t.content, &e);
        return e.isAccepted();
    };
    // Qt delivers Alt+wheel as horizontal; one notch away from the operator zooms in, and the focus time
    // keeps its place in the view.
    s.zoomFocusTime = 8;
    t.area.horizontalScrollBar()->setValue(100);
    for (int pass = 0; pass < 2; ++pass) {
        const double before = s.pixelsPerSecond;
        wheel(QPoint(120, 0), Qt::AltModifier);
        EXPECT_TRUE(s.zoomGate.scheduled);
        r.tick(0.05);
        EXPECT_NEAR(s.pixelsPerSecond, before * std::pow(1.01, 15), 1e-9);
        EXPECT_NEAR(8 * s.pixelsPerSecond - t.x(), 8 * 48 - 100, 1);
    }
    const double zoomed = s.pixelsPerSecond;
    wheel(QPoint(0, -120), Qt::NoModifier);
    r.tick(0.05);
    EXPECT_EQ(s.pixelsPerSecond, zoomed) << "a plain wheel scrolls";

    // A second install replaces the first; closing the editor removes it.
    MiniDawScrollMonitor::install(s, qApp);
    EXPECT_EQ(qApp->findChildren<MiniDawScrollMonitor*>().size(), 1u);
    s.disappear();
    EXPECT_FALSE(s.scrollMonitor);
    wheel(QPoint(120, 0), Qt::AltModifier);
    r.tick(0.05);
    EXPECT_EQ(s.pixelsPerSecond, zoomed);
}

} // namespace
} // namespace qv::zoomtest
