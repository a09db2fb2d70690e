// The clip gestures without widgets: hit zones, trim and fade limits, the end-trim edit, volume points
// and crossfade edges, driven through the coordinator on a manual clock.
#include "GestureKit.h"

#include "model/VolumeAutomationMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::audioeditor {
namespace {

using gesturetest::Recorder;
using gesturetest::threeSecondClip;
using Tool = ClipToolKind::Tool;
using gesturetest::kInf;

/// A coordinator over a 300 × 60 clip with recorded callbacks; window and clip points coincide.
struct Host {
    Recorder rec;
    double clock = 100;
    ClipToolCoordinator coord;
    QSizeF bounds{300, 60};

    explicit Host(const MiniDawClip& clip, std::optional<ClipCrossfadeRole> role = {}, double fileLength = kInf)
        : rec(clip) {
        coord.environment().uptime = [this] { return clock; };
        coord.environment().measureDuration = [fileLength](const std::string&) { return fileLength; };
        ClipToolInputs in;
        in.clip = clip;
        in.pixelsPerSecond = 100;
        in.edgeW = 12;
        in.crossfade = role;
        coord.setHost(in, rec.callbacks());
    }
    void press(QPointF p, bool alt = false, bool ctrl = false, bool shift = false) {
        coord.begin(p, bounds, alt, ctrl, shift, p);
    }
    void dragTo(QPointF p, bool alt = false) { coord.drag(p, p, bounds, alt); }
    void release(QPointF p, bool alt = false) { coord.end(p, bounds, alt, false, p); }
};

TEST(ClipGesturesTest, HitZonesOfA300By60Clip) {
    ClipToolInputs in;
    in.clip = threeSecondClip();
    in.edgeW = 16;
    in.fadeCorner = 16;
    in.fadeEdgeHit = 7;
    const struct {
        QPointF p;
        HoverZone zone;
    } cases[] = {
        {{5, 10}, HoverZone::fadeIn},      {{5, 30}, HoverZone::trimLeft},   {{18, 18}, HoverZone::fadeIn},
        {{296, 40}, HoverZone::trimRight}, {{150, 20}, HoverZone::select},   {{150, 40}, HoverZone::move},
        {{290, 10}, HoverZone::fadeOut},   {{150, 35.9}, HoverZone::select},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clipgesture::zoneAt(in, c.p, {300, 60}), c.zone) << c.p.x() << "," << c.p.y();

    // A 2 s clip 200 px wide with a 0.5 s fade-in: its line at x = 50 reaches 11 px either side.
    in.clip.duration = 2;
    in.clip.fadeIn = 0.5;
    in.edgeW = 12;
    for (double x : {39.0, 50.0, 61.0})
        EXPECT_EQ(clipgesture::zoneAt(in, {x, 40}, {200, 60}), HoverZone::fadeInEdge) << x;
    EXPECT_EQ(clipgesture::zoneAt(in, {62, 40}, {200, 60}), HoverZone::move);

    // A drawn volume line is a zone of its own (unity sits 16 % below the top).
    in.clip.fadeIn = 0;
    in.clip.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0, 1}, {Uuid::random(), 2, 1}};
    EXPECT_EQ(clipgesture::zoneAt(in, {100, 0.16 * 60 + 8}, {200, 60}), HoverZone::envLine);
    EXPECT_EQ(clipgesture::zoneAt(in, {100, 0.16 * 60 + 10}, {200, 60}), HoverZone::select);
}

TEST(ClipGesturesTest, TrimLimits) {
    const auto snap = [](double start, double offset, double length, double file = kInf, bool loop = false) {
        ClipToolSnapshot s;
        s.timelineStart = start;
        s.sourceOffset = offset;
        s.duration = length;
        s.sourceFileDuration = file;
        s.loop = loop;
        return s;
    };
    const struct {
        ClipToolSnapshot s;
        double dt;
        double start, offset, length;
    } left[] = {
        {snap(4, 0, 3), -1, 4, 0, 3},           // the source's start: nothing to pull back
        {snap(4, 0, 3), 5, 6.95, 2.95, 0.05},   // to the right: 0.05 s stay
        {snap(0.5, 2, 3), -1, 0, 1.5, 3.5},     // timeline 0 stops it; the end stays at 3.5 s
        {snap(4, 2, 3), -1, 3, 1, 4},           // a free pull
        {snap(4, -0.5, 3), -1, 4, -0.5, 3},     // a negative offset is left alone
        {snap(4, 2, 3), std::nan(""), 4, 2, 3}, // a drag that is not a number changes nothing
    };
    for (const auto& c : left) {
        const clipgesture::StartTrim t = clipgesture::trimStart(c.s, c.dt);
        EXPECT_NEAR(t.start, c.start, 1e-9) << c.dt;
        EXPECT_NEAR(t.offset, c.offset, 1e-9) << c.dt;
        EXPECT_NEAR(t.length, c.length, 1e-9) << c.dt;
        EXPECT_NEAR(t.start + t.length, c.s.timelineStart + c.s.duration, 1e-9) << "the end keeps its place";
    }
    const struct {
        ClipToolSnapshot s;
        double dt, length;
    } right[] = {
        {snap(0, 1, 3, 5), 2, 4},            // the file's end (5 s file from 1 s)
        {snap(0, 1, 3, 5, true), 2, 5},      // a loop stretches freely
        {snap(0, 1, 3, kInf), 2, 5},         // unknown length limits nothing
        {snap(0, 1, 3, 5), -10, 0.05},       // at least 0.05 s
        {snap(0, 6, 3, 5), 1, 0.05},         // an offset past the file's end leaves 0.05 s
        {snap(0, 1, 3, 5), std::nan(""), 3}, // not a number: unchanged
    };
    for (const auto& c : right)
        EXPECT_NEAR(clipgesture::trimEnd(c.s, c.dt), c.length, 1e-9) << c.dt;
}

