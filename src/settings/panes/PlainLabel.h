#pragma once
// A read-out label of the Companion and MIDI panes: plain text (a client name or a MIDI port name is never
// markup) in the given font and colour, optionally named for tests.
#include <QLabel>

#include "shell/theme/ShellStyle.h"

namespace qv {

inline QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, const QString& name = {}) {
    auto* label = ShellStyle::label(text, font, color, nullptr);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

} // namespace qv
