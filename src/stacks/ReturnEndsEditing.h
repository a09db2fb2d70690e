#pragma once
// Return in a one-line field of the stacks workspace confirms the field and gives the keyboard back to the
// stack, where the next Return is GO.
#include <QLineEdit>

namespace qv::stacks {

/// Queued: the Return that the field lets on to its parents must still find it focused, or the window
/// would take it for a Return of its own (GO).
inline void returnEndsEditing(QLineEdit* field) {
    QObject::connect(field, &QLineEdit::returnPressed, field, &QWidget::clearFocus, Qt::QueuedConnection);
}

} // namespace qv::stacks
