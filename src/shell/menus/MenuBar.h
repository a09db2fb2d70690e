#pragma once
// The menu bar: File, Edit, Playback, Tools, Show, Stage, View, Stacks and Help. Each function returns a
// menu whose items read the store for their titles and enabled states and call its operations; the main
// window's menu bar and the in-window menu bar of the shell are made from the same functions, and tests
// inspect and trigger their actions without opening them.
//
// Shortcuts are in Linux notation. Where the other platform's Control+Command and Option+Command pair
// of Z would both land on Ctrl+Alt+Z, "History…" takes Ctrl+Alt+Shift+Z.
#include <QMenu>
#include <QMenuBar>

#include "shell/menus/MenuKit.h"

namespace qv::shell {

QMenu* buildFileMenu(const MenuServices& services, QWidget* parent = nullptr);
/// Undo, redo, history, the pad clipboard, the text editing commands of the focused field, and Settings….
QMenu* buildEditMenu(const MenuServices& services, QWidget* parent = nullptr);
QMenu* buildPlaybackMenu(const MenuServices& services, QWidget* parent = nullptr);
QMenu* buildToolsMenu(const MenuServices& services, QWidget* parent = nullptr);
/// The audio patch and the game and shot clocks.
QMenu* buildShowMenu(const MenuServices& services, QWidget* parent = nullptr);
/// The stage outputs: downstage monitor, scoreboard, game clock pop-out, video desk.
QMenu* buildStageMenu(const MenuServices& services, QWidget* parent = nullptr);
QMenu* buildViewMenu(const MenuServices& services, QWidget* parent = nullptr);
/// The view layouts: built-in and saved layouts and their commands (also the shell's "Layout" submenu).
QMenu* buildLayoutMenu(const MenuServices& services, QWidget* parent = nullptr);
QMenu* buildStacksMenu(const MenuServices& services, QWidget* parent = nullptr);
QMenu* buildHelpMenu(const MenuServices& services, QWidget* parent = nullptr);

/// Fills the bar with every menu, in order.
void fillMenuBar(QMenuBar* bar, const MenuServices& services);

/// The menu's action with this title (a check mark prefix disregarded), searched in submenus too; null
/// when there is none.
QAction* findCommand(const QMenu* menu, const QString& title);

} // namespace qv::shell
