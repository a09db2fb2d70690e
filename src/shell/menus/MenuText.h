#pragma once
// Titles as menu items show them. Qt reads a single "&" in an action's text as the mark of a mnemonic
// and hides it ("Scan & Relink Library" would show "Scan  Relink Library" with the space underlined), so
// every title, fixed or taken from the show (page names, file names, layout names), passes through
// menuItemText before it becomes an item's text. The menu bar's own menu titles keep their mnemonics.
#include <QString>

class QAction;
class QMenu;

namespace qv {

/// The title as an action's text: each "&" doubled, so the item shows it as written.
QString menuItemText(const QString& title);
/// What an item with this text shows: "&&" is one ampersand, a single "&" marks the mnemonic and is not
/// shown.
QString shownMenuText(const QString& text);

/// menu->addAction / addMenu / setText with the title escaped.
QAction* addMenuItem(QMenu* menu, const QString& title);
QMenu* addSubmenu(QMenu* menu, const QString& title);
void setMenuItemTitle(QAction* action, const QString& title);

} // namespace qv
