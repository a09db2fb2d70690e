#include "stacks/StacksWorkspace.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "shell/SizeDragHandle.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/SlideRail.h"
#include "stacks/GoStrip.h"
#include "stacks/StackDrop.h"
#include "stacks/StackRail.h"
#include "stacks/StacksMenus.h"
#include "stacks/StepInspector.h"
#include "stacks/StepListFrame.h"
#include "stacks/StepListView.h"
#include "stacks/ToolStrip.h"
#include "store/AppStore.h"
#include "store/files/ShowFiles.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv::stacks {

namespace {

constexpr double kLeftMin = 140, kLeftMax = 320, kRightMin = 200, kRightMax = 420;
constexpr double kStripMin = 36, kStripMax = 120, kStripStep = 8;

} // namespace

// ---- Sequence column -------------------------------------------------------------------------------------

SequenceColumn::SequenceColumn(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName("SequenceColumn");
    setAcceptDrops(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    go_ = new GoStrip(store_.playback(), store_.stacks(), store_.document(), store_);
    tools_ = new ToolStrip(store_.stacks(), store_.shell(), store_.playback(), store_.view(), store_.media(), store_);
    stripHandle_ = new SizeDragHandle(SizeDragHandle::Axis::vertical, true);
    stripHandle_->setToolTip("Drag to resize waveform strip");
    auto& co = stripHandle_->coordinator();
    co.lower = kStripMin;
    co.upper = kStripMax;
    co.step = kStripStep;
    co.size.read = [this] { return liveStrip_.value_or(store_.view().stackStripHeight()); };
    co.size.write = [this](double h) {
        liveStrip_ = h;
        applyStripHeight();
    };
    co.onDragging = [this](bool on) { store_.view().setLayoutDragging(on); };
    co.onEnded = [this] {
        if (liveStrip_) store_.view().setStackStripHeight(*liveStrip_);
        liveStrip_.reset();
        store_.view().endLayoutDrag();
        applyStripHeight();
    };
    headers_ = new StepColumnHeaders(store_.view());
    region_ = new StepListRegion(store_.stacks(), store_.playback(), store_.shell(), store_.files(), store_.view(),
                                 store_.document(), store_);
    footer_ = new StackFooter(store_.stacks(), store_.document());
    v->addWidget(go_);
    v->addWidget(tools_);
    v->addWidget(stripHandle_);
    v->addWidget(headers_);
    v->addWidget(region_, 1);
    v->addWidget(footer_);
    connect(&store_.view(), &ViewPrefs::stackStripHeightChanged, this, &SequenceColumn::applyStripHeight);
    applyStripHeight();
}

void SequenceColumn::applyStripHeight() {
    tools_->setFixedHeight(int(std::lround(liveStrip_.value_or(store_.view().stackStripHeight()))));
}

void SequenceColumn::setDropTargeted(bool on) {
    dropTargeted_ = on;
    region_->list()->setDropHighlight(on);
}

void SequenceColumn::dragEnterEvent(QDragEnterEvent* e) {
    if (!acceptsStackDrag(*e->mimeData())) return;
    e->acceptProposedAction();
    setDropTargeted(true);
}

void SequenceColumn::dragMoveEvent(QDragMoveEvent* e) {
    if (acceptsStackDrag(*e->mimeData())) e->acceptProposedAction();
}

void SequenceColumn::dragLeaveEvent(QDragLeaveEvent*) { setDropTargeted(false); }

void SequenceColumn::dropEvent(QDropEvent* e) {
    setDropTargeted(false);
    if (handleDrop(*e->mimeData())) e->acceptProposedAction();
}

bool SequenceColumn::handleDrop(const QMimeData& mime) {
    const StackDropContent content = readStackDrop(mime);
    if (content.padId) store_.stacks().appendStepFromPadId(*content.padId);
    if (!content.files.empty()) store_.stacks().appendStepsFromDroppedURLs(content.files);
    return content.hasText || !content.files.empty();
}

void SequenceColumn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::bg);
}

// ---- Workspace -------------------------------------------------------------------------------------------

