// The trim editor's core without a widget: the visible window, the write-back of marks, fades and
// envelope points, hit testing, fade seeding and whole gestures, over a 10 s file on a 1000 × 100 view
// (at zoom 1 one second is 100 points; level 1 sits at y 10, level 0 at y 92).
#include <gtest/gtest.h>

#include "editors/trim/TrimEditorCore.h"
#include "TrimFixtures.h"

#include <cmath>
#include <functional>

using namespace qv;
using qv::test::marks;
using qv::test::pt;
using Kind = TrimEditorCore::Target::Kind;
using Mode = TrimEditorCore::EditMode;

namespace {

// Builds a core ready for geometry calls: xFor, hitTest and the gestures depend on the view size,
// so it is set before the core is handed out. The x and y numbers in the tests below assume this
// 1000 × 100 view, and most of them the default 10 s duration as well.
TrimEditorCore editor(TrimValues v, Mode mode = Mode::fades, bool studio = false, double duration = 10) {
    TrimEditorCore core(duration, std::move(v), studio);
    core.setViewSize(1000, 100);
    core.setMode(mode);
    return core;
}

// Compares times alone; levels and ids need their own checks. The ASSERT leaves this helper and
// not the calling test, so after a size mismatch the caller carries on, and code that indexes the
// points afterwards must not count on the size having matched.
void expectTimes(const std::vector<EnvelopePoint>& pts, const std::vector<double>& expected, const char* what) {
    ASSERT_EQ(pts.size(), expected.size()) << what;
    for (std::size_t i = 0; i < pts.size(); ++i)
        EXPECT_NEAR(pts[i].time, expected[i], 1e-9) << what << " point " << i;
}

} // namespace

// The span is the duration divided by the zoom, with the zoom taken as at least 1 and the result
// held to at least 0.015 s. The badge changes its form at 1.05: there 10 / 1.05 = 9.52 s is shown,
// while at 1.04 it still reads as full although the span is already below 10 s.
TEST(TrimCoreView, SpanAndZoomBadge) {
    struct Case {
        double duration, zoom;
        double span;
        const char* label;
    };
    const Case cases[] = {
        {10, 1, 10, "1× full"},
        {10, 1.04, 10 / 1.04, "1× full"},
        {10, 1.05, 10 / 1.05, "1× · 9.52s win"},
        {10, 4, 2.5, "4× · 2.50s win"},
        {10, 0.5, 10, "1× full"}, // below 1 counts as 1
        {1, 100, 0.015, "100× · 0.01s win"},
        {0, 1, 0.015, "1× full"}, // an unmeasured file behaves as 0.01 s, and the span floor holds
    };
    for (const auto& c : cases) {
        auto core = editor(marks(0, 1), Mode::marks, false, c.duration);
        core.setZoom(c.zoom);
        EXPECT_NEAR(core.span(), c.span, 1e-12) << c.duration << " s at " << c.zoom;
        EXPECT_GE(core.span(), 0.015);
        EXPECT_EQ(core.zoomLabel().toStdString(), c.label) << c.duration << " s at " << c.zoom;
    }
    // A duration of zero or less is replaced by 0.01 s, which keeps divisions by the duration and
    // the zoom mapping defined.
    EXPECT_DOUBLE_EQ(editor(marks(0, 1), Mode::marks, false, 0).effectiveDuration(), 0.01);
    EXPECT_DOUBLE_EQ(editor(marks(0, 1), Mode::marks, false, -3).effectiveDuration(), 0.01);
}

// The origin is held between 0 and the duration minus the span. At zoom 4 the span is 2.5 s, so 9
// comes back to 7.5; at zoom 0.5 the whole file is visible and the one possible origin is 0.
TEST(TrimCoreView, ClampKeepsTheWindowInsideTheFileUsingTheUnclampedZoom) {
    struct Case {
        double zoom, origin;
        double zoomAfter, originAfter;
    };
    const Case cases[] = {
        {1, -3, 1, 0},
        {4, -0.5, 4, 0},
        {4, 9, 4, 7.5},
        {4, 3, 4, 3},
        {0.5, 2, 1, 0},
        // The span of zoom 250 (0.04 s) places the origin, then the zoom drops to 100.
        {250, 9.99, 100, 9.96},
        {100, 20, 100, 9.9},
    };
    for (const auto& c : cases) {
        auto core = editor(marks(0, 10), Mode::marks);
        core.setZoom(c.zoom);
        core.setViewOrigin(c.origin);
        // The setters take the zoom and origin as given, which is how 250 can still count when the
        // origin is placed. The limits are applied here, so code that sets either one has to clamp
        // afterwards.
        core.clampView();
        EXPECT_DOUBLE_EQ(core.zoom(), c.zoomAfter) << c.zoom << " @ " << c.origin;
        EXPECT_NEAR(core.viewOrigin(), c.originAfter, 1e-9) << c.zoom << " @ " << c.origin;
    }
}

// At zoom 4 the 2.5 s span covers 1000 points, so a second is 400 points and 2.5 s lies at (2.5 -
// 2) * 400 = 200. xFor may leave the view, because off-screen marks still need a position, while
// timeFor stays within 0 and 10 s.
TEST(TrimCoreView, TimeAndLevelMapping) {
    auto core = editor(marks(0, 10), Mode::marks);
    core.setZoom(4);
    core.setViewOrigin(2);
    EXPECT_NEAR(core.xFor(2.5), 200, 1e-9);
    EXPECT_NEAR(core.xFor(1), -400, 1e-9); // not clamped: off-screen to the left
    EXPECT_NEAR(core.timeFor(200), 2.5, 1e-9);
    EXPECT_DOUBLE_EQ(core.timeFor(-5000), 0);  // clamped to the file
    EXPECT_DOUBLE_EQ(core.timeFor(50000), 10);

    // The y of a level is 92 - 82 * level, so 0.5 gives 51. Levels outside 0 to 1 are held to the
    // two ends.
    const std::pair<double, double> levels[] = {{1, 10}, {0, 92}, {0.5, 51}, {2, 10}, {-1, 92}};
    for (auto [level, y] : levels)
        EXPECT_NEAR(core.yForLevel(level), y, 1e-9) << level;
    // The inverse mapping: the strips above y 10 and below y 92 read as full level and silence, so
    // a drag into them still yields a valid level.
    const std::pair<double, double> ys[] = {{10, 1}, {92, 0}, {51, 0.5}, {0, 1}, {100, 0}};
    for (auto [y, level] : ys)
        EXPECT_NEAR(core.levelForY(y), level, 1e-9) << y;
}

