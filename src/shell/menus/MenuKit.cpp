/*
 * Makes the menu items and keeps their titles and enabled states current. An item that shows store
 * state hands a refresh closure to its menu's MenuSync, which runs it on registration, on the
 * signals given with it and whenever the menu is about to open. Pending items are disabled and
 * carry a property that isPending reads back.
 */
#include "shell/menus/MenuKit.h"

#include <algorithm>

#include "shell/menus/MenuText.h"
#include "shell/sheets/ShellSheets.h"
#include "shell/top/StageOutputs.h"
#include "store/shell/ShellState.h"

namespace qv::shell {

namespace {
constexpr const char* kPending = "qvPending";
const QString kOnMark = QStringLiteral("\u2713  ");
const QString kOffMark = QStringLiteral("     ");
} // namespace

bool MenuServices::shows(ShellState::Sheet sheet) const {
    // A supplied test replaces the table of main window sheets altogether; the two are not
    // combined.
    if (presents) return presents(sheet);
    const auto& entries = ShellSheets::entries();
    return std::any_of(entries.begin(), entries.end(), [sheet](const auto& entry) { return entry.sheet == sheet; });
}

MenuSync::MenuSync(QMenu* menu) : QObject(menu) { connect(menu, &QMenu::aboutToShow, this, &MenuSync::refresh); }

MenuSync& MenuSync::of(QMenu* menu) {
    // Direct children only: a submenu can be a child of this menu and own a sync, which a
    // recursive search could return by mistake.
    if (auto* sync = menu->findChild<MenuSync*>(QString(), Qt::FindDirectChildrenOnly)) return *sync;
    return *new MenuSync(menu);
}

void MenuSync::add(std::function<void()> refresh) {
    // Run before it is stored, so the item is right as soon as it has been added.
    refresh();
    refreshers_.push_back(std::move(refresh));
}

void MenuSync::add(std::function<void()> refresh, const std::vector<StoreChange>& changes) {
    // Each connection keeps its own copy of the closure, so the move into the list has to come
    // after this loop.
    for (const auto& change : changes)
        change.connect(this, refresh);
    add(std::move(refresh));
}

void MenuSync::watchSheets(ShellState* shell) { connect(shell, &ShellState::shownChanged, this, &MenuSync::refresh); }

void MenuSync::refresh() {
    // A refresh must not add to this same sync: push_back may reallocate the list being walked
    // here.
    for (const auto& r : refreshers_)
        r();
}

QString checkLabel(bool on, const QString& label) { return (on ? kOnMark : kOffMark) + label; }

QString withoutCheck(const QString& text) {
    if (text.startsWith(kOnMark)) return text.mid(kOnMark.size());
    if (text.startsWith(kOffMark)) return text.mid(kOffMark.size());
    return text;
}

QAction* addCommand(QMenu* menu, const QString& title, const QKeySequence& shortcut, std::function<void()> run) {
    QAction* action = addMenuItem(menu, title);
    action->setShortcut(shortcut);
    // The action is the context, so the connection ends with it. An empty function would throw
    // here when the item is chosen.
    QObject::connect(action, &QAction::triggered, action, [run = std::move(run)] { run(); });
    return action;
}

QAction* addPending(QMenu* menu, const QString& title, const QKeySequence& shortcut) {
    QAction* action = addMenuItem(menu, title);
    action->setShortcut(shortcut);
    markPending(action);
    return action;
}

void markPending(QAction* action) {
    action->setEnabled(false);
    action->setProperty(kPending, true);
}

QAction* addSheetCommand(QMenu* menu, const MenuServices& services, const QString& title, const QKeySequence& shortcut,
                         ShellState::Sheet sheet, std::function<void()> run) {
    ShellState* shell = services.shell;
    // Shell and sheet are captured by value, since services may be gone by the time the item is
    // chosen.
    if (!run) run = [shell, sheet] { shell->setShown(sheet, true); };
    QAction* action = addCommand(menu, title, shortcut, std::move(run));
    // Tested once, at build time; a sheet that gains a window later does not enable the item.
    if (!services.shows(sheet)) markPending(action);
    return action;
}

QAction* addToggle(QMenu* menu, MenuSync& sync, const QString& label, std::function<bool()> value,
                   std::function<void(bool)> set) {
    QAction* action = set ? addMenuItem(menu, label) : addPending(menu, label);
    // The value shown is the one inverted: both come from the same refresh.
    sync.add([action, label, value = std::move(value)] {
        const bool on = value();
        // Keeps the value the title shows for the trigger below: an item showing on holds true, so
        // choosing it calls set(false).
        action->setData(on);
        setMenuItemTitle(action, checkLabel(on, label));
    });
    if (set)
        QObject::connect(action, &QAction::triggered, action,
                         [action, set = std::move(set)] { set(!action->data().toBool()); });
    return action;
}

// An action never marked has no such property, and the invalid QVariant reads as false.
bool isPending(const QAction* action) { return action->property(kPending).toBool(); }

} // namespace qv::shell
