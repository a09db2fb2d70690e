// The transport bar: every control pressed twice with what the preview was asked and the status it left,
// the source menus built from the show, the readouts and the compact time texts, fit to the window.
#include "BarsKit.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <limits>

#include <QSet>

#include "audio_editor/views/MiniDawBarWidgets.h"
#include "audio_editor/views/MiniDawTrackLane.h"
#include "audio_editor/views/MiniDawTransportBar.h"
#include "model/ShowSet.h"
#include "shell/theme/TimeText.h"
#include "support/EventLoop.h"
#include "support/MainThreadGaps.h"
#include "support/QStringPrint.h"
#include "support/StalledFiles.h"
#include "support/ViewImages.h"

namespace qv::barstest {
namespace {

using audioeditor::AudioSourceItem;
using audioeditor::ClipPlacement;
using audioeditor::MiniDawTransportBar;

/// The menu popped up offscreen and rendered (a menu's own picture, as Xvfb shows popups black).
void renderMenu(QMenu* menu, const QString& name) {
    // popup() emits aboutToShow before the menu appears, so a menu that fills itself on that
    // signal is rebuilt here. Submenu pointers taken before this call have to be looked up again
    // afterwards.
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    test::savePng(*menu, name);
    menu->hide();
}

/// The submenu of `menu` titled `title` as the menu holds it now (a refill of the menu replaces it).
QMenu* submenu(QMenu* menu, const QString& title) {
    // Titles are compared with the action's raw text, so an ampersand has to be passed in its
    // escaped form, "&&". The first match wins, and an entry without a submenu is skipped even
    // when its text matches.
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
}

// Fixture that puts a live transport bar on the rig's editor state. Tests press real buttons or
// fill real menus, then read the outcome from three places: the state's fields and status text,
// the calls the rig's preview recorded, and the hooks a test installs on the bar.
class AudioEditorTransportBar : public ::testing::Test, public EditorRig {
protected:
    // The bar is shown and settled before the test body runs, so that its layout is done and
    // simulated mouse clicks land on the buttons.
    AudioEditorTransportBar() {
        bar = std::make_unique<MiniDawTransportBar>(*state);
        bar->resize(1100, bar->sizeHint().height());
        bar->show();
        settle();
    }
    // Settling after each click lets queued work run, so a test can assert on the result directly
    // after the call.
    void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    /// The menu's entries as it shows them once the checks of its files have answered.
    QStringList entries(QMenu* menu) {
        // Emitting the signal by hand fills the menu without popping it up. File checks answer
        // later, so reading the entries straight away could miss the greying of a missing file. A
        // timeout is recorded as a failure but the entries are still returned, which makes the
        // following mismatch readable.
        emit menu->aboutToShow();
        EXPECT_TRUE(test::settleUntil([&] { return bar->checksWaiting() == 0; }));
        return shown(menu);
    }
    /// The menu's entries as they are now.
    static QStringList shown(QMenu* menu) {
        // Nothing is refilled or waited for here, so this can also be used while checks are still
        // pending. A disabled entry carries a suffix, which lets one string comparison cover both
        // text and enabled state.
        QStringList texts;
        for (QAction* a : menu->actions()) texts << a->text() + (a->isEnabled() ? "" : " (disabled)");
        return texts;
    }
    /// In and an Out set by hand.
    void setMarks(double in, double out) {
        // The values are stored as given, with no ordering, so a test can put In after Out. The
        // flag marks Out as chosen by the user; without it the bar may work with another Out than
        // the stored one, as the Stop test shows.
        editSession([&](MiniDawSession& s) {
            s.exportIn = in;
            s.exportOut = out;
            s.exportOutUserSet = true;
        });
    }
    // Opens the menu first, so the action belongs to the latest fill and its check has answered.
    // An index out of range gives a null pointer, and the next refill may replace the action.
    QAction* entry(QMenu* menu, int i) {
        entries(menu);
        return menu->actions().value(i);
    }