// Commit is the step that turns any list of points into a valid envelope: sorted by time, the
// first and last on the marks, near-duplicates merged, and the two fade lengths read back from the
// ramps. In the unsorted row 0.2 and 9.5 move to 1 and 9, and the ramps 1 to 3 and 6 to 9 give
// fades of 2 and 3 s.
TEST(TrimCoreWriteBack, CommitSortsPinsMergesAndDerivesTheFades) {
    struct Case {
        const char* what;
        std::vector<EnvelopePoint> in;
        std::vector<double> times;
        double fadeIn, fadeOut;
    };
    const Case cases[] = {
        {"two points 2 ms apart collapse", {pt(1, 1), pt(5, 1), pt(5.002, 1), pt(9, 1)}, {1, 5.002, 9}, 0, 0},
        {"4 ms apart both stay", {pt(1, 1), pt(5, 1), pt(5.004, 1), pt(9, 1)}, {1, 5, 5.004, 9}, 0, 0},
        {"unsorted, ends pinned to the marks", {pt(6, 1), pt(0.2, 0), pt(9.5, 0), pt(3, 1)}, {1, 3, 6, 9}, 2, 3},
        // Held at 0.5 over the whole region, it reads as one long fade-in.
        {"one point ends at the mark out", {pt(4, 0.5)}, {9}, 8, 0},
        {"fades follow the ramps", {pt(1, 0), pt(2, 1), pt(7, 1), pt(9, 0)}, {1, 2, 7, 9}, 1, 2},
    };
    for (const auto& c : cases) {
        // The core starts with fades of 0.5 s, so the rows that expect 0 show that commit
        // overwrites the old lengths and does not keep them when the envelope has no ramp.
        auto core = editor(marks(1, 9, 0.5, 0.5));
        core.commit(c.in);
        ASSERT_TRUE(core.values().volumeEnvelope) << c.what;
        expectTimes(*core.values().volumeEnvelope, c.times, c.what);
        EXPECT_NEAR(core.values().fadeIn, c.fadeIn, 1e-9) << c.what;
        EXPECT_NEAR(core.values().fadeOut, c.fadeOut, 1e-9) << c.what;
    }

    // The later of two merged points wins, with its id and level.
    auto core = editor(marks(1, 9));
    // Kept in a variable because the comparison below is with the whole point, not with its time
    // alone. The point 2 ms before it is the one that disappears, which leaves this one at index
    // 1.
    const EnvelopePoint later = pt(5.002, 0.3);
    core.commit({pt(1, 1), pt(5, 0.9), later, pt(9, 1)});
    EXPECT_EQ(core.values().volumeEnvelope->at(1), later);

    // An empty list stays an empty list, not absent.
    core.commit({});
    // An absent envelope means the fades are drawn from their lengths, whereas an empty list is a
    // custom envelope without points. The two states have to stay distinct, hence both checks.
    ASSERT_TRUE(core.values().volumeEnvelope);
    EXPECT_TRUE(core.values().volumeEnvelope->empty());
}

// Follows the envelope from plain fade lengths to explicit points and then through a change of the
// marks. resolvedPoints only reports the points, ensureMaterialized writes them into the values,
// and clampEnvelopeToMarks refits what has been written.
TEST(TrimCoreWriteBack, MaterializeAndRefitAfterAMarkMoved) {
    auto core = editor(marks(1, 9, 1, 2));
    // Fades of 1 and 2 s between marks 1 and 9 place the knees at 1 + 1 = 2 and 9 - 2 = 7.
    const auto resolved = core.resolvedPoints();
    expectTimes(resolved, {1, 2, 7, 9}, "fades as points");
    core.ensureMaterialized();
    expectTimes(*core.values().volumeEnvelope, {1, 2, 7, 9}, "materialized");
    const auto before = *core.values().volumeEnvelope;
    core.ensureMaterialized(); // a custom envelope is left alone
    EXPECT_EQ(*core.values().volumeEnvelope, before);

    // Mark in moved past two points: they are pulled onto it and merge; the fades follow.
    TrimValues v = core.values();
    v.markIn = 2.5;
    // With the mark in at 2.5, the points at 1 and 2 both land on 2.5 and become one. The fade-out
    // ramp from 7 to 9 is untouched, so its length stays 2 s.
    v.volumeEnvelope = {{pt(1, 0), pt(2, 1), pt(5, 1), pt(7, 1), pt(9, 0)}};
    core.setValues(v);
    core.clampEnvelopeToMarks();
    expectTimes(*core.values().volumeEnvelope, {2.5, 5, 7, 9}, "refit");
    EXPECT_NEAR(core.values().fadeOut, 2, 1e-9);

    // Without a custom envelope nothing is written.
    auto plain = editor(marks(1, 9, 1, 2));
    // The fades 1 and 2 are enough to describe this envelope, so a refit must not turn it into a
    // custom one. Materializing is left to the calls that really edit points.
    plain.clampEnvelopeToMarks();
    EXPECT_FALSE(plain.values().volumeEnvelope);
}

// Unlike clampEnvelopeToMarks, which pulls points onto the marks, this route is told where the
// marks were and can shift a whole ramp. With the mark out going from 9 to 10, the knee at 8 goes
// to 9 and the fade remains 1 s.
TEST(TrimCoreWriteBack, AMovedMarkTakesItsFadeRampAlongAtItsLength) {
    // One-second fades on 1…9 and a hand-drawn point at 5.
    struct Case {
        const char* what;
        double in, out;
        std::vector<double> times;
        double fadeIn, fadeOut;
    };
    // With the mark out at 5.5 the ramp covers 4.5 to 5.5, so the point at 5 goes. Marks 1 s apart
    // cannot hold two ramps of 1 s: each gets 0.48 of the span, putting the knees at 1.48 and
    // 1.52.
    const Case cases[] = {
        {"mark out later", 1, 10, {1, 2, 5, 9, 10}, 1, 1},
        {"mark in earlier", 0.5, 9, {0.5, 1.5, 5, 8, 9}, 1, 1},
        {"a moved ramp drops the point it now covers", 1, 5.5, {1, 2, 4.5, 5.5}, 1, 1},
        {"too short for both ramps: they share the span", 1, 2, {1, 1.48, 1.52, 2}, 0.48, 0.48},
    };
    for (const Case& c : cases) {
        TrimValues v = marks(c.in, c.out, 1, 1);
        v.volumeEnvelope = {{pt(1, 0), pt(2, 1), pt(5, 0.7), pt(8, 1), pt(9, 0)}};
        // The values already hold the new marks; the two numbers are the old mark in and mark out,
        // from which the shift of each ramp follows.
        TrimEditorCore::fitEnvelopeToMarks(v, 1, 9);
        expectTimes(*v.volumeEnvelope, c.times, c.what);
        EXPECT_NEAR(v.fadeIn, c.fadeIn, 1e-9) << c.what;
        EXPECT_NEAR(v.fadeOut, c.fadeOut, 1e-9) << c.what;
        // The outer points must still be silent after the shift, otherwise a moved ramp would have
        // turned into a jump at the mark.
        EXPECT_EQ(v.volumeEnvelope->front().level, 0) << c.what;
        EXPECT_EQ(v.volumeEnvelope->back().level, 0) << c.what;
    }
}

