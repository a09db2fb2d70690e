// The timeline of the Audio Editor: the time scale shared by ruler and lane grid, the ruler's sweeps and
// its In/Out menu, finding and moving the timeline's scroll area, the drag ghost moving over lanes that
// keep their picture, and the playhead line while playing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/MiniDawZoom.h"
#include "audio_editor/TimelineScroll.h"
#include "audio_editor/TimelineTicks.h"
#include "audio_editor/views/MiniDawRulerView.h"
#include "audio_editor/views/AudioEditorParts.h"
#include "audio_editor/views/MiniDawTimelineArea.h"
#include "audio_editor/views/MiniDawWindow.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "support/AudioEditorRig.h"
#include "support/AudioEditorWindow.h"
#include "support/EventLoop.h"
#include "support/ViewImages.h"

namespace qv {
namespace {

using qv::test::settleEvents;

using namespace audioeditor;
namespace ticks = audioeditor::TimelineTicks;

// ---- Time scale

TEST(TimelineTicks, StepsByZoom) {
    struct Case {
        double pps;
        int grid, tick, label;
    };
    const Case cases[] = {
        {1000, 1, 1, 1},     {48, 1, 1, 2},        {20, 1, 1, 5},      {10, 2, 1, 10},
        {4, 5, 2, 30},       {1, 15, 10, 120},     {0.5, 30, 30, 300}, {0.05, 300, 300, 1800},
        {4.8, 5, 2, 15},     {7.19, 2, 2, 15},     {7.2, 2, 2, 10},    {0.002, 7200, 7200, 7200},
        {0, 7200, 7200, 7200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ticks::gridStep(c.pps), c.grid) << c.pps;
        EXPECT_EQ(ticks::rulerTickStep(c.pps), c.tick) << c.pps;
        EXPECT_EQ(ticks::rulerLabelStep(c.pps), c.label) << c.pps;
    }
}

TEST(TimelineTicks, FirstTickAndLabels) {
    struct Case {
        double x, pps;
        int step, expected;
    };
    const Case cases[] = {
        {125, 10, 5, 10}, {100, 10, 5, 10}, {-80, 48, 1, 0}, {100, 0, 1, 2000}, {100, -3, 1, 2000},
        {479, 48, 1, 9},  {480, 48, 1, 10}, {100, 10, 0, 10}, // a step below 1 counts as 1
        {std::numeric_limits<double>::quiet_NaN(), 48, 1, 0},  {1e300, 0.05, 7200, 2147479200},
    };
    for (const auto& c : cases) EXPECT_EQ(ticks::first(c.x, c.pps, c.step), c.expected) << c.x << " " << c.pps;
    EXPECT_EQ(ticks::label(0), "0:00");
    EXPECT_EQ(ticks::label(75), "1:15");
    EXPECT_EQ(ticks::label(3600), "60:00");
    EXPECT_EQ(ticks::label(7200), "120:00");
}

TEST(TimelineTicks, MarksOfARegion) {
    using M = ticks::Mark;
    // A zero-length timeline: one labelled tick at 0.
    EXPECT_EQ(ticks::rulerMarks(0, 500, 0, 48), (std::vector<M>{{0, 0, true}}));
    EXPECT_EQ(ticks::gridMarks(0, 500, 0, 48), (std::vector<M>{{0, 0, true}}));
    // Ticks stop at the timeline's last whole second and a little past the region's right edge.
    auto r = ticks::rulerMarks(0, 10000, 10.2, 48);
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(r.back(), (M{11, 528, false}));
    EXPECT_EQ(ticks::rulerMarks(100, 196, 60, 48).back().t, 4) << "x 192 is within 4 px of 196";
    EXPECT_EQ(ticks::rulerMarks(100, 187, 60, 48).back().t, 3);
    // The ruler starts 80 px left of the region, so a label left of it still reaches in.
    EXPECT_EQ(ticks::rulerMarks(500, 600, 60, 48).front().t, 8);
    // From 4.8 px/s the ticks are 2 s apart and labels fall where both steps meet: every 30 s.
    for (const auto& m : ticks::rulerMarks(0, 2000, 400, 4.8)) EXPECT_EQ(m.major, m.t % 30 == 0) << m.t;
    // The grid at 10 px/s: lines every 2 s, major every 10 s.
    const auto g = ticks::gridMarks(0, 100, 60, 10);
    EXPECT_EQ(g, (std::vector<M>{{0, 0, true}, {2, 20, false}, {4, 40, false}, {6, 60, false}, {8, 80, false},
                                 {10, 100, true}}));
    EXPECT_TRUE(ticks::rulerMarks(0, 500, 60, 0).empty());
    EXPECT_TRUE(ticks::gridMarks(0, 500, 60, -1).empty());
    // Small zoom or length changes keep what is drawn.
    EXPECT_FALSE(ticks::changed(48, 80, 48.04, 80));
    EXPECT_TRUE(ticks::changed(48, 80, 48.06, 80));
    EXPECT_FALSE(ticks::changed(48, 80, 48, 80.05));
    EXPECT_TRUE(ticks::changed(48, 80, 48, 80.06));
}

// ---- The ruler

struct RulerRig : test::AudioEditorRig {
    MiniDawRulerView ruler{*state};

