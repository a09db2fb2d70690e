// View: layouts, every piece of the main window, the mode-strip pills, pad details, the step-list columns
// and the defaults. Nothing here touches sound, marks the show dirty or enters the document history.
#include <QString>

#include <algorithm>

#include "model/ViewChrome.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuText.h"
#include "store/clocks/Clocks.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv::shell {

namespace {

using ChromeFlag = bool ViewChrome::*;

// One row of a toggle table. The pointer to member lets addChromeToggles read and write whichever
// flag a row names, so a new toggle needs a new row and no new code.
struct ChromeItem {
    const char* label;
    ChromeFlag flag;
    /// The store operation the flag is switched through; none: the flag is inverted in place.
    std::function<void(bool)> operation;
};

// The mode strip's pill groups, as the strip's menu shows them.
struct PillGroup {
    const char* title;
    std::vector<ModePillID> pills;
};
// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// A pill missing from these groups gets no toggle in the menu, though Show All and Hide All still
// reach it because they walk the enum itself.
const std::vector<PillGroup>& pillGroups() {
    static const std::vector<PillGroup> groups{
        {"Play Mode", {ModePillID::cue, ModePillID::multiPlay}},
        {"Fades & Loop", {ModePillID::fadeIn, ModePillID::fadeOut, ModePillID::loop, ModePillID::crossFade}},
        {"Performance", {ModePillID::rapidFire, ModePillID::duck}},
        {"Playlist", {ModePillID::playlist, ModePillID::next, ModePillID::shuffle, ModePillID::resetPage}},
        {"Tools", {ModePillID::equalizer, ModePillID::search, ModePillID::keys, ModePillID::video}},
    };
    return groups;
}

// A string_view need not end in a null character, so the length is passed along with the pointer.
QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A chrome toggle: inverts its flag in the store's chrome (which saves it), or goes through the
// flag's own store operation (rails and hero clocks change more than the flag).
void addChromeToggles(QMenu* menu, MenuSync& sync, ViewPrefs* view, const std::vector<ChromeItem>& items) {
    for (const auto& item : items) {
        std::function<void(bool)> set;
        if (item.operation)
            set = item.operation;
        else
            set = [view, flag = item.flag](bool on) {
                // The chrome is copied at the moment of the click, not when the menu is built. One
                // flag changes in that copy and the whole is handed back, so changes made to other
                // flags in between are kept.
                ViewChrome chrome = view->viewChrome();
                chrome.*flag = on;
                view->setViewChrome(std::move(chrome));
            };
        // The check mark is read from the chrome flag even for a row with its own operation. Such
        // an operation therefore has to change that same flag, or the mark would not follow the
        // click.
        addToggle(
            menu, sync, QString::fromUtf8(item.label), [view, flag = item.flag] { return view->viewChrome().*flag; },
            std::move(set));
    }
}

// Visibility is stored sparsely: a pill without an entry counts as shown, except resetPage, which
// counts as hidden. With an empty map, cue gives true and resetPage false. Entries are looked up
// by title(pill), while the bulk commands below store them under the enum's string name, so the
// two texts must agree.
bool pillShown(const ViewChrome& chrome, ModePillID pill) {
    const auto it = chrome.modePillVisible.find(std::string(title(pill)));
    if (it != chrome.modePillVisible.end()) return it->second;
    return pill != ModePillID::resetPage;
}

void addPillCommands(QMenu* menu, MenuSync& sync, ViewPrefs* view, ShellState* shell) {
    // Copies the chrome, lets the caller edit it and stores it once, so a bulk command reaches the
    // store as one change and not as one per pill. The commands capture this lambda by value
    // because it is a local of this function.
    const auto editChrome = [view](const std::function<void(ViewChrome&)>& edit) {
        ViewChrome chrome = view->viewChrome();
        edit(chrome);
        view->setViewChrome(std::move(chrome));
    };
    addCommand(menu, QObject::tr("Show All Pills"), {}, [editChrome] {
        editChrome([](ViewChrome& c) {
            for (const auto& [pill, name] : json::EnumStrings<ModePillID>::items) {
                if (pill == ModePillID::resetPage) continue; // keeps whatever it had
                c.modePillVisible[std::string(name)] = true;
                // A pill already in the order keeps its place and a missing one goes to the end.
                // An order of loop, cue stays loop, cue, followed by the others in enum order;
                // running the command again adds nothing.
                if (std::find(c.modePillOrder.begin(), c.modePillOrder.end(), name) == c.modePillOrder.end())
                    c.modePillOrder.emplace_back(name);
            }
        });
    });
    // Unlike Show All, this includes resetPage, which gets an explicit false that a later Show All
    // leaves alone. The order is not touched, so pills shown again return to their old places.
    addCommand(menu, QObject::tr("Hide All Pills"), {}, [editChrome] {
        editChrome([](ViewChrome& c) {
            for (const auto& [pill, name] : json::EnumStrings<ModePillID>::items)
                c.modePillVisible[std::string(name)] = false;
        });
    });
    // Replaces the map and the order outright, so entries and positions set by the operator are
    // dropped together.
    addCommand(menu, QObject::tr("Reset Pill Defaults"), {}, [editChrome] {
        editChrome([](ViewChrome& c) {
            c.modePillVisible = defaultModePillVisibility();
            c.modePillOrder = defaultModePillOrder();
        });
    });
    // Created without a title: the sync step below supplies it, together with the state the click
    // handler reads.
    QAction* customize = addMenuItem(menu, QString());
    sync.add([view, customize] {
        const bool on = view->modeStripCustomizing();
        // The state is stored on the action along with the title, so a click does what the visible
        // wording offers. Title and data must be set together for that to hold.
        customize->setData(on);
        setMenuItemTitle(customize,
                         on ? QObject::tr("Done Customizing Strip") : QStringLiteral("Customize Strip\u2026"));
    });
    QObject::connect(customize, &QAction::triggered, customize, [view, shell, customize] {
        if (customize->data().toBool()) {
            view->setModeStripCustomizing(false);
            return;
        }
        // Customizing is switched on before the message is set, because the condition passed with
        // the message reads this same state and would otherwise start out false.
        view->setModeStripCustomizing(true);
        shell->setStatusMessage("Customize mode strip \u2014 X hides \u00b7 arrows reorder \u00b7 Done when finished",
                                [view] { return view->modeStripCustomizing(); });
    });
    menu->addSeparator();
    for (const auto& group : pillGroups()) {
        QMenu* sub = addSubmenu(menu, QString::fromUtf8(group.title));
        // A single pill goes through the store's own setter and not through editChrome. The pill
        // is copied into both lambdas, which run long after the loop has ended.
        for (const ModePillID pill : group.pills)
            addToggle(
                sub, sync, qstr(title(pill)), [view, pill] { return pillShown(view->viewChrome(), pill); },
                [view, pill](bool on) { view->setModePillVisible(pill, on); });
    }
}

// Used twice, at the top level of the View menu and inside Board Pads. Both items read and switch
// the same preference under the same sync, so they show the same state.
void addPadKeysToggle(QMenu* menu, MenuSync& sync, ViewPrefs* view) {
    addToggle(
        menu, sync, QObject::tr("Pad Key Commands"), [view] { return view->padKeyCommandsEnabled(); },
        [view](bool on) { view->switchPadKeyCommands(on); });
}

void addBoardPadToggles(QMenu* menu, MenuSync& sync, ViewPrefs* view) {
    addPadKeysToggle(menu, sync, view);
    addToggle(
        menu, sync, QObject::tr("Show Subtitle"), [view] { return view->boardShowSubtitle(); },
        [view](bool on) { view->setBoardShowSubtitle(on); });
    addToggle(
        menu, sync, QObject::tr("Show Duration"), [view] { return view->boardShowDuration(); },
        [view](bool on) { view->setBoardShowDuration(on); });
    addToggle(
        menu, sync, QObject::tr("Show Hotkey Badge"), [view] { return view->boardShowHotkey(); },
        [view](bool on) { view->setBoardShowHotkey(on); });
    addToggle(
        menu, sync, QObject::tr("Show Dash on Empty Pads"), [view] { return view->boardShowEmptyTitles(); },
        [view](bool on) { view->setBoardShowEmptyTitles(on); });
}

void addColumnToggles(QMenu* menu, MenuSync& sync, ViewPrefs* view) {
    using Column = bool StackListColumns::*;
    // Each label is paired with the member it switches, so the loop below can serve every column
    // with the same two lambdas.
    const std::pair<const char*, Column> columns[] = {
        {"Cue Number", &StackListColumns::number},  {"Pre-wait", &StackListColumns::pre},
        {"Duration", &StackListColumns::dur},       {"Post-wait", &StackListColumns::post},
        {"Continue Mode", &StackListColumns::cont}, {"Hotkey", &StackListColumns::key},
        {"Flag Icon", &StackListColumns::flags},    {"Notes Icon", &StackListColumns::notesIcon},
    };
    for (const auto& [label, column] : columns)
        addToggle(
            menu, sync, QString::fromUtf8(label), [view, column] { return view->stackListColumns().*column; },
            [view, column](bool on) {
                // One member changes in a fresh copy, so the other seven columns keep their
                // current values. Setting and persisting are separate calls, and the new value
                // must be set before it is persisted.
                StackListColumns columns = view->stackListColumns();
                columns.*column = on;
                view->setStackListColumns(columns);
                view->persistStackListColumns(); // all eight keys
            });
}

} // namespace

