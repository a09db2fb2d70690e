// The View menu: toggles that show their value in the title and switch it, the pill commands, the
// strip customizing, the two Pad Key Commands items, and the layout list; pictures of the menus.
#include <QTest>

#include "AppTestSupport.h"
#include "model/UIPrefs.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv::test {
namespace {

using shell::findCommand;
using shell::isPending;

// Looks only at the direct entries of the menu and compares the title as it stands, so a title
// with an ampersand in it must be asked for with the ampersand. Gives null when no entry with that
// title opens a menu.
QMenu* submenu(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
}

// Pairs an item's title, without its on or off mark, with a pointer to the flag it switches, so
// one loop can read and flip the flag through before.*item.flag.
struct ChromeItem {
    const char* label;
    bool ViewChrome::*flag;
};

// All 35 flags, each once.
const std::vector<ChromeItem>& chromeItems() {
    static const std::vector<ChromeItem> items{
        {"Top Chrome Bar", &ViewChrome::showTopChrome},
        {"Transport Dock", &ViewChrome::showTransportDock},
        {"Stage Hero (Now Playing)", &ViewChrome::showStageHero},
        {"Mode Strip (Board Pills)", &ViewChrome::showModeStrip},
        {"Pad Grid", &ViewChrome::showBoardGrid},
        {"Board Left Rail", &ViewChrome::showBoardLeftRail},
        {"Board Right Inspector", &ViewChrome::showBoardRightRail},
        {"Stacks Left Rail", &ViewChrome::showStacksLeftRail},
        {"Stacks Right Rail", &ViewChrome::showStacksRightRail},
        {"Brand Mark", &ViewChrome::showTopBrand},
        {"Rail Toggles", &ViewChrome::showTopRailToggles},
        {"Board / Stacks Switcher", &ViewChrome::showWorkspaceSwitcher},
        {"Show Title", &ViewChrome::showShowTitle},
        {"Search Field", &ViewChrome::showTopSearch},
        {"File / Edit Menus", &ViewChrome::showTopMenus},
        {"Theme Button", &ViewChrome::showTopTheme},
        {"Settings Gear", &ViewChrome::showTopSettings},
        {"Help Button", &ViewChrome::showTopHelp},
        {"Now Playing Text", &ViewChrome::showHeroNowPlaying},
        {"Cue Clocks (Total / Elapsed / Remain)", &ViewChrome::showHeroClocks},
        {"Game Clock", &ViewChrome::showHeroGameClock},
        {"Shot Clock", &ViewChrome::showHeroShotClock},
        {"Waveform + Meters", &ViewChrome::showHeroWaveform},
        {"Master Fader", &ViewChrome::showHeroMaster},
        {"Stop", &ViewChrome::showDockStop},
        {"Pause", &ViewChrome::showDockPause},
        {"Multi Chip", &ViewChrome::showDockMulti},
        {"Quantize Chip", &ViewChrome::showDockQuantize},
        {"Instant Chip", &ViewChrome::showDockInstant},
        {"MIDI Learn Chip", &ViewChrome::showDockMidiLearn},
        {"MIDI Map Chip", &ViewChrome::showDockMidiMap},
        {"Monitor Chip", &ViewChrome::showDockMonitor},
        {"Device Pickers", &ViewChrome::showDockDevices},
        {"Status Message", &ViewChrome::showDockStatus},
        {"Sound Count", &ViewChrome::showDockSoundCount},
    };
    return items;
}

// The flags are not put back between rounds, so each round starts with the earlier items already
// off. The expected state is therefore built from the state just before the press, not from the
// defaults.
TEST(ViewMenu, EachChromeItemShowsItsOwnFlagAndSwitchesOnlyThatOneAndTheChoiceIsSaved) {
    MenuRig m;
    AppStore& store = m.store();
    QMenu* view = m.menu("View");
    for (const auto& item : chromeItems()) {
        SCOPED_TRACE(item.label);
        QAction* a = findCommand(view, QString::fromUtf8(item.label));
        ASSERT_TRUE(a);
        // A copy, so the press below cannot change what the result is compared with.
        const ViewChrome before = store.view().viewChrome();
        EXPECT_EQ(a->text(), (before.*item.flag ? kItemOn : kItemOff) + item.label);
        ASSERT_FALSE(isPending(a));
        a->trigger();
        ViewChrome expected = before;
        // Flips just this flag in the copy. Comparing the whole struct afterwards also catches an
        // item that switches a second flag or a neighbour's.
        expected.*item.flag = !(before.*item.flag);
        EXPECT_EQ(store.view().viewChrome(), expected);
        // Read from the preferences and not through the store, which shows that the press itself
        // saved the choice.
        EXPECT_EQ(UIPrefs::viewChrome(), expected);
        // Expects off whatever the flag was before, so this also requires the flag to start on.
        // The title is read from the same action as before the press, so it must change in place.
        EXPECT_EQ(a->text(), kItemOff + item.label);
        EXPECT_FALSE(store.document().isDirty());
    }
}

// The steps build on each other: an empty visibility map, then all hidden, then all shown, then
// the defaults. The two actions found at the start stay in use after the state changes.
TEST(ViewMenu, PillCommandsHideAllShowAllButResetPageAndRestoreTheDefaults) {
    MenuRig m;
    AppStore& store = m.store();
    QMenu* pills = submenu(m.menu("View"), "Mode Strip Pills");
    ASSERT_TRUE(pills);
    QAction* resetPagePill = findCommand(submenu(pills, "Playlist"), "Reset Page");
    ASSERT_TRUE(resetPagePill);
    // A pill without an entry shows on, except "Reset Page".
    ViewChrome chrome = store.view().viewChrome();
    // With the map empty, the titles can come only from the fallback for a pill without an entry.
    // The order keeps one pill so that the later steps show whether they leave it, extend it or
    // replace it.
    chrome.modePillVisible.clear();
    chrome.modePillOrder = {"Cue"};
    store.view().setViewChrome(chrome);
    EXPECT_EQ(resetPagePill->text(), kItemOff + "Reset Page");
    EXPECT_EQ(findCommand(submenu(pills, "Play Mode"), "Cue")->text(), kItemOn + "Cue");

    // Hiding has to write an entry for each pill: at() throws on a missing one, so a pill merely
    // left out of the map fails too. The order must stay as it was.
    findCommand(pills, "Hide All Pills")->trigger();
    for (const auto& [pill, name] : json::EnumStrings<ModePillID>::items)
        EXPECT_FALSE(store.view().viewChrome().modePillVisible.at(std::string(name))) << name;
    EXPECT_EQ(store.view().viewChrome().modePillOrder, std::vector<std::string>{"Cue"});

    findCommand(pills, "Show All Pills")->trigger();
    for (const auto& [pill, name] : json::EnumStrings<ModePillID>::items)
        EXPECT_EQ(store.view().viewChrome().modePillVisible.at(std::string(name)), pill != ModePillID::resetPage)
            << name;
    // The pills missing from the order came after it, in their own order; "Reset Page" did not.
    EXPECT_EQ(store.view().viewChrome().modePillOrder.front(), "Cue");
    // Cue from before plus 14 appended pills makes 15; appending Reset Page as well would give 16.
    EXPECT_EQ(store.view().viewChrome().modePillOrder.size(), 15u);
    EXPECT_EQ(store.view().viewChrome().modePillOrder[1], "Multi-Play");

    // Read afresh, because the older copy still has the empty visibility map and setting it would
    // undo what Show All Pills wrote. Only the order is changed before the reset.
    chrome = store.view().viewChrome();
    chrome.modePillOrder = {"Video", "Cue"};
    store.view().setViewChrome(chrome);
    findCommand(pills, "Reset Pill Defaults")->trigger();
    EXPECT_EQ(store.view().viewChrome().modePillVisible, defaultModePillVisibility());
    EXPECT_EQ(store.view().viewChrome().modePillOrder, defaultModePillOrder());
    EXPECT_FALSE(store.document().isDirty());
}

TEST(ViewMenu, CustomizingTheStripTellsHowAndDoneLeavesTheStatusAlone) {
    MenuRig m;
    AppStore& store = m.store();
    QMenu* pills = submenu(m.menu("View"), "Mode Strip Pills");
    findCommand(pills, "Customize Strip\u2026")->trigger();
    EXPECT_TRUE(store.view().modeStripCustomizing());
    EXPECT_EQ(store.shell().statusMessage(),
              "Customize mode strip \u2014 X hides \u00b7 arrows reorder \u00b7 Done when finished");
    // Replaces the hint with another text, so that a Done command that clears or rewrites the
    // status is noticed.
    store.shell().setStatusMessage("Something else");
    QAction* done = findCommand(pills, "Done Customizing Strip");
    ASSERT_TRUE(done);
    done->trigger();
    EXPECT_FALSE(store.view().modeStripCustomizing());
    EXPECT_EQ(store.shell().statusMessage(), "Something else");
    // The starting command can be found again by its title once customizing has ended.
    EXPECT_TRUE(findCommand(pills, "Customize Strip\u2026"));
}

TEST(ViewMenu, BothPadKeyItemsShowAndSwitchTheSameSettingAndBoardTogglesAreSaved) {
    MenuRig m;
    AppStore& store = m.store();
    QMenu* view = m.menu("View");
    QAction* top = nullptr;
    // Takes only an entry of the View menu itself, not one inside a submenu. The mark is stripped
    // first so that the title matches whether the setting is on or off.
    for (QAction* a : view->actions())
        if (!a->menu() && shell::withoutCheck(a->text()) == "Pad Key Commands") top = a;
    QMenu* pads = submenu(view, "Board Pads");
    QAction* inPads = findCommand(pads, "Pad Key Commands");
    // The two must be different actions, or the checks below would compare an item with itself.
    ASSERT_TRUE(top && inPads && top != inPads);
    ASSERT_TRUE(store.view().padKeyCommandsEnabled());
    inPads->trigger();
    EXPECT_FALSE(store.view().padKeyCommandsEnabled());
    // The press was on the item in Board Pads, yet the other one's title must follow; the second
    // press checks the opposite direction. The playback modes lose their keys flag along with the
    // setting.
    EXPECT_EQ(top->text(), kItemOff + "Pad Key Commands");
    EXPECT_EQ(store.playback().modes().flags().count(ModePillID::keys), 0u);
    top->trigger();
    EXPECT_TRUE(store.view().padKeyCommandsEnabled());
    EXPECT_EQ(inPads->text(), kItemOn + "Pad Key Commands");

    // Both settings have to be on beforehand, as one press must leave them off. The duration is
    // not pressed and must stay on.
    findCommand(pads, "Show Subtitle")->trigger();
    findCommand(pads, "Show Dash on Empty Pads")->trigger();
    EXPECT_FALSE(store.view().boardShowSubtitle());
    EXPECT_FALSE(UIPrefs::boardShowSubtitle());
    EXPECT_FALSE(store.view().boardShowEmptyTitles());
    EXPECT_TRUE(store.view().boardShowDuration());
    EXPECT_FALSE(store.document().isDirty());
}

TEST(ViewMenu, TheLayoutListHasTheBuiltInsThenSavedLayoutsThenItsCommandsAndMarksTheActiveOne) {
    MenuRig m;
    AppStore& store = m.store();
    // Clears saved layouts and both kinds of active mark, so the first list holds just the
    // built-ins, unmarked, and the commands.
    store.view().setViewLayouts({});
    store.view().setActiveFactoryKey(std::nullopt);
    store.view().setActiveViewLayoutID(std::nullopt);
    QMenu* layout = submenu(m.menu("View"), "Layout");
    ASSERT_TRUE(layout);
    // Writes the menu as a list of strings, with "--" for a separator and " [x]" after a checked
    // entry. It reads the menu anew on each call, so the same lambda serves after each change to
    // the store.
    const auto shape = [&] {
        QStringList out;
        for (QAction* a : layout->actions())
            out << (a->isSeparator() ? QStringLiteral("--") : a->text() + (a->isChecked() ? " [x]" : ""));
        return out;
    };
    const QStringList commands{"--", "Save Current View as New Layout\u2026", "Update Active Layout from Current View",
                               "Reset Active Layout to Default", "Manage Layouts\u2026"};
    EXPECT_EQ(shape(), QStringList({"Pads", "Cues", "Playlist", "Game", "Full"}) + commands);

    SavedViewLayout mine;
    mine.name = "Halftime";
    // A saved layout with a factory key gets no row of its own: it turns the built-in Cues row
    // into "Cues · custom". Halftime has no key, so it is listed after a separator.
    SavedViewLayout override;
    override.name = "Cues";
    override.factoryKey = "cues";
    store.view().setViewLayouts({override, mine});
    store.view().setActiveFactoryKey(std::string("cues"));
    EXPECT_EQ(shape(),
              QStringList({"Pads", "Cues \u00b7 custom [x]", "Playlist", "Game", "Full", "--", "Halftime"}) + commands);
    // A built-in is marked by its key and a saved layout by its id, held separately. The key is
    // cleared before the id is set, and the mark moves from Cues to Halftime while Cues stays
    // custom.
    store.view().setActiveFactoryKey(std::nullopt);
    store.view().setActiveViewLayoutID(mine.id);
    EXPECT_EQ(shape(),
              QStringList({"Pads", "Cues \u00b7 custom", "Playlist", "Game", "Full", "--", "Halftime [x]"}) + commands);

    QAction* manage = findCommand(layout, "Manage Layouts\u2026");
    ASSERT_TRUE(manage->isEnabled());
    manage->trigger();
    EXPECT_TRUE(store.shell().isShown(ShellState::Sheet::showLayoutManager));
}

// Pictures of every menu as it opens, beside the test binary.
TEST(ViewMenu, PicturesOfTheMenus) {
    MenuRig m;
    m.window.show();
    const std::function<void(QMenu*, const QString&)> picture = [&](QMenu* menu, const QString& name) {
        // Opens the menu without blocking, unlike exec(), so the test can go on. The events are
        // then run so that the menu is laid out before it is grabbed.
        menu->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        const QPixmap shot = menu->grab();
        EXPECT_FALSE(shot.isNull()) << name.toStdString();
        EXPECT_TRUE(shot.save("menu-" + name + ".png")) << name.toStdString();
        // Closed before the next one opens, so that popups do not pile up.
        menu->hide();
    };
    // The ampersand marking the shortcut letter is dropped to keep it out of the file name:
    // "&View" would give menu-View.png.
    for (QAction* a : m.window.menuBar()->actions())
        picture(a->menu(), a->text().remove('&'));
    QMenu* view = m.menu("View");
    picture(submenu(view, "Layout"), "View-Layout");
    picture(submenu(view, "Mode Strip Pills"), "View-Pills");
    picture(submenu(view, "Transport Dock Pieces"), "View-Dock");
    m.window.grab().save("menu-window.png");
}

} // namespace
} // namespace qv::test