    RulerRig() {
        ruler.resize(960, MiniDawRulerView::kHeight);
        ruler.show();
        QApplication::processEvents();
    }
    ~RulerRig() {
        state.reset();
        rig.settle();
    }
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), ruler.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&ruler, &e);
    }
    void move(QPoint to, Qt::MouseButtons held = Qt::LeftButton) { send(QEvent::MouseMove, to, Qt::NoButton, held); }
    /// A click anywhere, also off the ruler's edges.
    void click(QPoint at) {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    const MiniDawEditSelection& selection() const { return *state->editSelection; }
};

TEST(RulerSweep, OnlySidewaysTravelMakesADrag) {
    RulerRig r;
    for (int pass = 0; pass < 2; ++pass) {
        // Up and down by 20 px but 2 px sideways: a click, reported at the release point.
        QTest::mousePress(&r.ruler, Qt::LeftButton, {}, QPoint(240, 4));
        r.move(QPoint(242, 24));
        QTest::mouseRelease(&r.ruler, Qt::LeftButton, {}, QPoint(242, 24));
        EXPECT_EQ(r.selection().a, 242 / 48.0);
        EXPECT_EQ(r.selection().b, 242 / 48.0);
        EXPECT_EQ(r.preview->head, 242 / 48.0);
        EXPECT_EQ(r.state->statusLocal, "Timeline · 0:05.04 · Space = play · drag = selection");
    }
    // 3 px sideways is a drag.
    QTest::mousePress(&r.ruler, Qt::LeftButton, {}, QPoint(240, 14));
    r.move(QPoint(243, 14));
    QTest::mouseRelease(&r.ruler, Qt::LeftButton, {}, QPoint(243, 14));
    EXPECT_EQ(r.selection().a, 5);
    EXPECT_EQ(r.selection().b, 243 / 48.0);
    EXPECT_EQ(r.state->statusLocal, "Timeline select 5.00s–5.06s · I/O separate · I / O keys or right-click");
}

TEST(RulerSweep, KeepsThePressZoomAndTheDayLimits) {
    RulerRig r;
    // A zoom change during the drag does not move its times.
    QTest::mousePress(&r.ruler, Qt::LeftButton, {}, QPoint(96, 14));
    r.move(QPoint(200, 14));
    r.state->pixelsPerSecond = 96;
    r.move(QPoint(288, 14));
    QTest::mouseRelease(&r.ruler, Qt::LeftButton, {}, QPoint(288, 14));
    EXPECT_EQ(r.selection().a, 2);
    EXPECT_EQ(r.selection().b, 6);
    // Left of the ruler is 0 s; beyond a day is a day; no zoom at all counts as 0.05 px/s.
    MiniDawSession s = r.state->session();
    s.exportIn = 100; // the flags out of the way
    s.exportOut = 200;
    s.exportOutUserSet = true;
    r.state->setSession(s);
    r.state->pixelsPerSecond = 48;
    r.click(QPoint(-10, 14));
    EXPECT_EQ(r.selection().a, 0);
    r.state->pixelsPerSecond = 0;
    r.click(QPoint(30, 14));
    EXPECT_EQ(r.selection().a, 600);
    r.state->pixelsPerSecond = 0.001;
    r.click(QPoint(900, 14));
    EXPECT_EQ(r.selection().a, 18000) << "below 0.05 px/s as at 0.05";
    r.state->pixelsPerSecond = 1;
    r.click(QPoint(90000, 14));
    EXPECT_EQ(r.selection().a, 86400);
}

