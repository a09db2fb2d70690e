// The menu bar walked as a test would a user's menus, without opening them: the program's own menus (its
// parts and services) with every command's shortcut and enabled state on an empty show and on a playing
// show, shortcuts that never collide and no command waiting for its feature; and the commands that act
// now doing what they say, on the store and on what the device plays.
#include <QSignalSpy>
#include <QTest>

#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "AppTestSupport.h"
#include "engine/AudioEngine.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/RecentProjects.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectDraft.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/ShowOptionsEdit.h"
#include "support/StalledFiles.h"

namespace qv::test {
namespace {

using shell::findCommand;
using shell::isPending;

// One row of the command table. The menu and title together find the command, since a title alone
// may occur twice (Pause is in both Playback and View). checkCommands reads one of the two enabled
// columns, depending on the show that is loaded.
struct Expected {
    const char* menu;
    const char* title;
    // Written in Qt's portable form ("Ctrl+Shift+/"), the form shortcutText gives. An empty string
    // is an expectation too: the command must have no shortcut.
    const char* shortcut;
    bool enabledEmpty;   // once every feature behind it is there
    bool enabledPlaying; // the same
};

// Every command of the menus, in order, as on an empty show (the titles that follow the store, Undo and
// Redo, are checked on their own).
const std::vector<Expected>& commands() {
    // The check runs from this table to the menus, so a command added to the program needs a row
    // added here by hand. Titles hold characters such as the ellipsis and the minus sign (U+2212,
    // not a hyphen) and are read as UTF-8, so they must match the menu text exactly.
    static const std::vector<Expected> table{
        {"File", "New Blank Show", "Ctrl+N", true, true},
        {"File", "New Demo Show", "Ctrl+Shift+N", true, true},
        {"File", "Open Project\u2026", "Ctrl+O", true, true},
        {"File", "Import QLab Show\u2026", "Ctrl+Shift+O", true, true},
        {"File", "Media Sync\u2026", "", true, true},
        {"File", "Save Project\u2026", "Ctrl+S", true, true},
        {"File", "Save Project As\u2026", "Ctrl+Shift+S", true, true},
        {"File", "Restore Previous Session", "Ctrl+Alt+Z", false, false}, // no previous session here
        {"File", "Recovery Files\u2026", "", true, true},
        {"File", "Save Recovery Snapshot Now", "", true, true},
        {"File", "Quit", "Ctrl+Q", true, true},
        {"Edit", "History\u2026", "Ctrl+Alt+Shift+Z", true, true},
        {"Edit", "Copy Pad", "", true, true},
        {"Edit", "Paste Pad", "", true, true},
        {"Edit", "Clear Pad", "", true, true},
        {"Edit", "Cut", "Ctrl+X", false, false}, // no text field has the focus
        {"Edit", "Copy", "Ctrl+C", false, false},
        {"Edit", "Paste", "Ctrl+V", false, false},
        {"Edit", "Select All", "Ctrl+A", false, false},
        {"Edit", "Settings\u2026", "Ctrl+,", true, true},
        {"Playback", "Stop All", "", true, true},
        {"Playback", "Pause", "", true, true},
        {"Playback", "Next / Skip", "", true, true},
        {"Playback", "Fade Out", "", true, true},
        {"Playback", "Reset Page", "", true, true},
        {"Tools", "Audio Editor\u2026", "Ctrl+Shift+E", true, true},
        {"Tools", "Cue Editor\u2026", "", true, true},
        {"Tools", "Audio Recorder\u2026", "Ctrl+Shift+R", true, true},
        {"Tools", "Media Library\u2026", "", true, true},
        {"Tools", "Play Log\u2026", "", true, true},
        {"Tools", "Companion Host\u2026", "", true, true},
        {"Show", "Audio Patch\u2026", "Ctrl+Shift+P", true, true},
        {"Show", "Start Game Clock", "", false, true}, // the playing show has the game clock on
        {"Show", "Reset Game Clock", "", false, true},
        {"Show", "Game Clock +1 min", "", true, true},
        {"Show", "Game Clock \u22121 min", "", true, true},
        {"Show", "Game Clock +5 min", "", true, true},
        {"Show", "Game Clock \u22125 min", "", true, true},
        {"Show", "Start Shot Clock", "", false, false},
        {"Show", "Shot Clock Full Reset", "", true, true},
        {"Show", "Shot Clock O-Reb Reset", "", true, true},
        {"Stage", "Push DSM", "", true, true},
        {"Stage", "Edit DSM\u2026", "", true, true},
        {"Stage", "Identify DSM Display", "", true, true},
        {"Stage", "Push Scoreboard", "", true, true},
        {"Stage", "Scoreboard Desk\u2026", "", true, true},
        {"Stage", "Pop Out Game Clock\u2026", "", false, true},
        {"Stage", "Video Desk\u2026", "", true, true},
        {"View", "Pads", "", true, true},
        {"View", "Cues", "", true, true},
        {"View", "Game", "", true, true},
        {"View", "Full", "", true, true},
        {"View", "Save Current View as New Layout\u2026", "", true, true},
        {"View", "Update Active Layout from Current View", "", false, false}, // no layout is active
        {"View", "Reset Active Layout to Default", "", false, false},
        {"View", "Manage Layouts\u2026", "", true, true},
        {"View", "Top Chrome Bar", "", true, true},
        {"View", "Transport Dock", "", true, true},
        {"View", "Stage Hero (Now Playing)", "", true, true},
        {"View", "Mode Strip (Board Pills)", "", true, true},
        {"View", "Pad Grid", "", true, true},
        {"View", "Board Left Rail", "", true, true},
        {"View", "Board Right Inspector", "", true, true},
        {"View", "Stacks Left Rail", "", true, true},
        {"View", "Stacks Right Rail", "", true, true},
        {"View", "Brand Mark", "", true, true},
        {"View", "Rail Toggles", "", true, true},
        {"View", "Board / Stacks Switcher", "", true, true},
        {"View", "Show Title", "", true, true},
        {"View", "Search Field", "", true, true},
        {"View", "File / Edit Menus", "", true, true},
        {"View", "Theme Button", "", true, true},
        {"View", "Settings Gear", "", true, true},
        {"View", "Help Button", "", true, true},
        {"View", "Now Playing Text", "", true, true},
        {"View", "Cue Clocks (Total / Elapsed / Remain)", "", true, true},
        {"View", "Game Clock", "", true, true},
        {"View", "Shot Clock", "", true, true},
        {"View", "Waveform + Meters", "", true, true},
        {"View", "Master Fader", "", true, true},
        {"View", "Stop", "", true, true},
        {"View", "Pause", "", true, true},
        {"View", "Multi Chip", "", true, true},
        {"View", "Quantize Chip", "", true, true},
        {"View", "Instant Chip", "", true, true},
        {"View", "MIDI Learn Chip", "", true, true},
        {"View", "MIDI Map Chip", "", true, true},
        {"View", "Monitor Chip", "", true, true},
        {"View", "Device Pickers", "", true, true},
        {"View", "Status Message", "", true, true},
        {"View", "Sound Count", "", true, true},
        {"View", "Show All Pills", "", true, true},
        {"View", "Hide All Pills", "", true, true},
        {"View", "Reset Pill Defaults", "", true, true},
        {"View", "Customize Strip\u2026", "", true, true},
        {"View", "Pad Key Commands", "", true, true},
        {"View", "Show Subtitle", "", true, true},
        {"View", "Show Duration", "", true, true},
        {"View", "Show Hotkey Badge", "", true, true},
        {"View", "Show Dash on Empty Pads", "", true, true},
        {"View", "Cue Number", "", true, true},
        {"View", "Pre-wait", "", true, true},
        {"View", "Duration", "", true, true},
        {"View", "Post-wait", "", true, true},
        {"View", "Continue Mode", "", true, true},
        {"View", "Hotkey", "", true, true},
        {"View", "Flag Icon", "", true, true},
        {"View", "Notes Icon", "", true, true},
        {"View", "Restore All View Defaults", "", true, true},
        {"Stacks", "GO", "Return", true, true},
        {"Stacks", "Release", "", true, true},
        {"Stacks", "Reset Playhead", "", true, true},
        {"Stacks", "Previous Standby", "", true, true},
        {"Stacks", "Next Standby", "", true, true},
        {"Stacks", "GO from Selection", "", true, true},
        {"Stacks", "Arm All Steps", "", true, true},
        {"Stacks", "Disarm All Steps", "", true, true},
        {"Stacks", "Renumber cues\u2026", "", true, true},
        {"Stacks", "Switch to Edit Mode", "", true, true},
        {"Help", "Check for Updates\u2026", "", true, true}, // the program has its update service
        {"Help", "Quorvales Help", "Ctrl+Shift+/", true, true},
        {"Help", "Keyboard Cheatsheet", "", true, true},
        {"Help", "Troubleshooting", "", true, true},
        {"Help", "Glossary", "", true, true},
        {"Help", "About Quorvales", "", true, true},
    };
    return table;
}

// Leaves the document as the table's empty column expects it. The history is reset after the show
// is replaced, so Undo and Redo have nothing to name and are disabled whatever was loaded or
// edited before.
void makeEmptyShow(AppStore& store) {
    store.document().setShow(ShowSet::empty("Untitled Show"));
    store.document().resetHistory();
    store.document().setIsDirty(false);
}

// The program's menus, built as the program builds them: its parts, its update service, its stage windows.
struct ProgramMenus : ProgramSceneRig {
    // The start is in the constructor's body because the body runs after the member initializers:
    // by then the device declared at the end of this struct exists, although it stands below this
    // line.
    ProgramMenus() { start({"quorvales"}, hardware); }
    /// Renders on the dummy device until `done` holds (at most 10 s of audio).
    bool playUntil(const std::function<bool()>& done) {
        // The condition is tested before each block, so one that already holds renders nothing.
        // One that never holds ends after 2000 blocks of 256 (512000 in all) and fails the test
        // instead of hanging it.
        for (int i = 0; i < 2000 && !done(); ++i) {
            hardware->pump(256);
            // The engine's notifications are delivered by hand after each block and Qt's events
            // are processed after them, so whatever a notification posts to the event loop is
            // handled before the condition is asked again.
            store().engine().deliverNotifications();
            QCoreApplication::processEvents();
        }
        // Asked once more because the loop also ends at its limit. The condition may therefore be
        // called twice on the same state and must not change anything.
        return done();
    }
    // The clock is manual and audio moves on through pump(), so how far the show has played
    // depends on the number of blocks rendered and not on the speed of the machine.
    std::shared_ptr<audiohw::DummyAudioHardware> hardware =
        audiohw::DummyAudioHardware::create({dummyTestDevice()}, audiohw::DummyClock::manual);
};

// The demo show with an edit in its history and the game clock on; the first pad with audio, to play.
std::optional<SoundButton> editedShowWithGameClock(AppStore& store) {
    // The undo step is registered before the edit, because it holds the state to go back to; the
    // Edit menu test below relies on the same order. Its label gives the Undo command a title that
    // differs from the plain "Undo".
    store.document().registerUndo("Edit pad");
    store.document().editShow([](ShowSet& s) { s.name = "Game Day Live"; });
    store.document().markShowChanged();
    // The options are read, changed in one field and put back whole, so the others keep their
    // values. Turning on the game clock is what the playing column needs for Start Game Clock,
    // Reset Game Clock and Pop Out Game Clock; Start Shot Clock is expected disabled in both
    // columns.
    auto options = store.document().showOptions();
    options.gameClockEnabled = true;
    test::seedShowOptions(store.document(), options);
    const auto page = store.document().currentPage();
    // The search runs on a local copy of the page, which keeps the iterator valid until the
    // return. The path is tested for presence before it is dereferenced, and an empty path counts
    // as no audio.
    const auto pad = std::find_if(page.buttons.begin(), page.buttons.end(),
                                  [](const SoundButton& b) { return b.filePath && !b.filePath->empty(); });
    // An empty result stands for a page without a playable pad. GoogleTest's ASSERT macros need a
    // function returning void, so the check is left to the callers.
    if (pad == page.buttons.end()) return std::nullopt;
    // This asks for the pad to be played; the callers then render audio until the engine reports
    // it as playing. The pad is returned by value, as the page copy ends with this function.
    store.engine().play(*pad, true);
    return *pad;
}

// ... with that pad sounding.
void makePlayingShow(ProgramMenus& m) {
    const auto pad = editedShowWithGameClock(m.store());
    ASSERT_TRUE(pad);
    ASSERT_TRUE(m.playUntil([&] { return m.store().engine().isButtonPlaying(pad->id); }));
    ASSERT_TRUE(m.store().engine().isPlaying());
}

// The same playing show for the smaller rig, which brings its own waiting and rendering. The
// further 0.1 s puts some of the pad's audio behind it before a test acts, and the last check
// makes sure the pad did not end meanwhile.
void makePlayingShow(MenuRig& m) {
    const auto pad = editedShowWithGameClock(m.store());
    ASSERT_TRUE(pad);
    ASSERT_TRUE(m.rig.waitFor([&] { return m.store().engine().isButtonPlaying(pad->id); }));
    m.rig.advance(0.1);
    ASSERT_TRUE(m.store().engine().isPlaying());
}

// Portable text is the same on every platform, whereas native text follows the system's own key
// names and symbols. An action without a shortcut gives an empty string, which matches the empty
// entries of the table.
QString shortcutText(const QAction* a) { return a->shortcut().toString(QKeySequence::PortableText); }

// Looks up each row in the menus and compares shortcut, pending state and enabled state. The trace
// puts the menu and title into every failure message, as the checks themselves do not say which
// row they were on.
void checkCommands(ProgramMenus& m, bool playing) {
    for (const auto& e : commands()) {
        SCOPED_TRACE(std::string(e.menu) + " > " + e.title);
        QAction* a = m.command(QString::fromUtf8(e.menu), QString::fromUtf8(e.title));
        // Fatal, because the lines below dereference the action: a missing command ends the check
        // at that row, while a wrong shortcut or state is reported and the loop goes on.
        ASSERT_TRUE(a) << "missing";
        EXPECT_EQ(shortcutText(a), QString::fromUtf8(e.shortcut));
        EXPECT_FALSE(isPending(a)) << "the program has every feature its menus name";
        EXPECT_EQ(a->isEnabled(), playing ? e.enabledPlaying : e.enabledEmpty);
    }
}

TEST(MenuBar, MenusStandInTheirOrder) {
    ProgramMenus m;
    QStringList titles;
    // Qt marks a menu's mnemonic with an ampersand, so "&File" becomes "File". text() returns a
    // copy, and the action itself keeps its mnemonic.
    for (QAction* a : m.window().menuBar()->actions())
        titles << a->text().remove('&');
    // The whole list is compared, so an additional menu or a moved one fails as well. The next
    // test counts on this order when it takes the Edit menu by its position.
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "Playback", "Tools", "Show", "Stage", "View", "Stacks", "Help"}));
}