    // Built on a reference to the state held by the rig. As a member of the derived class it is
    // destroyed before the rig base, so the bar goes before the state it refers to.
    std::unique_ptr<MiniDawTransportBar> bar;
};

TEST(CompactTime, SecondsBelowAMinuteAndMinutesCarried) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {7.5, "7.5s"},     {0, "0.0s"},        {59.94, "59.9s"},   {59.99, "60.0s"}, // the seconds form below 60 s
        {60, "1:00.0"},    {61, "1:01.0"},     {75.5, "1:15.5"},   {119.94, "1:59.9"},
        {119.96, "2:00.0"}, {119.999, "2:00.0"}, {3599.99, "60:00.0"}, {-3, "0.0s"},
        {std::numeric_limits<double>::quiet_NaN(), "0.0s"}, {std::numeric_limits<double>::infinity(), "0.0s"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatTimeCompact(c.seconds), c.text) << c.seconds;
}

// With In at 5 and Out at 3 the start is min(5, 3) = 3.
TEST_F(AudioEditorTransportBar, PlayFromInStartsAtTheEarlierMarkAndSaysWhyWhenNothingPlays) {
    setMarks(5, 3);
    // The second press comes while the preview already plays and has to start it again, not stop
    // it, hence two recorded plays.
    for (int i = 0; i < 2; ++i) click(bar->playFromInButton());
    ASSERT_EQ(preview->plays.size(), 2u);
    for (const auto& play : preview->plays) {
        EXPECT_DOUBLE_EQ(play.from, 3);
        // No end and no loop flag are passed: this button only chooses where playback begins.
        EXPECT_FALSE(play.until);
        EXPECT_FALSE(play.loop);
    }
    EXPECT_EQ(state->statusLocal, "Preview · export start");

    preview->stop();
    // From here on the preview declines to play. Without a note of its own the bar supplies a
    // general message; once the preview has a note, that text is shown instead.
    preview->refuses = true;
    click(bar->playFromInButton());
    EXPECT_EQ(state->statusLocal, "Nothing to play from export In");
    preview->note = "Playback didn't start · no output device";
    click(bar->playFromInButton());
    EXPECT_EQ(state->statusLocal, "Playback didn't start · no output device");
    EXPECT_FALSE(preview->isPlaying());
}

// Stop both halts the preview and moves the playhead to the smaller of In and the Out point in
// force.
TEST_F(AudioEditorTransportBar, StopParksThePlayheadAtTheEarlierMark) {
    setMarks(5, 3);
    // Playback begins at 8, away from both marks, so finding the playhead at 3 proves that Stop
    // moved it.
    state->preview().play(state->session(), 8);
    for (int i = 0; i < 2; ++i) click(bar->stopButton());
    // Both presses reach the preview, even though the second finds it already stopped.
    EXPECT_EQ(preview->stops, 2);
    EXPECT_FALSE(preview->isPlaying());
    EXPECT_DOUBLE_EQ(preview->playhead(), 3);

    // No Out set by hand, no clips, Out below 1 s: the Out point is 1 s and In (0) is the earlier.
    editSession([](MiniDawSession& s) {
        s.exportIn = 0;
        s.exportOut = 0.4;
        s.exportOutUserSet = false;
    });
    preview->setPlayhead(7);
    click(bar->stopButton());
    EXPECT_DOUBLE_EQ(preview->playhead(), 0);
    // The chip shows the Out point in force, 1 s, not the stored 0.4.
    EXPECT_EQ(bar->outChip()->timeText(), "1.0s");
}

TEST_F(AudioEditorTransportBar, LoopArmsWhileStoppedRestartsWhilePlayingAndLetsThePassEnd) {
    // Captured by reference in the hook below, so the test can take the selection away later with
    // reset() without installing a new hook.
    std::optional<std::pair<double, double>> span{{2, 6}};
    bar->hooks().selectionLoopSpan = [&]() -> std::optional<std::pair<double, double>> {
        // A span is handed out only while the loop flag is on, so the bar gets one only if it has
        // switched the flag before asking.
        return state->loopSelection ? span : std::nullopt;
    };
    const std::string before = state->statusLocal;

    click(bar->loopButton()); // on, stopped: armed only
    EXPECT_TRUE(state->loopSelection);
    EXPECT_TRUE(preview->plays.empty());
    EXPECT_EQ(state->statusLocal, before);
    click(bar->loopButton()); // off
    EXPECT_FALSE(state->loopSelection);
    EXPECT_FALSE(preview->loopEnabled());

    // This is the first recorded play, from 1. The press that follows must add a second one that
    // starts at the selection's beginning, 2, and ends at 6 with looping on.
    state->preview().play(state->session(), 1);
    click(bar->loopButton()); // on, playing: the selection loops at once
    ASSERT_EQ(preview->plays.size(), 2u);
    EXPECT_DOUBLE_EQ(preview->plays.back().from, 2);
    EXPECT_EQ(preview->plays.back().until, 6);
    EXPECT_EQ(preview->plays.back().loop, true);
    EXPECT_TRUE(preview->loopEnabled());
    EXPECT_EQ(state->statusLocal, "Loop · 0:02.00–0:06.00");
    EXPECT_EQ(bar->loopButton()->toolTip(), "Loop is on — a highlighted time selection repeats until Space or Esc");

    click(bar->loopButton()); // off while looping: the pass plays on, unrepeated
    EXPECT_FALSE(preview->loopEnabled());
    EXPECT_TRUE(preview->isPlaying());
    // Still zero: neither the restart into the loop nor switching it off went through a stop of
    // the preview.
    EXPECT_EQ(preview->stops, 0);
    EXPECT_EQ(preview->plays.size(), 2u);

    span.reset(); // on with no selection: nothing restarts and the running pass is not repeated
    click(bar->loopButton());
    EXPECT_TRUE(state->loopSelection);
    EXPECT_FALSE(preview->loopEnabled());
    EXPECT_EQ(preview->plays.size(), 2u);
}

// Play and Fades hand over to hooks, while Draw flips the state's flag itself.
TEST_F(AudioEditorTransportBar, PlayFadesAndDrawReachTheirCommands) {
    int spaces = 0, fades = 0;
    // Plays the part of the editor's space-bar command. Because it toggles, the preview must be
    // running after the first press and idle after the second, which would fail if the bar started
    // or stopped playback on its own as well.
    bar->hooks().toggleSpacePlayback = [&] {
        ++spaces;
        if (preview->isPlaying()) preview->stop();
        else state->preview().play(state->session(), 0);
    };
    bar->hooks().performCmdF = [&] { ++fades; };
    for (int i = 0; i < 2; ++i) {
        click(bar->playButton());
        EXPECT_EQ(preview->isPlaying(), i == 0);
        click(bar->fadesButton());
        click(bar->drawToggle());
        EXPECT_EQ(state->drawEnvelopeMode, i == 0);
    }
    EXPECT_EQ(spaces, 2);
    EXPECT_EQ(fades, 2);
}

// Import gathers its three arguments from different places: paths from the file panel, the track
// from a hook, and the time from the preview's playhead.
TEST_F(AudioEditorTransportBar, ImportPlacesTheChosenFilesAtThePlayheadOnTheSelectedChannel) {
    struct Call {
        std::vector<std::string> paths;
        int track;
        double at;
    };
    std::vector<Call> calls;
    bar->hooks().addFiles = [&](const std::vector<std::string>& paths, int track, double at) {
        calls.push_back({paths, track, at});
    };
    bar->hooks().resolvedTrackIndex = [] { return 2; };
    preview->setPlayhead(4.5);
    // Answers are queued, one for each panel. The first press gets three files and the second gets
    // a cancel, so a single recorded call shows that cancelling reaches no hook, while two shown
    // panels prove that both presses asked.
    rig.prompter->openFilesAnswers.push_back(
        std::vector<fs::path>{rig.folder / "a.wav", rig.folder / "b.mp3", rig.folder / "c.mov"});
    rig.prompter->openFilesAnswers.push_back(std::nullopt); // the second panel is cancelled
    click(bar->importButton());
    click(bar->importButton());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].paths.size(), 3u);
    EXPECT_EQ(calls[0].paths[1], (rig.folder / "b.mp3").string());
    EXPECT_EQ(calls[0].track, 2);
    EXPECT_DOUBLE_EQ(calls[0].at, 4.5);
    ASSERT_EQ(rig.prompter->panelsShown.size(), 2u);
    EXPECT_EQ(rig.prompter->panelsShown[0].title, "Import media with audio (mp3, wav, mp4, mov…) at the playhead");
}

