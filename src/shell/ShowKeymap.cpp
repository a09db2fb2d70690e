#include "shell/ShowKeymap.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWindow>

#include "shell/widgets/WindowQuestion.h"
#include "store/core/PlaybackServices.h"
#include "store/playback/Playback.h"
#include "store/playback/ShowKeyEvent.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

/// The text the key types without modifiers: "a" for A with or without Shift or Ctrl.
std::string charactersIgnoringModifiers(const QKeyEvent& e) {
    const int key = e.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, char('a' + (key - Qt::Key_A)));
    if (key == Qt::Key_Space) return " ";
    if (key > 0 && key < 0x01000000) {
        const char32_t code = char32_t(key);
        return QString::fromUcs4(&code, 1).toLower().toStdString();
    }
    return {};
}

/// The window's focus as the show keyboard asks about it.
class ShellFocus final : public PlaybackFocus {
public:
    bool isTypingInTextField() const override { return ShowKeymap::isTypingInTextField(); }
    bool isBoardSearchFocused() const override { return ShowKeymap::isBoardSearchFocused(); }
    void endTextEditing() override {
        if (QWidget* focus = QApplication::focusWidget(); focus && ShowKeymap::isTextInputWidget(focus))
            focus->clearFocus();
    }
    bool activeWindowTakesSpace() const override {
        const QWidget* active = QApplication::activeWindow();
        return active && active->property(ShowKeymap::kTakesSpaceProperty).toBool();
    }
};

/// A bare key that types one character other than a space: what a pad or step hotkey or a pad's digit is.
bool isHotkeyStroke(const QKeyEvent& e, Qt::KeyboardModifiers counted) {
    if (counted != Qt::NoModifier || e.key() == Qt::Key_Space) return false;
    return QString::fromStdString(charactersIgnoringModifiers(e)).toUcs4().size() == 1;
}

bool classNameHas(const QWidget* w, std::initializer_list<const char*> parts) {
    const QByteArray name = w->metaObject()->className();
    for (const char* part : parts)
        if (name.contains(part)) return true;
    return false;
}

/// Hands key presses to the store. A key press first reaches the focused widget as a shortcut override,
/// then (unless a menu shortcut took it) as the press itself: the store is asked once, at the first of
/// the two that arrives, and a press it used is swallowed in both forms so no shortcut fires as well.
class KeymapFilter final : public QObject {
public:
    KeymapFilter(Playback& playback, ShellState& shell) : QObject(qApp), playback_(&playback), shell_(&shell) {}
    const Playback* playback() const { return playback_; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            return firstReceiver(target) && onKey(target, static_cast<QKeyEvent*>(event), true);
        case QEvent::KeyPress: return firstReceiver(target) && onKey(target, static_cast<QKeyEvent*>(event), false);
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            if (asked_ && asked_->key == k->key()) asked_.reset();
            return false;
        }
        case QEvent::MouseButtonPress: onMouseDown(target, static_cast<QMouseEvent*>(event)); return false;
        default: return false;
        }
    }

