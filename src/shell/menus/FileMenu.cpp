// File: new, open, import, media sync, save, the previous session, recovery, recent projects, quit.
#include <QFileInfo>

#include "shell/menus/MenuBar.h"
#include "store/persistence/ProjectDraft.h"

namespace qv::shell {

QMenu* buildFileMenu(const MenuServices& services, QWidget* parent) {
    AppStore* store = services.store;
    auto* menu = new QMenu(QObject::tr("&File"), parent);
    MenuSync& sync = MenuSync::of(menu);

    addPending(menu, QObject::tr("New Blank Show"), QKeySequence(QStringLiteral("Ctrl+N")));
    addPending(menu, QObject::tr("New Demo Show"), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    menu->addSeparator();
    addPending(menu, QStringLiteral("Open Project\u2026"), QKeySequence(QStringLiteral("Ctrl+O")));
    addPending(menu, QStringLiteral("Import QLab Show\u2026"), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    addSheetCommand(menu, services, QStringLiteral("Media Sync\u2026"), {}, AppStore::Sheet::showMissingMedia);
    menu->addSeparator();
    addPending(menu, QStringLiteral("Save Project\u2026"), QKeySequence(QStringLiteral("Ctrl+S")));
    addPending(menu, QStringLiteral("Save Project As\u2026"), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    menu->addSeparator();
    addPending(menu, QObject::tr("Restore Previous Session"), QKeySequence(QStringLiteral("Ctrl+Alt+Z")));
    menu->addSeparator();
    addSheetCommand(menu, services, QStringLiteral("Recovery Files\u2026"), {}, AppStore::Sheet::showRecoveryBrowser);
    addCommand(menu, QObject::tr("Save Recovery Snapshot Now"), {},
               [store] { store->writeRecoverySnapshot("manual"); });

    // Present only while there are recent projects.
    QAction* recentRule = menu->addSeparator();
    auto* recent = new QMenu(QObject::tr("Open Recent"), menu);
    menu->addMenu(recent);
    sync.add([recent, recentRule] {
        recent->clear();
        for (const auto& path : ProjectDraft::recentPaths(ProjectDraft::recentMenuLimit)) {
            QAction* item = addPending(recent, QFileInfo(QString::fromStdString(path)).fileName());
            item->setData(QString::fromStdString(path));
        }
        const bool any = !recent->isEmpty();
        recentRule->setVisible(any);
        recent->menuAction()->setVisible(any);
    });
    sync.watch(store, &AppStore::setURLChanged);

    menu->addSeparator();
    addCommand(menu, QObject::tr("Quit"), QKeySequence(QStringLiteral("Ctrl+Q")), [quit = services.quit] {
        if (quit) quit();
    });
    return menu;
}

} // namespace qv::shell