TEST(ClipGesturesTest, EndTrimKeepsFadesWithin49Percent) {
    const struct {
        double fadeIn, fadeOut, length, wantIn, wantOut;
    } cases[] = {
        {0.6, 0.2, 1.0, 0.49, 0.2},     {0.6, 0.6, 0.05, 0.0245, 0.0245}, {0, 0, 7, 0, 0},
        {0.4, 0.4, std::nan(""), 0, 0}, // a length that is not a number leaves no fade
        {0.4, 0.4, -1, 0, 0},
    };
    for (const auto& c : cases) {
        MiniDawClip clip = threeSecondClip();
        clip.fadeIn = c.fadeIn;
        clip.fadeOut = c.fadeOut;
        clipgesture::applyEndTrim(clip, c.length);
        EXPECT_NEAR(clip.fadeIn, c.wantIn, 1e-12) << c.length;
        EXPECT_NEAR(clip.fadeOut, c.wantOut, 1e-12) << c.length;
        if (std::isfinite(c.length)) {
            EXPECT_LE(clip.fadeIn + clip.fadeOut, std::max(0.98 * c.length, 0.0) + 1e-12);
        }
    }
}

TEST(ClipGesturesTest, RightTrimThroughTheCoordinatorStopsAtTheFileEnd) {
    MiniDawClip clip = threeSecondClip();
    clip.fadeOut = 1.4;
    Host h(clip, {}, 5);
    h.press({296, 40});
    ASSERT_EQ(h.coord.tool(), ClipToolKind{Tool::trimRight});
    h.dragTo({346, 40}); // live, at once
    EXPECT_NEAR(h.rec.stored.duration, 3.5, 1e-9);
    h.dragTo({396, 40}); // inside the throttle window: held back
    EXPECT_NEAR(h.rec.stored.duration, 3.5, 1e-9);
    h.release({-200, 40}); // mouse-up delivers the last value whatever the throttle
    EXPECT_NEAR(h.rec.stored.duration, 0.05, 1e-9);
    EXPECT_NEAR(h.rec.stored.fadeOut, 0.0245, 1e-9);
    h.press({296, 40});
    h.release({996, 40});
    EXPECT_NEAR(h.rec.stored.duration, 4, 1e-9) << "5 s file from 1 s";
}

TEST(ClipGesturesTest, FadeCornerDragIsLimitedTo48PercentAndCommitted) {
    MiniDawClip clip = threeSecondClip();
    clip.fadeOut = 2; // too long for the clip: the commit caps it too
    clip.fadeShape = MiniDawFadeShape::sCurve;
    Host h(clip);
    h.press({5, 5});
    ASSERT_EQ(h.coord.tool(), ClipToolKind{Tool::fadeIn});
    h.dragTo({65, 5});
    EXPECT_NEAR(h.coord.live().fadeIn.value_or(-1), 0.6, 1e-9);
    EXPECT_EQ(h.coord.live().fadeShape, MiniDawFadeShape::sCurve);
    EXPECT_EQ(h.rec.updates, 0) << "a fade drag touches no clip until mouse-up";
    h.dragTo({305, 5});
    EXPECT_NEAR(*h.coord.live().fadeIn, 1.44, 1e-9);
    h.release({305, 5});
    EXPECT_FALSE(h.coord.live().fadeIn);
    EXPECT_EQ(h.rec.updates, 1);
    EXPECT_NEAR(h.rec.stored.fadeIn, 1.44, 1e-9);
    EXPECT_NEAR(h.rec.stored.fadeOut, 1.47, 1e-9);
    EXPECT_EQ(h.rec.selectedFades, std::vector<MiniDawFadeSide>{MiniDawFadeSide::fadeIn});

    // The fade-out's end line, dragged: length from the pointer, limited the same way.
    Host edge(threeSecondClip());
    edge.rec.stored.fadeOut = 0.5;
    ClipToolInputs in = edge.coord.inputs();
    in.clip.fadeOut = 0.5;
    edge.coord.setHost(in, edge.rec.callbacks());
    edge.press({250, 40});
    ASSERT_EQ(edge.coord.tool(), ClipToolKind{Tool::fadeOutEdge});
    edge.release({200, 40});
    EXPECT_NEAR(edge.rec.stored.fadeOut, 1.0, 1e-9);
}

