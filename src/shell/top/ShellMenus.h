#pragma once
// The six menus of the in-window menu bar: File, Edit, Show, Stage, View and Tools. Each function returns
// its menu; the items' titles and enabled states follow the store (at once on its change signals and
// again whenever the menu is about to open), so tests read and trigger them without opening anything.
// The items carry no shortcuts: the keys belong to the show keyboard and the application's menu bar.
// An item whose store part or stage window is not in the program yet shows disabled.
#include <QString>

#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace qv::shell {
struct MenuServices;
}

namespace qv::ShellMenus {

QMenu* file(const shell::MenuServices& services, QWidget* parent);
QMenu* edit(const shell::MenuServices& services, QWidget* parent);
QMenu* show(const shell::MenuServices& services, QWidget* parent);
QMenu* stage(const shell::MenuServices& services, QWidget* parent);
QMenu* view(const shell::MenuServices& services, QWidget* parent);
QMenu* tools(const shell::MenuServices& services, QWidget* parent);

/// All six, in bar order.
std::vector<QMenu*> all(const shell::MenuServices& services, QWidget* parent);

/// The menu's items as text, one per action: the title as shown, "-" for a separator, "[x]" after a disabled
/// title and " >" after a submenu (tests compare whole menus at once).
std::vector<QString> describe(const QMenu* menu);
/// The action with this title, searched in submenus too; null when there is none.
QAction* find(const QMenu* menu, const QString& title);

} // namespace qv::ShellMenus
