#include "shell/frame/WorkspaceFrame.h"

#include <QPaintEvent>
#include <QPainter>

#include <functional>

#include "shell/SizeDragHandle.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "shell/theme/SlideRail.h"
#include "store/view/ViewPrefs.h"

namespace qv {

WorkspaceFrame::WorkspaceFrame(ViewPrefs& view, FrameRails rails, QWidget* parent)
    : QWidget(parent), view_(view), rails_(std::move(rails)) {
    // It paints all of itself: the ground where no rail or centre covers it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WorkspaceFrame::setPieces(QWidget* centre, QWidget* leftContent, QWidget* rightContent) {
    Q_ASSERT(!centre_);
    centre_ = centre;
    centre_->setParent(this);
    left_ = new SlideRail(HorizontalEdge::leading, leftContent, this);
    right_ = new SlideRail(HorizontalEdge::trailing, rightContent, this);
    leftHandle_ = new SizeDragHandle(SizeDragHandle::Axis::horizontal, true, this);
    rightHandle_ = new SizeDragHandle(SizeDragHandle::Axis::horizontal, false, this);
    if (!rails_.handleTip.isEmpty()) {
        leftHandle_->setToolTip(rails_.handleTip);
        rightHandle_->setToolTip(rails_.handleTip);
    }
    wireHandle(leftHandle_, true);
    wireHandle(rightHandle_, false);
    connect(left_, &SlideRail::shownWidthChanged, this, &WorkspaceFrame::place);
    connect(right_, &SlideRail::shownWidthChanged, this, &WorkspaceFrame::place);

    // The rails start where the store says, without a slide.
    const WorkspaceChromeState& c = chrome();
    left_->setFreezeMotion(true);
    right_->setFreezeMotion(true);
    left_->setRailWidth(c.leftWidth);
    right_->setRailWidth(c.rightWidth);
    left_->setOpen(leftOpen());
    right_->setOpen(rightOpen());
    leftInset_ = leftOpen() ? c.leftWidth : 0;
    rightInset_ = rightOpen() ? c.rightWidth : 0;

    connect(&view_, rails_.chromeChanged, this, &WorkspaceFrame::refresh);
    connect(&view_, &ViewPrefs::viewChromeChanged, this, &WorkspaceFrame::refresh);
    connect(&view_, &ViewPrefs::layoutDraggingChanged, this, &WorkspaceFrame::refresh);
    refresh();
}

const WorkspaceChromeState& WorkspaceFrame::chrome() const { return (view_.*rails_.chrome)(); }

bool WorkspaceFrame::leftOpen() const {
    const WorkspaceChromeState& c = chrome();
    return view_.viewChrome().*rails_.showLeft && c.leftOpen && !c.stageFocus;
}

bool WorkspaceFrame::rightOpen() const {
    const WorkspaceChromeState& c = chrome();
    return view_.viewChrome().*rails_.showRight && c.rightOpen && !c.stageFocus;
}

bool WorkspaceFrame::dragging() const { return view_.layoutDragging() || liveLeft_ || liveRight_; }

void WorkspaceFrame::setLeftInset(double v) {
    leftInset_ = v;
    place();
}

void WorkspaceFrame::setRightInset(double v) {
    rightInset_ = v;
    place();
}

void WorkspaceFrame::refresh() {
    const bool drag = dragging();
    const WorkspaceChromeState& c = chrome();
    const bool lo = leftOpen(), ro = rightOpen();
    left_->setFreezeMotion(drag);
    right_->setFreezeMotion(drag);
    left_->setRailWidth(liveLeft_.value_or(c.leftWidth));
    right_->setRailWidth(liveRight_.value_or(c.rightWidth));
    left_->setOpen(lo);
    right_->setOpen(ro);
    leftHandle_->setVisible(lo);
    rightHandle_->setVisible(ro);

    const MotionCurve curve = drag ? MotionCurve{} : QVMotion::rail();
    const double li = lo ? c.leftWidth : 0, ri = ro ? c.rightWidth : 0;
    // Asked on every refresh: an inset already heading there keeps its motion, and one reversed before its
    // first step (a double press) is turned back rather than left running to the old end.
    QVMotion::animateProperty(this, "leftInset", li, curve);
    QVMotion::animateProperty(this, "rightInset", ri, curve);
    place();
}

void WorkspaceFrame::wireHandle(SizeDragHandle* handle, bool left) {
    auto& co = handle->coordinator();
    co.lower = left ? rails_.leftMin : rails_.rightMin;
    co.upper = left ? rails_.leftMax : rails_.rightMax;
    co.step = 1;
    co.size.read = [this, left] {
        const WorkspaceChromeState& c = chrome();
        return left ? liveLeft_.value_or(c.leftWidth) : liveRight_.value_or(c.rightWidth);
    };
    co.size.write = [this, left](double v) {
        (left ? liveLeft_ : liveRight_) = v;
        (left ? left_ : right_)->setRailWidth(v);
        place();
    };
    co.onDragging = [this](bool on) { view_.setLayoutDragging(on); };
    co.onEnded = [this, left] {
        auto& live = left ? liveLeft_ : liveRight_;
        if (live) {
            WorkspaceChromeState c = chrome();
            (left ? c.leftWidth : c.rightWidth) = *live;
            // Written while the live width still counts as a drag, so the centre lands at its new inset
            // at once (one layout) instead of sliding there along the rail curve.
            // Through a local and std::invoke: GCC 12's -fsanitize=vptr reports a call through a member
            // pointer read in the same expression as one on a null object, and its -Wmaybe-uninitialized
            // takes a ".*" call of the local for one of an unset pointer.
            const auto setChrome = rails_.setChrome;
            std::invoke(setChrome, view_, std::move(c));
            live.reset();
        }
        view_.endLayoutDrag();
        refresh();
    };
}

void WorkspaceFrame::resizeEvent(QResizeEvent*) {
    if (centre_) place();
}

void WorkspaceFrame::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    ShellStyle::fillUncovered(p, *this, e->region(), QVChrome::bg);
}

void WorkspaceFrame::place() {
    const int h = height();
    const int li = qRound(leftInset_), ri = qRound(rightInset_);
    centre_->setGeometry(li, 0, qMax(0, width() - li - ri), h);
    const int lw = qRound(left_->shownWidth()), rw = qRound(right_->shownWidth());
    left_->setGeometry(0, 0, lw, h);
    right_->setGeometry(width() - rw, 0, rw, h);
    const int t = QVMetrics::splitterThickness;
    leftHandle_->setGeometry(lw - t / 2, 0, t, h);
    rightHandle_->setGeometry(width() - rw - t / 2, 0, t, h);
    left_->raise();
    right_->raise();
    leftHandle_->raise();
    rightHandle_->raise();
}

} // namespace qv
