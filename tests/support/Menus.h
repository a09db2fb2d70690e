#pragma once
// Reading a menu's items in tests.
#include <QAction>
#include <QMenu>
#include <QStringList>

namespace qv::test {

/// The action of a menu with this text (separators and submenus skipped), or nullptr.
inline QAction* menuAction(QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->text() == text) return a;
    return nullptr;
}

/// The texts of a menu's items, a separator as "—".
inline QStringList menuTexts(QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

} // namespace qv::test