// Fixture for the source menus, with a small show whose pads and stack steps each cover one
// listing rule. Placements are caught in a vector through the placeClip hook, so tests can check
// what would be put on the timeline.
class AudioEditorSourceMenus : public AudioEditorTransportBar {
protected:
    AudioEditorSourceMenus() {
        intro = swellingSine(rig.folder / "intro.wav", 1);
        walk = swellingSine(rig.folder / "walk.wav", 1);
        ShowSet show = ShowSet::empty("Show");
        auto& pads = show.groups[0].pages[0].buttons;
        pads[0].title = "Intro";
        // A pad without an Out mark gets its length from duration minus In: 10 - 2 = 8 s.
        pads[0].filePath = intro.string();
        pads[0].markIn = 2;
        pads[0].duration = 10;
        pads[1].kind = ButtonKind::video;
        // An empty title makes the menu fall back to the file's name without its extension, here
        // "walk".
        pads[1].title = "";
        pads[1].filePath = walk.string();
        pads[1].markIn = 12; // beyond its length: no usable length
        pads[1].duration = 10;
        pads[2].title = "Gone";
        // No such file is created. The pad is still listed, and its entry is greyed once its check
        // has answered.
        pads[2].filePath = (rig.folder / "gone.wav").string();
        // This pad has a path to an existing file, yet it must stay out of the list because of its
        // kind.
        pads[3].kind = ButtonKind::midi;
        pads[3].filePath = intro.string();
        pads[4].title = "Outro";
        pads[4].filePath = intro.string();
        // With both marks set the length is their difference: 4 - 1 = 3 s.
        pads[4].markIn = 1;
        pads[4].markOut = 4;
        // The ids are copied now because the show is moved into the store further down.
        introId = pads[0].id;
        walkId = pads[1].id;
        Quorvale main;
        main.name = "Main";
        StackStep a;
        a.buttonId = pads[0].id;
        StackStep b; // no title of its own, its pad has none either
        b.buttonId = pads[1].id;
        StackStep loose; // fires no pad
        StackStep gone;
        gone.buttonId = pads[2].id;
        main.steps = {a, b, loose, gone};
        Quorvale second;
        second.name = "Second";
        // Repeats the pad under another stack name. Only the first listing is kept, so "Second"
        // appears in no entry.
        second.steps = {a}; // the same step again
        show.stacks = std::vector<Quorvale>{main, second};
        // The bar was already built by the base fixture, so the menus have to take up a show that
        // is set afterwards.
        store->document().setShow(std::move(show));
        bar->hooks().placeClip = [this](const ClipPlacement& p) { placed.push_back(p); };
        bar->hooks().resolvedTrackIndex = [] { return 1; };
        preview->setPlayhead(3.25);
    }