StacksWorkspace::StacksWorkspace(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName("StacksWorkspace");
    store_.files().ensureStacksExist();
    column_ = new SequenceColumn(store_, this);
    rail_ = new StackRail(store_.stacks(), store_.document(), store_.shell(), store_.view(), store_);
    inspector_ = new StepInspector(store_.stacks(), store_.document(), store_.shell());
    left_ = new SlideRail(HorizontalEdge::leading, rail_, this);
    right_ = new SlideRail(HorizontalEdge::trailing, inspector_, this);
    leftHandle_ = new SizeDragHandle(SizeDragHandle::Axis::horizontal, true, this);
    rightHandle_ = new SizeDragHandle(SizeDragHandle::Axis::horizontal, false, this);
    leftHandle_->setToolTip("Drag to resize sidebar");
    rightHandle_->setToolTip("Drag to resize sidebar");
    wireRailHandle(leftHandle_, true);
    wireRailHandle(rightHandle_, false);
    connect(left_, &SlideRail::shownWidthChanged, this, &StacksWorkspace::place);
    connect(right_, &SlideRail::shownWidthChanged, this, &StacksWorkspace::place);

    // The rails start where the store says, without a slide.
    left_->setFreezeMotion(true);
    right_->setFreezeMotion(true);
    const auto& c = store_.view().stacksChrome();
    left_->setRailWidth(c.leftWidth);
    right_->setRailWidth(c.rightWidth);
    left_->setOpen(leftOpen());
    right_->setOpen(rightOpen());
    leftInset_ = leftOpen() ? c.leftWidth : 0;
    rightInset_ = rightOpen() ? c.rightWidth : 0;

    connect(&store_.view(), &ViewPrefs::stacksChromeChanged, this, &StacksWorkspace::refresh);
    connect(&store_.view(), &ViewPrefs::viewChromeChanged, this, &StacksWorkspace::refresh);
    connect(&store_.view(), &ViewPrefs::layoutDraggingChanged, this, &StacksWorkspace::refresh);
    refresh();
}

bool StacksWorkspace::leftOpen() const {
    const auto& c = store_.view().stacksChrome();
    return store_.view().viewChrome().showStacksLeftRail && c.leftOpen && !c.stageFocus;
}

bool StacksWorkspace::rightOpen() const {
    const auto& c = store_.view().stacksChrome();
    return store_.view().viewChrome().showStacksRightRail && c.rightOpen && !c.stageFocus;
}

bool StacksWorkspace::railDragging() const { return store_.view().layoutDragging() || liveLeft_ || liveRight_; }

void StacksWorkspace::setLeftInset(double v) {
    leftInset_ = v;
    place();
}

void StacksWorkspace::setRightInset(double v) {
    rightInset_ = v;
    place();
}

void StacksWorkspace::refresh() {
    const bool drag = railDragging();
    const auto& c = store_.view().stacksChrome();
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

void StacksWorkspace::wireRailHandle(SizeDragHandle* handle, bool left) {
    auto& co = handle->coordinator();
    co.lower = left ? kLeftMin : kRightMin;
    co.upper = left ? kLeftMax : kRightMax;
    co.step = 1;
    co.size.read = [this, left] {
        const auto& c = store_.view().stacksChrome();
        return left ? liveLeft_.value_or(c.leftWidth) : liveRight_.value_or(c.rightWidth);
    };
    co.size.write = [this, left](double v) {
        (left ? liveLeft_ : liveRight_) = v;
        (left ? left_ : right_)->setRailWidth(v);
        place();
    };
    co.onDragging = [this](bool on) { store_.view().setLayoutDragging(on); };
    co.onEnded = [this, left] {
        auto& live = left ? liveLeft_ : liveRight_;
        if (live) {
            auto chrome = store_.view().stacksChrome();
            (left ? chrome.leftWidth : chrome.rightWidth) = *live;
            live.reset();
            store_.view().setStacksChrome(chrome);
        }
        store_.view().endLayoutDrag();
        refresh();
    };
}

void StacksWorkspace::place() {
    const int h = height();
    const int li = int(std::lround(leftInset_)), ri = int(std::lround(rightInset_));
    column_->setGeometry(li, 0, std::max(0, width() - li - ri), h);
    const int lw = int(std::lround(left_->shownWidth())), rw = int(std::lround(right_->shownWidth()));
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

void StacksWorkspace::resizeEvent(QResizeEvent*) { place(); }

void StacksWorkspace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::bg);
}

void StacksWorkspace::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    store_.files().ensureStacksExist();
    // A later turn: no text field keeps the keyboard, so the show keys reach the stack.
    QTimer::singleShot(0, this, [] {
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    });
}

void StacksWorkspace::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = stacksSettingsMenu(store_.shell(), true, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

} // namespace qv::stacks
