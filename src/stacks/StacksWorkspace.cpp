/*
 * Builds the middle column of the stacks window and hangs it, with the two rails, into the
 * workspace frame. The column and the rails share one set of store groups, and edits go straight
 * to those groups rather than through the workspace. The strip height is read through a local
 * value first and the stored one second, so a drag can change the layout without touching the
 * store. Drops pass from the drag events to handleDrop(), which turns them into appended steps.
 */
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
#include "store/files/ShowFiles.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv::stacks {

namespace {

constexpr double kLeftMin = 140, kLeftMax = 320, kRightMin = 200, kRightMax = 420;
constexpr double kStripMin = 36, kStripMax = 120, kStripStep = 8;

} // namespace

// ---- Sequence column -------------------------------------------------------------------------------------

SequenceColumn::SequenceColumn(const StacksGroups& groups, QWidget* parent) : QWidget(parent), groups_(groups) {
    setObjectName("SequenceColumn");
    setAcceptDrops(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    go_ = new GoStrip(groups_.playback, groups_.stacks, groups_.document, groups_.services);
    tools_ =
        new ToolStrip(groups_.stacks, groups_.shell, groups_.playback, groups_.view, groups_.media, groups_.services);
    stripHandle_ = new SizeDragHandle(SizeDragHandle::Axis::vertical, true);
    stripHandle_->setToolTip("Drag to resize waveform strip");
    auto& co = stripHandle_->coordinator();
    co.lower = kStripMin;
    co.upper = kStripMax;
    co.step = kStripStep;
    // During a drag the local height wins; otherwise the stored one counts. With 56 stored and the
    // handle pulled to 72, the tool strip is 72 high while the store still holds 56 until release.
    co.size.read = [this] { return liveStrip_.value_or(groups_.view.stackStripHeight()); };
    co.size.write = [this](double h) {
        liveStrip_ = h;
        applyStripHeight();
    };
    co.onDragging = [this](bool on) { groups_.view.setLayoutDragging(on); };
    // The order matters: the local height is stored before it is cleared, or the strip would fall
    // back to the old stored value. A drag that ends without a single write leaves the store
    // untouched.
    co.onEnded = [this] {
        if (liveStrip_) groups_.view.setStackStripHeight(*liveStrip_);
        liveStrip_.reset();
        groups_.view.endLayoutDrag();
        applyStripHeight();
    };
    headers_ = new StepColumnHeaders(groups_.view);
    region_ = new StepListRegion(groups_.stacks, groups_.playback, groups_.shell, groups_.view, groups_.document,
                                 groups_.services);
    footer_ = new StackFooter(groups_.stacks, groups_.document);
    v->addWidget(go_);
    v->addWidget(tools_);
    v->addWidget(stripHandle_);
    v->addWidget(headers_);
    v->addWidget(region_, 1);
    v->addWidget(footer_);
    // A height changed elsewhere arrives here too; while a drag is running the local value still
    // wins, so the strip does not jump under the pointer.
    connect(&groups_.view, &ViewPrefs::stackStripHeightChanged, this, &SequenceColumn::applyStripHeight);
    applyStripHeight();
}

void SequenceColumn::applyStripHeight() {
    tools_->setFixedHeight(int(std::lround(liveStrip_.value_or(groups_.view.stackStripHeight()))));
}

void SequenceColumn::setDropTargeted(bool on) {
    dropTargeted_ = on;
    region_->list()->setDropHighlight(on);
}

void SequenceColumn::dragEnterEvent(QDragEnterEvent* e) {
    // A drag refused here gets no highlight, and Qt sends no move or drop events for it.
    if (!acceptsStackDrag(*e->mimeData())) return;
    e->acceptProposedAction();
    setDropTargeted(true);
}

void SequenceColumn::dragMoveEvent(QDragMoveEvent* e) {
    if (acceptsStackDrag(*e->mimeData())) e->acceptProposedAction();
}

void SequenceColumn::dragLeaveEvent(QDragLeaveEvent*) { setDropTargeted(false); }

void SequenceColumn::dropEvent(QDropEvent* e) {
    // Qt sends no leave event after a drop, so the highlight has to be cleared here.
    setDropTargeted(false);
    if (handleDrop(*e->mimeData())) e->acceptProposedAction();
}

// The two kinds of content are handled independently: a drop with both appends the pad's step
// first, then the files. Text that holds no pad id appends nothing but still counts as taken.
bool SequenceColumn::handleDrop(const QMimeData& mime) {
    const StackDropContent content = readStackDrop(mime);
    if (content.padId) groups_.stacks.appendStepFromPadId(*content.padId);
    if (!content.files.empty()) groups_.stacks.appendStepsFromDroppedURLs(content.files);
    return content.hasText || !content.files.empty();
}

void SequenceColumn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::bg);
}

// ---- Workspace -------------------------------------------------------------------------------------------

FrameRails StacksWorkspace::rails() {
    // Uses only constants and member pointers, so the constructor can call it for the base class
    // before any member here exists.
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

StacksWorkspace::StacksWorkspace(const StacksGroups& groups, QWidget* parent)
    : WorkspaceFrame(groups.view, rails(), parent), groups_(groups) {
    setObjectName("StacksWorkspace");
    // Comes before the pieces are built, because the inspector already reads the active stack in
    // its constructor.
    groups_.files.ensureStacksExist();
    column_ = new SequenceColumn(groups_, this);
    rail_ = new StackRail(groups_.stacks, groups_.document, groups_.shell, groups_.view, groups_.services);
    inspector_ = new StepInspector(groups_.stacks, groups_.document, groups_.shell);
    setPieces(column_, rail_, inspector_);
}

void StacksWorkspace::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    groups_.files.ensureStacksExist();
    // A later turn: no text field keeps the keyboard, so the show keys reach the stack.
    QTimer::singleShot(0, this, [] {
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    });
}

void StacksWorkspace::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = stacksSettingsMenu(groups_.shell, true, this);
    // popup() returns at once, so the menu has to outlive this call; it deletes itself on closing
    // instead of piling up under the workspace.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

} // namespace qv::stacks
