/*
 * Shows the step rows and turns pointer input into calls on the store. A press records the step,
 * the window position and the time; later moves and the release are judged against that record to
 * tell a click from a hold or a drag. Row frames are reported to the store in window coordinates
 * after a model reset, a resize or a scroll, and the inline number editor is placed again at the
 * same moments. Playhead and flash changes make the list glide to a row.
 */
#include "stacks/StepListView.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

#include "shell/theme/MotionValue.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "stacks/StacksMenus.h"
#include "store/core/ViewServices.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv::stacks {

namespace {

// Distance the pointer must travel from the press before it counts as a drag.
constexpr double kDragThreshold = 6;
// Longest time from press to release that still counts as a click, in the unit of
// services_.uptime().
constexpr double kQuickClick = 0.35;

// Straight-line distance: 4 across and 5 down is about 6.4, which is past the drag threshold.
double length(QPointF v) { return std::hypot(v.x(), v.y()); }

} // namespace

StepListView::StepListView(CueStacks& stacks, Playback& playback, ShellState& shell, const ViewPrefs& view,
                           const ShowDocument& document, ViewServices& services, QWidget* parent)
    : QListView(parent), stacks_(stacks), playback_(playback), shell_(shell), view_(view), services_(services) {
    setObjectName("StepList");
    model_ = new StepListModel(stacks_, playback_, document, this);
    motion_ = new StepRowMotion(stacks_, view_, viewport());
    // Each animated value is rounded to a whole scroll bar position. Moving the bar runs
    // scrollContentsBy(), so the frames and the editor keep up during a glide.
    scroll_ = new MotionValue(0, this, [this] { verticalScrollBar()->setValue(int(std::lround(scroll_->value()))); });
    // The delegate is given the model, the motion and the address of drag_, so the first two must
    // exist by now. The mouse handlers change drag_ in place and then repaint the viewport.
    delegate_ = new StepRowDelegate(stacks_, view_, model_, &drag_, motion_, this);
    setModel(model_);
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    // Qt's own selection is off because the selected look comes from the store through StepRow.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    // Lets the view measure one row and reuse its size, so all rows must have the same height.
    setUniformItemSizes(true);
    // Scroll bar values are then pixels and not rows, which the smooth glide needs.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 2, 0, 12);
    setStyleSheet(QString("QListView { background: %1; }").arg(QVChrome::bg.name()));

    connect(&stacks_, &CueStacks::stackPlayheadChanged, this, &StepListView::followPlayhead);
    connect(&stacks_, &CueStacks::stackFlashStepIdChanged, this, &StepListView::followFlash);
    connect(&stacks_, &CueStacks::stackCueNumberEditStepIdChanged, this, &StepListView::syncEditor);
    connect(&stacks_, &CueStacks::stackShowModeChanged, this, &StepListView::syncEditor);
    // Columns and font size come from the preferences, which the model does not listen to, so the
    // view has to ask for the new layout itself.
    const auto relayout = [this] {
        scheduleDelayedItemsLayout();
        viewport()->update();
    };
    connect(&view_, &ViewPrefs::stackListColumnsChanged, this, relayout);
    connect(&view_, &ViewPrefs::stacksListFontSizeChanged, this, relayout);
    // Rows dim while any move is armed.
    connect(&stacks_, &CueStacks::stackMoveSourceIdChanged, viewport(), qOverload<>(&QWidget::update));
    const auto follow = [this] { motion_->follow(model_->rows()); };
    connect(model_, &QAbstractItemModel::modelReset, this, follow);
    connect(model_, &QAbstractItemModel::dataChanged, this, follow);
    // The model filled its rows in its own constructor, before these connections existed, so the
    // first pass is made by hand.
    follow();
    // Waits for the event loop so that the view has dealt with the reset before its rows are
    // measured.
    const auto later = [this] { QTimer::singleShot(0, this, &StepListView::reportFrames); };
    connect(model_, &QAbstractItemModel::modelReset, this, later);
    connect(model_, &QAbstractItemModel::modelReset, this, &StepListView::syncEditor);
}

QRect StepListView::rowRect(const Uuid& stepId) const {
    // A layout still pending (rows just changed) would give no rectangle.
    const_cast<StepListView*>(this)->executeDelayedItemsLayout();
    const int row = model_->rowOf(stepId);
    return row < 0 ? QRect() : visualRect(model_->index(row));
}

// Empty space below the rows has no valid index, so callers must test the result for null.
const StepRow* StepListView::rowAtPoint(const QPoint& p) const { return model_->rowAt(indexAt(p).row()); }

// Window coordinates do not shift when the list scrolls, so a press and its release can be
// compared directly.
QPointF StepListView::toWindow(const QPointF& vp) const {
    return QPointF(viewport()->mapTo(window(), QPoint(0, 0))) + vp;
}