TEST(MenuBar, EveryCommandHasItsShortcutAndEnabledStateOnAnEmptyShowAndOnAPlayingShow) {
    ProgramMenus m;
    // The show the program started with is kept here before the empty one replaces it, and is put
    // back for the second half, which needs a pad with audio.
    const auto demo = m.store().document().sharedShow();
    makeEmptyShow(m.store());
    checkCommands(m, false);
    // Undo and Redo are taken by position, second menu, first and second item, because their
    // titles change with the history. The same two actions are checked again on the playing show,
    // so they must be updated in place and not built anew.
    QAction* undo = m.window().menuBar()->actions()[1]->menu()->actions()[0];
    QAction* redo = m.window().menuBar()->actions()[1]->menu()->actions()[1];
    EXPECT_EQ(undo->text(), "Undo");
    EXPECT_EQ(shortcutText(undo), "Ctrl+Z");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(redo->text(), "Redo");
    EXPECT_EQ(shortcutText(redo), "Ctrl+Shift+Z");
    EXPECT_FALSE(redo->isEnabled());

    // Putting the show back comes before the edit inside makePlayingShow, so the edit and its undo
    // step belong to the show that is playing.
    m.store().document().setShow(demo);
    makePlayingShow(m);
    checkCommands(m, true);
    // The title must be the one the document gives, and the next check rules out that both are
    // just the plain "Undo". Redo stays disabled because nothing has been undone yet.
    EXPECT_EQ(undo->text(), QString::fromStdString(m.store().document().undoMenuTitle()));
    EXPECT_NE(undo->text(), "Undo");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
}

