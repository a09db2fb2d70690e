/*
 * Shows a pad's key until the field takes the focus, then waits for one key press and reports it
 * by signal. The field never changes the key itself: its owner stores the choice and hands the
 * result back through showKey.
 */
#include "board/inspector/HotkeyField.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "shell/ShowKeymap.h"

namespace qv {

HotkeyField::HotkeyField(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setContextMenuPolicy(Qt::NoContextMenu);
    setToolTip("Click, then press the key that fires this pad · Delete clears it");
    showShown();
}

void HotkeyField::showKey(const std::optional<std::string>& key) {
    key_ = key;
    // While a key is awaited only the stored value changes, so the prompt stays; losing the focus
    // then shows the latest key.
    if (!hasFocus()) showShown();
}

void HotkeyField::showShown() {
    setPlaceholderText(QString());
    setText(key_ ? QString::fromStdString(*key_) : QStringLiteral("—"));
}

void HotkeyField::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    clear();
    setPlaceholderText("Press a key…");
    emit listeningStarted();
}

void HotkeyField::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    showShown();
}

void HotkeyField::keyPressEvent(QKeyEvent* e) {
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::NoModifier && (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace)) {
        e->accept();
        emit keyChosen(std::nullopt);
        return;
    }
    // A key held with Ctrl, Alt or Meta never fires a pad, so it is not taken as one.
    const std::string typed = ShowKeymap::typedText(*e);
    // Shift also refuses the key. Counting code points lets a character made of two UTF-16 units
    // pass as one.
    if (mods == Qt::NoModifier && e->key() != Qt::Key_Space && QString::fromStdString(typed).toUcs4().size() == 1) {
        e->accept();
        emit keyChosen(typed);
        return;
    }
    e->ignore();
}

} // namespace qv