    fs::path intro, walk;
    Uuid introId, walkId;
    std::vector<ClipPlacement> placed;
};

TEST_F(AudioEditorSourceMenus, BoardPadsWithMediaAreListedWithTheirMarksAndAMissingFileGreyed) {
    // The flat list follows pad order and skips the MIDI pad, which leaves four items from five
    // filled pads.
    const auto items = bar->actions().boardAudioPads();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], (AudioSourceItem{introId, "Intro", intro.string(), 2, 8.0}));
    // In at 12 lies past the 10 s duration, so the item keeps its offset but carries no length.
    EXPECT_EQ(items[1], (AudioSourceItem{walkId, "walk", walk.string(), 12, std::nullopt}));
    EXPECT_EQ(items[2].title, "Gone") << "listed from the show; its check greys it";
    EXPECT_EQ(items[3].title, "Outro");
    EXPECT_DOUBLE_EQ(items[3].sourceOffset, 1);
    EXPECT_EQ(items[3].duration, 3.0);
    EXPECT_EQ(entries(bar->boardMenu()), QStringList{"Board A"}) << "the show's other boards have no audio";
    // Looked up only after the menu was filled, since each fill replaces the submenus. A board
    // with a single page lists its pads directly, with no page level between.
    QMenu* boardA = submenu(bar->boardMenu(), "Board A");
    EXPECT_EQ(entries(boardA), (QStringList{"Intro", "walk", "Gone (disabled)", "Outro"})) << "its only page";

    // Choosing the same entry twice must give two placements; repeated choices are not merged.
    for (int i = 0; i < 2; ++i) boardA->actions().value(0)->trigger();
    ASSERT_TRUE(test::settleUntil([&] { return placed.size() == 2u; })) << "placed once its file is found";
    EXPECT_EQ(placed[1].path, intro.string());
    EXPECT_EQ(placed[1].trackIndex, 1);
    EXPECT_DOUBLE_EQ(placed[1].at, 3.25);
    EXPECT_EQ(placed[1].displayName, "Intro");
    EXPECT_DOUBLE_EQ(placed[1].sourceOffset, 2);
    EXPECT_EQ(placed[1].durationHint, 8.0);
}