TEST(MenuBar, NoTwoCommandsShareAShortcutAndTheProgramHasEveryCommandsFeature) {
    ProgramMenus m;
    // Maps a shortcut's text to the first command found with it. The walk goes down into submenus,
    // so a clash between two different menus is found too.
    std::map<QString, QString> taken;
    const std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu()) walk(a->menu());
            // shortcuts() also gives the alternative keys of a command, which the table's check of
            // its primary shortcut does not cover.
            for (const auto& key : a->shortcuts()) {
                const QString text = key.toString(QKeySequence::PortableText);
                // emplace leaves an existing entry alone and returns false. If two commands had
                // Ctrl+S, the second would fail here, and the map would still name the first for
                // the message. An action placed in two menus would be met twice and reported as
                // well.
                EXPECT_TRUE(taken.emplace(text, a->text()).second)
                    << text.toStdString() << " on " << a->text().toStdString() << " and " << taken[text].toStdString();
            }
        }
    };
    for (QAction* a : m.window().menuBar()->actions())
        walk(a->menu());
    // Guards against a walk that found nothing and so passed. The table has 19 shortcuts, and Undo
    // and Redo make 21, just above the limit.
    EXPECT_GT(taken.size(), 20u);
    // Nothing in the program's menus waits for a feature: no command is pending.
    const std::function<void(QMenu*)> pending = [&](QMenu* menu) {
        // This walk covers what the table leaves out: submenu titles, items whose text follows the
        // store, and commands that have no row yet.
        for (QAction* a : menu->actions()) {
            if (a->menu()) pending(a->menu());
            EXPECT_FALSE(isPending(a)) << menu->title().toStdString() << " > " << a->text().toStdString();
        }
    };
    for (QAction* a : m.window().menuBar()->actions())
        pending(a->menu());
}