// A fade may take 0.48 of the region, but the cap does not fall below 0.024 s. A region of 1 s
// therefore allows 0.48, while one of 0.04 s allows 0.024 and not 0.0192. Negative lengths and NaN
// count as 0.
TEST(TrimCoreWriteBack, CornerFadeCapsTheLengthsAndDropsInteriorPoints) {
    struct Case {
        double in, out, a, b;
        double fadeIn, fadeOut;
        std::size_t points;
    };
    // The point count follows from the knees: two ends plus one knee for each fade longer than 0.
    // Two fades of 0.024 s exceed the 0.04 s region, so a single knee serves both and three points
    // remain.
    const Case cases[] = {
        {0, 0.04, 1, 1, 0.024, 0.024, 3}, // the fades meet: no fade-out knee
        {0, 0.04, -1, 0.01, 0, 0.01, 3},
        {0, 1, 2, 0.3, 0.48, 0.3, 4},
        {0, 1, -0.2, 0.6, 0, 0.48, 3},
        {2, 4, 0, 0, 0, 0, 2},
        {0, 0.04, NAN, 0.01, 0, 0.01, 3},
        {0, 1, NAN, NAN, 0, 0, 2},
    };
    for (const auto& c : cases) {
        TrimValues v = marks(c.in, c.out);
        // The dip to 0.2 in the middle marks the envelope as hand-drawn. A corner fade rebuilds
        // the envelope from the two lengths, so no level other than 0 and 1 may be left.
        v.volumeEnvelope = {{pt(c.in, 1), pt((c.in + c.out) / 2, 0.2), pt(c.out, 1)}};
        auto core = editor(v);
        core.applyCornerFade(c.a, c.b);
        EXPECT_NEAR(core.values().fadeIn, c.fadeIn, 1e-12) << c.out << " " << c.a;
        EXPECT_NEAR(core.values().fadeOut, c.fadeOut, 1e-12) << c.out << " " << c.b;
        ASSERT_TRUE(core.values().volumeEnvelope);
        EXPECT_EQ(core.values().volumeEnvelope->size(), c.points) << c.out << " " << c.a << " " << c.b;
        for (const auto& p : *core.values().volumeEnvelope)
            EXPECT_TRUE(p.level == 0 || p.level == 1) << "the hand-drawn dip is gone";
    }
}

// Hit testing depends on the mode. Marks mode answers with one of the two marks wherever the press
// lands, while fades mode looks for corners, knees and points first and ends with nothing or a
// pan. The case order below groups the rows by those steps.
TEST(TrimCoreHit, TargetsByModeAndChrome) {
    // Marks at 1 s and 9 s: x 100 and 900. Fades 1 s and 2 s: knees at x 200 and 700, y 10.
    TrimValues withPoint = marks(1, 9, 1, 2);
    const EnvelopePoint mid = pt(5, 0.5); // x 500, y 51
    withPoint.volumeEnvelope = {{pt(1, 0), pt(2, 1), mid, pt(7, 1), pt(9, 0)}};
    struct Case {
        const char* what;
        Mode mode;
        bool studio;
        double zoom;
        QPointF p;
        Kind kind;
    };
    // Distances are in view points, not seconds. The last two rows press the same spot: at zoom 1
    // the whole file is visible and there is nowhere to pan, at 1.06 there is.
    const Case cases[] = {
        {"marks: near the mark in", Mode::marks, false, 1, {108, 50}, Kind::markIn},
        {"marks: 9 pt is outside, still nearer the mark in", Mode::marks, false, 1, {109, 50}, Kind::markIn},
        {"marks: far away, nearer the mark out", Mode::marks, false, 1, {800, 50}, Kind::markOut},
        {"marks: exactly between goes to the mark out", Mode::marks, false, 1, {500, 50}, Kind::markOut},
        {"fades: top corner at the mark in", Mode::fades, false, 1, {95, 3}, Kind::fadeIn},
        {"fades: top corner at the mark out", Mode::fades, false, 1, {890, 20}, Kind::fadeOut},
        {"fades: fade-in knee", Mode::fades, false, 1, {205, 15}, Kind::fadeIn},
        {"fades: fade-out knee", Mode::fades, false, 1, {695, 12}, Kind::fadeOut},
        {"fades: the envelope's first point", Mode::fades, false, 1, {100, 90}, Kind::fadeIn},
        {"fades: interior point", Mode::fades, false, 1, {505, 55}, Kind::point},
        {"fades: a mark below the corner", Mode::fades, false, 1, {905, 60}, Kind::markOut},
        {"fades: studio chrome grabs no mark", Mode::fades, true, 1, {300, 60}, Kind::none},
        {"fades: empty ground at zoom 1", Mode::fades, false, 1, {300, 60}, Kind::none},
        {"fades: empty ground pans when zoomed", Mode::fades, false, 1.06, {300, 60}, Kind::pan},
    };
    for (const auto& c : cases) {
        auto core = editor(withPoint, c.mode, c.studio);
        core.setZoom(c.zoom);
        // The points are passed in, so the test sees the same resolved list that would be drawn,
        // whether it comes from a custom envelope or from fade lengths.
        const auto target = core.hitTest(c.p, core.resolvedPoints());
        EXPECT_EQ(target.kind, c.kind) << c.what;
        // Only a point target needs its id to be told from the others; for the other kinds the
        // kind alone says what is grabbed.
        if (c.kind == Kind::point) {
            EXPECT_EQ(target.id, mid.id) << c.what;
        }
    }

    // Marks 5 points apart, a press 4 points right of the mark in: the mark in is tested first.
    auto close = editor(marks(1, 1.05), Mode::marks);
    // The mark out lies at x 105, just 1 point from the press, so a nearest-mark rule would choose
    // it. Testing the mark in first keeps that mark reachable when the two almost coincide.
    EXPECT_EQ(close.hitTest({104, 50}, close.resolvedPoints()).kind, Kind::markIn);

    // Nearest-point fallback: within 18 points, ties to the earlier point.
    auto core = editor(withPoint);
    // The interior point sits at (500, 51). A press at y 68 is 17 points away and finds it at
    // index 2; at y 70 the distance is 19 and the answer is empty.
    const auto pts = *withPoint.volumeEnvelope;
    EXPECT_EQ(core.nearestPointIndex({500, 68}, pts), std::optional<std::size_t>(2));
    EXPECT_EQ(core.nearestPointIndex({500, 70}, pts), std::nullopt);
}

