#pragma once
// What every menu of the menu bar shares: the services a command reaches besides the store, commands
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

#include "shell/ShellParts.h"
#include "store/AppStore.h"
#include "store/shell/ShellState.h"

namespace qv {
class StageOutputs;
}

namespace qv::shell {

/// What the menus reach besides the store.
struct MenuServices {
    AppStore* store = nullptr;
    /// Whether a window shows the sheet or panel behind a store flag. A command that only raises a flag
    /// that nothing shows is disabled. Empty: the flags the main window's sheets follow.
    std::function<bool(ShellState::Sheet)> presents;
    /// The application's quit path (which asks before quitting with unsaved changes).
    std::function<void()> quit;
    /// The stage-output windows; none: the commands that reach them are pending.
    std::shared_ptr<StageOutputs> stage;
    /// The project sheet is part of the program: saving goes through it. Without it a save panel asks
    /// for the project file (a show that has one is saved there at once).
    bool projectSheet = false;

    bool shows(ShellState::Sheet sheet) const;
};

/// The services of the main window built from these parts (the quit path is the caller's to add).
MenuServices menuServices(AppStore& store, const ShellParts& parts);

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
    void watchSheets(AppStore* store);
    void refresh();

private:
    std::vector<std::function<void()>> refreshers_;
};

/// The prefix of a menu title that shows a value: a check mark and two spaces when on, five spaces when
/// off (the menu's own mark is not used, so a title reads the same in every menu that shows it).
QString checkLabel(bool on, const QString& label);
/// A title without the prefix checkLabel puts in front.
QString withoutCheck(const QString& text);

/// A command that always runs `run`.
QAction* addCommand(QMenu* menu, const QString& title, const QKeySequence& shortcut, std::function<void()> run);
/// A command whose feature is not in the program yet: present, disabled, marked "qvPending".
QAction* addPending(QMenu* menu, const QString& title, const QKeySequence& shortcut = {});
/// A command that opens a sheet or panel: `run`, or else raising the sheet's flag. Enabled while a window
/// shows that sheet; pending while none does.
QAction* addSheetCommand(QMenu* menu, const MenuServices& services, const QString& title, const QKeySequence& shortcut,
                         ShellState::Sheet sheet, std::function<void()> run = {});
/// An item that shows an on/off value in its title (checkLabel) and, chosen, calls `set` with the
/// inverse of the value it shows; without `set` it is pending. `sync` refreshes the value.
QAction* addToggle(QMenu* menu, MenuSync& sync, const QString& label, std::function<bool()> value,
                   std::function<void(bool)> set);
/// Whether the action stands for a feature that is not in the program yet.
bool isPending(const QAction* action);
/// Marks the action as standing for a feature that is not in the program yet, and disables it.
void markPending(QAction* action);

} // namespace qv::shell
