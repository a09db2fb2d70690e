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

FrameRails StacksWorkspace::rails() {
    return {.chrome = &ViewPrefs::stacksChrome,
            .setChrome = &ViewPrefs::setStacksChrome,
            .chromeChanged = &ViewPrefs::stacksChromeChanged,
            .showLeft = &ViewChrome::showStacksLeftRail,
            .showRight = &ViewChrome::showStacksRightRail,
            .leftMin = kLeftMin,
            .leftMax = kLeftMax,
            .rightMin = kRightMin,
            .rightMax = kRightMax,
            .handleTip = "Drag to resize sidebar"};
}

StacksWorkspace::StacksWorkspace(AppStore& store, QWidget* parent)
    : WorkspaceFrame(store.view(), rails(), parent), store_(store) {
    setObjectName("StacksWorkspace");
    store_.files().ensureStacksExist();
    column_ = new SequenceColumn(store_, this);
    rail_ = new StackRail(store_.stacks(), store_.document(), store_.shell(), store_.view(), store_);
    inspector_ = new StepInspector(store_.stacks(), store_.document(), store_.shell());
    setPieces(column_, rail_, inspector_);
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