// Seeding gives a flat envelope the knee it lacks, so that dragging an end point makes a ramp
// instead of lowering the whole region.
TEST(TrimCoreSeeding, SeedLengthAndKneePlacement) {
    struct Length {
        double in, out, fadeIn, fadeOut, seed;
    };
    // An existing longer fade sets the seed length, otherwise it is 0.1 s, and short regions limit
    // it to 0.45 of their length: 0.1 s gives 0.045. The last row fits a region counted as at
    // least 0.05 s, as 0.45 * 0.05 = 0.0225.
    const Length lengths[] = {
        {0, 0.23, 0, 0, 0.1}, {0, 10, 0, 0, 0.1}, {0, 10, 0.5, 2, 2}, {0, 0.1, 0, 0, 0.045}, {0, 0.01, 0, 0, 0.0225},
    };
    for (const auto& l : lengths)
        EXPECT_NEAR(editor(marks(l.in, l.out, l.fadeIn, l.fadeOut)).seedFadeDuration(), l.seed, 1e-12) << l.out;

    // A flat full-level envelope: the start drops to silence (or the dragged level) and a knee appears.
    struct Seed {
        double dragTime, dragLevel;
        double knee, startLevel;
    };
    // The knee goes to the dragged time, but no closer to the mark in than the seed length (1.02
    // becomes 1 + 0.1) and no later than 20 ms before the mark out (20 becomes 8.98). A dragged
    // level of about 1 would leave no audible fade, so the start goes to 0 instead.
    const Seed seeds[] = {{3, 0.99, 3, 0}, {1.02, 1, 1.1, 0}, {3, 0.4, 3, 0.4}, {20, 0.5, 8.98, 0.5}};
    for (const auto& s : seeds) {
        auto core = editor(marks(1, 9));
        const auto out = core.seedFadeInIfNeeded({pt(1, 1), pt(9, 1)}, s.dragTime, s.dragLevel, 0.1);
        expectTimes(out, {1, s.knee, 9}, "fade-in seed");
        EXPECT_DOUBLE_EQ(out[0].level, s.startLevel);
        EXPECT_DOUBLE_EQ(out[1].level, 1);
    }
    // The mirror image: 8.99 is brought back to 9 - 0.1 = 8.9, and 0 is raised to 1.02, 20 ms
    // after the mark in. Here startLevel holds the level expected at the last point.
    const Seed outSeeds[] = {{7, 0.99, 7, 0}, {8.99, 1, 8.9, 0}, {0, 0.3, 1.02, 0.3}};
    for (const auto& s : outSeeds) {
        auto core = editor(marks(1, 9));
        const auto out = core.seedFadeOutIfNeeded({pt(1, 1), pt(9, 1)}, s.dragTime, s.dragLevel, 0.1);
        expectTimes(out, {1, s.knee, 9}, "fade-out seed");
        EXPECT_DOUBLE_EQ(out[2].level, s.startLevel);
    }

    // An existing fade is never seeded twice.
    auto core = editor(marks(1, 9));
    // The first and last points are already below full level with a knee beside them, so both
    // calls must return the list unchanged, including the ids.
    const std::vector<EnvelopePoint> faded = {pt(1, 0), pt(2, 1), pt(7, 1), pt(9, 0)};
    EXPECT_EQ(core.seedFadeInIfNeeded(faded, 3, 0.5, 0.1), faded);
    EXPECT_EQ(core.seedFadeOutIfNeeded(faded, 3, 0.5, 0.1), faded);
}

// An end point cannot leave its mark. Dragging it to x 300 keeps it at 1 s and uses the dragged
// time, 3 s, for the new knee, so the fade becomes 3 - 1 = 2 s.
TEST(TrimCoreSeeding, DraggingAnEndPointSeedsItsKneeOnce) {
    auto core = editor(marks(1, 9));
    std::vector<EnvelopePoint> pts = {pt(1, 1), pt(9, 1)};
    // The core has no custom envelope at this point; the move works on the list passed in and
    // writes its result to the values.
    core.movePointAtIndex(0, {300, 92}, pts); // 3 s, level 0
    auto env = *core.values().volumeEnvelope;
    expectTimes(env, {1, 3, 9}, "seeded");
    EXPECT_DOUBLE_EQ(env[0].level, 0);
    EXPECT_NEAR(core.values().fadeIn, 2, 1e-9);
}

TEST(TrimCoreEdits, AddMoveAndDeletePoints) {
    TrimValues v = marks(1, 9);
    const EnvelopePoint a = pt(4, 1);
    const EnvelopePoint b = pt(5, 1);
    v.volumeEnvelope = {{pt(1, 1), a, b, pt(9, 1)}};

    // Interior points stop 4 ms short of their neighbours.
    auto core = editor(v);
    auto pts = *v.volumeEnvelope;
    // Aims at 7 s, beyond the neighbour at 5 s, so the time stops at 5 - 0.004 = 4.996 while the
    // level follows the pointer to 0.5. The gap keeps the order of the points and is wide enough
    // that commit does not merge the two.
    core.movePointAtIndex(1, {700, 51}, pts);
    EXPECT_NEAR(core.values().volumeEnvelope->at(1).time, 4.996, 1e-9);
    EXPECT_NEAR(core.values().volumeEnvelope->at(1).level, 0.5, 1e-9);
    auto outside = editor(v);
    auto same = *v.volumeEnvelope;
    // Index 7 lies past the four points. The call must return without touching the values, since a
    // caller's index may be out of date.
    outside.movePointAtIndex(7, {700, 51}, same);
    EXPECT_EQ(outside.values(), v);

    struct Add {
        const char* what;
        double x;
        std::size_t count;
    };
    // The envelope starts with four points, so a count of 4 means the click was refused. x 400.5
    // is 4.005 s, too near the point at 4 s, and 990 is 9.9 s, outside the marks.
    const Add adds[] = {
        {"open ground", 300, 5},
        {"5 ms from a point", 400.5, 4},
        {"at the mark in, where the end point sits", 100, 4},
        {"past the mark out", 990, 4},
    };
    for (const auto& add : adds) {
        auto e = editor(v);
        e.addPoint({add.x, 30});
        EXPECT_EQ(e.values().volumeEnvelope->size(), add.count) << add.what;
    }

    // Delete: only interior points, and only with at least three points.
    auto del = editor(v);
    // The end points carry the marks, so they survive a click right on them. The second call
    // passes the list already shortened by the first, because positions are looked up in the list
    // that is given.
    del.deletePointNear({400, 10}, *v.volumeEnvelope);
    expectTimes(*del.values().volumeEnvelope, {1, 5, 9}, "interior deleted");
    del.deletePointNear({100, 10}, *del.values().volumeEnvelope);
    expectTimes(*del.values().volumeEnvelope, {1, 5, 9}, "end point kept");
    TrimValues two = marks(1, 9);
    two.volumeEnvelope = {{pt(1, 1), pt(9, 1)}};
    auto pair = editor(two);
    pair.deletePointNear({900, 10}, *two.volumeEnvelope);
    EXPECT_EQ(pair.values(), two);
}