std::map<Uuid, QRectF> StepListView::rowFrames() const {
    const_cast<StepListView*>(this)->executeDelayedItemsLayout();
    std::map<Uuid, QRectF> frames;
    for (int i = 0; i < model_->rowCount(); ++i) {
        const QRect r = visualRect(model_->index(i));
        // Rows scrolled out of sight get no entry, so a lookup in this map can miss a step that is
        // in the list.
        if (!r.isValid() || !r.intersects(viewport()->rect())) continue;
        const QRectF row = StepRowDelegate::rowRect(r);
        frames[model_->rowAt(i)->key] = QRectF(toWindow(row.topLeft()), row.size());
    }
    return frames;
}

void StepListView::reportFrames() { stacks_.setStackStepGlobalFrames(rowFrames()); }

// The base class runs first so that the frames and the editor are worked out from the new
// geometry.
void StepListView::resizeEvent(QResizeEvent* e) {
    QListView::resizeEvent(e);
    reportFrames();
    syncEditor();
}

void StepListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    reportFrames();
    syncEditor();
}

// The playhead is only the trigger; the row scrolled to is the selected step, and without a
// selection the list stays put. Nothing moves while a layout drag is under way.
void StepListView::followPlayhead() {
    if (view_.layoutDragging()) return;
    if (const auto& id = stacks_.selectedStackStepId()) scrollRowToTop(*id);
}

void StepListView::followFlash() {
    if (view_.layoutDragging()) return;
    if (const auto& id = stacks_.stackFlashStepId()) scrollRowToTop(*id);
}

void StepListView::scrollRowToTop(const Uuid& stepId) {
    const int row = model_->rowOf(stepId);
    if (row < 0) return;
    // The list glides to the row along the micro curve, from wherever it is now.
    QScrollBar* bar = verticalScrollBar();
    const int from = bar->value();
    // Jumping first lets the view work out the end position, limits included. From 120 to a row at
    // 480, the bar is sent to 480 and read, then the motion restarts at 120 and runs to 480. A
    // hidden list simply keeps the jump.
    scrollTo(model_->index(row), QAbstractItemView::PositionAtTop);
    const int to = bar->value();
    if (to == from || !isVisible()) return;
    scroll_->jumpTo(from);
    scroll_->animateTo(to, QVMotion::micro());
}

// ---- Pointer ---------------------------------------------------------------------------------------------

void StepListView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QListView::mousePressEvent(e);
    const StepRow* row = rowAtPoint(e->position().toPoint());
    if (!row) return;
    // The step's id and index are copied because the row pointer leads into the model's rows,
    // which a refresh may replace before the release.
    press_ = Press{row->key, row->index, toWindow(e->position()), services_.uptime()};
    drag_ = {};
    // A press on the step already armed for moving keeps it armed, ready to drag. On another step
    // the store starts its arming timer, except in show mode.
    if (stacks_.stackMoveSourceId() == row->key)
        stacks_.cancelStackMoveArmTimer();
    else if (!stacks_.stackShowMode())
        stacks_.scheduleStackMoveArm(row->key);
}

void StepListView::mouseMoveEvent(QMouseEvent* e) {
    if (!press_ || !(e->buttons() & Qt::LeftButton)) return;
    const QPointF at = toWindow(e->position());
    const QPointF moved = at - press_->startWindow;
    // Movement counts only once the store has armed the pressed step, so dragging before that
    // leaves the rows where they are.
    if (stacks_.stackMoveSourceId() == press_->stepId && length(moved) >= kDragThreshold) {
        drag_ = {press_->stepId, moved};
        stacks_.updateStackMoveHover(at, press_->stepId);
        viewport()->update();
    }
}

// Ends the press for both a release and a hide. Cancelling the timer keeps a short press from
// arming a move after the button is up.
void StepListView::endPress() {
    stacks_.cancelStackMoveArmTimer();
    press_.reset();
    drag_ = {};
    viewport()->update();
}

void StepListView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !press_) return QListView::mouseReleaseEvent(e);
    // The copy and the readings below must be taken before endPress(), which clears press_.
    const Press press = *press_;
    const QPointF at = toWindow(e->position());
    const double moved = length(at - press.startWindow);
    const bool wasSource = stacks_.stackMoveSourceId() == press.stepId;
    // With a press at 10.0 and a release at 10.3 this is true; at 10.5 it is false.
    const bool quick = services_.uptime() - press.startedAt <= kQuickClick;
    endPress();
    if (wasSource) {
        suppressNextClick_ = true;
        // A hold without travel leaves the step armed and only explains what to do next. From 6
        // upwards the release is a drop at that point.
        if (moved < kDragThreshold)
            shell_.setStatusMessage("MOVE · hold 1s, then drag onto another step — or tap a destination");
        else
            stacks_.completeStackMoveDrag(press.stepId, at);
        return;
    }
    // A long press that armed nothing, as in show mode, is not a click.
    if (!quick) return;
    if (suppressNextClick_) {
        suppressNextClick_ = false;
        return;
    }
    // Whether a step being moved lands after this row: the row's middle is the view's to know.
    bool belowMiddle = false;
    if (const auto source = stacks_.stackMoveSourceId(); source && *source != press.stepId) {
        const auto frames = rowFrames();
        const auto it = frames.find(press.stepId);
        // Both values are in window coordinates. For a row from 100 to 140 the middle is 120, so a
        // release at 130 lands after it and one at 110 before it.
        belowMiddle = at.y() >= (it != frames.end() ? it->second.center().y() : at.y());
    }
    stacks_.clickStep(press.stepId, std::int64_t(press.index), belowMiddle);
}