// Covers the naming rules on three boards: a repeated board name, a page without a name, and a pad
// title that repeats both within one page and across pages.
TEST_F(AudioEditorSourceMenus, BoardPadsAreGroupedByBoardAndPageWithTitlesUniqueOnTheirPage) {
    ShowSet show = store->document().show();
    const auto pad = [&](const std::string& title, const fs::path& file) {
        SoundButton b;
        b.title = title;
        b.filePath = file.string();
        return b;
    };
    SoundGroup& effects = show.groups[1];
    effects.name = "Effects";
    effects.pages[0].name = "Storm";
    effects.pages[0].buttons[0] = pad("Siren", intro);
    effects.pages[0].buttons[1] = pad("Thunder & Rain", walk);
    effects.pages[0].buttons[5] = pad("Siren", walk);
    SoundPage unnamed = effects.pages[0];
    // The page is a copy of the first, so it needs its own id, and its pads are replaced below so
    // that it does not repeat the first page's pads.
    unnamed.id = Uuid::random();
    unnamed.name = "";
    for (auto& b : unnamed.buttons) b = SoundButton{};
    unnamed.buttons[3] = pad("Siren", intro);
    effects.pages.push_back(unnamed);
    show.groups[2].name = "Effects"; // the same name on another board
    show.groups[2].pages[0].buttons[0] = pad("Bell", intro);
    // Taken before the show is moved away, to identify the second "Siren" in the flat list later.
    const Uuid secondSiren = effects.pages[0].buttons[5].id;
    store->document().setShow(std::move(show));

    QMenu* menu = bar->boardMenu();
    EXPECT_EQ(entries(menu), (QStringList{"Board A", "Effects", "Effects (2)"}));
    EXPECT_EQ(entries(submenu(menu, "Board A")), (QStringList{"Intro", "walk", "Gone (disabled)", "Outro"}))
        << "its one page";
    QMenu* effectsMenu = submenu(menu, "Effects");
    EXPECT_EQ(entries(effectsMenu), (QStringList{"Storm", "Page 2"}));
    // A lone ampersand in a Qt menu text marks a shortcut letter, so it is doubled to show as
    // itself. Numbering restarts on each page, which is why the "Siren" on "Page 2" carries no
    // number.
    EXPECT_EQ(entries(submenu(effectsMenu, "Storm")), (QStringList{"Siren", "Thunder && Rain", "Siren (2)"}));
    EXPECT_EQ(entries(submenu(effectsMenu, "Page 2")), (QStringList{"Siren"}));
    EXPECT_EQ(entries(submenu(menu, "Effects (2)")), (QStringList{"Bell"}));

    submenu(effectsMenu, "Storm")->actions().value(2)->trigger();
    ASSERT_TRUE(test::settleUntil([&] { return placed.size() == 1u; }));
    EXPECT_EQ(placed[0].displayName, "Siren") << "the clip keeps the pad's own title";
    EXPECT_EQ(placed[0].path, walk.string());
    // Board A contributes items 0 to 3 and "Storm" items 4 to 6, so the second "Siren" is number
    // 6.
    EXPECT_EQ(bar->actions().boardAudioPads()[6].id, secondSiren);

    renderMenu(menu, "from-board-menu"); // filled afresh as it shows: its submenus are new ones
    effectsMenu = submenu(menu, "Effects");
    renderMenu(effectsMenu, "from-board-menu-effects");
    renderMenu(submenu(effectsMenu, "Storm"), "from-board-menu-effects-storm");
}

TEST_F(AudioEditorTransportBar, TheDemoShowsFromBoardMenuIsGroupedAndItsTitlesUnique) {
    // The show the program starts with: its many pads, with titles that repeat across its pages.
    QMenu* menu = bar->boardMenu();
    // Rendering also fills the menu, because popping it up emits aboutToShow. The actions are read
    // only after that.
    renderMenu(menu, "from-board-menu-demo");
    ASSERT_FALSE(menu->actions().isEmpty());
    int pads = 0;
    for (QAction* board : menu->actions()) {
        ASSERT_TRUE(board->menu()) << board->text().toStdString();
        for (QAction* page : board->menu()->actions()) {
            ASSERT_TRUE(page->menu()) << page->text().toStdString();
            QStringList titles;
            for (QAction* pad : page->menu()->actions()) titles << pad->text();
            // A set drops duplicates, so equal sizes mean that no title repeats within the page.
            EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), titles.size())
                << board->text().toStdString() << " · " << page->text().toStdString();
            pads += int(titles.size());
        }
    }
    // The entries counted over the pages must add up to the flat list, so grouping neither loses a
    // pad nor lists one twice.
    EXPECT_EQ(pads, int(bar->actions().boardAudioPads().size()));
    EXPECT_GT(pads, 60);
    QMenu* first = menu->actions().front()->menu();
    renderMenu(first, "from-board-menu-demo-board");
    for (int i = 0; i < first->actions().size(); ++i)
        renderMenu(first->actions()[i]->menu(), QStringLiteral("from-board-menu-demo-page-%1").arg(i + 1));
}