TEST(RulerMenu, RightClickActsOnThePointUnderThePointer) {
    RulerRig r;
    r.preview->head = 9;
    // Hovering elsewhere first: the menu takes the time where it opens.
    r.move(QPoint(700, 14), Qt::NoButton);
    for (int item : {0, 1, 3, 4}) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(240, 14), r.ruler.mapToGlobal(QPoint(240, 14)));
        QApplication::sendEvent(&r.ruler, &e);
        EXPECT_EQ(r.state->rulerHoverTime, 5);
        auto* menu = r.ruler.findChild<QMenu*>();
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->actions().size(), 5);
        EXPECT_EQ(menu->actions().at(0)->text(), "Add In Marker Here");
        menu->actions().at(item)->trigger();
        menu->close();
        delete menu;
        switch (item) {
        case 0:
            EXPECT_EQ(r.state->session().exportIn, 5);
            break;
        case 1:
            EXPECT_EQ(r.state->session().exportOut, 5);
            EXPECT_TRUE(r.state->session().exportOutUserSet);
            break;
        case 3:
            EXPECT_EQ(r.state->session().exportIn, 9) << "In at the playhead";
            break;
        default:
            EXPECT_EQ(r.state->session().exportOut, 9) << "Out at the playhead";
        }
    }
    EXPECT_FALSE(r.state->editSelection) << "the menu selects nothing";
}

TEST(RulerPicture, TicksAndLabelsAtTwoZooms) {
    RulerRig r;
    struct Zoom {
        double pps;
        const char* name;
        int labelEvery;
    };
    for (const Zoom z : {Zoom{48, "timeline-ruler-48pps", 2}, Zoom{4.8, "timeline-ruler-4.8pps", 30}}) {
        r.state->pixelsPerSecond = z.pps;
        r.state->touch();
        QApplication::processEvents();
        const QImage image = test::savePng(r.ruler, z.name);
        // A labelled tick runs the full height; a plain one only along the bottom edge.
        const int major = int(z.labelEvery * 2 * z.pps + 0.5);
        const int minor = int((z.labelEvery * 2 + (z.pps < 8 ? 2 : 1)) * z.pps + 0.5);
        EXPECT_GT(image.pixelColor(major, 2).lightness(), 40) << z.name;
        EXPECT_LT(image.pixelColor(minor, 2).lightness(), 40) << z.name;
        EXPECT_GT(image.pixelColor(minor, 26).lightness(), 25) << z.name;
    }
}

// ---- Finding and moving the timeline's scroll area

/// A scroll area `view` big showing a document `doc` big; no scroll bars unless `sideways`.
QScrollArea* area(QWidget* parent, QSize view, QSize doc, bool sideways = false) {
    auto* a = new QScrollArea(parent);
    a->setFrameShape(QFrame::NoFrame);
    a->setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->resize(doc);
    a->setWidget(content);
    a->resize(view);
    return a;
}

struct Window : test::GuiFirst {
    QWidget root;
    Window() { root.resize(1200, 800); }
    void show() {
        root.show();
        QApplication::processEvents();
    }
};

TEST(TimelineScroll, ScoresSidewaysScrollersFirstAndTheWidest) {
    Window w;
    auto* list = area(&w.root, {300, 600}, {300, 2000});
    auto* timeline = area(&w.root, {900, 300}, {4000, 300});
    auto* exact = area(&w.root, {900, 300}, {908, 300});
    auto* tall = area(&w.root, {900, 300}, {1000, 2000}, true);
    auto* tallNoBar = area(&w.root, {900, 300}, {1000, 2000});
    auto* zero = area(&w.root, {0, 0}, {20, 0});
    w.show();
    EXPECT_LT(TimelineScroll::score(*list), 0);
    EXPECT_EQ(TimelineScroll::score(*timeline), 54000);
    EXPECT_LT(TimelineScroll::score(*exact), 0) << "8 px wider is no candidate";
    exact->widget()->resize(909, 300);
    EXPECT_EQ(TimelineScroll::score(*exact), 50909);
    EXPECT_EQ(TimelineScroll::score(*tall), 1000) << "taller in proportion: its width, with a scroll bar";
    EXPECT_LT(TimelineScroll::score(*tallNoBar), 0);
    EXPECT_EQ(TimelineScroll::score(*zero), 50020) << "an empty viewport counts as 1 px";
    EXPECT_EQ(TimelineScroll::horizontalScrollView(list), timeline);
    EXPECT_EQ(TimelineScroll::horizontalScrollView(list->widget()), timeline);
}

