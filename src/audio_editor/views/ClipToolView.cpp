/*
 * Passes mouse and modifier input over a clip to the gesture coordinator and paints the preview
 * the coordinator keeps while a gesture runs. A left press begins a gesture, moves feed it and the
 * release ends it; moves outside a gesture only choose the cursor. The coordinator reaches back
 * through its environment for the clock, file lengths, redraws and cursor changes. The context
 * menu bypasses the gesture path and calls the clip callbacks directly, testing each one first
 * because it may be empty.
 */
#include "audio_editor/views/ClipToolView.h"

#include "audio_editor/views/ClipDrawings.h"
#include "shell/theme/QVChrome.h"
#include "shell/widgets/MiniDawCursors.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace qv::audioeditor {

QCursor clipCursor(ClipCursor c) {
    switch (c) {
    case ClipCursor::arrow: return Qt::ArrowCursor;
    case ClipCursor::pointingHand: return Qt::PointingHandCursor;
    case ClipCursor::openHand: return Qt::OpenHandCursor;
    case ClipCursor::closedHand: return Qt::ClosedHandCursor;
    case ClipCursor::dragCopy: return Qt::DragCopyCursor;
    case ClipCursor::trim: return MiniDawCursors::trim();
    case ClipCursor::select: return MiniDawCursors::select();
    case ClipCursor::fadeIn: return MiniDawCursors::fadeIn();
    case ClipCursor::fadeOut: return MiniDawCursors::fadeOut();
    }
    return Qt::ArrowCursor;
}

// Mouse tracking delivers moves with no button down, which the hover cursor depends on, and click
// focus lets the modifier key events arrive. The environment's functions keep a reference to the
// services, so these must outlive the view.
ClipToolView::ClipToolView(ViewServices& services, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    ClipToolCoordinator::Environment& env = coord_.environment();
    env.uptime = [&services] { return services.uptime(); };
    env.measureDuration = [&services](const std::string& path) { return services.live().duration(path); };
    env.redraw = [this] { update(); };
    env.setCursor = [this](ClipCursor c) { setCursor(clipCursor(c)); };
}

void ClipToolView::setHost(const ClipToolInputs& inputs, const ClipCallbacks& callbacks) {
    coord_.setHost(inputs, callbacks);
}

void ClipToolView::cursorHere() {
    // A modifier key's own event may report the keys as they were before it: ask for those held now.
    coord_.applyCursor(mapFromGlobal(QCursor::pos()), size(),
                       QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
}

void ClipToolView::paintEvent(QPaintEvent*) {
    const ClipToolLive& live = coord_.live();
    // A live state equal to a default one means that no preview is in progress, so the layer stays
    // fully transparent.
    if (live == ClipToolLive{}) return;
    const MiniDawClip& clip = coord_.inputs().clip;
    // The lower limits on width, height and length keep the divisions below defined for a
    // collapsed view or an empty clip.
    const double W = std::max(width(), 1), H = std::max(height(), 1);
    const double L = std::max(clip.duration, 0.02);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor shade = withAlpha(Qt::black, 0.45);
    if (live.fadeIn && *live.fadeIn > 0.001)
        p.fillPath(fadeShadePaths(live.fadeShape, true, *live.fadeIn, L, W, H, 40).shade, shade);
    if (live.fadeOut && *live.fadeOut > 0.001) {
        p.fillPath(fadeShadePaths(live.fadeShape, false, *live.fadeOut, L, W, H, 40).shade, shade);
    }
    // The two ends come in drag order, so they are sorted first. For a clip that starts at 10 s,
    // lasts 4 s and is 400 px wide, ends at 12 s and 11 s give a range from x = 100 to x = 200.
    // Equal ends still show as a sliver 1.5 px wide.
    if (live.selectA && live.selectB) {
        const double d = std::max(clip.duration, 0.001), s = clip.timelineStart;
        const double x1 = (std::min(*live.selectA, *live.selectB) - s) / d * W;
        const double x2 = (std::max(*live.selectA, *live.selectB) - s) / d * W;
        const QRectF range(x1, 0, std::max(x2 - x1, 1.5), H);
        p.fillRect(range, QColor::fromRgbF(0.36f, 0.62f, 0.83f, 0.35f));
        p.setPen(QPen(QColor::fromRgbF(0.72f, 0.88f, 1.0f, 0.85f), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(range);
    }
}

void ClipToolView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // popup() returns while the menu is still open, so a unique_ptr would destroy it at the
        // end of this block. Ownership passes to the menu itself, which deletes itself on closing.
        std::unique_ptr<QMenu> menu = buildMenu(event->position());
        QMenu* shown = menu.release();
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    leftDown_ = true;
    const Qt::KeyboardModifiers m = event->modifiers();
    // The scene position goes along with the local one because it is measured in the window: it
    // does not shift when this view moves or changes size under the pointer during a drag.
    coord_.begin(event->position(), size(), m.testFlag(Qt::AltModifier), m.testFlag(Qt::ControlModifier),
                 m.testFlag(Qt::ShiftModifier), event->scenePosition());
}

void ClipToolView::mouseMoveEvent(QMouseEvent* event) {
    // Both tests are needed: the flag says that the press began on this view, the button state
    // that it is still held. If either fails, the move counts as hovering and leaves the gesture
    // alone.
    if (leftDown_ && event->buttons().testFlag(Qt::LeftButton)) {
        coord_.drag(event->scenePosition(), event->position(), size(), event->modifiers().testFlag(Qt::AltModifier));
    } else {
        coord_.applyCursor(event->position(), size(), event->modifiers().testFlag(Qt::ControlModifier));
    }
}

void ClipToolView::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a left press taken here, so each end() is paired with a begin().
    // The flag is cleared before end() runs, so it is already down when the callbacks of the
    // finished gesture are called.
    if (event->button() != Qt::LeftButton || !leftDown_) return;
    leftDown_ = false;
    const Qt::KeyboardModifiers m = event->modifiers();
    coord_.end(event->position(), size(), m.testFlag(Qt::AltModifier), m.testFlag(Qt::ControlModifier),
               event->scenePosition());
}

void ClipToolView::leaveEvent(QEvent* event) {
    // Without this the editor would go on treating the clip as hovered with Ctrl held after the
    // pointer has left it.
    if (const auto& hover = coord_.callbacks().onCtrlHover) hover(false);
    // A drag may carry the pointer outside the view; while a tool is active its cursor stays.
    if (!coord_.tool()) setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void ClipToolView::keyPressEvent(QKeyEvent* event) {
    // Pressing a modifier can change the cursor without any mouse move, so it is worked out again
    // here. The event still goes to the base class, which leaves it to the parent widgets.
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt || event->key() == Qt::Key_Shift) cursorHere();
    QWidget::keyPressEvent(event);
}

void ClipToolView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt || event->key() == Qt::Key_Shift) cursorHere();
    QWidget::keyReleaseEvent(event);
}

