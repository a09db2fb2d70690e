// The workspace frame on its own, with plain pieces, for the board's rails and for rails kept in another
// workspace's record, with animations off and on: a splitter drag is held in the frame and reaches the
// store once, on release, with the centre laid out once; a rail closed and reopened mid-slide ends at
// its stored width; a drag begun while a rail slides lands the centre's inset at once.
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <optional>

#include "MotionTestSupport.h"
#include "ShellTestSupport.h"
#include "shell/BoardShellBody.h"
#include "shell/SizeDragHandle.h"
#include "shell/frame/WorkspaceFrame.h"
#include "shell/theme/SlideRail.h"
#include "store/view/ViewPrefs.h"

namespace qv {
namespace {

/// A piece filled with one colour, so the rendered frame shows where each one stands.
class Piece : public QWidget {
public:
    explicit Piece(QColor colour) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, colour);
        setPalette(pal);
    }
    /// How often it was resized.
    int resizes = 0;

protected:
    void resizeEvent(QResizeEvent*) override { ++resizes; }
};

/// Rails kept in the stacks' record, as a second workspace would keep them, with limits of its own.
const FrameRails kStacksRecordRails{.chrome = &ViewPrefs::stacksChrome,
                                    .setChrome = &ViewPrefs::setStacksChrome,
                                    .chromeChanged = &ViewPrefs::stacksChromeChanged,
                                    .showLeft = &ViewChrome::showStacksLeftRail,
                                    .showRight = &ViewChrome::showStacksRightRail,
                                    .leftMin = 100,
                                    .leftMax = 400,
                                    .rightMin = 100,
                                    .rightMax = 400};

struct FrameCase {
    const char* name;
    bool board; // the board's rails, else the stacks' record
    bool motion;
};

const FrameCase kCases[] = {{"board", true, false},
                            {"board, animations on", true, true},
                            {"stacks record", false, false},
                            {"stacks record, animations on", false, true}};

struct WorkspaceFrameTest : test::ShellFixture {
    std::optional<test::MotionOn> motion;
    std::unique_ptr<WorkspaceFrame> frame;
    Piece* centre = nullptr;
    const FrameCase* c = nullptr;

    ViewPrefs& view() { return store().view(); }
    const WorkspaceChromeState& chrome() { return c->board ? view().boardChrome() : view().stacksChrome(); }
    const WorkspaceChromeState& otherChrome() { return c->board ? view().stacksChrome() : view().boardChrome(); }
    void setChrome(WorkspaceChromeState s) { c->board ? view().setBoardChrome(s) : view().setStacksChrome(s); }
    void (ViewPrefs::*changed() const)() {
        return c->board ? &ViewPrefs::boardChromeChanged : &ViewPrefs::stacksChromeChanged;
    }

    /// Both rails open at 180 and 260, then the frame built and shown.
    void build(const FrameCase& which) {
        c = &which;
        frame.reset();
        motion.reset();
        WorkspaceChromeState s = chrome();
        s.leftOpen = s.rightOpen = true;
        s.stageFocus = false;
        s.leftWidth = 180;
        s.rightWidth = 260;
        setChrome(s);
        if (which.motion) motion.emplace();
        frame = std::make_unique<WorkspaceFrame>(view(), which.board ? BoardShellBody::rails() : kStacksRecordRails);
        centre = new Piece(QColor(40, 44, 52));
        frame->setPieces(centre, new Piece(QColor(30, 70, 120)), new Piece(QColor(110, 60, 30)));
        frame->resize(1200, 700);
        frame->show();
    }

    bool sliding() {
        const auto all = frame->findChildren<QVariantAnimation*>();
        return std::any_of(all.begin(), all.end(), [](auto* a) { return a->state() != QAbstractAnimation::Stopped; });
    }
    /// Holds every running animation of the frame at `share` of its way.
    void holdAt(double share) {
        for (auto* a : frame->findChildren<QVariantAnimation*>())
            if (a->state() != QAbstractAnimation::Stopped) a->setCurrentTime(int(a->duration() * share));
    }

    SizeDragHandle* handle(bool left) { return left ? frame->leftHandle() : frame->rightHandle(); }

