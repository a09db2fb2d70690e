#pragma once
// One key press as the show keyboard reads it: the key, the four modifiers that count and the text the
// key types without modifiers. The shell's key monitor fills it from the window system's event.
#include <Qt>

#include <string>

namespace qv {

struct ShowKeyEvent {
    /// Qt::Key of the key pressed (Qt::Key_Return, Qt::Key_Enter for keypad Enter, Qt::Key_Space …).
    int key = 0;
    /// Only Shift, Control, Alt and Meta count; the keypad flag and the rest are ignored. Control is the
    /// command key of the shortcuts (Ctrl+Z).
    Qt::KeyboardModifiers modifiers;
    /// The text the key types without modifiers ("a" for A, with or without Shift); may be empty.
    std::string characters;

    Qt::KeyboardModifiers countedModifiers() const {
        return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    }
};

} // namespace qv
