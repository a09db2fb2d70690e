#include "shell/top/ShellMenus.h"

#include <QMenu>

#include "shell/StoreBridge.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuText.h"
#include "shell/menus/SharedCommands.h"
#include "store/AppStore.h"
#include "store/core/StorePrompter.h"
#include "store/shell/ShellState.h"

namespace qv::ShellMenus {

namespace {

using Sheet = ShellState::Sheet;
using shell::addShared;
using C = shell::SharedCommand;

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

QMenu* file(AppStore& store, const ShellParts& parts, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("File"), parent);
    const auto services = shell::menuServices(store, parts);
    AppStore* s = &store;
    addShared(menu, services, C::newBlankShow, "New Blank Show");
    addShared(menu, services, C::newDemoShow, "New Demo Show");
    menu->addSeparator();
    addShared(menu, services, C::openProject, "Open Project…");
    // Importing another program's show file belongs to the import folder.
    item(menu, "Import QLab Show…", false, [] {});
    sheetItem(menu, services, "Media Sync…", Sheet::showMissingMedia);
    item(menu, "Scan & Relink Library", true, [s] { bridge::syncLibrary(*s); });
    item(menu, "Import Folder to Page…", true, [s] {
        StoreFilePanel panel;
        panel.allowFolders = true;
        if (auto folder = s->prompter().openFile(panel)) bridge::importFolderToPage(*s, *folder);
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

QMenu* edit(AppStore& store, const ShellParts& parts, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Edit"), parent);
    const auto services = shell::menuServices(store, parts);
    addShared(menu, services, C::undo);
    addShared(menu, services, C::redo);
    addShared(menu, services, C::history, "History…");
    menu->addSeparator();
    addShared(menu, services, C::copyPad, "Copy Pad");
    addShared(menu, services, C::pastePad, "Paste Pad");
    addShared(menu, services, C::clearPad, "Clear Pad");
    return menu;
}

QMenu* show(AppStore& store, const ShellParts& parts, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Show"), parent);
    const auto services = shell::menuServices(store, parts);
    addShared(menu, services, C::audioPatch, "Audio Patch…");
    menu->addSeparator();
    addShared(menu, services, C::gameClockStartHold);
    addShared(menu, services, C::gameClockReset, "Reset Game Clock");
    menu->addSeparator();
    addShared(menu, services, C::shotClockStartHold);
    addShared(menu, services, C::shotClockFullReset, "Reset Shot Clock");
    return menu;
}

QMenu* stage(AppStore& store, const ShellParts& parts, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Stage"), parent);
    const auto services = shell::menuServices(store, parts);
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

QMenu* view(AppStore& store, const ShellParts& parts, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("View"), parent);
    AppStore* s = &store;
    // The same layout list as the application's View menu.
    QMenu* layout = shell::buildLayoutMenu(shell::menuServices(store, parts), menu);
    layout->setTitle(menuItemText(QStringLiteral("Layout")));
    menu->addMenu(layout);
    menu->addSeparator();
    item(menu, "Stage Focus", true, [s] { bridge::toggleActiveStageFocus(*s); });
    return menu;
}

QMenu* tools(AppStore& store, const ShellParts& parts, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Tools"), parent);
    const auto services = shell::menuServices(store, parts);
    AppStore* s = &store;
    item(menu, "Audio Editor…", true, [s] { bridge::openMiniDaw(*s); });
    addShared(menu, services, C::cueEditor, "Cue Editor…");
    addShared(menu, services, C::audioRecorder, "Audio Recorder…");
    menu->addSeparator();
    sheetItem(menu, services, "Media Library…", Sheet::showLibrary);
    sheetItem(menu, services, "Play Log…", Sheet::showLog);
    return menu;
}

std::vector<QMenu*> all(AppStore& store, const ShellParts& parts, QWidget* parent) {
    return {file(store, parts, parent),  edit(store, parts, parent), show(store, parts, parent),
            stage(store, parts, parent), view(store, parts, parent), tools(store, parts, parent)};
}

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

QAction* find(const QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions()) {
        if (shownMenuText(a->text()) == title) return a;
        if (a->menu())
            if (QAction* inner = find(a->menu(), title)) return inner;
    }
    return nullptr;
}

} // namespace qv::ShellMenus