    /// Presses the splitter and moves the pointer `steps` times by `dx`; the button stays down.
    void press(bool left, int dx, int steps) {
        SizeDragHandle* h = handle(left);
        const QPoint at(3, 300);
        const QPointF global = h->mapToGlobal(QPointF(at));
        QTest::mousePress(h, Qt::LeftButton, {}, at);
        for (int i = 1; i <= steps; ++i) {
            const QPointF g = global + QPointF(dx * i, 0);
            QMouseEvent move(QEvent::MouseMove, h->mapFromGlobal(g), g, Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(h, &move);
        }
    }
    void release(bool left) { QTest::mouseRelease(handle(left), Qt::LeftButton, {}, QPoint(3, 300)); }

    /// The rail, its handle and the centre's edge beside it at rest at `width`.
    void expectRailAt(bool left, double width) {
        SlideRail* rail = left ? frame->leftRail() : frame->rightRail();
        EXPECT_TRUE(rail->isOpen());
        EXPECT_TRUE(rail->isVisible());
        EXPECT_DOUBLE_EQ(rail->railWidth(), width);
        EXPECT_DOUBLE_EQ(rail->shownWidth(), width);
        EXPECT_EQ(rail->width(), qRound(width));
        EXPECT_EQ(rail->contentOpacity(), 1.0);
        EXPECT_DOUBLE_EQ(left ? frame->leftInset() : frame->rightInset(), width);
        const QRect g = centre->geometry();
        EXPECT_EQ(left ? g.left() : frame->width() - 1 - g.right(), qRound(width)) << "the centre beside the rail";
        SizeDragHandle* h = handle(left);
        EXPECT_TRUE(h->isVisible());
        EXPECT_EQ(left ? h->x() + h->width() / 2 : frame->width() - (h->x() + h->width() / 2), qRound(width))
            << "the splitter on the rail's inner edge";
    }
};

TEST_F(WorkspaceFrameTest, ASplitterDragIsHeldInTheFrameAndCommittedOnceOnRelease) {
    for (const FrameCase& k : kCases)
        for (bool left : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (left ? ", left" : ", right"));
            build(k);
            const double start = left ? chrome().leftWidth : chrome().rightWidth;
            const WorkspaceChromeState other = otherChrome();
            const QRect before = centre->geometry();
            int commits = 0;
            const auto counter = QObject::connect(&view(), changed(), [&] { ++commits; });
            centre->resizes = 0;

            press(left, left ? 10 : -10, 3);
            EXPECT_TRUE(view().layoutDragging());
            EXPECT_EQ(left ? frame->liveLeft() : frame->liveRight(), start + 30);
            EXPECT_EQ((left ? frame->leftRail() : frame->rightRail())->width(), qRound(start + 30))
                << "the rail follows the pointer";
            EXPECT_EQ(centre->geometry(), before) << "the centre keeps its insets until the release";
            EXPECT_EQ(centre->resizes, 0);
            EXPECT_EQ(commits, 0) << "nothing written during the drag";
            if (k.motion) test::savePng(*frame, QString("workspace_frame_dragging_%1").arg(left ? "left" : "right"));

            release(left);
            EXPECT_FALSE(view().layoutDragging());
            EXPECT_EQ(commits, 1) << "one write, on release";
            EXPECT_DOUBLE_EQ(left ? chrome().leftWidth : chrome().rightWidth, start + 30);
            EXPECT_EQ(otherChrome(), other) << "the other workspace's rails untouched";
            EXPECT_FALSE(frame->liveLeft());
            EXPECT_FALSE(frame->liveRight());
            EXPECT_EQ(centre->resizes, 1) << "the centre laid out once, at once";
            expectRailAt(left, start + 30);
            EXPECT_FALSE(sliding()) << "nothing left to slide";
            QObject::disconnect(counter);
        }
    test::savePng(*frame, "workspace_frame_after_drag");
}

TEST_F(WorkspaceFrameTest, ARailClosedAndReopenedMidSlideEndsAtItsStoredWidth) {
    for (const FrameCase& k : kCases)
        for (double share : {0.0, 0.4}) {
            SCOPED_TRACE(std::string(k.name) + ", reopened at " + std::to_string(share));
            build(k);
            press(true, 10, 4);
            release(true);
            expectRailAt(true, 220);

            // Closed, held part of the way, opened again: it ends at the width the drag stored.
            auto s = chrome();
            s.leftOpen = false;
            setChrome(s);
            holdAt(share);
            if (k.motion && share > 0) test::savePng(*frame, "workspace_frame_closing");
            s.leftOpen = true;
            setChrome(s);
            test::runToEnd(*frame);
            expectRailAt(true, 220);

            // Closed, given another width while closed (a layout applied), reopened mid-slide.
            s.leftOpen = false;
            setChrome(s);
            test::runToEnd(*frame);
            EXPECT_FALSE(frame->leftRail()->isVisible());
            EXPECT_FALSE(frame->leftHandle()->isVisible());
            EXPECT_EQ(centre->x(), 0);
            s.leftWidth = 250;
            setChrome(s);
            s.leftOpen = true;
            setChrome(s);
            holdAt(share);
            if (k.motion && share > 0) test::savePng(*frame, "workspace_frame_opening");
            s.leftOpen = false;
            setChrome(s);
            s.leftOpen = true;
            setChrome(s);
            test::runToEnd(*frame);
            expectRailAt(true, 250);
            expectRailAt(false, 260);
        }
}

TEST_F(WorkspaceFrameTest, ADragBegunWhileARailSlidesLandsTheCentresInsetAtOnce) {
    for (const FrameCase& k : kCases) {
        if (!k.motion) continue;
        SCOPED_TRACE(k.name);
        build(k);
        auto s = chrome();
        s.rightOpen = false;
        setChrome(s);
        holdAt(1.0 / 3);
        ASSERT_GT(frame->rightInset(), 0) << "the right rail is still sliding out";

        press(true, 10, 2);
        EXPECT_DOUBLE_EQ(frame->rightInset(), 0) << "the centre's inset ends where it was going";
        EXPECT_EQ(centre->geometry().right(), frame->width() - 1);
        release(true);
        test::runToEnd(*frame);
        expectRailAt(true, 200);
        EXPECT_FALSE(frame->rightRail()->isVisible());
        EXPECT_FALSE(frame->rightHandle()->isVisible());
        EXPECT_EQ(centre->geometry().right(), frame->width() - 1);
    }
}

} // namespace
} // namespace qv
