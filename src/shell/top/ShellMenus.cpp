/*
 * Builds each menu afresh on every call, as a child of the given parent, and reads menus back as
 * text. Most entries are shared commands handed to addShared with the services; the few that
 * belong to this menu bar alone call the store directly through item() or open a sheet through
 * sheetItem(). Order in the functions is order on screen. describe() and find() work on the built
 * actions, comparing titles in their shown form, so neither needs a menu to be open.
 */
#include "shell/top/ShellMenus.h"

#include <QMenu>

#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuText.h"
#include "shell/menus/SharedCommands.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/media/MediaOps.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv::ShellMenus {

namespace {

using Sheet = ShellState::Sheet;
using shell::addShared;
using C = shell::SharedCommand;

// Sets the enabled state once, at build time; nothing here changes it later. The menu is the
// connection's context, so the callable is dropped when the menu is destroyed.
QAction* item(QMenu* menu, const QString& title, bool available, std::function<void()> run) {
    QAction* action = addMenuItem(menu, title);
    action->setEnabled(available);
    QObject::connect(action, &QAction::triggered, menu, std::move(run));
    return action;
}

QAction* sheetItem(QMenu* menu, const shell::MenuServices& services, const QString& title, Sheet sheet) {
    return shell::addSheetCommand(menu, services, title, {}, sheet);
}

} // namespace

QMenu* file(const shell::MenuServices& services, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("File"), parent);
    MediaOps* media = services.media;
    ViewServices* app = services.viewServices;
    addShared(menu, services, C::newBlankShow, "New Blank Show");
    addShared(menu, services, C::newDemoShow, "New Demo Show");
    menu->addSeparator();
    addShared(menu, services, C::openProject, "Open Project…");
    addShared(menu, services, C::importQLabShow, "Import QLab Show…");
    sheetItem(menu, services, "Media Sync…", Sheet::showMissingMedia);
    item(menu, "Scan & Relink Library", true, [media] { media->syncLibrary(); });
    // The lambda copies the two store pointers instead of keeping the services reference, because
    // it runs long after this function has returned. Both objects must outlive the menu. When the
    // prompter gives back no folder, nothing is imported.
    item(menu, "Import Folder to Page…", true, [media, app] {
        StoreFilePanel panel;
        panel.allowFolders = true;
        if (auto folder = app->prompter().openFile(panel)) media->importFolderToPage(*folder);
    });
    shell::addRecentProjects(menu, services);
    menu->addSeparator();
    addShared(menu, services, C::saveProject, "Save Project…");
    addShared(menu, services, C::saveProjectAs, "Save Project As…");
    menu->addSeparator();
    addShared(menu, services, C::restorePreviousSession, "Restore Previous Session");
    menu->addSeparator();
    sheetItem(menu, services, "Recovery Files…", Sheet::showRecoveryBrowser);
    addShared(menu, services, C::saveRecoverySnapshot, "Save Recovery Snapshot Now");
    return menu;
}

QMenu* edit(const shell::MenuServices& services, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Edit"), parent);
    // Undo and redo are added without a title, unlike the entries below, so their wording is not
    // fixed here. The start/hold, push and pop-out entries of the Show and Stage menus do the
    // same.
    addShared(menu, services, C::undo);
    addShared(menu, services, C::redo);
    addShared(menu, services, C::history, "History…");
    menu->addSeparator();
    addShared(menu, services, C::copyPad, "Copy Pad");
    addShared(menu, services, C::pastePad, "Paste Pad");
    addShared(menu, services, C::clearPad, "Clear Pad");
    return menu;
}

QMenu* show(const shell::MenuServices& services, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Show"), parent);
    addShared(menu, services, C::audioPatch, "Audio Patch…");
    menu->addSeparator();
    addShared(menu, services, C::gameClockStartHold);
    addShared(menu, services, C::gameClockReset, "Reset Game Clock");
    menu->addSeparator();
    addShared(menu, services, C::shotClockStartHold);
    addShared(menu, services, C::shotClockFullReset, "Reset Shot Clock");
    return menu;
}

QMenu* stage(const shell::MenuServices& services, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Stage"), parent);
    addShared(menu, services, C::pushDsm);
    addShared(menu, services, C::editDsm, "Edit DSM…");
    addShared(menu, services, C::identifyDsm, "Identify DSM");
    menu->addSeparator();
    addShared(menu, services, C::pushScoreboard);
    addShared(menu, services, C::scoreboardDesk, "Scoreboard Desk…");
    addShared(menu, services, C::popOutGameClock);
    menu->addSeparator();
    addShared(menu, services, C::videoDesk, "Video Desk…");
    return menu;
}

QMenu* view(const shell::MenuServices& services, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("View"), parent);
    ViewPrefs* view = services.view;
    // The same layout list as the application's View menu.
    QMenu* layout = shell::buildLayoutMenu(services, menu);
    // A submenu's title is the text of its entry in the parent menu, so it is set here to the name
    // this bar shows, and find() matches that same text.
    layout->setTitle(menuItemText(QStringLiteral("Layout")));
    menu->addMenu(layout);
    menu->addSeparator();
    item(menu, "Stage Focus", true, [view] { view->toggleActiveStageFocus(); });
    return menu;
}

QMenu* tools(const shell::MenuServices& services, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Tools"), parent);
    addShared(menu, services, C::audioEditor, "Audio Editor…");
    addShared(menu, services, C::cueEditor, "Cue Editor…");
    addShared(menu, services, C::audioRecorder, "Audio Recorder…");
    menu->addSeparator();
    sheetItem(menu, services, "Media Library…", Sheet::showLibrary);
    sheetItem(menu, services, "Play Log…", Sheet::showLog);
    return menu;
}

// A braced list is evaluated left to right, so the menus are also built in bar order. A second
// call makes a second set.
std::vector<QMenu*> all(const shell::MenuServices& services, QWidget* parent) {
    return {file(services, parent),  edit(services, parent), show(services, parent),
            stage(services, parent), view(services, parent), tools(services, parent)};
}

// Hidden actions are dropped before the separator test, so a hidden separator leaves no "-"
// either. The suffixes have a fixed order: a disabled submenu named Layout reads "Layout > [x]".
std::vector<QString> describe(const QMenu* menu) {
    std::vector<QString> out;
    for (const QAction* a : menu->actions()) {
        if (!a->isVisible()) continue;
        if (a->isSeparator()) {
            out.push_back(QStringLiteral("-"));
            continue;
        }
        QString text = shownMenuText(a->text());
        if (a->menu()) text += QStringLiteral(" >");
        if (!a->isEnabled()) text += QStringLiteral(" [x]");
        out.push_back(text);
    }
    return out;
}

// Searches depth first in menu order: an entry's own title is tested before its submenu, and the
// first match wins. The title must match in full, including a closing "…". Hidden and disabled
// actions are found too, although describe() leaves the hidden ones out.
QAction* find(const QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions()) {
        if (shownMenuText(a->text()) == title) return a;
        if (a->menu())
            if (QAction* inner = find(a->menu(), title)) return inner;
    }
    return nullptr;
}

} // namespace qv::ShellMenus