// The submenus filled by the helpers share the sync of this top menu, so their toggles are
// refreshed together with its own. The layout submenu is the exception: it is built by
// buildLayoutMenu with a sync of its own, since it replaces its items instead of updating them.
QMenu* buildViewMenu(const MenuServices& services, QWidget* parent) {
    ViewPrefs* view = services.view;
    Clocks* clocks = services.clocks;
    auto* menu = new QMenu(QObject::tr("&View"), parent);
    MenuSync& sync = MenuSync::of(menu);

    QMenu* layout = buildLayoutMenu(services, menu);
    layout->setTitle(menuItemText(QObject::tr("Layout")));
    menu->addMenu(layout);
    menu->addSeparator();
    addChromeToggles(menu, sync, view,
                     {{"Top Chrome Bar", &ViewChrome::showTopChrome},
                      {"Transport Dock", &ViewChrome::showTransportDock},
                      {"Stage Hero (Now Playing)", &ViewChrome::showStageHero},
                      {"Mode Strip (Board Pills)", &ViewChrome::showModeStrip},
                      {"Pad Grid", &ViewChrome::showBoardGrid}});
    menu->addSeparator();
    // The rails pass an operation because opening or closing one changes more than its flag; the
    // setter gets the wanted state, true for open.
    addChromeToggles(
        menu, sync, view,
        {{"Board Left Rail", &ViewChrome::showBoardLeftRail, [view](bool on) { view->setBoardLeftRailOpen(on); }},
         {"Board Right Inspector", &ViewChrome::showBoardRightRail,
          [view](bool on) { view->setBoardRightRailOpen(on); }},
         {"Stacks Left Rail", &ViewChrome::showStacksLeftRail, [view](bool on) { view->setStacksLeftRailOpen(on); }},
         {"Stacks Right Rail", &ViewChrome::showStacksRightRail,
          [view](bool on) { view->setStacksRightRailOpen(on); }}});
    menu->addSeparator();
    addChromeToggles(addSubmenu(menu, QObject::tr("Top Chrome Pieces")), sync, view,
                     {{"Brand Mark", &ViewChrome::showTopBrand},
                      {"Rail Toggles", &ViewChrome::showTopRailToggles},
                      {"Board / Stacks Switcher", &ViewChrome::showWorkspaceSwitcher},
                      {"Show Title", &ViewChrome::showShowTitle},
                      {"Search Field", &ViewChrome::showTopSearch},
                      {"File / Edit Menus", &ViewChrome::showTopMenus},
                      {"Theme Button", &ViewChrome::showTopTheme},
                      {"Settings Gear", &ViewChrome::showTopSettings},
                      {"Help Button", &ViewChrome::showTopHelp}});
    // Within this group the two sports clocks are switched through Clocks, while their marks are
    // still read from the view's chrome. The remaining pieces are plain flags.
    addChromeToggles(
        addSubmenu(menu, QObject::tr("Stage Hero Pieces")), sync, view,
        {{"Now Playing Text", &ViewChrome::showHeroNowPlaying},
         {"Cue Clocks (Total / Elapsed / Remain)", &ViewChrome::showHeroClocks},
         {"Game Clock", &ViewChrome::showHeroGameClock, [clocks](bool on) { clocks->setHeroGameClockVisible(on); }},
         {"Shot Clock", &ViewChrome::showHeroShotClock, [clocks](bool on) { clocks->setHeroShotClockVisible(on); }},
         {"Waveform + Meters", &ViewChrome::showHeroWaveform},
         {"Master Fader", &ViewChrome::showHeroMaster}});
    addChromeToggles(addSubmenu(menu, QObject::tr("Transport Dock Pieces")), sync, view,
                     {{"Stop", &ViewChrome::showDockStop},
                      {"Pause", &ViewChrome::showDockPause},
                      {"Multi Chip", &ViewChrome::showDockMulti},
                      {"Quantize Chip", &ViewChrome::showDockQuantize},
                      {"Instant Chip", &ViewChrome::showDockInstant},
                      {"MIDI Learn Chip", &ViewChrome::showDockMidiLearn},
                      {"MIDI Map Chip", &ViewChrome::showDockMidiMap},
                      {"Monitor Chip", &ViewChrome::showDockMonitor},
                      {"Device Pickers", &ViewChrome::showDockDevices},
                      {"Status Message", &ViewChrome::showDockStatus},
                      {"Sound Count", &ViewChrome::showDockSoundCount}});
    menu->addSeparator();
    addPillCommands(addSubmenu(menu, QObject::tr("Mode Strip Pills")), sync, view, services.shell);
    menu->addSeparator();
    addPadKeysToggle(menu, sync, view);
    addBoardPadToggles(addSubmenu(menu, QObject::tr("Board Pads")), sync, view);
    addColumnToggles(addSubmenu(menu, QObject::tr("Stacks List Columns")), sync, view);
    menu->addSeparator();
    addCommand(menu, QObject::tr("Restore All View Defaults"), {}, [view] { view->restoreAllViewDefaults(); });

    // These signals cover the values read by the toggles and the customize item above. A new item
    // that reads another preference needs its change signal added here, so that its mark follows
    // changes made elsewhere.
    sync.watch(view, &ViewPrefs::viewChromeChanged, &ViewPrefs::boardShowSubtitleChanged,
               &ViewPrefs::boardShowDurationChanged, &ViewPrefs::boardShowHotkeyChanged,
               &ViewPrefs::boardShowEmptyTitlesChanged, &ViewPrefs::padKeyCommandsEnabledChanged,
               &ViewPrefs::stackListColumnsChanged, &ViewPrefs::modeStripCustomizingChanged);
    return menu;
}

