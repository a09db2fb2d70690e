#include "shell/BoardShellBody.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "shell/PlaceholderPanel.h"
#include "shell/SizeDragHandle.h"
#include "shell/rail/LeftStageRail.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "shell/theme/SlideRail.h"
#include "store/AppStore.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

/// A rail's content on the rail background.
class RailBackground : public QWidget {
public:
    RailBackground(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
        content_->setParent(this);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QVChrome::rail);
        setPalette(pal);
    }
    QWidget* content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent*) override { content_->setGeometry(rect()); }

private:
    QWidget* content_;
};

} // namespace

BoardShellBody::BoardShellBody(AppStore& store, const ShellParts& parts, QWidget* parent)
    : QWidget(parent), store_(store) {
    setObjectName("BoardShellBody");
    // It paints all of itself: the ground where no rail or centre covers it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    centre_ = parts.centerStage ? parts.centerStage(store_, this)
                                : new PlaceholderPanel("Centre stage", "stage hero, mode strip and the pad grid", this);
    centre_->setParent(this);

    auto* leftContent = new RailBackground(new LeftStageRail(store_.document(), store_.editing(), store_), nullptr);
    QWidget* inspector = parts.rightInspector
                             ? parts.rightInspector(store_, nullptr)
                             : new PlaceholderPanel("Inspector", "the selected pad's name, level, pan and marks");
    auto* rightContent = new RailBackground(inspector, nullptr);
    left_ = new SlideRail(HorizontalEdge::leading, leftContent, this);
    right_ = new SlideRail(HorizontalEdge::trailing, rightContent, this);
    leftHandle_ = new SizeDragHandle(SizeDragHandle::Axis::horizontal, true, this);
    rightHandle_ = new SizeDragHandle(SizeDragHandle::Axis::horizontal, false, this);
    wireHandle(leftHandle_, true);
    wireHandle(rightHandle_, false);
    connect(left_, &SlideRail::shownWidthChanged, this, &BoardShellBody::placeChildren);
    connect(right_, &SlideRail::shownWidthChanged, this, &BoardShellBody::placeChildren);

    // The rails start where the store says, without a slide.
    lastLeftOpen_ = leftOpen();
    lastRightOpen_ = rightOpen();
    left_->setFreezeMotion(true);
    right_->setFreezeMotion(true);
    left_->setRailWidth(store_.view().boardChrome().leftWidth);
    right_->setRailWidth(store_.view().boardChrome().rightWidth);
    left_->setOpen(lastLeftOpen_);
    right_->setOpen(lastRightOpen_);
    leftInset_ = lastLeftOpen_ ? store_.view().boardChrome().leftWidth : 0;
    rightInset_ = lastRightOpen_ ? store_.view().boardChrome().rightWidth : 0;

    connect(&store_.view(), &ViewPrefs::boardChromeChanged, this, &BoardShellBody::refresh);
    connect(&store_.view(), &ViewPrefs::viewChromeChanged, this, &BoardShellBody::refresh);
    connect(&store_.view(), &ViewPrefs::layoutDraggingChanged, this, &BoardShellBody::refresh);
    refresh();
}

bool BoardShellBody::leftOpen() const {
    const auto& c = store_.view().boardChrome();
    return store_.view().viewChrome().showBoardLeftRail && c.leftOpen && !c.stageFocus;
}

bool BoardShellBody::rightOpen() const {
    const auto& c = store_.view().boardChrome();
    return store_.view().viewChrome().showBoardRightRail && c.rightOpen && !c.stageFocus;
}

bool BoardShellBody::dragging() const { return store_.view().layoutDragging() || liveLeft_ || liveRight_; }

void BoardShellBody::setLeftInset(double v) {
    leftInset_ = v;
    placeChildren();
}

void BoardShellBody::setRightInset(double v) {
    rightInset_ = v;
    placeChildren();
}

void BoardShellBody::refresh() {
    const bool drag = dragging();
    const auto& c = store_.view().boardChrome();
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
    lastLeftOpen_ = lo;
    lastRightOpen_ = ro;
    placeChildren();
}

void BoardShellBody::wireHandle(SizeDragHandle* handle, bool left) {
    auto& co = handle->coordinator();
    co.lower = left ? QVMetrics::boardLeftMin : QVMetrics::boardRightMin;
    co.upper = left ? QVMetrics::boardLeftMax : QVMetrics::boardRightMax;
    co.step = 1;
    co.size.read = [this, left] {
        const auto& c = store_.view().boardChrome();
        return left ? liveLeft_.value_or(c.leftWidth) : liveRight_.value_or(c.rightWidth);
    };
    co.size.write = [this, left](double v) {
        (left ? liveLeft_ : liveRight_) = v;
        (left ? left_ : right_)->setRailWidth(v);
        placeChildren();
    };
    co.onDragging = [this](bool on) { store_.view().setLayoutDragging(on); };
    co.onEnded = [this, left] {
        auto& live = left ? liveLeft_ : liveRight_;
        if (live) {
            auto chrome = store_.view().boardChrome();
            (left ? chrome.leftWidth : chrome.rightWidth) = *live;
            live.reset();
            store_.view().setBoardChrome(chrome);
        }
        store_.view().endLayoutDrag();
        refresh();
    };
}

void BoardShellBody::resizeEvent(QResizeEvent*) { placeChildren(); }

void BoardShellBody::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    ShellStyle::fillUncovered(p, *this, e->region(), QVChrome::bg);
}

void BoardShellBody::placeChildren() {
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