// Qt sends this in place of the second press, so press_ stays empty and the second release does
// not click the step again.
void StepListView::mouseDoubleClickEvent(QMouseEvent* e) {
    const QModelIndex index = indexAt(e->position().toPoint());
    const StepRow* row = model_->rowAt(index.row());
    if (!row || stacks_.stackShowMode()) return;
    if (!delegate_->numberCell(visualRect(index)).contains(e->position())) return;
    // The editor is not opened here; the store's change signal brings syncEditor() to do it.
    stacks_.setStackCueNumberEditStepId(row->key);
}

void StepListView::hideEvent(QHideEvent* e) {
    // A press that leaves the screen must not arm a move later.
    if (press_) endPress();
    QListView::hideEvent(e);
}

void StepListView::contextMenuEvent(QContextMenuEvent* e) {
    const StepRow* row = rowAtPoint(e->pos());
    QMenu* menu = row ? stepContextMenu(stacks_, playback_, shell_, row->index, row->step, this)
                      : stacksSettingsMenu(shell_, true, this);
    // popup() returns at once, so the menu must outlive this function and delete itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

// ---- Inline cue-number editor ----------------------------------------------------------------------------

void StepListView::syncEditor() {
    // Brings the editor in line with the store by creating, moving or removing it, and can be
    // called at any time. A step hidden by the filter loses its editor, but the store keeps the
    // id, so a fresh editor opens when the row returns.
    const auto& id = stacks_.stackCueNumberEditStepId();
    const bool want = id && !stacks_.stackShowMode() && model_->rowOf(*id) >= 0;
    if (!want) {
        if (editor_) {
            // Deletion is deferred because this can run inside the editor's own returnPressed
            // signal, by way of commitNumber().
            editor_->deleteLater();
            editor_ = nullptr;
            editorStep_.reset();
        }
        return;
    }
    // While the step stays the same the editor is kept, typed text included, and only its place is
    // updated.
    if (!editor_ || editorStep_ != id) {
        if (editor_) editor_->deleteLater();
        editor_ = new QLineEdit(viewport());
        editor_->setObjectName("cueNumberEditor");
        editor_->setFont(QVFonts::mono(view_.stacksListFontSize() * 0.88, QFont::Bold));
        // Cannot miss, since the check above found a row for this id.
        const StepRow* row = model_->rowAt(model_->rowOf(*id));
        editor_->setText(QString::fromStdString(row->step.cueNumber.value_or("")));
        connect(editor_, &QLineEdit::returnPressed, this, &StepListView::commitNumber);
        editorStep_ = id;
        editor_->show();
        editor_->setFocus();
    }
    const QRectF cell = delegate_->numberCell(rowRect(*id));
    // Grows the cell by 2 at the left, top and bottom but not the right: a cell 30 by 20 gives an
    // editor 32 by 24.
    editor_->setGeometry(cell.adjusted(-2, -2, 0, 2).toRect());
}

void StepListView::commitNumber() {
    if (!editor_ || !editorStep_) return;
    // If the store does not accept the number, the editor stays open with the typed text. Clearing
    // the id is what closes it.
    if (stacks_.setStackCueNumber(*editorStep_, editor_->text().toStdString()))
        stacks_.setStackCueNumberEditStepId(std::nullopt);
}

// ---- Drop highlight --------------------------------------------------------------------------------------

void StepListView::setDropHighlight(bool on) {
    if (on == dropHighlight_) return;
    dropHighlight_ = on;
    viewport()->update();
}

void StepListView::paintEvent(QPaintEvent* e) {
    QListView::paintEvent(e);
    QPainter p(viewport());
    if (drag_.draggingId) {
        // The row being dragged is drawn again last, above the rows it passes over.
        const int row = model_->rowOf(*drag_.draggingId);
        if (row >= 0) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            // The view fills in the font and palette but not the position, so the row's rectangle
            // is set by hand.
            option.rect = visualRect(model_->index(row));
            delegate_->paint(&p, option, model_->index(row));
        }
    }
    // Comes after the rows so that the outline lies on top; the faint fill leaves them readable.
    if (!dropHighlight_) return;
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QVChrome::accent, 2);
    pen.setDashPattern({4, 2.5}); // 8 on, 5 off at a 2-point pen
    p.setPen(pen);
    p.setBrush(withAlpha(QVChrome::accent, 0.08));
    p.drawRoundedRect(QRectF(viewport()->rect()).adjusted(9, 9, -9, -9), 12, 12);
}

} // namespace qv::stacks
