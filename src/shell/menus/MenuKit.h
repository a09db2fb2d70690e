#pragma once
// What every menu of the menu bar shares: the store's groups and the services a command reaches, commands
// made in one call, and MenuSync, which keeps a menu's titles and enabled states in step with the store.
//
// A menu holds no state of its own: each item reads the store for its title and enabled state, and its
// action calls one store operation or sets one store property. A command whose feature is not part of
// the program yet is present and disabled (marked with the property "qvPending"), never silently idle.
//
// Threads: main thread.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "shell/KeyboardShortcuts.h"
#include "shell/top/StageOutputs.h"
#include "store/shell/Sheet.h"

namespace qv {

class ShellState;
class AudioPatch;
class Clocks;
class CueStacks;
class MediaOps;
class Playback;
class ShowDocument;
class ShowEditing;
class ShowFiles;
class ViewPrefs;
class ViewServices;
} // namespace qv

namespace qv::shell {

/// What the menus reach: the store's groups (a menu bar offers commands of every one of them), the
/// command path, the prompter and the window's services.
struct MenuServices {
    ShowDocument* document = nullptr;
    ShowFiles* files = nullptr;
    Playback* playback = nullptr;
    CueStacks* stacks = nullptr;
    ShellState* shell = nullptr;
    ViewPrefs* view = nullptr;
    ShowEditing* editing = nullptr;
    MediaOps* media = nullptr;
    Clocks* clocks = nullptr;
    AudioPatch* patch = nullptr;
    ViewServices* viewServices = nullptr;
    /// Whether a window shows the sheet or panel behind a store flag. A command that only raises a flag
    /// that nothing shows is disabled. Empty: the flags the main window's sheets follow.
    std::function<bool(Sheet)> presents;
    /// The application's quit path (which asks before quitting with unsaved changes).
    std::function<void()> quit;
    /// The operator's update check; none: "Check for Updates…" is pending.
    std::function<void()> checkForUpdates;
    /// The stage-output windows; none: the commands that reach them are pending.
    std::shared_ptr<StageOutputs> stage;
    /// The project sheet is part of the program: saving goes through it. Without it a save panel asks
    /// for the project file (a show that has one is saved there at once).
    bool projectSheet = false;

    bool shows(Sheet sheet) const;
};

/// The services of the main window: the groups of `store` and what its `parts` offer (the quit path is the
/// caller's to add). Called where the window is put together, with the application's AppStore and ShellParts
/// (a template, so that the menus include neither).
template <class Store, class Parts> MenuServices menuServices(Store& store, const Parts& parts) {
    MenuServices services;
    services.document = &store.document();
    services.files = &store.files();
    services.playback = &store.playback();
    services.stacks = &store.stacks();
    services.shell = &store.shell();
    services.view = &store.view();
    services.editing = &store.editing();
    services.media = &store.media();
    services.clocks = &store.clocks();
    services.patch = &store.patch();
    services.viewServices = &store;
    services.stage = parts.template window<StageOutputs>();
    services.projectSheet = parts.sheets.count(Sheet::showSaveProject) != 0;
    return services;
}

/// One change signal of a store group: what a menu item refreshes on.
struct StoreChange {
    template <class Group>
    StoreChange(Group& group, void (Group::*signal)())
        : connect([&group, signal](QObject* context, std::function<void()> slot) {
              QObject::connect(&group, signal, context, std::move(slot));
          }) {}
    /// Connects the signal to `slot`, in `context`.
    std::function<void(QObject* context, std::function<void()> slot)> connect;
};

/// Refreshes the items of one menu from the store: on the store signals it watches (at once, so a menu
/// and its shortcuts are current between two events) and each time the menu is about to open (for what
/// the store does not publish). Owned by its menu.
class MenuSync final : public QObject {
    Q_OBJECT

public:
    explicit MenuSync(QMenu* menu);
    /// The menu's sync, made on first use.
    static MenuSync& of(QMenu* menu);

    /// Adds an item's refresh and runs it once.
    void add(std::function<void()> refresh);
    /// The same, and runs that refresh alone again on each of these store signals.
    void add(std::function<void()> refresh, const std::vector<StoreChange>& changes);
    /// Refreshes the menu whenever the store group emits one of these change signals.
    template <class Group, class... Changes> void watch(Group* group, Changes... changes) {
        (connect(group, changes, this, &MenuSync::refresh, Qt::UniqueConnection), ...);
    }
    /// Refreshes on the store's sheet flag changes.
    void watchSheets(ShellState* shell);
    void refresh();

private:
    std::vector<std::function<void()>> refreshers_;
};

/// The prefix of a menu title that shows a value: a check mark and two spaces when on, five spaces when
/// off (the menu's own mark is not used, so a title reads the same in every menu that shows it).
QString checkLabel(bool on, const QString& label);
/// A title without the prefix checkLabel puts in front.
QString withoutCheck(const QString& text);

/// A key of the program's one shortcut table (shell/KeyboardShortcuts.h), which the manual also shows.
inline QKeySequence menuShortcut(const char* keys) { return QKeySequence(QString::fromLatin1(keys)); }

/// A command that always runs `run`.
QAction* addCommand(QMenu* menu, const QString& title, const QKeySequence& shortcut, std::function<void()> run);
/// A command whose feature is not in the program yet: present, disabled, marked "qvPending".
QAction* addPending(QMenu* menu, const QString& title, const QKeySequence& shortcut = {});
/// A command that opens a sheet or panel: `run`, or else raising the sheet's flag. Enabled while a window
/// shows that sheet; pending while none does.
QAction* addSheetCommand(QMenu* menu, const MenuServices& services, const QString& title, const QKeySequence& shortcut,
                         Sheet sheet, std::function<void()> run = {});
/// An item that shows an on/off value in its title (checkLabel) and, chosen, calls `set` with the
/// inverse of the value it shows; without `set` it is pending. `sync` refreshes the value.
QAction* addToggle(QMenu* menu, MenuSync& sync, const QString& label, std::function<bool()> value,
                   std::function<void(bool)> set);
/// Whether the action stands for a feature that is not in the program yet.
bool isPending(const QAction* action);
/// Marks the action as standing for a feature that is not in the program yet, and disables it.
void markPending(QAction* action);

} // namespace qv::shell
