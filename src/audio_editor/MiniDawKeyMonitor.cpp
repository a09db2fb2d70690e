#include "audio_editor/MiniDawKeyMonitor.h"

#include "audio_editor/MiniDawClipOps.h"
#include "audio_editor/MiniDawCommands.h"
#include "audio_editor/MiniDawEditorState.h"
#include "shell/ShowKeymap.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace qv::audioeditor {

namespace {

using Command = void (*)(MiniDawEditorState&);

constexpr Qt::KeyboardModifiers kCounted = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

/// The X keyboard scan codes (evdev + 8) of the letter keys, by their place on a Latin keyboard.
std::uint32_t letterScanCode(char letter) {
    switch (letter) {
    case 'c': return 54;
    case 'd': return 40;
    case 'e': return 26;
    case 'f': return 41;
    case 'i': return 31;
    case 'o': return 32;
    case 'v': return 55;
    case 'x': return 53;
    case 'z': return 52;
    default: return 0;
    }
}

/// The key types `letter` on this layout, or sits where the letter sits when the layout has no Latin letters.
bool isLetter(int key, std::uint32_t scanCode, char letter) {
    if (key == Qt::Key_A + (letter - 'a')) return true;
    const bool latin = key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde;
    return !latin && scanCode != 0 && scanCode == letterScanCode(letter);
}

/// A key event nobody takes travels up to the parent widgets and passes the filter again; only its first
/// receiver counts: the focus widget, or the window without one.
bool firstReceiver(QObject* target) {
    if (QWidget* focus = QApplication::focusWidget()) return target == focus;
    return target->isWidgetType() && static_cast<QWidget*>(target)->isWindow();
}

} // namespace

MiniDawKeyMonitor::MiniDawKeyMonitor(MiniDawEditorState& state) : QObject(&state), state_(state) {}

MiniDawKeyMonitor::~MiniDawKeyMonitor() {
    if (app_) app_->removeEventFilter(this);
}

void MiniDawKeyMonitor::install(QCoreApplication* app) {
    if (!app) return;
    if (state_.keyMonitor && state_.keyMonitor != this) delete state_.keyMonitor.data();
    if (app_) app_->removeEventFilter(this);
    app_ = app;
    app->installEventFilter(this);
    state_.keyMonitor = this;
}

bool MiniDawKeyMonitor::eventFilter(QObject* target, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        const bool override = event->type() == QEvent::ShortcutOverride;
        // A stroke arrives as a shortcut override and then as the press: it is decided once, at the first.
        // The press is swallowed wherever it lands, since a command may have moved the focus meanwhile.
        if (!override && asked_ && asked_->key == e->key() && asked_->modifiers == (e->modifiers() & kCounted)) {
            const bool used = asked_->used;
            asked_.reset();
            if (used) e->accept();
            return used;
        }
        return firstReceiver(target) && onKey(e, override);
    }
    case QEvent::KeyRelease:
        if (asked_ && asked_->key == static_cast<QKeyEvent*>(event)->key()) asked_.reset();
        return false;
    default: return false;
    }
}

bool MiniDawKeyMonitor::onKey(QKeyEvent* e, bool override) {
    // A question a command put up (the clip delete confirmation) keeps its own keys.
    if (running_ || ShowKeymap::isModifierKey(e->key())) return false;
    const Qt::KeyboardModifiers mods = e->modifiers() & kCounted;
    if (override && asked_ && asked_->key == e->key() && asked_->modifiers == mods) {
        if (asked_->used) e->accept();
        return asked_->used;
    }
    running_ = true;
    const bool used = handleKey(e->key(), mods, e->nativeScanCode(), e->isAutoRepeat());
    running_ = false;
    if (override) asked_ = Asked{e->key(), mods, used};
    if (used) e->accept();
    return used;
}

bool MiniDawKeyMonitor::handleKey(int key, Qt::KeyboardModifiers modifiers, std::uint32_t scanCode, bool autoRepeat) {
    const Qt::KeyboardModifiers m = modifiers & kCounted;
    const auto letter = [&](char c) { return isLetter(key, scanCode, c); };
    if (key == Qt::Key_Escape) return false;

    const bool typing = ShowKeymap::isTypingInTextField();
    if (m == Qt::NoModifier && key == Qt::Key_Space) {
        if (typing && state_.mixNameFocused && !state_.transportKeyboardActive) return false;
        // Holding Space starts or stops once.
        if (!autoRepeat) toggleSpacePlayback(state_);
        return true;
    }
    if (typing) return false;

    // Ctrl stands where the editor's Command key stood; the history panel's Command+Control pair would land
    // on undo, so it takes the program's History shortcut.
    if (m == (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier) && letter('z')) {
        showUndoHistory(state_);
        return true;
    }
    if (m == Qt::ControlModifier) {
        static constexpr std::pair<char, Command> kWithCtrl[] = {
            {'e', performSliceOnSelection},
            {'c', copySelectedClip},
            {'x', cutSelectedClip},
            {'v', pasteClipboardAtPlayhead},
            {'d', duplicateSelectedAtTrackEnd},
            {'f', performCmdF},
            {'z', undoInEditor},
        };
        for (const auto& [c, run] : kWithCtrl)
            if (letter(c)) {
                run(state_);
                return true;
            }
    }
    if (m == (Qt::ControlModifier | Qt::ShiftModifier) && letter('z')) {
        redoInEditor(state_);
        return true;
    }
    if (m & (Qt::ControlModifier | Qt::MetaModifier)) return false;

    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && !(m & ~(Qt::ShiftModifier | Qt::AltModifier)) &&
        deleteKey())
        return true;
    if (m != Qt::NoModifier) return false;
    static constexpr std::pair<char, Command> kPlain[] = {{'i', setMarkInAtTimelineFocus},
                                                          {'o', setMarkOutAtTimelineFocus}};
    for (const auto& [c, run] : kPlain)
        if (letter(c)) {
            run(state_);
            return true;
        }
    return false;
}

bool MiniDawKeyMonitor::deleteKey() {
    if (const auto fade = state_.selectedFade) {
        removeFade(state_, fade->trackIndex, fade->clipId, fade->side);
        return true;
    }
    if (state_.editSelection && state_.editSelection->hi() - state_.editSelection->lo() >= kPointSelection) {
        performDeleteOnSelection(state_);
        return true;
    }
    if (resolvedSelectedClip(state_)) {
        deleteSelectedClipWithConfirm(state_);
        return true;
    }
    return false;
}

} // namespace qv::audioeditor