TEST(TimelineScroll, EqualScoresKeepTheFirstFound) {
    Window w;
    auto* side = new QWidget(&w.root);
    auto* first = area(side, {900, 300}, {4000, 300});
    auto* second = area(side, {900, 300}, {4000, 300});
    // A sideways area inside one that scrolls up and down.
    auto* outer = area(&w.root, {300, 300}, {300, 3000});
    auto* nested = area(outer->widget(), {200, 100}, {500, 100});
    w.show();
    // The last child is walked first.
    QAbstractScrollArea* best = nullptr;
    double score = -1;
    TimelineScroll::collectHorizontal(side, best, score);
    EXPECT_EQ(best, second);
    // From inside the first, its own subtree comes before the rest.
    EXPECT_EQ(TimelineScroll::horizontalScrollView(first->widget()), first);
    best = nullptr;
    score = -1;
    TimelineScroll::collectHorizontal(outer, best, score);
    EXPECT_EQ(best, nested);
    Window empty;
    auto* lone = area(&empty.root, {300, 300}, {300, 3000});
    empty.show();
    EXPECT_EQ(TimelineScroll::horizontalScrollView(lone), nullptr);
    EXPECT_EQ(TimelineScroll::horizontalScrollView(nullptr), nullptr);
}

TEST(TimelineScroll, SetScrollXKeepsTheVerticalOffset) {
    Window w;
    auto* a = area(&w.root, {900, 300}, {4000, 1000}, true);
    a->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    w.show();
    a->verticalScrollBar()->setValue(120);
    TimelineScroll::setScrollX(1500, a);
    EXPECT_EQ(a->horizontalScrollBar()->value(), 1500);
    EXPECT_EQ(a->verticalScrollBar()->value(), 120);
    EXPECT_EQ(a->widget()->x(), -1500);
    // Held: set again on the next turn, after the content grew.
    a->widget()->resize(800, 1000);
    TimelineScroll::holdScrollX(700, a);
    a->widget()->resize(8000, 1000);
    QApplication::processEvents();
    EXPECT_EQ(a->horizontalScrollBar()->value(), 700);
    TimelineScroll::setScrollX(std::numeric_limits<double>::quiet_NaN(), a);
    EXPECT_EQ(a->horizontalScrollBar()->value(), 700);
}

TEST(TimelineScroll, TheEditorFindsItsLanesAndZoomKeepsTheFocusInPlace) {
    test::AudioEditorRig r;
    MiniDawWindowParts parts = programWindowParts();
    parts.keyMonitor = nullptr;
    parts.scrollMonitor = nullptr;
    auto window = test::showEditorWindow(r.rig, parts, {1280, 820}, nullptr, false);
    MiniDawTimelineArea& timeline = *window->timeline();
    QAbstractScrollArea* lanes = timeline.scrollArea();
    ASSERT_TRUE(timeline.ruler());
    // From the ruler, from the channel column and from the window's bars: always the lanes.
    for (QWidget* near : {timeline.ruler(), timeline.headerColumn(), static_cast<QWidget*>(window.get())}) {
        EXPECT_EQ(TimelineScroll::horizontalScrollView(near), lanes);
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(TimelineScroll::keyWindowScrollView(), lanes);
    // Zooming in from the ruler keeps the focus time where it was on screen, now and after the relayout.
    MiniDawEditorState& state = window->state();
    lanes->horizontalScrollBar()->setValue(480);
    state.zoomFocusTime = 15; // 720 px: 240 px into the view
    MiniDawZoom::of(state).applyZoom(96, timeline.ruler());
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(state.pixelsPerSecond, 96);
    EXPECT_EQ(lanes->horizontalScrollBar()->value(), 15 * 96 - 240);
    state.preview().setPlayhead(16);
    QApplication::processEvents();
    test::savePng(*window, "timeline-editor-96pps");
    window.reset();
    r.state.reset();
    r.rig.settle();
}

// ---- The drag ghost

/// Records the rectangles a widget repaints.
class PaintLog : public QObject {
public:
    std::vector<QRect> rects;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) rects.push_back(r);
        }
        return false;
    }
};