TEST(ClipGesturesTest, AFadeDraggedBelow20msIsRemovedInOneStep) {
    MiniDawClip clip = threeSecondClip();
    clip.fadeIn = 0.5;
    Host h(clip);
    h.press({5, 5});
    h.dragTo({-44, 5});
    h.release({-44, 5}); // 0.5 - 0.49 = 0.01 s
    EXPECT_EQ(h.rec.calls, (std::vector<std::string>{"select", "removeFade"}));
    EXPECT_EQ(h.rec.removedFades, std::vector<MiniDawFadeSide>{MiniDawFadeSide::fadeIn});

    // A click on the handle (under 2.5 px of travel) selects the fade and changes nothing.
    Host click(clip);
    click.press({5, 5});
    click.dragTo({7, 5});
    click.release({7, 5});
    EXPECT_EQ(click.rec.calls, (std::vector<std::string>{"select", "selectFade"}));
    Host none(threeSecondClip());
    none.press({5, 5});
    none.release({5, 5});
    EXPECT_EQ(none.rec.calls, std::vector<std::string>{"select"}) << "no fade to select";
}

TEST(ClipGesturesTest, VolumePointsByCtrlClick) {
    Host h(threeSecondClip());
    h.press({150, 30}, false, true);
    ASSERT_TRUE(h.rec.stored.volumeEnvelope);
    const auto& pts = *h.rec.stored.volumeEnvelope;
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_NEAR(pts[1].time, 1.5, 1e-9);
    EXPECT_NEAR(pts[1].level, VolumeAutomationMap::gainFromY(30, 60), 1e-9);
    EXPECT_EQ(pts[0].level, 1);
    EXPECT_EQ(pts[2].time, 3);
    ASSERT_EQ(h.coord.tool(), ClipToolKind::envPoint(pts[1].id)) << "the new point is the one dragged";
    h.dragTo({180, 45});
    h.release({180, 45});
    const auto& moved = *h.rec.stored.volumeEnvelope;
    EXPECT_NEAR(moved[1].time, 1.8, 1e-9);
    EXPECT_NEAR(moved[1].level, VolumeAutomationMap::gainFromY(45, 60), 1e-9);
    EXPECT_EQ(h.rec.ctrlHovers.front(), true);

    // The second click of a double click is swallowed; one 0.1 s later acts.
    const int before = h.rec.updates;
    h.clock += 0.05;
    h.press({60, 50}, false, true);
    EXPECT_FALSE(h.coord.tool());
    h.release({60, 50});
    EXPECT_EQ(h.rec.updates, before);
    h.clock += 0.05;
    h.press({60, 50}, false, true);
    h.release({60, 50});
    EXPECT_EQ(h.rec.stored.volumeEnvelope->size(), 4u);

    // Far above an interior point but within 8 ms of it: that point takes the level, none is added.
    MiniDawClip at = h.rec.stored;
    const auto interior = clipgesture::withPointAdded(at, {180.1, 5}, {300, 60});
    EXPECT_EQ(interior.size(), 4u);
    EXPECT_NEAR(interior[2].level, VolumeAutomationMap::gainFromY(5, 60), 1e-9);
    // At the time of the first point a new one is added.
    EXPECT_EQ(clipgesture::withPointAdded(at, {0, 5}, {300, 60}).size(), 5u);
}