TEST_F(AudioEditorSourceMenus, StackStepsAreListedOnceUnderTheStackName) {
    // Each entry joins the stack's name and the step's title. A step without a title takes its
    // pad's, and if that is empty too, the file's name. The step that fires no pad is left out.
    EXPECT_EQ(entries(bar->stackMenu()), (QStringList{"Main · Intro", "Main · walk", "Main · Gone (disabled)"}));
    const auto items = bar->actions().stackAudioPads();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_DOUBLE_EQ(items[0].sourceOffset, 2);
    EXPECT_EQ(items[0].duration, 8.0);
    entry(bar->stackMenu(), 1)->trigger();
    ASSERT_TRUE(test::settleUntil([&] { return placed.size() == 1u; }));
    // Unlike a board pad, a clip placed from a stack keeps the stack's name in its display name.
    EXPECT_EQ(placed[0].displayName, "Main · walk");
}

TEST_F(AudioEditorSourceMenus, AFileGoneSinceTheMenuWasBuiltPlacesNothingAndSaysSo) {
    // Filled while the file still exists, so the entry is enabled and the later trigger really
    // fires.
    entries(bar->boardMenu());
    QAction* introEntry = submenu(bar->boardMenu(), "Board A")->actions().value(0);
    fs::remove(intro);
    introEntry->trigger();
    // The file is looked for again at the moment of choosing. That answer arrives later, hence the
    // wait for the status text.
    EXPECT_TRUE(test::settleUntil([&] { return state->statusLocal == "Missing file · Intro"; })) << state->statusLocal;
    EXPECT_TRUE(placed.empty());
}

// With the disk of a source's file stalled, placing it and dragging files over a channel ask that disk
// nothing on the main thread: a drag is judged by its names, and the placing asks on a worker and lands
// once the disk answers.
TEST_F(AudioEditorSourceMenus, PlacingASourceAndADragLeaveAStalledDiskToWorkers) {
    const fs::path share = rig.folder / "share";
    fs::create_directories(share);
    const fs::path file = share / "intro.wav";
    // Only the copy lies in the folder that will be stalled, so other files of the rig still
    // answer at once.
    fs::copy_file(intro, file);
    const auto allowed = test::MainThreadGaps::allowed();
    {
        // The stall lasts for this block. Once it ends, the worker's pending question can be
        // answered, and the placement is awaited after the block.
        test::StalledFiles disk({share});
        test::MainThreadGaps gaps;
        bar->actions().placeSource(AudioSourceItem{introId, "Intro", file.string(), 2, 8.0});
        // Waits until a worker is really held up on the disk. Without this, the later check that
        // nothing was placed could pass merely because the work had not begun.
        ASSERT_TRUE(disk.waitForStalledCalls(1)) << "the placing never asked the file's disk";

        QMimeData mime;
        // One media file, one text file and one web address: only the first is both local and of a
        // media type, so it is the only path returned.
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string())),
                      QUrl::fromLocalFile(QString::fromStdString((share / "notes.txt").string())),
                      QUrl("https://example.org/a.wav")});
        EXPECT_EQ(audioeditor::localFilePaths(&mime), std::vector<std::string>{file.string()});
        QDragEnterEvent media(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        audioeditor::LaneDropDelegate{}.enter(&media);
        EXPECT_TRUE(media.isAccepted());
        QMimeData text;
        text.setUrls({QUrl::fromLocalFile(QString::fromStdString((share / "notes.txt").string()))});
        // Acceptance is stored on the event, so the second drag gets an event of its own. Carrying
        // only a text file, it must stay unaccepted.
        QDragEnterEvent other(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        audioeditor::LaneDropDelegate{}.enter(&other);
        EXPECT_FALSE(other.isAccepted());

        settle();
        EXPECT_TRUE(placed.empty()) << "placed before its file was found";
        EXPECT_LE(gaps.longest(), allowed);
        const auto asked = disk.mainThreadPaths();
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(asked.empty()) << asked.front();
    }
    ASSERT_TRUE(test::settleUntil([&] { return placed.size() == 1u; }));
    EXPECT_EQ(placed[0].path, file.string());
    EXPECT_EQ(placed[0].displayName, "Intro");
}