// The switch has side effects and runs before any item is added: a click in the select zone sets
// the edit point, a click on a fade longer than 1 ms selects that fade. Other zones change
// nothing.
std::unique_ptr<QMenu> ClipToolView::buildMenu(QPointF p) {
    const MiniDawClip& clip = coord_.inputs().clip;
    const ClipCallbacks& cb = coord_.callbacks();
    switch (coord_.zone(p, size())) {
    case HoverZone::select:
        if (cb.onEditSelection) {
            // Equal ends make this a point, not a range; it is the place under the pointer in
            // timeline seconds.
            const double t = clipgesture::timeAt(clip, p.x(), width());
            cb.onEditSelection(t, t);
        }
        break;
    case HoverZone::fadeOut:
        if (clip.fadeOut > 0.001 && cb.onSelectFade) cb.onSelectFade(MiniDawFadeSide::fadeOut);
        break;
    case HoverZone::fadeIn:
        if (clip.fadeIn > 0.001 && cb.onSelectFade) cb.onSelectFade(MiniDawFadeSide::fadeIn);
        break;
    default: break;
    }

    // Not a child of the view: the caller owns the menu, and a block rebuilt meanwhile takes no menu with it.
    auto menu = std::make_unique<QMenu>();
    QPointer<ClipToolView> self(this);
    // Each item calls the callbacks current when it is chosen; a view gone by then does nothing.
    const auto add = [&](const QString& title, auto call, const QKeySequence& key = {}) {
        QAction* action = menu->addAction(title);
        if (!key.isEmpty()) {
            // The widget context ties the key to the menu's own focus, so the item shows its
            // shortcut without competing for the same key elsewhere in the window.
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        QObject::connect(action, &QAction::triggered, menu.get(), [self, call] {
            if (self) call(self->coord_.callbacks());
        });
    };
    // Uses the same 1 ms limit as the zone handling above, so a fade that cannot be selected by
    // the click gets no Remove item either.
    const bool hasIn = clip.fadeIn > 0.001, hasOut = clip.fadeOut > 0.001;
    if (hasIn)
        add(QStringLiteral("Remove Fade In"), [](const ClipCallbacks& c) {
            if (c.onRemoveFade) c.onRemoveFade(MiniDawFadeSide::fadeIn);
        });
    if (hasOut)
        add(QStringLiteral("Remove Fade Out"), [](const ClipCallbacks& c) {
            if (c.onRemoveFade) c.onRemoveFade(MiniDawFadeSide::fadeOut);
        });
    if (hasIn || hasOut) menu->addSeparator();
    add(
        QStringLiteral("Slice"),
        [](const ClipCallbacks& c) {
            if (c.onSliceSelection) c.onSliceSelection();
        },
        QKeySequence(Qt::CTRL | Qt::Key_E));
    add(QStringLiteral("Delete Selection"), [](const ClipCallbacks& c) {
        if (c.onDeleteSelection) c.onDeleteSelection();
    });
    menu->addSeparator();
    // The title shows the loop state at the time the menu is built, while the action only asks for
    // a toggle.
    add(clip.loop ? QStringLiteral("Loop · On ✓") : QStringLiteral("Loop to extend"), [](const ClipCallbacks& c) {
        if (c.onToggleLoop) c.onToggleLoop();
    });
    add(QStringLiteral("Fade prompt…"), [](const ClipCallbacks& c) {
        if (c.onFadePrompt) c.onFadePrompt();
    });
    add(
        QStringLiteral("Copy Clip"),
        [](const ClipCallbacks& c) {
            if (c.onCopyClip) c.onCopyClip();
        },
        QKeySequence(Qt::CTRL | Qt::Key_C));
    add(
        QStringLiteral("Duplicate at End"),
        [](const ClipCallbacks& c) {
            if (c.onDuplicateAtEnd) c.onDuplicateAtEnd();
        },
        QKeySequence(Qt::CTRL | Qt::Key_D));
    add(QStringLiteral("Clear drawn envelope"), [](const ClipCallbacks& c) {
        if (c.onUpdate) {
            // The change is handed over as a function and applied to the stored clip, not to the
            // copy this view was given. It also clears both fades, not only the drawn envelope.
            c.onUpdate([](MiniDawClip& clip) {
                clip.volumeEnvelope.reset();
                clip.fadeIn = 0;
                clip.fadeOut = 0;
            });
        }
    });
    menu->addSeparator();
    add(QStringLiteral("Remove Clip"), [](const ClipCallbacks& c) {
        if (c.onRemove) c.onRemove();
    });
    return menu;
}

} // namespace qv::audioeditor