// A gesture is press, any number of moves, then release, with the times in seconds handed in by
// the caller. In marks mode the value changes during the move already, so it can be checked before
// the release.
TEST(TrimCoreGestures, MarksModeDrags) {
    auto core = editor(marks(1, 9), Mode::marks);
    core.press({300, 50}, 0); // a plain click moves the nearer mark to it
    core.release({300, 50}, false, 0.05);
    EXPECT_NEAR(core.values().markIn, 3, 1e-9);

    core.press({300, 50}, 1);
    // x 950 is 9.5 s, but the marks keep 20 ms between them, so the mark in stops at 9 - 0.02 =
    // 8.98.
    core.moveTo({950, 50}); // past the mark out
    EXPECT_NEAR(core.values().markIn, 8.98, 1e-9);
    core.release({950, 50}, false, 1.1);

    auto out = editor(marks(1, 9), Mode::marks);
    out.press({898, 50}, 0);
    // The pointer time is first held to 0, then the mark out to 1 + 0.02 = 1.02. The mark in must
    // not be pushed along.
    out.moveTo({-40, 50}); // before the mark in, and before the file's start
    EXPECT_NEAR(out.values().markOut, 1.02, 1e-9);
    EXPECT_NEAR(out.values().markIn, 1, 1e-9);

    // A custom envelope follows a moved mark.
    TrimValues v = marks(1, 9);
    // With the mark in dragged to 2.5 s, the points at 1 and 2 merge on it, leaving 2.5 and 9.
    v.volumeEnvelope = {{pt(1, 1), pt(2, 0.5), pt(9, 1)}};
    auto withEnvelope = editor(v, Mode::marks);
    withEnvelope.press({100, 50}, 0);
    withEnvelope.moveTo({250, 50});
    expectTimes(*withEnvelope.values().volumeEnvelope, {2.5, 9}, "refit to the mark in");
}

// Pressing in fades mode has a side effect even when nothing is grabbed: the fade lengths are
// written out as points, which later edits of single points rely on.
TEST(TrimCoreGestures, FadesModePressesTapsAndOptionClicks) {
    // Empty ground at zoom 1: nothing grabbed, but the fades become explicit points.
    auto core = editor(marks(1, 9, 1, 2));
    core.press({450, 60}, 0);
    core.moveTo({470, 60});
    EXPECT_EQ(core.drag().kind, Kind::none);
    core.release({470, 60}, false, 0.1);
    ASSERT_TRUE(core.values().volumeEnvelope);
    expectTimes(*core.values().volumeEnvelope, {1, 2, 7, 9}, "materialized");

    struct Tap {
        const char* what;
        double secondAfter, dx;
        std::size_t points;
    };
    // Five points mean that the second tap counted as a double-click and added one to the four
    // materialized points. The limits lie between 0.3 and 0.5 s and between 8 and 12 points;
    // secondAfter runs from the first release to the second press.
    const Tap taps[] = {
        {"0.3 s and 8 pt apart", 0.3, 8, 5},
        {"0.5 s apart", 0.5, 0, 4},
        {"12 pt apart", 0.2, 12, 4},
    };
    for (const auto& tap : taps) {
        auto e = editor(marks(1, 9, 1, 2));
        e.press({450, 40}, 10);
        e.release({450, 40}, false, 10.05);
        e.press({450 + tap.dx, 40}, 10.05 + tap.secondAfter);
        e.release({450 + tap.dx, 40}, false, 10.1 + tap.secondAfter);
        EXPECT_EQ(e.values().volumeEnvelope->size(), tap.points) << tap.what;
    }

    // Double-click held and moved: the new point is dragged, and no second one is added.
    auto held = editor(marks(1, 9, 1, 2));
    held.press({450, 40}, 0);
    held.release({450, 40}, false, 0.05);
    // The second press adds the point at 4.5 s and grabs it at once. The moves then carry that
    // same point to x 500, so it ends at 5 s as the third of five.
    held.press({450, 40}, 0.2);
    held.moveTo({480, 30});
    held.moveTo({500, 30});
    const auto env = *held.values().volumeEnvelope;
    ASSERT_EQ(env.size(), 5u);
    EXPECT_NEAR(env[2].time, 5, 1e-9);
    EXPECT_EQ(held.drag().kind, Kind::point);

    // Alt+click on an interior point deletes it; on an end point it deletes nothing and keeps the dip.
    TrimValues v = marks(1, 9, 0, 0);
    v.volumeEnvelope = {{pt(1, 1), pt(5, 0.5), pt(9, 1)}};
    auto alt = editor(v);
    alt.press({100, 10}, 0);
    // The flag passed to release says whether Alt was held. The press here lands on the fade-in
    // handle, and the unchanged values show that neither a deletion nor a rebuild from the fades
    // took place.
    alt.release({100, 10}, true, 0.05);
    EXPECT_EQ(alt.values(), v);
    alt.press({500, 51}, 1);
    alt.release({500, 51}, true, 1.05);
    expectTimes(*alt.values().volumeEnvelope, {1, 9}, "alt-click deleted the interior point");
}

// Dragging a fade handle rebuilds the envelope and so discards interior points. It therefore has
// to wait until the pointer has really travelled; otherwise a mere click on a handle would erase
// hand-drawn work.
TEST(TrimCoreGestures, FadeHandleDragsWaitForRealMovement) {
    TrimValues v = marks(1, 9, 1, 2);
    v.volumeEnvelope = {{pt(1, 0), pt(2, 1), pt(5, 0.5), pt(7, 1), pt(9, 0)}};

    // A click or a tremor of 3 points on a handle keeps the hand-drawn dip.
    auto click = editor(v);
    click.press({200, 10}, 0);
    click.moveTo({203, 10});
    click.release({203, 10}, false, 0.1);
    EXPECT_EQ(click.values(), v);

    // A real drag sets the length and rebuilds the envelope from the fades.
    auto drag = editor(v);
    drag.press({200, 10}, 0);
    // The 50 points from the press are 0.5 s, added to the fade of 1 s. The rebuilt envelope has
    // its knee at 2.5, and the point at 5 is gone.
    drag.moveTo({250, 10});
    EXPECT_NEAR(drag.values().fadeIn, 1.5, 1e-9);
    expectTimes(*drag.values().volumeEnvelope, {1, 2.5, 7, 9}, "rebuilt");
    drag.moveTo({2000, 10}); // 0.48 of the 8 s region at most
    EXPECT_NEAR(drag.values().fadeIn, 3.84, 1e-9);
    drag.release({2000, 10}, false, 0.5);

    // Fade-out handle: dragging left lengthens it; zoomed in, the same distance changes less.
    auto out = editor(marks(1, 9, 0, 2));
    out.setZoom(2);
    out.setViewOrigin(5);
    out.clampView(); // span 5 s: 1 s is 200 points, the mark out at x 800
    out.press({800, 5}, 0);
    // 100 points to the left are 0.5 s at 200 points per second, so the fade-out grows from 2 to
    // 2.5 s. At zoom 1 the same drag would add a full second.
    out.moveTo({700, 5});
    EXPECT_NEAR(out.values().fadeOut, 2.5, 1e-9);

    // A short region caps the fade at 24 ms.
    auto tiny = editor(marks(1, 1.04));
    // The region is 0.04 s long, 4 points on screen. 0.48 of it would be 0.0192 s, so the lower
    // bound of the cap applies, as with the corner fade.
    tiny.press({100, 5}, 0);
    tiny.moveTo({500, 5});
    EXPECT_NEAR(tiny.values().fadeIn, 0.024, 1e-12);
}