// With the disk of the pads' files stalled, the menus open at once from the show, their entries as the
// show names them and still to choose; the checks wait on workers, and once the disk answers a missing
// file's entry greys and a found one places the file found.
TEST_F(AudioEditorSourceMenus, OpeningTheMenusLeavesAStalledDiskToWorkers) {
    const fs::path share = rig.folder / "share";
    fs::create_directories(share);
    const fs::path file = share / "intro.wav";
    fs::copy_file(intro, file);
    ShowSet show = store->document().show();
    // Two pads move to the folder to be stalled. "Gone" stays outside it, so the stall does not
    // hold up its check.
    auto& pads = show.groups[0].pages[0].buttons;
    pads[0].filePath = file.string();
    pads[1].filePath = (share / "lost.wav").string(); // missing, on the stalled disk; titled by its name
    store->document().setShow(std::move(show));
    const QStringList whole = {"Intro", "lost", "Gone", "Outro"};
    QMenu* boardA = nullptr;
    // Both menus are filled by signal alone. The submenu is fetched again each time because the
    // fill before it has been replaced.
    const auto open = [&] {
        emit bar->boardMenu()->aboutToShow();
        emit bar->stackMenu()->aboutToShow();
        boardA = submenu(bar->boardMenu(), "Board A");
    };

    // What opening costs the main thread here with the disk answering, the checks' answers included.
    test::MainThreadGaps unstalled;
    open();
    // The checks of this first opening must be finished before the disk is stalled; otherwise they
    // would mix with those counted below.
    ASSERT_TRUE(test::settleUntil([&] { return bar->checksWaiting() == 0; }));
    // The limit grows with what opening costs on this machine, up from the standard allowance, so
    // a slow machine does not fail the test by itself.
    const auto allowed = std::max(test::MainThreadGaps::allowed(), 3 * unstalled.longest());
    {
        test::StalledFiles disk({share});
        test::MainThreadGaps gaps;
        open();
        ASSERT_TRUE(boardA);
        // Read with shown(), because entries() would wait for checks that cannot finish during the
        // stall. No events have been processed since opening, so even "Gone" is not greyed yet.
        EXPECT_EQ(shown(boardA), whole) << "every entry at once, none greyed yet";
        EXPECT_EQ(shown(bar->stackMenu()), (QStringList{"Main · Intro", "Main · lost", "Main · Gone"}));
        ASSERT_TRUE(disk.waitForStalledCalls(1)) << "the checks never asked the stalled disk";
        settle();
        EXPECT_GT(bar->checksWaiting(), 0) << "answered before the disk did";
        EXPECT_LE(gaps.longest(), allowed);
        const auto asked = disk.mainThreadPaths();
        EXPECT_TRUE(asked.empty()) << asked.front();
    }
    ASSERT_TRUE(test::settleUntil([&] { return bar->checksWaiting() == 0; }));
    // The menu was not opened again: its existing entries were greyed in place as the answers came
    // in.
    EXPECT_EQ(shown(boardA), (QStringList{"Intro", "lost (disabled)", "Gone (disabled)", "Outro"}));
    boardA->actions().value(0)->trigger();
    ASSERT_TRUE(test::settleUntil([&] { return placed.size() == 1u; }));
    EXPECT_EQ(placed[0].path, file.string());
}

// A menu with nothing to offer still shows one disabled line that explains why, instead of opening
// empty.
TEST_F(AudioEditorTransportBar, EmptyShowMenusSayThereIsNothing) {
    store->document().setShow(ShowSet::empty("Empty"));
    EXPECT_EQ(entries(bar->boardMenu()), QStringList{"No board pads with audio (disabled)"});
    EXPECT_EQ(entries(bar->stackMenu()), QStringList{"No stack steps with audio (disabled)"});
}

// The chips show In and Out as set, 5 and 3, without sorting them, while the length is the
// distance between them, 2 s.
TEST_F(AudioEditorTransportBar, ReadoutsShowMarksLengthFocusZoomAndTime) {
    setMarks(5, 3);
    state->zoomFocusTime = 75.5;
    state->pixelsPerSecond = 2.5;
    // The fields were written directly, so touch() announces the change and settle() gives the
    // readouts time to refresh.
    state->touch();
    settle();
    EXPECT_EQ(bar->inChip()->timeText(), "5.0s");
    EXPECT_EQ(bar->outChip()->timeText(), "3.0s");
    EXPECT_EQ(bar->lengthLabel()->text(), "len 2.0s");
    EXPECT_EQ(bar->focusLabel()->text(), "focus 1:15.5");
    // The zoom keeps a decimal at 2.5 but shows none at 48.
    EXPECT_EQ(bar->zoomReadout()->text(), "2.5");
    state->pixelsPerSecond = 48;
    state->touch();
    settle();
    EXPECT_EQ(bar->zoomReadout()->text(), "48");
    EXPECT_EQ(bar->timeReadout()->playheadText(), "0:00.00");
    EXPECT_EQ(bar->timeReadout()->lengthText(), "1:05.00");

    // The readout runs on its own schedule only while the preview plays.
    EXPECT_FALSE(bar->timeReadout()->isRunning());
    state->preview().play(state->session(), 12);
    // At hundredths, 119.999 rounds to 120.00, so the readout must carry into the minutes and show
    // "2:00.00".
    preview->live = 119.999;
    EXPECT_TRUE(bar->timeReadout()->isRunning());
    EXPECT_EQ(bar->timeReadout()->playheadText(), "2:00.00");
    preview->stop();
    EXPECT_FALSE(bar->timeReadout()->isRunning());
}

