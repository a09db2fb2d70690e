/*
 * Checks dragging a size at two levels: the coordinator's arithmetic without any widget, then real
 * mouse events on the handles of a shown board shell. The arithmetic tests feed relative moves
 * between beginDrag and endDrag and inspect the size, the writes and the callbacks. The widget
 * tests follow a drag through the live rail width and the shared layoutDragging flag to the stored
 * width, which changes on release.
 */
#include <QMouseEvent>
#include <QTest>

#include "ShellTestSupport.h"
#include "shell/BoardShellBody.h"
#include "shell/SizeDragHandle.h"
#include "shell/theme/SlideRail.h"
#include "store/view/ViewPrefs.h"

namespace qv {
namespace {

/// A coordinator bound to a plain size, recording writes and callbacks.
struct Rig {
    SizeDragCoordinator co;
    double size = 0;
    std::vector<double> writes;
    std::vector<std::string> calls;

    // The callbacks capture this, so a Rig has to stay where it was built; a copy's coordinator
    // would still read and write the first one's size.
    Rig(double start, double lower, double upper, double step, bool growPositive = true) : size(start) {
        co.lower = lower;
        co.upper = upper;
        co.step = step;
        co.growPositive = growPositive;
        co.size.read = [this] { return size; };
        co.size.write = [this](double v) {
            // Stored as well as recorded, so the next read returns what was last written.
            size = v;
            writes.push_back(v);
        };
        co.onDragging = [this](bool on) { calls.push_back(on ? "dragging" : "released"); };
        co.onEnded = [this] { calls.push_back("ended"); };
    }
};

TEST(SizeDragArithmetic, ClampsQuantisesAndRetracesTheOvershoot) {
    struct Case {
        const char* what;
        double start, lower, upper, step;
        bool grow;
        std::vector<double> moves;
        double expected;
        // Counts changes of the size, not moves: a move that lands on the same clamped, rounded
        // value adds none.
        std::size_t writes;
    };
    // Moves add up unrounded and unclamped: 176 + 500 = 676 shows 320, and 676 - 400 = 276 leaves
    // the limit. Rounding is to multiples of the step, not to steps from the start: 86 + 5 = 91
    // becomes 92 with step 4.
    const Case cases[] = {
        {"pulled past the top stops there", 176, 140, 320, 1, true, {500}, 320, 1},
        {"moving back retraces the overshoot first", 176, 140, 320, 1, true, {500, -356}, 320, 1},
        {"then leaves the limit", 176, 140, 320, 1, true, {500, -400}, 276, 2},
        {"below the bottom stops there", 176, 140, 320, 1, true, {-100}, 140, 1},
        {"under half a point writes nothing", 176, 140, 320, 1, true, {0.4}, 176, 0},
        {"many small moves add up", 176, 140, 320, 1, true, {0.4, 0.4, 0.4}, 177, 1},
        {"growing the other way", 272, 200, 420, 1, false, {-30}, 302, 1},
        {"a step below 0.5 acts as 0.5", 100, 0, 200, 0.1, true, {0.3}, 100.5, 1},
        {"the step quantises", 86, 28, 140, 4, true, {5}, 92, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.start, c.lower, c.upper, c.step, c.grow);
        rig.co.beginDrag();
        for (double m : c.moves)
            rig.co.drag(m);
        rig.co.endDrag();
        EXPECT_DOUBLE_EQ(rig.size, c.expected);
        EXPECT_EQ(rig.writes.size(), c.writes);
        // Holds for the case without writes too: the callbacks follow the drag, not the size.
        EXPECT_EQ(rig.calls, (std::vector<std::string>{"dragging", "released", "ended"}));
    }
}

TEST(SizeDragArithmetic, MovesAndReleasesOutsideADragDoNothingAndANewDragStartsFromTheCurrentSize) {
    Rig rig(176, 140, 320, 1);
    rig.co.drag(50);
    rig.co.endDrag();
    EXPECT_TRUE(rig.writes.empty());
    EXPECT_TRUE(rig.calls.empty());

    rig.co.beginDrag();
    rig.co.drag(20);
    rig.co.endDrag();
    // The earlier drag ended at 196; continuing from there would give 206 instead of 160.
    rig.size = 150; // the owner changed it meanwhile
    rig.co.beginDrag();
    rig.co.drag(10);
    EXPECT_DOUBLE_EQ(rig.size, 160);
}

struct RailDragTest : test::ShellFixture {};

TEST_F(RailDragTest, DraggingTheLeftSplitterHoldsTheWidthLocallyAndWritesItOnRelease) {
    AppStore& s = store();
    auto chrome = s.view().boardChrome();
    chrome.leftOpen = chrome.rightOpen = true;
    chrome.stageFocus = false;
    chrome.leftWidth = 176;
    s.view().setBoardChrome(chrome);
    BoardShellBody body(s, {});
    body.resize(1200, 700);
    body.show();
    SizeDragHandle* handle = body.leftHandle();
    ASSERT_TRUE(handle->isVisible());
    EXPECT_EQ(handle->x() + handle->width() / 2, 176) << "on the rail's inner edge";

    int changes = 0;
    // Connected after the setup's own setBoardChrome, so only changes from here on count.
    QObject::connect(&s.view(), &ViewPrefs::boardChromeChanged, [&] { ++changes; });
    const QPoint at(3, 300);
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    EXPECT_TRUE(s.view().layoutDragging());
    // Built by hand so that it carries the left button as held. The width grows by the distance
    // moved, 176 + 40 = 216; where in the handle the press fell does not matter.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(40, 0)), handle->mapToGlobal(QPointF(at + QPoint(40, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    EXPECT_EQ(body.liveLeft(), 216.0);
    EXPECT_EQ(body.leftRail()->width(), 216) << "the rail follows the pointer";
    EXPECT_EQ(body.centerStage()->x(), 176) << "the centre keeps its inset until the release";
    EXPECT_EQ(changes, 0) << "nothing written during the drag";

    QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(40, 0));
    EXPECT_FALSE(s.view().layoutDragging());
    EXPECT_EQ(s.view().boardChrome().leftWidth, 216);
    // With the live width gone, the layout rests on the stored 216.
    EXPECT_FALSE(body.liveLeft());
    EXPECT_EQ(body.centerStage()->x(), 216);
    test::savePng(body, "board_shell_body_after_drag");
}

TEST_F(RailDragTest, ADragEndsWhenTheHandleIsHiddenMidway) {
    AppStore& s = store();
    BoardShellBody body(s, {});
    body.resize(1200, 700);
    body.show();
    SizeDragHandle* handle = body.rightHandle();
    ASSERT_TRUE(handle->isVisible());
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(3, 100));
    EXPECT_TRUE(s.view().layoutDragging());
    // No release is sent, so hiding alone has to clear the flag.
    body.hide();
    EXPECT_FALSE(s.view().layoutDragging()) << "the meters must not stay paused";
}

} // namespace
} // namespace qv
