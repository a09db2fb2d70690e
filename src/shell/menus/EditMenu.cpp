// Edit: document history, the pad clipboard, the focused field's text commands, and Settings….
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "shell/menus/MenuBar.h"
#include "shell/menus/SharedCommands.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv::shell {

namespace {

// The text editing commands act on the focused text field; elsewhere they are disabled.
bool focusEditsText() {
    // Null when no widget has the focus; the casts below then give null as well, so the answer is
    // false.
    QWidget* w = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
}

// The slot is found by name at run time, so it must be one that all three field classes have, as
// cut, copy, paste and selectAll are. The closure keeps the bare pointer, so pass a string
// literal.
void addTextCommand(QMenu* menu, const QString& title, QKeySequence::StandardKey key, const char* slot) {
    QAction* action = addCommand(menu, title, key, [slot] {
        // Focus is tested again here, which also keeps invokeMethod from being handed a null
        // widget.
        if (focusEditsText()) QMetaObject::invokeMethod(QApplication::focusWidget(), slot);
    });
    // focusChanged reports later changes alone, so the starting state is set by hand.
    action->setEnabled(focusEditsText());
    QObject::connect(qApp, &QApplication::focusChanged, action, [action] { action->setEnabled(focusEditsText()); });
}

} // namespace

QMenu* buildEditMenu(const MenuServices& services, QWidget* parent) {
    auto* menu = new QMenu(QObject::tr("&Edit"), parent);
    using C = SharedCommand;
    // Undo and Redo pass no title: editBehaviour supplies it from the document, and addShared
    // fills it in before it returns.
    addShared(menu, services, C::undo, {}, menuShortcut(shortcut_keys::undo));
    addShared(menu, services, C::redo, {}, menuShortcut(shortcut_keys::redo));
    menu->addSeparator();
    addShared(menu, services, C::history, QStringLiteral("History\u2026"),
              menuShortcut(shortcut_keys::history));
    menu->addSeparator();
    addShared(menu, services, C::copyPad, QObject::tr("Copy Pad"));
    addShared(menu, services, C::pastePad, QObject::tr("Paste Pad"));
    addShared(menu, services, C::clearPad, QObject::tr("Clear Pad"));

    menu->addSeparator();
    addTextCommand(menu, QObject::tr("Cut"), QKeySequence::Cut, "cut");
    addTextCommand(menu, QObject::tr("Copy"), QKeySequence::Copy, "copy");
    addTextCommand(menu, QObject::tr("Paste"), QKeySequence::Paste, "paste");
    addTextCommand(menu, QObject::tr("Select All"), QKeySequence::SelectAll, "selectAll");

    menu->addSeparator();
    ShellState* shell = services.shell;
    // The closure replaces the default of raising showSetup, so the settings open at the general
    // pane. The flag is still passed, because it decides whether the item is pending.
    addSheetCommand(menu, services, QStringLiteral("Settings\u2026"), menuShortcut(shortcut_keys::settings),
                    ShellState::Sheet::showSetup, [shell] { shell->openSettings(SettingsPane::general); });
    return menu;
}

} // namespace qv::shell