TEST(ClipGesturesTest, ShiftCtrlClickDeletes) {
    MiniDawClip two = threeSecondClip();
    two.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0, 0.5}, {Uuid::random(), 3, 0.5}};
    Host h(two);
    h.press({10, 58}, false, true, true); // far from the line: a two-point envelope goes anyway
    h.release({10, 58});
    EXPECT_FALSE(h.rec.stored.volumeEnvelope);

    MiniDawClip three = threeSecondClip();
    const double y = VolumeAutomationMap::yFromGain(0.4, 60);
    three.volumeEnvelope =
        std::vector<EnvelopePoint>{{Uuid::random(), 0, 1.01}, {Uuid::random(), 1.5, 0.4}, {Uuid::random(), 3, 0.99}};
    // Near the middle point, with both ends at unity: the whole envelope goes.
    const auto gone = clipgesture::afterDeleteNear(three, {150, y + 5}, {300, 60});
    ASSERT_TRUE(gone);
    EXPECT_FALSE(*gone);
    // Farther than 14 px: nothing changes.
    EXPECT_FALSE(clipgesture::afterDeleteNear(three, {150, y + 20}, {300, 60}));
    // Ends off unity: the two ends stay.
    (*three.volumeEnvelope)[0].level = 0.5;
    const auto kept = clipgesture::afterDeleteNear(three, {150, y}, {300, 60});
    ASSERT_TRUE(kept && *kept);
    EXPECT_EQ((*kept)->size(), 2u);
}

TEST(ClipGesturesTest, CrossfadeEdgeOnTheOutgoingFadeLine) {
    MiniDawClip clip = threeSecondClip();
    clip.fadeOut = 1; // its line at x = 200
    ClipCrossfadeRole role;
    role.isOutgoing = true;
    role.overlapStart = 11.5;
    role.overlapEnd = 13;
    Host h(clip, role);
    h.press({200, 30});
    ASSERT_EQ(h.coord.tool(), ClipToolKind{Tool::xfadeStart});
    EXPECT_DOUBLE_EQ(h.coord.xfadeFixedAbs(), 13);
    h.dragTo({150, 30});
    ASSERT_EQ(h.rec.resizes.size(), 1u);
    EXPECT_NEAR(h.rec.resizes[0].first, 1.5, 1e-9);
    h.release({310, 30}); // past the fixed edge: the shortest crossfade
    EXPECT_NEAR(h.rec.resizes.back().first, 0.02, 1e-12);
    EXPECT_EQ(h.rec.resizes.back().second, MiniDawClipEdit::CrossfadeEdge::start);
    EXPECT_EQ(h.rec.selectedFades, std::vector<MiniDawFadeSide>{MiniDawFadeSide::fadeOut});
}

TEST(ClipGesturesTest, ClicksOnTheBody) {
    // Upper body: the point (t, t) at mouse-down and again at mouse-up.
    Host up(threeSecondClip());
    up.press({150, 10});
    up.release({150, 10});
    EXPECT_EQ(up.rec.selections, (std::vector<std::pair<double, double>>{{11.5, 11.5}, {11.5, 11.5}}));
    // Lower body: a click ends with the ghost dropped, nothing moved.
    Host low(threeSecondClip());
    low.press({150, 50});
    low.release({150, 50});
    EXPECT_EQ(low.rec.calls, (std::vector<std::string>{"select", "clearLiveDrag"}));
    // Alt during a range drag that has moved makes it a copy-move; letting go of Alt keeps it a copy.
    Host alt(threeSecondClip());
    alt.press({150, 10});
    alt.dragTo({170, 10}, true);
    EXPECT_EQ(alt.coord.tool(), ClipToolKind{Tool::move});
    EXPECT_FALSE(alt.coord.live().selectA);
    alt.clock += 1;
    alt.dragTo({200, 10});
    alt.release({200, 10});
    ASSERT_EQ(alt.rec.finishes.size(), 1u);
    EXPECT_TRUE(alt.rec.finishes[0].copy);
    EXPECT_NEAR(alt.rec.finishes[0].start, 10.5, 1e-9);
}

TEST(ClipGesturesTest, ZoneCursors) {
    EXPECT_EQ(zoneCursor(HoverZone::trimLeft), ClipCursor::trim);
    EXPECT_EQ(zoneCursor(HoverZone::xfadeEnd), ClipCursor::trim);
    EXPECT_EQ(zoneCursor(HoverZone::move), ClipCursor::openHand);
    EXPECT_EQ(zoneCursor(HoverZone::select), ClipCursor::select);
    EXPECT_EQ(zoneCursor(HoverZone::envLine), ClipCursor::pointingHand);
    EXPECT_FALSE(zoneCursor(HoverZone::fadeInEdge));
    // While a gesture runs the hover changes nothing; after it, the zone's cursor shows.
    Host h(threeSecondClip());
    std::vector<ClipCursor> shown;
    h.coord.environment().setCursor = [&](ClipCursor c) { shown.push_back(c); };
    h.press({150, 50});
    h.coord.applyCursor({296, 40}, h.bounds, false);
    EXPECT_EQ(shown, std::vector<ClipCursor>{ClipCursor::closedHand});
    h.release({150, 10});
    EXPECT_EQ(shown.back(), ClipCursor::select);
}

} // namespace
} // namespace qv::audioeditor
