// Edit: document history, the pad clipboard, the focused field's text commands, and Settings….
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "shell/menus/MenuBar.h"

namespace qv::shell {

namespace {

// The text editing commands act on the focused text field; elsewhere they are disabled.
bool focusEditsText() {
    QWidget* w = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
}

void addTextCommand(QMenu* menu, const QString& title, QKeySequence::StandardKey key, const char* slot) {
    QAction* action = addCommand(menu, title, key, [slot] {
        if (focusEditsText()) QMetaObject::invokeMethod(QApplication::focusWidget(), slot);
    });
    action->setEnabled(focusEditsText());
    QObject::connect(qApp, &QApplication::focusChanged, action, [action] { action->setEnabled(focusEditsText()); });
}

} // namespace

QMenu* buildEditMenu(const MenuServices& services, QWidget* parent) {
    AppStore* store = services.store;
    auto* menu = new QMenu(QObject::tr("&Edit"), parent);
    MenuSync& sync = MenuSync::of(menu);

    QAction* undo = addCommand(menu, {}, QKeySequence(QStringLiteral("Ctrl+Z")), [store] { store->undo(); });
    QAction* redo = addCommand(menu, {}, QKeySequence(QStringLiteral("Ctrl+Shift+Z")), [store] { store->redo(); });
    sync.add([store, undo, redo] {
        undo->setText(QString::fromStdString(store->undoMenuTitle()));
        undo->setEnabled(store->canUndo());
        redo->setText(QString::fromStdString(store->redoMenuTitle()));
        redo->setEnabled(store->canRedo());
    });
    sync.watch(store, &AppStore::undoMenuTitleChanged, &AppStore::redoMenuTitleChanged, &AppStore::canUndoChanged,
               &AppStore::canRedoChanged);
    menu->addSeparator();
    addSheetCommand(menu, services, QStringLiteral("History\u2026"), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+Z")),
                    AppStore::Sheet::showUndoHistory, [store] {
                        store->setShown(AppStore::Sheet::showUndoHistory, true);
                        store->refreshUndoPublished(); // the list is filled before the panel shows
                    });
    menu->addSeparator();

    addCommand(menu, QObject::tr("Copy Pad"), {}, [store] {
        if (const auto& id = store->selectedButtonId()) store->setClipboard(store->show().button(*id));
    });
    addPending(menu, QObject::tr("Paste Pad"));
    addPending(menu, QObject::tr("Clear Pad"));

    menu->addSeparator();
    addTextCommand(menu, QObject::tr("Cut"), QKeySequence::Cut, "cut");
    addTextCommand(menu, QObject::tr("Copy"), QKeySequence::Copy, "copy");
    addTextCommand(menu, QObject::tr("Paste"), QKeySequence::Paste, "paste");
    addTextCommand(menu, QObject::tr("Select All"), QKeySequence::SelectAll, "selectAll");

    menu->addSeparator();
    addSheetCommand(menu, services, QStringLiteral("Settings\u2026"), QKeySequence(QStringLiteral("Ctrl+,")),
                    AppStore::Sheet::showSetup);
    return menu;
}

} // namespace qv::shell