// Dragging left by 200 points moves the window 200 * 2.5 / 1000 = 0.5 s later. The far drag stops
// at 10 - 2.5 = 7.5, and the values, including the fades not yet written as points, stay as they
// were.
TEST(TrimCoreGestures, PanMovesOnlyTheWindow) {
    auto core = editor(marks(1, 9, 1, 2));
    core.setZoom(4);
    core.setViewOrigin(4);
    core.clampView();
    core.press({500, 60}, 0);
    ASSERT_EQ(core.drag().kind, Kind::pan);
    const TrimValues before = core.values();
    core.moveTo({300, 60}); // 200 points of a 2.5 s span over 1000
    EXPECT_NEAR(core.viewOrigin(), 4.5, 1e-9);
    core.moveTo({-5000, 60});
    EXPECT_NEAR(core.viewOrigin(), 7.5, 1e-9);
    EXPECT_EQ(core.values(), before);
}

namespace {

// Makes flat peaks of ±0.5 with equally many maxima and minima. The detail logic under test looks
// at the bucket count and the duration, and both may be 0 to stand for an unusable answer.
WaveformPeaksPtr peaksOf(std::size_t buckets, double duration) {
    auto p = std::make_shared<WaveformPeaks>();
    p->max.assign(buckets, 0.5f);
    p->min.assign(buckets, -0.5f);
    p->duration = duration;
    return p;
}

} // namespace

TEST(TrimCoreDetail, RequestsOnlyWhenTheOverviewIsTooCoarseAndPlansTheFetch) {
    struct Case {
        const char* what;
        WaveformPeaksPtr overview;
        double zoom, origin, width;
        bool requested;
        bool useOverview;
        double start, end;
        int buckets;
    };
    // Row two: at zoom 2 the 5 s span holds 500 overview buckets for 1000 pixels, and the padding
    // of 1.75 s gives an end of 6.75. In the row with 9000 buckets, 0.1 s holds 90 for 100 pixels,
    // so a request is made, yet the padded 0.4 s holds 360 and no new fetch is needed.
    const Case cases[] = {
        {"a bucket per pixel already", peaksOf(1000, 10), 1, 0, 1000, false, false, 0, 0, 0},
        {"zoomed in, padded window clipped at 0", peaksOf(1000, 10), 2, 0, 1000, true, false, 0, 6.75, 3000},
        {"no overview, narrow view, 0.15 s margin, at least 512", nullptr, 100, 5, 10, true, false, 4.85, 5.25,
         512},
        {"snapped to 5 ms", nullptr, 100, 3.0012, 100, true, false, 2.85, 3.25, 512},
        {"wide view capped at 16384", nullptr, 2, 2, 10000, true, false, 0.25, 8.75, 16384},
        {"overview fine enough over the padded window", peaksOf(9000, 10), 100, 5, 100, true, true, 4.85, 5.25,
         0},
        {"an overview of length 0 counts as none", peaksOf(1000, 0), 1, 0, 1000, true, false, 0, 13.5, 3000},
    };
    for (const auto& c : cases) {
        auto core = editor(marks(0, 10));
        core.setZoom(c.zoom);
        core.setViewOrigin(c.origin);
        const auto request = core.requestDetail("/show/a.wav", c.overview, c.width);
        // Must stop the test on a mismatch, since the request is dereferenced below. Rows that
        // expect none leave the loop body at the next line.
        ASSERT_EQ(request.has_value(), c.requested) << c.what;
        if (!request) continue;
        // The request carries the core's current generation, the number its answer must bring back
        // to be accepted.
        EXPECT_EQ(request->generation, core.detailGeneration()) << c.what;
        const auto fetch = TrimEditorCore::planDetailFetch(*request);
        EXPECT_EQ(fetch.useOverview, c.useOverview) << c.what;
        EXPECT_NEAR(fetch.start, c.start, 1e-9) << c.what;
        EXPECT_NEAR(fetch.end, c.end, 1e-9) << c.what;
        // When the overview is reused no bucket count is needed, so the 0 in that row is a filler
        // and is not compared.
        if (!c.useOverview) {
            EXPECT_EQ(fetch.buckets, c.buckets) << c.what;
        }
    }
}

// Answers may arrive late or out of order, so each is matched to its request by generation. The
// second request makes the first one's answer stale, even though that answer holds usable peaks.
TEST(TrimCoreDetail, OnlyTheLatestAnswerWithPeaksIsApplied) {
    auto core = editor(marks(0, 10));
    core.setZoom(10);
    const auto first = core.requestDetail("/show/a.wav", nullptr, 500);
    const auto second = core.requestDetail("/show/b.wav", nullptr, 500);
    ASSERT_TRUE(first && second);

    EXPECT_FALSE(core.acceptDetail(first->generation, peaksOf(512, 10))) << "an older request's answer";
    EXPECT_FALSE(core.acceptDetail(second->generation, nullptr)) << "a missing file";
    EXPECT_FALSE(core.acceptDetail(second->generation, peaksOf(0, 10))) << "no buckets";
    // None of the three refused answers may leave anything behind; otherwise old or empty peaks
    // would be drawn for the new file.
    EXPECT_FALSE(core.detailPeaks());
    const auto peaks = peaksOf(1500, 10);
    EXPECT_TRUE(core.acceptDetail(second->generation, peaks));
    EXPECT_EQ(core.detailPeaks(), peaks);

    // Zoomed back out, the overview suffices and the detail is dropped.
    core.setZoom(1);
    // 1000 buckets across 10 s are enough for 500 pixels. The call returns no request, but it
    // still has an effect: it clears the stored detail.
    EXPECT_FALSE(core.requestDetail("/show/b.wav", peaksOf(1000, 10), 500));
    EXPECT_FALSE(core.detailPeaks());
}

// hoverAt returns a cursor when the target under the pointer has changed and nothing when it has
// not, so the caller can leave the cursor alone. The order of the calls matters, because each
// result depends on the hover left by the one before.
TEST(TrimCoreHover, CursorFollowsHandlesAndPoints) {
    using Cursor = TrimEditorCore::Cursor;
    TrimValues v = marks(1, 9, 1, 2);
    const EnvelopePoint mid = pt(5, 0.5);
    v.volumeEnvelope = {{pt(1, 0), pt(2, 1), mid, pt(7, 1), pt(9, 0)}};
    auto core = editor(v);

    EXPECT_EQ(core.hoverAt({200, 12}), Cursor::fadeIn);
    EXPECT_EQ(core.hoverAt({700, 12}), Cursor::fadeOut);
    EXPECT_EQ(core.hoverAt({500, 51}), Cursor::arrow);
    EXPECT_EQ(core.hoverZone(), (TrimEditorCore::Target{Kind::point, mid.id}));
    EXPECT_EQ(core.hoverAt({502, 52}), std::nullopt) << "same point: the cursor is not set again";
    // Moving from the point to empty ground yields the arrow again although the cursor looks the
    // same: the change of target decides, not the change of cursor.
    EXPECT_EQ(core.hoverAt({300, 60}), Cursor::arrow);
    EXPECT_EQ(core.hoverAt({310, 60}), std::nullopt) << "empty ground twice";

    // A fade drag keeps its cursor wherever the pointer goes, also when it leaves the view.
    core.press({200, 10}, 0);
    EXPECT_EQ(core.hoverAt({500, 51}), Cursor::fadeIn);
    // While the drag lasts, leaving the view must not reset the cursor. After the release the same
    // call gives the arrow back.
    EXPECT_EQ(core.hoverEnded(), std::nullopt);
    core.release({200, 10}, false, 0.1);
    EXPECT_EQ(core.hoverEnded(), Cursor::arrow);

    // Marks mode shows no handles; a mode change forgets the hover.
    EXPECT_EQ(core.hoverAt({200, 12}), Cursor::fadeIn);
    // The mode change clears the hover to none. The old knee position then also hits nothing in
    // marks mode, so the target is unchanged and no cursor is returned.
    core.setMode(Mode::marks);
    EXPECT_EQ(core.hoverZone().kind, Kind::none);
    EXPECT_EQ(core.hoverAt({200, 12}), std::nullopt);
}

