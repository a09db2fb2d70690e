// View: layouts, every piece of the main window, the mode-strip pills, pad details, the step-list columns
// and the defaults. Nothing here touches sound, marks the show dirty or enters the document history.
#include <QString>

#include <algorithm>

#include "model/ViewChrome.h"
#include "shell/menus/MenuBar.h"

namespace qv::shell {

namespace {

using ChromeFlag = bool ViewChrome::*;

struct ChromeItem {
    const char* label;
    ChromeFlag flag;
    /// The store operation the flag is switched through; empty: the flag is inverted in place.
    bool throughOperation = false;
};

// The mode strip's pill groups, as the strip's menu shows them.
struct PillGroup {
    const char* title;
    std::vector<ModePillID> pills;
};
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

QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A chrome toggle: inverts its flag in the store's chrome (which saves it), or goes through the
// flag's own store operation (pending until it is part of the store).
void addChromeToggles(QMenu* menu, MenuSync& sync, AppStore* store, const std::vector<ChromeItem>& items) {
    for (const auto& item : items) {
        std::function<void(bool)> set;
        if (!item.throughOperation)
            set = [store, flag = item.flag](bool on) {
                ViewChrome chrome = store->viewChrome();
                chrome.*flag = on;
                store->setViewChrome(std::move(chrome));
            };
        addToggle(
            menu, sync, QString::fromUtf8(item.label), [store, flag = item.flag] { return store->viewChrome().*flag; },
            std::move(set));
    }
}

bool pillShown(const ViewChrome& chrome, ModePillID pill) {
    const auto it = chrome.modePillVisible.find(std::string(title(pill)));
    if (it != chrome.modePillVisible.end()) return it->second;
    return pill != ModePillID::resetPage;
}

void addPillCommands(QMenu* menu, MenuSync& sync, AppStore* store) {
    const auto editChrome = [store](const std::function<void(ViewChrome&)>& edit) {
        ViewChrome chrome = store->viewChrome();
        edit(chrome);
        store->setViewChrome(std::move(chrome));
    };
    addCommand(menu, QObject::tr("Show All Pills"), {}, [editChrome] {
        editChrome([](ViewChrome& c) {
            for (const auto& [pill, name] : json::EnumStrings<ModePillID>::items) {
                if (pill == ModePillID::resetPage) continue; // keeps whatever it had
                c.modePillVisible[std::string(name)] = true;
                if (std::find(c.modePillOrder.begin(), c.modePillOrder.end(), name) == c.modePillOrder.end())
                    c.modePillOrder.emplace_back(name);
            }
        });
    });
    addCommand(menu, QObject::tr("Hide All Pills"), {}, [editChrome] {
        editChrome([](ViewChrome& c) {
            for (const auto& [pill, name] : json::EnumStrings<ModePillID>::items)
                c.modePillVisible[std::string(name)] = false;
        });
    });
    addCommand(menu, QObject::tr("Reset Pill Defaults"), {}, [editChrome] {
        editChrome([](ViewChrome& c) {
            c.modePillVisible = defaultModePillVisibility();
            c.modePillOrder = defaultModePillOrder();
        });
    });
    QAction* customize = menu->addAction(QString());
    sync.add([store, customize] {
        const bool on = store->modeStripCustomizing();
        customize->setData(on);
        customize->setText(on ? QObject::tr("Done Customizing Strip") : QStringLiteral("Customize Strip\u2026"));
    });
    QObject::connect(customize, &QAction::triggered, customize, [store, customize] {
        if (customize->data().toBool()) {
            store->setModeStripCustomizing(false);
            return;
        }
        store->setModeStripCustomizing(true);
        store->setStatusMessage("Customize mode strip \u2014 X hides \u00b7 arrows reorder \u00b7 Done when finished");
    });
    menu->addSeparator();
    for (const auto& group : pillGroups()) {
        // "&" in a title would be read as the mark of a mnemonic.
        QMenu* sub = menu->addMenu(QString::fromUtf8(group.title).replace('&', QStringLiteral("&&")));
        for (const ModePillID pill : group.pills)
            addToggle(sub, sync, qstr(title(pill)), [store, pill] { return pillShown(store->viewChrome(), pill); }, {});
    }
}

void addBoardPadToggles(QMenu* menu, MenuSync& sync, AppStore* store) {
    addToggle(
        menu, sync, QObject::tr("Pad Key Commands"), [store] { return store->padKeyCommandsEnabled(); },
        [store](bool on) { store->setPadKeyCommandsEnabled(on); });
    addToggle(
        menu, sync, QObject::tr("Show Subtitle"), [store] { return store->boardShowSubtitle(); },
        [store](bool on) { store->setBoardShowSubtitle(on); });
    addToggle(
        menu, sync, QObject::tr("Show Duration"), [store] { return store->boardShowDuration(); },
        [store](bool on) { store->setBoardShowDuration(on); });
    addToggle(
        menu, sync, QObject::tr("Show Hotkey Badge"), [store] { return store->boardShowHotkey(); },
        [store](bool on) { store->setBoardShowHotkey(on); });
    addToggle(
        menu, sync, QObject::tr("Show Dash on Empty Pads"), [store] { return store->boardShowEmptyTitles(); },
        [store](bool on) { store->setBoardShowEmptyTitles(on); });
}

void addColumnToggles(QMenu* menu, MenuSync& sync, AppStore* store) {
    using Column = bool StackListColumns::*;
    const std::pair<const char*, Column> columns[] = {
        {"Cue Number", &StackListColumns::number},  {"Pre-wait", &StackListColumns::pre},
        {"Duration", &StackListColumns::dur},       {"Post-wait", &StackListColumns::post},
        {"Continue Mode", &StackListColumns::cont}, {"Hotkey", &StackListColumns::key},
        {"Flag Icon", &StackListColumns::flags},    {"Notes Icon", &StackListColumns::notesIcon},
    };
    // Pending until the columns are saved by the store.
    for (const auto& [label, column] : columns)
        addToggle(menu, sync, QString::fromUtf8(label), [store, column] { return store->stackListColumns().*column; },
                  {});
}

} // namespace

QMenu* buildViewMenu(const MenuServices& services, QWidget* parent) {
    AppStore* store = services.store;
    auto* menu = new QMenu(QObject::tr("&View"), parent);
    MenuSync& sync = MenuSync::of(menu);

    QMenu* layout = buildLayoutMenu(services, menu);
    layout->setTitle(QObject::tr("Layout"));
    menu->addMenu(layout);
    menu->addSeparator();
    addChromeToggles(menu, sync, store,
                     {{"Top Chrome Bar", &ViewChrome::showTopChrome},
                      {"Transport Dock", &ViewChrome::showTransportDock},
                      {"Stage Hero (Now Playing)", &ViewChrome::showStageHero},
                      {"Mode Strip (Board Pills)", &ViewChrome::showModeStrip},
                      {"Pad Grid", &ViewChrome::showBoardGrid}});
    menu->addSeparator();
    addChromeToggles(menu, sync, store,
                     {{"Board Left Rail", &ViewChrome::showBoardLeftRail, true},
                      {"Board Right Inspector", &ViewChrome::showBoardRightRail, true},
                      {"Stacks Left Rail", &ViewChrome::showStacksLeftRail, true},
                      {"Stacks Right Rail", &ViewChrome::showStacksRightRail, true}});
    menu->addSeparator();
    addChromeToggles(menu->addMenu(QObject::tr("Top Chrome Pieces")), sync, store,
                     {{"Brand Mark", &ViewChrome::showTopBrand},
                      {"Rail Toggles", &ViewChrome::showTopRailToggles},
                      {"Board / Stacks Switcher", &ViewChrome::showWorkspaceSwitcher},
                      {"Show Title", &ViewChrome::showShowTitle},
                      {"Search Field", &ViewChrome::showTopSearch},
                      {"File / Edit Menus", &ViewChrome::showTopMenus},
                      {"Theme Button", &ViewChrome::showTopTheme},
                      {"Settings Gear", &ViewChrome::showTopSettings},
                      {"Help Button", &ViewChrome::showTopHelp}});
    addChromeToggles(menu->addMenu(QObject::tr("Stage Hero Pieces")), sync, store,
                     {{"Now Playing Text", &ViewChrome::showHeroNowPlaying},
                      {"Cue Clocks (Total / Elapsed / Remain)", &ViewChrome::showHeroClocks},
                      {"Game Clock", &ViewChrome::showHeroGameClock, true},
                      {"Shot Clock", &ViewChrome::showHeroShotClock, true},
                      {"Waveform + Meters", &ViewChrome::showHeroWaveform},
                      {"Master Fader", &ViewChrome::showHeroMaster}});
    addChromeToggles(menu->addMenu(QObject::tr("Transport Dock Pieces")), sync, store,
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
    addPillCommands(menu->addMenu(QObject::tr("Mode Strip Pills")), sync, store);
    menu->addSeparator();
    addToggle(
        menu, sync, QObject::tr("Pad Key Commands"), [store] { return store->padKeyCommandsEnabled(); },
        [store](bool on) { store->setPadKeyCommandsEnabled(on); });
    addBoardPadToggles(menu->addMenu(QObject::tr("Board Pads")), sync, store);
    addColumnToggles(menu->addMenu(QObject::tr("Stacks List Columns")), sync, store);
    menu->addSeparator();
    addPending(menu, QObject::tr("Restore All View Defaults"));

    sync.watch(store, &AppStore::viewChromeChanged, &AppStore::boardShowSubtitleChanged,
               &AppStore::boardShowDurationChanged, &AppStore::boardShowHotkeyChanged,
               &AppStore::boardShowEmptyTitlesChanged, &AppStore::padKeyCommandsEnabledChanged,
               &AppStore::stackListColumnsChanged, &AppStore::modeStripCustomizingChanged);
    return menu;
}

QMenu* buildLayoutMenu(const MenuServices& services, QWidget* parent) {
    AppStore* store = services.store;
    auto* menu = new QMenu(QObject::tr("Layout"), parent);
    MenuSync& sync = MenuSync::of(menu);
    // The menu's items follow the saved layouts: it is made again on every change of them.
    sync.add([menu, store, services] {
        // Taken out at once, deleted later: the refresh may run inside one of these actions' own signal.
        for (QAction* a : menu->actions())
            if (a->property("qvLayoutItem").toBool()) {
                menu->removeAction(a);
                a->deleteLater();
            }
        const auto mark = [](QAction* a) { a->setProperty("qvLayoutItem", true); };
        const std::pair<const char*, const char*> builtIns[] = {
            {"pads", "Pads"}, {"cues", "Cues"}, {"playlist", "Playlist"}, {"game", "Game"}, {"full", "Full"}};
        for (const auto& [key, title] : builtIns) {
            QAction* a = addPending(menu, QString::fromUtf8(title));
            a->setCheckable(true);
            a->setChecked(store->activeFactoryKey() == std::string(key));
            mark(a);
        }
        std::vector<const SavedViewLayout*> custom;
        for (const auto& layout : store->viewLayouts())
            if (!layout.factoryKey) custom.push_back(&layout);
        if (!custom.empty()) {
            mark(menu->addSeparator());
            for (const SavedViewLayout* layout : custom) {
                QAction* a = addPending(menu, QString::fromStdString(layout->name));
                a->setCheckable(true);
                a->setChecked(store->activeViewLayoutID() == layout->id);
                mark(a);
            }
        }
        mark(menu->addSeparator());
        mark(addPending(menu, QStringLiteral("Save Current View as New Layout\u2026")));
        mark(addPending(menu, QObject::tr("Update Active Layout from Current View")));
        mark(addPending(menu, QObject::tr("Reset Active Layout to Default")));
        mark(addSheetCommand(menu, services, QStringLiteral("Manage Layouts\u2026"), {},
                             AppStore::Sheet::showLayoutManager));
    });
    sync.watch(store, &AppStore::viewLayoutsChanged, &AppStore::activeViewLayoutIDChanged,
               &AppStore::activeFactoryKeyChanged);
    return menu;
}

} // namespace qv::shell