// Fills the menu from a sync step that throws away its earlier items and adds them again, so
// titles, marks and enabled states are computed in one place. The step keeps its own copy of
// services because it runs again after this call has returned.
QMenu* buildLayoutMenu(const MenuServices& services, QWidget* parent) {
    ViewPrefs* view = services.view;
    auto* menu = new QMenu(menuItemText(QObject::tr("Layout")), parent);
    MenuSync& sync = MenuSync::of(menu);
    // The menu's items follow the saved layouts: it is made again on every change of them.
    sync.add([menu, view, services] {
        // Taken out at once, deleted later: the refresh may run inside one of these actions' own signal.
        for (QAction* a : menu->actions())
            if (a->property("qvLayoutItem").toBool()) {
                // Removing while looping is fine because actions() returns a list of its own. Only
                // items carrying the property are taken out, so each item added below must pass
                // through mark, or the next rebuild would leave it behind and add a second one.
                menu->removeAction(a);
                a->deleteLater();
            }
        // Returns the action so that a call can be wrapped in place and chained, as the setEnabled
        // calls below do.
        const auto mark = [](QAction* a) {
            a->setProperty("qvLayoutItem", true);
            return a;
        };
        const auto choice = [&](const QString& title, bool active, std::function<void()> apply) {
            QAction* a = mark(addCommand(menu, title, {}, std::move(apply)));
            a->setCheckable(true);
            // Setting the mark from code does not emit triggered, so a rebuild never applies a
            // layout by itself.
            a->setChecked(active);
        };
        for (const rules::OperatorLayout layout : rules::kOperatorLayouts) {
            const std::string key(rules::layoutKey(layout));
            QString title = qstr(rules::layoutTitle(layout));
            if (view->layoutIsCustomized(layout)) title += QStringLiteral(" \u00b7 custom");
            // The active key is optional, and an empty one equals no key. With no built-in layout
            // active, none of these items is therefore checked.
            choice(title, view->activeFactoryKey() == key, [view, layout] { view->applyOperatorLayout(layout); });
        }
        // The operator's own layouts; stored versions of the built-in ones are not listed apart.
        const auto custom = view->customViewLayouts();
        // The rule is added only when own layouts follow. Without them the rule before the
        // commands comes next, and two would stand side by side.
        if (!custom.empty()) mark(menu->addSeparator());
        // The id is copied into the lambda because the list is a local that is gone when the item
        // is clicked.
        for (const SavedViewLayout& layout : custom)
            choice(QString::fromStdString(layout.name), view->activeViewLayoutID() == layout.id,
                   [view, id = layout.id] { view->applySavedLayout(id); });
        mark(menu->addSeparator());
        mark(addCommand(menu, QStringLiteral("Save Current View as New Layout\u2026"), {},
                        [view] { view->promptSaveNewLayout(); }));
        // Updating needs a target, so the item is enabled when either a built-in or an own layout
        // is active.
        mark(addCommand(menu, QObject::tr("Update Active Layout from Current View"), {}, [view] {
            view->updateActiveLayout();
        }))->setEnabled(view->activeFactoryKey() || view->activeViewLayoutID());
        // Resetting needs a built-in layout: with just an own layout active, Update is enabled and
        // this item is not.
        mark(addCommand(menu, QObject::tr("Reset Active Layout to Default"), {}, [view] {
            view->resetActiveFactoryLayout();
        }))->setEnabled(view->activeFactoryKey().has_value());
        mark(addSheetCommand(menu, services, QStringLiteral("Manage Layouts\u2026"), {},
                             ShellState::Sheet::showLayoutManager));
    });
    // The two active-layout signals are watched besides the list itself, since the check marks and
    // the enabled states are worked out only during a rebuild.
    sync.watch(view, &ViewPrefs::viewLayoutsChanged, &ViewPrefs::activeViewLayoutIDChanged,
               &ViewPrefs::activeFactoryKeyChanged);
    return menu;
}

} // namespace qv::shell