// Scroll and pinch over the 10 s file on 1000 points. Each row starts at the zoom and origin given.
TEST(TrimCoreScroll, WheelPansOrZoomsAboutTheCentreAndPinchSpreadZoomsIn) {
    struct Case {
        const char* what;
        double zoom, origin;
        std::function<void(TrimEditorCore&)> input;
        double zoomAfter, originAfter;
    };
    // Pans move the origin by 1.2 spans per view width: 3 points at zoom 4 are 1.2 * 2.5 * 0.003 =
    // 0.009 s. Zooms multiply by e^(-0.035 * dy) and keep the centre, here 5 + 1.25 = 6.25, so the
    // new origin is the centre minus half the new span.
    const double s4 = 2.5; // span at zoom 4
    const Case cases[] = {
        {"dx 3 over dy 2 pans", 4, 5, [](auto& c) { c.scroll(2, 3, false); }, 4, 5 - 1.2 * s4 * 0.003},
        {"dx 3 over dy 2.6 zooms", 4, 5, [](auto& c) { c.scroll(2.6, 3, false); }, 4 * std::exp(-0.035 * 2.6),
         6.25 - 10 / (4 * std::exp(-0.035 * 2.6)) / 2},
        {"shift pans by the vertical delta", 4, 5, [](auto& c) { c.scroll(10, 0, true); }, 4, 5 - 1.2 * s4 * 0.01},
        {"dy 20 zooms out by e^-0.7, centre kept", 4, 5, [](auto& c) { c.scroll(20, 0, false); },
         4 * std::exp(-0.7), 6.25 - 10 / (4 * std::exp(-0.7)) / 2},
        {"zooming out at zoom 1 stays whole", 1, 0, [](auto& c) { c.scroll(20, 0, false); }, 1, 0},
        {"zooming in stops at 100", 90, 5, [](auto& c) { c.scroll(-100, 0, false); }, 100, 5.0555555 - 0.05},
        {"a pan past the start stops at the start", 4, 0.1, [](auto& c) { c.scroll(0, 500, false); }, 4, 0},
        {"a pan past the end stops at the end", 4, 7, [](auto& c) { c.scroll(0, -500, false); }, 4, 7.5},
        {"a wheel delta that is not a number does nothing", 4, 5, [](auto& c) { c.scroll(NAN, 0, false); }, 4, 5},
        {"spreading the fingers zooms in", 2, 2.5,
         [](auto& c) {
             // The zoom becomes 2 * 1.5 = 3 about the centre 2.5 + 2.5 = 5, so the window starts
             // half of 3.33 s before it.
             c.pinchChanged(1.5);
             c.pinchEnded();
         },
         3, 5 - 10 / 3.0 / 2},
        {"pinching in zooms out", 4, 5,
         [](auto& c) {
             c.pinchChanged(0.5);
             c.pinchEnded();
         },
         2, 6.25 - 2.5},
        {"under 1 % of scale a pinch has not begun", 4, 5, [](auto& c) { c.pinchChanged(1.009); }, 4, 5},
        {"once begun it follows every change", 4, 5,
         [](auto& c) {
             // The scale is measured from the start of the pinch, not from the previous change:
             // 1.005 gives 4 * 1.005 = 4.02 and not 5 * 1.005. The 1 % threshold applies just to
             // the beginning, so this small value still counts.
             c.pinchChanged(1.25);
             c.pinchChanged(1.005);
         },
         4.02, 6.25 - 10 / 4.02 / 2},
        {"a second pinch multiplies the zoom the first left", 2, 2.5,
         [](auto& c) {
             // Ending the pinch makes 4 the new base, and the next scale of 2 leads to 8. Without
             // that the second pinch would start from 2 again.
             c.pinchChanged(2);
             c.pinchEnded();
             c.pinchChanged(2);
         },
         8, 5 - 10 / 8.0 / 2},
        {"a pinch stops at 100", 50, 4.9,
         [](auto& c) {
             // 50 * 3 would be 150. The centre 4.9 + 0.1 = 5 is kept for the capped zoom, whose
             // span of 0.1 s starts at 4.95.
             c.pinchChanged(3);
             c.pinchEnded();
         },
         100, 4.95},
        {"a wheel zoom during a pinch rebases it", 2, 2.5,
         [](auto& c) {
             // The pinch reaches 3 and the wheel multiplies it by e^0.7. That result becomes the
             // new base, so the following 1.5 applies in full on top of it instead of undoing the
             // wheel's zoom.
             c.pinchChanged(1.5);
             c.scroll(-20, 0, false);
             c.pinchChanged(1.5);
         },
         1.5 * 3 * std::exp(0.7), 5 - 10 / (4.5 * std::exp(0.7)) / 2},
    };
    for (const auto& c : cases) {
        auto core = editor(marks(1, 9), Mode::marks);
        core.setZoom(c.zoom);
        core.setViewOrigin(c.origin);
        core.appear();
        c.input(core);
        // The tolerance is wider than elsewhere because the expected origin 5.0555555 - 0.05 in
        // the table is a shortened decimal.
        EXPECT_NEAR(core.zoom(), c.zoomAfter, 1e-6) << c.what;
        EXPECT_NEAR(core.viewOrigin(), c.originAfter, 1e-6) << c.what;
    }
}

// A notch is 120 angle units and counts as 10 points, so 60 units give 5. Where the device reports
// pixels they are used as they are and the angle is ignored; adding both would count the movement
// twice.
TEST(TrimCoreScroll, WheelDeltasInPoints) {
    struct Case {
        QPoint pixel, angle;
        QPointF points;
    } cases[] = {
        {{0, 0}, {0, 120}, {0, 10}},    // one notch away from the user
        {{0, 0}, {0, -240}, {0, -20}},  // two toward
        {{0, 0}, {60, 0}, {5, 0}},      // half a notch sideways (a fine-grained wheel)
        {{3, -7}, {0, 120}, {3, -7}},   // a touchpad's pixels win
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimEditorCore::wheelPoints(c.pixel, c.angle), c.points) << c.angle.y() << " " << c.pixel.y();
}