private:
    struct Asked {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool used;
    };

    /// A key event that nobody takes is passed on to the parent widgets, and the filter sees it again;
    /// the store is asked at the first receiver only: the focus widget, or the window without one.
    static bool firstReceiver(QObject* target) {
        QWidget* focus = QApplication::focusWidget();
        if (focus) return target == focus;
        return target->isWidgetType() && static_cast<QWidget*>(target)->isWindow();
    }

    bool onKey(QObject* target, QKeyEvent* e, bool override) {
        if (!playback_ || ShowKeymap::isModifierKey(e->key())) return false;
        // A menu open in front takes every key (arrows, Return, Escape to close it), not the show behind it.
        if (QApplication::activePopupWidget()) return false;
        QWidget* window = target->isWidgetType() ? static_cast<QWidget*>(target)->window() : nullptr;
        // A question waiting for its answer takes every key (Escape there backs out of it).
        if (window && (window->isModal() || shell::WindowQuestion::isQuestion(window))) return false;
        const auto mods =
            e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool escape = e->key() == Qt::Key_Escape;
        // Escape is the Cancel, Close or Done of the window it is pressed in where it has one: the show
        // plays on. Shift+Escape, and Escape where no window's own cancel answers, go on to stop the show.
        if (escape && mods == Qt::NoModifier && window && ShowKeymap::answersEscape(window, target)) return false;
        // A window that owns its keys leaves the pad and step hotkeys to the show unless a field there is
        // being typed in.
        if (window && window->property(ShowKeymap::kOwnsKeysProperty).toBool()) {
            if (!escape && !isHotkeyStroke(*e, mods)) return false;
        }
        if (window && window->property(ShowKeymap::kKeepsReturnAndSpaceProperty).toBool()) {
            const int key = e->key();
            const bool returnOrSpace = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
            // A list of the window's with the focus walks its rows and their buttons by the arrows.
            const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
            if (returnOrSpace || (arrow && qobject_cast<QAbstractItemView*>(target))) return false;
        }
        const bool inFront = window && !qobject_cast<QMainWindow*>(window);
        // Return typed in a sheet or in a window beside the main one is that window's (its default button,
        // its focused control): the stacks' GO answers it only in the main window.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && inFront) return false;
        // A text field in a window in front keeps what is typed: the stacks workspace's GO and standby keys
        // end editing only in the main window, never a name being typed in front of it. An Escape left
        // over here stops the show.
        if (inFront && !escape && ShowKeymap::isTypingInTextField()) return false;
        // The press that follows the override of the same stroke was decided already.
        if (asked_ && asked_->key == e->key() && asked_->modifiers == mods) {
            const bool used = asked_->used;
            if (!override) asked_.reset();
            if (used) e->accept();
            return used;
        }
        const ShowKeyEvent press{e->key(), mods, charactersIgnoringModifiers(*e)};
        const bool used = playback_->handleShowKey(press);
        if (override) asked_ = Asked{e->key(), mods, used};
        if (used) {
            e->accept();
            return true;
        }
        // A key the show left to the text field being typed in is the field's: accepting the override
        // delivers it there, so a menu shortcut without Ctrl or Alt (GO's Return) cannot take it away.
        const bool commandHeld = (mods & ~Qt::KeyboardModifiers(Qt::ShiftModifier)) != Qt::NoModifier;
        if (override && !commandHeld && !escape && ShowKeymap::isTypingInTextField()) {
            e->accept();
            return true;
        }
        return false;
    }

    /// Seen at the window, before Qt hands the click to a widget and moves the focus to it.
    void onMouseDown(QObject* target, QMouseEvent* e) {
        if (!shell_ || e->button() != Qt::LeftButton || !target->isWindowType()) return;
        QWidget* top = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == target) top = w;
        if (!top) return;
        QWidget* hit = top->childAt(e->position().toPoint());
        if (!hit) hit = top;
        QWidget* focus = top->focusWidget();
        const bool searchFocused = focus && ShowKeymap::isBoardSearch(focus);
        if (!shell_->boardSearchFocused() && !searchFocused && !ShowKeymap::isBoardSearchFocused()) return;
        if (ShowKeymap::isClickInsideTextEditingControl(hit)) return;
        shell_->blurBoardSearch();
        if (focus && ShowKeymap::isTextInputWidget(focus)) focus->clearFocus();
    }

    QPointer<Playback> playback_;
    QPointer<ShellState> shell_;
    std::optional<Asked> asked_;
};

KeymapFilter* gFilter = nullptr;

} // namespace

void ShowKeymap::install(Playback& playback, ShellState& shell) {
    if (gFilter) return;
    gFilter = new KeymapFilter(playback, shell);
    qApp->installEventFilter(gFilter);
}

std::shared_ptr<PlaybackFocus> ShowKeymap::focusService() { return std::make_shared<ShellFocus>(); }

void ShowKeymap::uninstallForTesting() {
    delete gFilter;
    gFilter = nullptr;
}

bool ShowKeymap::isInstalled() { return gFilter != nullptr; }

bool ShowKeymap::answersEscape(const QWidget* window, const QObject* target) {
    if (!window || qobject_cast<const QMainWindow*>(window)) return false;
    // From the widget the key reaches first up to the window: the nearest that says decides.
    const QObject* o =
        target && target->isWidgetType() && static_cast<const QWidget*>(target)->window() == window ? target : window;
    for (; o; o = o == window ? nullptr : o->parent())
        if (const QVariant said = o->property(kAnswersEscapeProperty); said.isValid()) return said.toBool();
    return qobject_cast<const QDialog*>(window) || window->property(kOwnsKeysProperty).toBool();
}

void ShowKeymap::closeOnEscape(QWidget& window) {
    window.setProperty(kAnswersEscapeProperty, true);
    auto* close = new QAction(&window);
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(QStringLiteral("Ctrl+W"))});
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, &window, [&window] { window.close(); });
    window.addAction(close);
}

bool ShowKeymap::isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R: return true;
    default: return false;
    }
}

std::string ShowKeymap::typedText(const QKeyEvent& e) { return charactersIgnoringModifiers(e); }

const Playback* ShowKeymap::boundPlayback() { return gFilter ? gFilter->playback() : nullptr; }

bool ShowKeymap::isTextInputWidget(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    // A combo box with an editor takes what is typed; one without searches its items by the keys.
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
    return classNameHas(w, {"TextView", "TextField"});
}

bool ShowKeymap::isTypingInTextField() {
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (isTextInputWidget(w)) return true;
    return false;
}

bool ShowKeymap::isBoardSearch(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->objectName() == QLatin1String(kBoardSearchId)) return true;
    return false;
}

bool ShowKeymap::isBoardSearchFocused() {
    const QWidget* focus = QApplication::focusWidget();
    return focus && isBoardSearch(focus);
}

bool ShowKeymap::isClickInsideTextEditingControl(const QWidget* hit) {
    for (const QWidget* w = hit; w; w = w->parentWidget())
        if (isTextInputWidget(w) || w->objectName() == QLatin1String(kBoardSearchId) ||
            classNameHas(w, {"FieldEditor"}))
            return true;
    return false;
}

} // namespace qv