TEST(EditMenu, UndoFollowsTheHistoryAndCtrlZOnTheWindowUndoes) {
    MenuRig m;
    AppStore& store = m.store();
    m.window.show();
    QApplication::setActiveWindow(&m.window);
    // Qt gives window shortcuts to the active window, so without this wait the key presses below
    // could reach no command.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m.window));
    const std::string before = store.document().show().name;
    store.document().registerUndo("Rename show");
    store.document().editShow([](ShowSet& s) { s.name = "Renamed"; });
    store.document().markShowChanged();
    QAction* undo = m.menu("Edit")->actions()[0];
    EXPECT_EQ(undo->text(), "Undo Rename show");
    ASSERT_TRUE(undo->isEnabled());
    QTest::keyClick(&m.window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(store.document().show().name, before);
    // The plain title shows that the rename was the one step in the history, so the rig must start
    // without any undo steps.
    EXPECT_EQ(undo->text(), "Undo");
    QAction* redo = m.menu("Edit")->actions()[1];
    EXPECT_TRUE(redo->isEnabled());
    QTest::keyClick(&m.window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(store.document().show().name, "Renamed");
}

TEST(EditMenu, CopyPadTakesTheSelectedPadAndAnIdOfNoPadLeavesTheClipboardEmpty) {
    MenuRig m;
    AppStore& store = m.store();
    QAction* copy = m.command("Edit", "Copy Pad");
    // With no selection the clipboard stays as it was, here empty. The last part of the test
    // differs: an id that matches no pad empties a clipboard that was holding one.
    copy->trigger(); // nothing selected: nothing happens
    EXPECT_FALSE(store.editing().clipboard());
    const SoundButton pad = store.document().currentPage().buttons.front();
    store.playback().setSelectedButtonId(pad.id);
    copy->trigger();
    ASSERT_TRUE(store.editing().clipboard());
    EXPECT_EQ(store.editing().clipboard()->id, pad.id);
    EXPECT_EQ(store.editing().clipboard()->title, pad.title);
    store.playback().setSelectedButtonId(Uuid::random());
    copy->trigger();
    EXPECT_FALSE(store.editing().clipboard());
}

TEST(PlaybackMenu, ResetPageSilencesBothEnginesAtOnceEndsThePauseAndStartsThePlaylistOver) {
    MenuRig m;
    AppStore& store = m.store();
    makePlayingShow(m);
    store.playback().modes().togglePause();
    // Any index other than 0 would do; it makes the return to the start of the playlist visible.
    store.playback().setPlaylistIndex(3);
    m.rig.advance(0.05);
    m.command("Playback", "Reset Page")->trigger();
    EXPECT_FALSE(store.engine().isPaused());
    EXPECT_TRUE(store.engine().voices().empty());
    EXPECT_EQ(store.playback().playlistIndex(), 0);
    EXPECT_EQ(store.shell().statusMessage(), "Page reset");
    // Checks the slots of both pools one by one as well as the voice list, since a slot could
    // still be marked busy after its voice has gone.
    for (const auto* pool : {&store.engine().bSlots(), &store.engine().mSlots()})
        for (const auto& slot : *pool)
            EXPECT_FALSE(slot->busy);

    // What the device plays from the next block on: silence.
    if (store.engine().isPaused()) store.playback().modes().togglePause();
    // Drops what was captured while the pad was sounding; otherwise the peak below would be that
    // of the audio before the reset.
    m.rig.hardware->clearCapture();
    m.rig.advance(0.2);
    float peak = 0;
    for (float v : m.rig.channel(0))
        peak = std::max(peak, std::fabs(v));
    // Exactly zero, with no tolerance: even the tail of a short fade would leave a sample above
    // it, and the reset must cut the sound at once.
    EXPECT_EQ(peak, 0.0f);
}

TEST(ToolsMenu, CueEditorOpensOnTheSelectedPadOrSaysToSelectOne) {
    MenuRig m;
    AppStore& store = m.store();
    QAction* editor = m.command("Tools", "Cue Editor\u2026");
    ASSERT_TRUE(editor->isEnabled());
    editor->trigger();
    EXPECT_EQ(store.shell().statusMessage(), "Select a pad first");
    EXPECT_FALSE(store.shell().isShown(ShellState::Sheet::showAEM));
    store.playback().setSelectedButtonId(Uuid::random()); // names no pad
    editor->trigger();
    EXPECT_FALSE(store.shell().isShown(ShellState::Sheet::showAEM));

    const SoundButton pad = store.document().currentPage().buttons.front();
    store.playback().setSelectedButtonId(pad.id);
    // Set from inside the signal, at the moment the editor is announced. Looking after the trigger
    // would show that the pad was set, but not that it was set before the sheet opened.
    bool padSetFirst = false;
    QObject::connect(&store.shell(), &ShellState::shownChanged, [&](ShellState::Sheet s) {
        if (s == ShellState::Sheet::showAEM)
            padSetFirst = store.shell().editingButton() && store.shell().editingButton()->id == pad.id;
    });
    editor->trigger();
    EXPECT_TRUE(store.shell().isShown(ShellState::Sheet::showAEM));
    EXPECT_TRUE(padSetFirst);
}

TEST(HelpMenu, EachArticleIsChosenBeforeTheManualOpensAndSettingsAndCompanionHostOpenTheirPane) {
    MenuRig m;
    AppStore& store = m.store();
    std::vector<std::string> openedOn;
    QObject::connect(&store.shell(), &ShellState::shownChanged, [&](ShellState::Sheet s) {
        // The signal also comes when the sheet is closed, which the loop below does after every
        // article, so the handler asks whether it is shown now. An article that was not chosen is
        // recorded as an empty string and fails the comparison.
        if (s == ShellState::Sheet::showHelp && store.shell().isShown(s))
            openedOn.push_back(store.shell().helpArticleId().value_or(""));
    });
    const std::pair<const char*, const char*> articles[] = {{"Quorvales Help", "home"},
                                                            {"Keyboard Cheatsheet", "keyboard-cheatsheet"},
                                                            {"Troubleshooting", "troubleshoot-audio"},
                                                            {"Glossary", "ref-glossary"},
                                                            {"About Quorvales", "about"}};
    for (const auto& [title, article] : articles) {
        m.command("Help", title)->trigger();
        // Closed again so that the next command has to open the manual itself and its article is
        // recorded.
        store.shell().setShown(ShellState::Sheet::showHelp, false);
    }
    EXPECT_EQ(openedOn,
              (std::vector<std::string>{"home", "keyboard-cheatsheet", "troubleshoot-audio", "ref-glossary", "about"}));
    m.command("Edit", "Settings\u2026")->trigger();
    EXPECT_TRUE(store.shell().isShown(ShellState::Sheet::showSetup));
    EXPECT_EQ(store.shell().settingsPane(), SettingsPane::general);
    // Without closing the settings here, the check after Companion Host would pass on the sheet
    // that the previous command had left open.
    store.shell().setShown(ShellState::Sheet::showSetup, false);
    m.command("Tools", "Companion Host\u2026")->trigger();
    EXPECT_TRUE(store.shell().isShown(ShellState::Sheet::showSetup));
    EXPECT_EQ(store.shell().settingsPane(), SettingsPane::remote);
}

TEST(FileMenu, ARecoverySnapshotNowAndOpenRecentOnlyWithRecentProjects) {
    MenuRig m;
    AppStore& store = m.store();
    m.command("File", "Save Recovery Snapshot Now")->trigger();
    // The snapshot is written in the background, so its file is looked for after the pending
    // writes are done.
    m.rig.waitForWrites();
    ASSERT_TRUE(store.files().lastRecoveryFile());
    EXPECT_NE(store.files().lastRecoveryFile()->filename().string().find("manual"), std::string::npos);

    QMenu* file = m.menu("File");
    QAction* recent = findCommand(file, "Open Recent");
    ASSERT_TRUE(recent);
    // The installed default show was remembered at start-up; without it the list is empty.
    m.store().files().recent().waitForRecentProjects();
    // The wait above comes first so that a write still under way cannot bring the file back after
    // it is removed. The list is then read again, as the one in memory still has the old entry.
    std::filesystem::remove(m.rig.workingDraftFolder() / std::string(ProjectDraft::recentFile));
    m.store().files().recent().readRecentProjects();
    m.store().files().recent().waitForRecentProjects();
    // The menu brings its recent projects up to date when it is about to show. Emitting the signal
    // does this without opening a popup, which would need a user to close it.
    emit file->aboutToShow();
    EXPECT_FALSE(recent->isVisible());
    const auto project = m.rig.folder / "Recital.quorvale";
    std::ofstream(project) << "{}";
    m.store().files().recent().rememberRecent(project);
    m.store().files().recent().waitForRecentProjects();
    emit file->aboutToShow();
    EXPECT_TRUE(recent->isVisible());
    ASSERT_EQ(recent->menu()->actions().size(), 1);
    EXPECT_EQ(recent->menu()->actions()[0]->text(), "Recital.quorvale");
    // The item shows just the file name, so the tooltip carries the full path.
    EXPECT_EQ(recent->menu()->actions()[0]->toolTip().toStdString(), project.string());

    // Two projects of one name are told apart by their folders.
    std::filesystem::create_directories(m.rig.folder / "Encore");
    const auto twin = m.rig.folder / "Encore" / "Recital.quorvale";
    std::ofstream(twin) << "{}";
    m.store().files().recent().rememberRecent(twin);
    m.store().files().recent().waitForRecentProjects();
    emit file->aboutToShow();
    ASSERT_EQ(recent->menu()->actions().size(), 2);
    // The newest project comes first, so the twin in Encore is above the earlier one. Both now
    // carry their folder, although the first was listed by its bare name while it was alone.
    EXPECT_EQ(recent->menu()->actions()[0]->text(), "Recital.quorvale  \u00b7  Encore");
    // The rig's folder name is not fixed, so the expected text is built from the project's own
    // path.
    EXPECT_EQ(recent->menu()->actions()[1]->text(),
              "Recital.quorvale  \u00b7  " + QString::fromStdString(project.parent_path().filename().string()));
}

// The File menu asks the disk nothing when it opens: a recent project on a share that stopped answering is
// listed as last known, and a fire, an edit or the menu never waits on it (the disk stalled at the file
// layer).
TEST(FileMenu, OpenRecentWithAProjectOnAShareThatStopsAnsweringOpensAtOnce) {
    MenuRig m;
    const auto project = m.rig.folder / "Share" / "Gig" / "Gig.quorvale";
    std::filesystem::create_directories(project.parent_path());
    std::ofstream(project) << "{}";
    m.store().files().recent().rememberRecent(project);
    // The project must be in the list before the share stalls, because "as last known" needs an
    // earlier answer to fall back on.
    m.store().files().recent().waitForRecentProjects();
    QMenu* file = m.menu("File");
    QAction* recent = findCommand(file, "Open Recent");
    ASSERT_TRUE(recent);
    {
        // The stall lasts for this block and ends before the rig is torn down.
        StalledFiles share({m.rig.folder / "Share"});
        m.store().files().recent().readRecentProjects(); // the list read again: its files are asked about again
        m.rig.waitForWrites();
        // The first round opens the menu while the answer is still awaited, the second after the
        // deadline has passed; the project must be listed the same way in both.
        for (int i = 0; i < 2; ++i) {
            emit file->aboutToShow();
            EXPECT_TRUE(recent->isVisible());
            ASSERT_FALSE(recent->menu()->actions().isEmpty());
            EXPECT_EQ(recent->menu()->actions()[0]->text(), "Gig.quorvale");
            m.rig.advance(1.0); // past the share's deadline
        }
        // Lists the paths on the share that the main thread asked about, and there must be none.
        // GoogleTest evaluates the message on failure alone, so front() is not called on an empty
        // list.
        EXPECT_TRUE(share.mainThreadPaths().empty()) << share.mainThreadPaths().front();
    }
}

TEST(StacksMenu, TheModeCommandSaysWhereItGoesAndSwitches) {
    MenuRig m;
    AppStore& store = m.store();
    // The title names the mode the command leads to, so show mode has to be set first for the
    // lookup below to find "Switch to Edit Mode". The pointer is kept afterwards, since the same
    // action changes its text with each switch.
    store.stacks().setStackShowMode(true);
    QAction* mode = m.command("Stacks", "Switch to Edit Mode");
    ASSERT_TRUE(mode);
    mode->trigger();
    EXPECT_FALSE(store.stacks().stackShowMode());
    EXPECT_EQ(mode->text(), "Switch to Show Mode");
    mode->trigger();
    EXPECT_TRUE(store.stacks().stackShowMode());
    EXPECT_EQ(mode->text(), "Switch to Edit Mode");
}

} // namespace
} // namespace qv::test