TEST(TrimCoreDrawing, EnvelopeShownShadesAndHandles) {
    struct Case {
        Mode mode;
        bool studio;
        double fadeIn;
        bool custom;
        bool shown;
    } cases[] = {
        {Mode::fades, false, 0, false, true},  {Mode::fades, true, 0, false, true},
        {Mode::marks, false, 0, false, false}, {Mode::marks, false, 0.5, false, true},
        {Mode::marks, false, 0.001, false, false}, {Mode::marks, false, 0, true, true},
        {Mode::marks, true, 0.5, true, false}, // the studio's marks mode never draws it
    };
    for (const auto& c : cases) {
        TrimValues v = marks(1, 9, c.fadeIn);
        if (c.custom) v.volumeEnvelope = std::vector{pt(1, 1), pt(9, 1)};
        EXPECT_EQ(editor(v, c.mode, c.studio).envelopeShown(), c.shown)
            << int(c.mode) << " studio " << c.studio << " fade " << c.fadeIn << " custom " << c.custom;
    }

    // The shades cover what lies outside the marks, cut to the view. With the mark out at 9 s the
    // last second, x 900 to 1000, is shaded.
    auto core = editor(marks(0, 9), Mode::marks);
    EXPECT_TRUE(core.shadeBeforeMarkIn().isEmpty()) << "a mark in at the file start shades nothing";
    EXPECT_EQ(core.shadeAfterMarkOut(), QRectF(900, 0, 100, 100));
    core.setZoom(4);
    core.setViewOrigin(4); // 4…6.5 s: both marks off screen
    EXPECT_TRUE(core.shadeBeforeMarkIn().isEmpty());
    EXPECT_TRUE(core.shadeAfterMarkOut().isEmpty());
    core.setValues(marks(6, 7));
    // At zoom 4 from 4 s, the mark in at 6 s lies at (6 - 4) * 400 = 800. The marks at 8 and 2 s
    // below would give 1600 and -800, and are held to 1000 and 0.
    EXPECT_EQ(core.shadeBeforeMarkIn(), QRectF(0, 0, 800, 100));
    core.setValues(marks(8, 9));
    EXPECT_EQ(core.shadeBeforeMarkIn(), QRectF(0, 0, 1000, 100)) << "held to the view";
    core.setValues(marks(1, 2));
    EXPECT_EQ(core.shadeAfterMarkOut(), QRectF(0, 0, 1000, 100)) << "held to the view";

    // A handle just outside the view still reaches into it with part of its shape, so it is drawn
    // a little past either edge: 5 points beyond is still visible, 6.5 is not.
    for (auto [x, drawn] : {std::pair{-7.0, false}, {-5.0, true}, {1005.0, true}, {1006.5, false}})
        EXPECT_EQ(core.handleVisible(x), drawn) << x;
}

// The studio chrome thickens the mark lines and heads in both modes. In fades mode it also deepens
// the shade, widens the envelope and fades the marks to 0.45, in keeping with hit testing, where
// that chrome grabs no mark. The values are plain constants, so they are compared exactly.
TEST(TrimCoreDrawing, LineStylesFollowModeAndChrome) {
    struct Case {
        Mode mode;
        bool studio;
        double shade, envOpacity, envWidth, markOpacity, markWidth, head;
    } cases[] = {
        {Mode::fades, false, 0.42, 1, 1.75, 1, 1.5, 7},
        {Mode::fades, true, 0.5, 1, 2.25, 0.45, 2.25, 11},
        {Mode::marks, false, 0.28, 0.55, 1.2, 1, 1.5, 7},
        {Mode::marks, true, 0.28, 0.55, 1.2, 1, 2.25, 11},
    };
    for (const auto& c : cases) {
        const auto s = editor(marks(1, 9), c.mode, c.studio).overlayStyle();
        EXPECT_EQ(s.envelopeShade, c.shade) << int(c.mode) << c.studio;
        EXPECT_EQ(s.envelopeOpacity, c.envOpacity) << int(c.mode) << c.studio;
        EXPECT_EQ(s.envelopeWidth, c.envWidth) << int(c.mode) << c.studio;
        EXPECT_EQ(s.markOpacity, c.markOpacity) << int(c.mode) << c.studio;
        EXPECT_EQ(s.markWidth, c.markWidth) << int(c.mode) << c.studio;
        EXPECT_EQ(s.headSize, c.head) << int(c.mode) << c.studio;
    }
}

// Zoomed in, the envelope of a long file reaches far past the view; only the part on screen is drawn.
TEST(TrimCoreDrawing, EnvelopeLineIsCutToTheView) {
    // The line is cut 8 points outside the view on either side, so the cut ends stay out of sight.
    // A crossing segment gets a new end at the cut with its level interpolated, which keeps the
    // visible slope unchanged.
    struct Case {
        const char* what;
        double zoom, origin;
        std::vector<std::pair<double, double>> points; // time, level
        std::vector<QPointF> line;
    };
    // At zoom 10 a second is 1000 points. In the second row the ramp from x -4000 to 500 is cut at
    // -8, 508 of its 4500 points left of (500, 51). In the third, x -8 is 3.992 s and x 1008 is
    // 5.008 s, giving levels 0.3992 and 0.5008.
    const Case cases[] = {
        {"all on screen", 1, 0, {{1, 0}, {2, 1}, {9, 1}}, {{100, 92}, {200, 10}, {900, 10}}},
        {"a ramp into the view from the left", 10, 4, {{0, 0}, {4.5, 0.5}, {5, 1}},
         {{-8, 51 + 41 * 508 / 4500.0}, {500, 51}, {1000, 10}}},
        {"one ramp across the whole view", 10, 4, {{0, 0}, {10, 1}}, {{-8, 92 - 82 * 0.3992}, {1008, 92 - 82 * 0.5008}}},
        {"all of it left of the view", 10, 6, {{1, 0}, {5, 1}}, {}},
        {"a lone point", 1, 0, {{1, 0.5}}, {{100, 51}}},
        {"a step stays a step", 1, 0, {{1, 0}, {3, 0}, {3, 1}, {9, 1}}, {{100, 92}, {300, 92}, {300, 10}, {900, 10}}},
    };
    for (const auto& c : cases) {
        auto core = editor(marks(1, 9), Mode::fades);
        core.setZoom(c.zoom);
        core.setViewOrigin(c.origin);
        std::vector<EnvelopePoint> pts;
        for (auto [t, l] : c.points)
            pts.push_back(pt(t, l));
        const QPolygonF line = core.envelopeLine(pts);
        // Stops on a wrong size before the loop indexes the expected points, which would otherwise
        // be read past their end.
        ASSERT_EQ(line.size(), qsizetype(c.line.size())) << c.what;
        for (qsizetype i = 0; i < line.size(); ++i) {
            EXPECT_NEAR(line[i].x(), c.line[std::size_t(i)].x(), 1e-9) << c.what << " point " << i;
            EXPECT_NEAR(line[i].y(), c.line[std::size_t(i)].y(), 1e-9) << c.what << " point " << i;
        }
    }
}
