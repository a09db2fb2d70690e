/*
 * Converts between a plain title and the text Qt wants, where "&" marks a mnemonic. The three
 * helpers escape on the way in, and shownMenuText goes back.
 */
#include "shell/menus/MenuText.h"

#include <QAction>
#include <QMenu>

namespace qv {

QString menuItemText(const QString& title) {
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString shownMenuText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the marker and keeps what follows: "&File" gives "File", "A && B" gives "A & B". A
        // lone "&" at the very end has nothing to mark and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

QAction* addMenuItem(QMenu* menu, const QString& title) { return menu->addAction(menuItemText(title)); }

QMenu* addSubmenu(QMenu* menu, const QString& title) { return menu->addMenu(menuItemText(title)); }

void setMenuItemTitle(QAction* action, const QString& title) { action->setText(menuItemText(title)); }

} // namespace qv