// Slider values are pixels per second multiplied by kZoomSliderScale. With no hook the bar sets
// the zoom itself; with one it passes the value on, and the knob value follows as well.
TEST_F(AudioEditorTransportBar, TheZoomControlAsksTheZoomAndFallsBackToApplyingIt) {
    bar->zoomSlider()->setValue(250 * MiniDawTransportBar::kZoomSliderScale);
    settle();
    EXPECT_DOUBLE_EQ(state->pixelsPerSecond, 250);
    EXPECT_EQ(bar->zoomReadout()->text(), "250");
    std::vector<double> asked;
    bar->hooks().noteZoomAbsolute = [&](double v) { asked.push_back(v); };
    bar->zoomSlider()->setValue(12 * MiniDawTransportBar::kZoomSliderScale);
    EXPECT_EQ(asked, std::vector<double>{12});
    EXPECT_DOUBLE_EQ(state->zoomKnob, 12);
}

// For a selection the zoom is viewport width over its length, and the scroll target is its start
// in pixels less 24. From 6 to 4 that gives 1000 / 2 = 500 px/s and 4 * 500 - 24 = 1976. The
// reversed ends are put in order first.
TEST_F(AudioEditorTransportBar, FitZoomsToTheSelectionOrTheWholeTimelineAndScrollsAfterwards) {
    std::vector<double> scrolled;
    bar->hooks().scrollTimelineTo = [&](double x) { scrolled.push_back(x); };
    const double T = state->timelineSeconds();
    // In the last case a 0.5 s selection would need 2000 px/s, so the zoom stops at 1000 and the
    // scroll is 10 * 1000 - 24 = 9976. A selection of only 0.01 s counts as a point and fits the
    // whole timeline, scrolled to 0.
    const struct {
        double viewport;
        std::optional<std::pair<double, double>> selection;
        double pps;
        double focus;
        double scroll;
    } cases[] = {
        {1000, std::pair{6.0, 4.0}, 500, 5, 1976},       // a 2 s selection fills 1000 pt
        {1000, std::pair{4.0, 4.01}, 1000 / T, T / 2, 0}, // a point: the whole timeline
        {1000, std::nullopt, 1000 / T, T / 2, 0},
        {100, std::nullopt, 120 / T, T / 2, 0},              // a narrow window computes with 120 pt
        {1000, std::pair{10.0, 10.5}, 1000, 10.25, 9976}, // the zoom's upper limit
    };
    for (const auto& c : cases) {
        state->timelineViewportW = c.viewport;
        // Cleared for each case, so a selection from the case before cannot leak into one that has
        // none.
        state->editSelection.reset();
        if (c.selection) state->editSelection = MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, c.selection->first, c.selection->second};
        scrolled.clear();
        // The second press starts from an already fitted zoom and must arrive at the same values,
        // scrolling again.
        for (int i = 0; i < 2; ++i) click(bar->fitButton());
        EXPECT_NEAR(state->pixelsPerSecond, c.pps, 1e-9) << c.viewport;
        EXPECT_DOUBLE_EQ(state->zoomKnob, state->pixelsPerSecond);
        EXPECT_DOUBLE_EQ(state->zoomFocusTime, c.focus);
        char status[64];
        std::snprintf(status, sizeof status, "Fit · %.2f px/s", c.pps);
        EXPECT_EQ(state->statusLocal, status);
        ASSERT_EQ(scrolled.size(), 2u);
        EXPECT_NEAR(scrolled.back(), c.scroll, 1e-6);
    }
}

// Only checks that a picture was produced; how the rows look is left to whoever opens the saved
// image. The marks, loop and running preview are set so that the readouts have something to show.
TEST_F(AudioEditorTransportBar, RendersBothRows) {
    setMarks(2, 119.99);
    state->zoomFocusTime = 75.5;
    state->loopSelection = true;
    state->touch();
    state->preview().play(state->session(), 12.34);
    settle();
    bar->resize(1180, bar->sizeHint().height());
    const QImage image = test::savePng(*bar, "transport-bar");
    EXPECT_FALSE(image.isNull());
}

} // namespace
} // namespace qv::barstest