TEST(DragGhost, MovesWithoutRebuildingTheTimelineAndRepaintsOnlyWhereItWas) {
    test::AudioEditorRig r;
    MiniDawSession s = MiniDawSession::blank("Ghost");
    s.ensureFourTracks();
    for (int i = 0; i < 8; ++i) {
        s.tracks[0].clips.push_back(test::fileClip("/nowhere/take.wav", "Take " + std::to_string(i), i * 2.5, 2));
    }
    r.store->document().setMiniDawSession(s);
    auto window = test::showEditorWindow(r.rig, programWindowParts(), {1280, 820}, nullptr, false);
    MiniDawEditorState& state = window->state();
    MiniDawTimelineArea& timeline = *window->timeline();
    const auto& lanes = timeline.lanes();
    std::vector<PaintLog> logs(lanes.size());
    for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i]->installEventFilter(&logs[i]);
    state.liveClipDrag = LiveClipDrag{"Take 3", 2, 5, 0, false};
    state.touch();
    settleEvents(2);
    const int refreshes = timeline.refreshes();
    QWidget* ghost = lanes[0]->ghost();
    ASSERT_TRUE(ghost->isVisible());

    // Each step moves the ghost (a copy badge comes and goes, the lane changes) over lanes that keep their picture.
    const LiveClipDrag steps[] = {
        {"Take 3", 2, 5.5, 0, true}, {"Take 3", 2, 6, 0, false}, {"Take 3", 2, 6, 1, false}, {"Take 3", 2, 6.2, 1, false}};
    for (const LiveClipDrag& step : steps) {
        QWidget* was = lanes[std::size_t(state.liveClipDrag->destTrack)]->ghost();
        const QRect before = was->geometry();
        for (auto& log : logs) log.rects.clear();
        state.liveClipDrag = step;
        state.touch();
        settleEvents(2);
        QWidget* now = lanes[std::size_t(step.destTrack)]->ghost();
        EXPECT_EQ(now->geometry(), QRect(int(std::lround(step.timelineStart * 48)), 3, 96, now->height()));
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            EXPECT_EQ(lanes[i]->ghost()->isVisible(), int(i) == step.destTrack) << i;
            const QRegion allowed = i == std::size_t(step.destTrack) || was == lanes[i]->ghost()
                                        ? QRegion(before).united(now->geometry())
                                        : QRegion();
            for (const QRect& painted : logs[i].rects) EXPECT_TRUE(allowed.contains(painted)) << i;
        }
    }
    EXPECT_EQ(timeline.refreshes(), refreshes) << "a drag step rebuilds nothing";
    state.liveClipDrag.reset();
    state.touch();
    settleEvents(2);
    for (auto* lane : lanes) EXPECT_FALSE(lane->ghost()->isVisible());
    window.reset();
    r.state.reset();
    r.rig.settle();
}

// ---- The playhead line

/// A ground that records the rectangles it repaints.
class Ground : public QWidget {
public:
    std::vector<QRect> painted;

protected:
    void paintEvent(QPaintEvent* e) override {
        for (const QRect& r : e->region()) painted.push_back(r);
        QPainter(this).fillRect(e->rect(), QColor(12, 16, 24));
    }
};

TEST(PlayheadLine, FollowsThePlayingPreviewAndRepaintsOnlyItsColumns) {
    test::AudioEditorRig r;
    Ground lanes;
    lanes.resize(1200, 300);
    auto* line = new PlayheadHairline(*r.state, &lanes);
    line->setGeometry(lanes.rect());
    lanes.show();
    QApplication::processEvents();
    r.preview->setPlayhead(2);
    QApplication::processEvents();
    EXPECT_FALSE(line->ticking());
    // Playing: its own timer pulls the live time.
    r.preview->play(r.state->session(), 2, std::nullopt, std::nullopt);
    EXPECT_TRUE(line->ticking());
    QApplication::processEvents();
    for (double t : {2.5, 3.0, 7.25}) {
        r.preview->live = t;
        lanes.painted.clear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lanes.painted.empty(); }));
        EXPECT_DOUBLE_EQ(line->lineX(), t * 48);
        for (const QRect& rect : lanes.painted) EXPECT_LE(rect.width(), 12) << "only the line's old and new columns";
        const QImage image = lanes.grab().toImage();
        EXPECT_GT(image.pixelColor(int(t * 48), 150).lightness(), 200) << t;
        EXPECT_LT(image.pixelColor(int(t * 48) + 5, 150).lightness(), 30) << t;
    }
    // Stopped, it stands at the parked playhead and the timer is gone.
    r.preview->stop();
    EXPECT_FALSE(line->ticking());
    r.preview->setPlayhead(1);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(line->lineX(), 48);
    // A zoom of 0 draws nothing.
    r.state->pixelsPerSecond = 0;
    line->repaint();
    const QImage none = lanes.grab().toImage();
    EXPECT_LT(none.pixelColor(0, 150).lightness(), 30);
    EXPECT_LT(none.pixelColor(48, 150).lightness(), 30);
    r.state.reset();
    r.rig.settle();
}

TEST(PlayheadLine, ClicksReachTheLaneBeneath) {
    test::AudioEditorRig r;
    QWidget lanes;
    lanes.resize(600, 200);
    auto* lane = new QWidget(&lanes);
    lane->setGeometry(lanes.rect());
    auto* line = new PlayheadHairline(*r.state, &lanes);
    line->setGeometry(lanes.rect());
    lanes.show();
    QApplication::processEvents();
    EXPECT_EQ(lanes.childAt(QPoint(0, 100)), lane);
    EXPECT_TRUE(line->testAttribute(Qt::WA_TransparentForMouseEvents));
    r.state.reset();
    r.rig.settle();
}

} // namespace
} // namespace qv
