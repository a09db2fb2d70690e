// The editor's sheets and life: the bounce settings (rows offered by what exists, the first choice, the
// texts, Cancel and Bounce), the fade prompt and history frames, opening and closing through the store
// flag twice with the session committed on close, the key and scroll filters installed once, and the
// two warm-ups.
#include <QDialog>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScreen>

#include "EditorWindowKit.h"
#include "audio_editor/AudioEditorWindowFit.h"
#include "audio_editor/MiniDawLayout.h"
#include "audio_editor/MiniDawWarmUps.h"
#include "audio_editor/views/AudioEditorParts.h"
#include "audio_editor/views/MiniDawBounceSheet.h"
#include "shell/panels/UndoHistoryPanel.h"
#include "shell/sheets/ShellSheets.h"
#include "shell/widgets/SegmentedPicker.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/shell/ShellState.h"
#include "support/ViewImages.h"

namespace qv::aewindowtest {
namespace {

using Sheet = ShellState::Sheet;

// Each test gets a fresh rig, so the lists of recorded bounces and the filter counts start empty.
// The helpers drive the sheets through the editor's state, the way the window itself is told to
// show them.
class EditorSheets : public ::testing::Test, public EditorWindowRig {
protected:
    // Raises the flag and lets the window react to it, instead of building the sheet directly.
    // Returns null when no sheet came up, so callers assert on it first. The pointer belongs to
    // that showing; after a close, call this again for a new one.
    MiniDawBounceSheet* openBounce(MiniDawWindow& w) {
        w.state().showBouncePrompt = true;
        w.state().touch();
        settle();
        QCoreApplication::processEvents();
        return w.bounceSheet() ? w.bounceSheet()->findChild<MiniDawBounceSheet*>() : nullptr;
    }
    // The two ends are stored in the order given, so a caller can pass a selection dragged
    // backwards.
    void select(MiniDawEditorState& state, double a, double b) {
        state.editSelection = MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, a, b};
    }
};

// Opens the sheet twice on one window: first with almost no selection and no clips, then with
// both. The sheet picks its range again on each opening, so the markers chosen the first time do
// not carry over.
TEST_F(EditorSheets, TheBounceSheetOffersTheRangesThatExistAndChoosesItsFirst) {
    auto w = makeWindow();
    MiniDawEditorState& state = w->state();
    select(state, 4, 4.01);
    MiniDawBounceSheet* sheet = openBounce(*w);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(state.bounceRangeMode, BounceRangeMode::markers) << "a 0.01 s selection is none";
    EXPECT_FALSE(sheet->row(BounceRangeMode::selection)->isEnabled());
    EXPECT_TRUE(sheet->row(BounceRangeMode::markers)->isEnabled());
    EXPECT_FALSE(sheet->row(BounceRangeMode::entireProject)->isEnabled()) << "no audio yet";
    EXPECT_EQ(sheet->detail(BounceRangeMode::selection), "Drag a range on the timeline ruler first");
    EXPECT_TRUE(sheet->detail(BounceRangeMode::markers).startsWith("I "));
    ASSERT_TRUE(sheet->formatPicker()) << "a file bounce asks for the format";
    EXPECT_EQ(sheet->formatPicker()->count(), 3);
    // The third of the three formats is m4a, and clicking it writes to the editor's state at once,
    // before Bounce is pressed.
    sheet->formatPicker()->option(2)->click();
    EXPECT_EQ(state.bounceFormat, MiniDawBounceFormat::m4a);
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(sheet->row(BounceRangeMode::selection), Qt::LeftButton);
        EXPECT_EQ(state.bounceRangeMode, BounceRangeMode::markers) << "a disabled row chooses nothing";
    }
    // Cancel has to lower the flag as well as close the sheet, and it must not reach the bounce
    // hook.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    settle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.showBouncePrompt);
    EXPECT_FALSE(w->bounceSheet());
    EXPECT_TRUE(bounced.empty());

    // With a real selection and clips every row is offered and the selection comes first.
    MiniDawSession s = state.session();
    // One clip from 1 to 9 s is enough to make the entire project a range that can be bounced.
    s.tracks[0].clips = {clip("bed", 1, 8)};
    state.setSession(s);
    // The ends are reversed on purpose: 5 to 2 still counts as a three second selection and is
    // preferred over the markers.
    select(state, 5, 2);
    sheet = openBounce(*w);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(state.bounceRangeMode, BounceRangeMode::selection);
    for (BounceRangeMode mode : {BounceRangeMode::selection, BounceRangeMode::markers, BounceRangeMode::entireProject})
        EXPECT_TRUE(sheet->row(mode)->isEnabled());
    EXPECT_TRUE(sheet->detail(BounceRangeMode::entireProject).startsWith("Just before first audio \u2192 just after last \u00b7 "));
    QTest::mouseClick(sheet->row(BounceRangeMode::entireProject), Qt::LeftButton);
    EXPECT_EQ(state.bounceRangeMode, BounceRangeMode::entireProject);
    test::savePng(*w->bounceSheet(), "audio_editor_bounce_sheet");
    ASSERT_TRUE(sheet->bounceButton()->isEnabled());
    // The hook must be called once with the row clicked last, not with the selection the sheet
    // started on, and the sheet closes behind it.
    QTest::mouseClick(sheet->bounceButton(), Qt::LeftButton);
    settle();
    QCoreApplication::processEvents();
    ASSERT_EQ(bounced.size(), 1u);
    EXPECT_EQ(bounced[0].destination, BounceDestination::file);
    EXPECT_EQ(bounced[0].mode, BounceRangeMode::entireProject);
    EXPECT_FALSE(state.showBouncePrompt);
    EXPECT_FALSE(w->bounceSheet());
}

// Passing false leaves runBounce empty, and without that hook the button has nothing to run and
// stays disabled. The board destination is set before opening because the sheet is built for it,
// without a format picker.
TEST_F(EditorSheets, BounceStaysDisabledWithoutTheExportAndOtherDestinationsAskNoFormat) {
    auto w = makeWindow({1280, 820}, false);
    w->state().bounceDestination = BounceDestination::board;
    MiniDawBounceSheet* sheet = openBounce(*w);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->formatPicker());
    EXPECT_TRUE(sheet->findChild<QLabel*>() != nullptr);
    bool said = false;
    // The heading is found by its text among the sheet's labels, so rewording it in the sheet
    // breaks this check.
    for (QLabel* l : sheet->findChildren<QLabel*>()) said = said || l->text() == "Bounce and place on the Board";
    EXPECT_TRUE(said);
    EXPECT_FALSE(sheet->bounceButton()->isEnabled());
    QTest::mouseClick(sheet->bounceButton(), Qt::LeftButton);
    EXPECT_TRUE(w->state().showBouncePrompt) << "a disabled Bounce does nothing";
    // Rejecting the dialog bypasses the Cancel button, yet the flag must still come down or the
    // state would go on asking for a sheet that is closed.
    w->bounceSheet()->reject(); // Escape
    settle();
    EXPECT_FALSE(w->state().showBouncePrompt);
}

// The second round shows that a closed prompt can be raised again. The history takes two store
// flags, its own and the editor's, and the steps below raise them one after the other.
TEST_F(EditorSheets, TheFadePromptAndTheHistoryFollowTheirFlags) {
    auto w = makeWindow();
    MiniDawEditorState& state = w->state();
    for (int round = 0; round < 2; ++round) {
        state.showFadePrompt = true;
        state.touch();
        settle();
        ASSERT_TRUE(w->fadePromptSheet());
        EXPECT_EQ(w->fadePromptSheet()->findChild<QWidget*>()->width(), 560);
        // findChild returns the first match, so this clicks whichever push button is found first,
        // and that one has to lower the flag. Adding a button to the prompt may change which one
        // it is.
        w->fadePromptSheet()->findChild<QPushButton*>()->click();
        settle();
        EXPECT_FALSE(state.showFadePrompt);
        EXPECT_FALSE(w->fadePromptSheet());
    }
    ShellState& shell = store->shell();
    shell.setShown(Sheet::showUndoHistory, true);
    settle();
    EXPECT_FALSE(w->undoHistorySheet()) << "only while the editor's flag is up too";
    shell.setShown(Sheet::showMiniDaw, true);
    shell.setShown(Sheet::showUndoHistory, true);
    settle();
    ASSERT_TRUE(w->undoHistorySheet());
    EXPECT_TRUE(w->undoHistorySheet()->findChild<UndoHistoryPanel*>());
    w->undoHistorySheet()->reject();
    settle();
    EXPECT_FALSE(shell.isShown(Sheet::showUndoHistory)) << "closing the history lowers its flag";
    EXPECT_TRUE(shell.isShown(Sheet::showMiniDaw));
}

// Runs the whole path from the store's flag through ShellSheets to the window and back. The
// program's own part is only checked for being registered; the sheets use a factory that hands in
// this rig's hooks and a fake preview.
TEST_F(EditorSheets, OpensAndClosesThroughTheStoreFlagTwiceCommittingOnClose) {
    QWidget main;
    main.resize(1400, 900);
    main.show();
    ShellParts parts;
    addAudioEditorParts(parts);
    MiniDawWindowParts hooks = recordingParts();
    // The factory runs on each opening, so the hooks are captured by copy and the rig's preview
    // pointer is set to the newest fake. That fake is owned by its window, so the pointer is of no
    // use once the window is gone.
    ShellSheets::Contents contents{{Sheet::showMiniDaw, [this, hooks](QWidget* parent) -> QWidget* {
                                        auto fake = std::make_unique<test::FakeMiniDawPreview>();
                                        preview = fake.get();
                                        return new MiniDawWindow(groups(), std::move(fake), hooks, parent);
                                    }}};
    // The sheets are declared after the main window they are given, so they are destroyed before
    // it.
    ShellSheets sheets(store->shell(), store->document(), store->view(), contents, &main);
    EXPECT_TRUE(parts.sheets.count(Sheet::showMiniDaw)) << "the program's part makes the window";
    for (int round = 0; round < 2; ++round) {
        store->editing().openMiniDaw();
        settle();
        QDialog* dialog = sheets.dialog(Sheet::showMiniDaw);
        ASSERT_TRUE(dialog) << round;
        EXPECT_FALSE(sheets.isPlaceholder(Sheet::showMiniDaw));
        // It opens over the main window's content area, inside the screen.
        const QRect fitted = AudioEditorChrome::preferredSheetFrame(AudioEditorChrome::geometryOf(main),
                                                                    QRectF(main.screen()->availableGeometry()))
                                 .toAlignedRect();
        // (A host smaller than the sheet's minimum gives way to it.)
        EXPECT_EQ(dialog->size(), fitted.size().expandedTo(dialog->minimumSize())) << round;
        auto* window = dialog->findChild<MiniDawWindow*>();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->open());
        EXPECT_EQ(keys.alive, 1);
        EXPECT_EQ(scrolls.alive, 1);
        // No events are processed between this call and the counts, so the earlier filter has to
        // be gone by the time the call returns, not at some later pass of the event loop.
        window->installKeyMonitor();
        EXPECT_EQ(keys.alive, 1) << "installing again replaces, never adds";
        EXPECT_EQ(scrolls.alive, 1);

        MiniDawSession edited = window->state().session();
        // The clips differ by round, from 2 to 5 s and then from 3 to 6 s, and are added to the
        // session the window loaded.
        edited.tracks[1].clips.push_back(clip("take " + std::to_string(round), 2.0 + round, 3));
        window->state().setSession(edited);
        // Time stops short of the delayed commit, so the clip can only reach the store if closing
        // writes it.
        advance(0.05); // before the debounced commit
        store->shell().setShown(Sheet::showMiniDaw, false);
        settle();
        // Runs the deletions queued by deleteLater now, so that the filters' destructors have
        // lowered the counts before they are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(sheets.dialog(Sheet::showMiniDaw));
        EXPECT_EQ(keys.alive, 0);
        EXPECT_EQ(scrolls.alive, 0);
        // One clip after the first round and two after the second: the second opening loaded what
        // the first close had committed.
        EXPECT_EQ(store->document().miniDawSession().tracks[1].clips.size(), std::size_t(round + 1))
            << "closing commits the session";
    }
    // Closing from the dialog itself works the same.
    store->editing().openMiniDaw();
    settle();
    ASSERT_TRUE(sheets.dialog(Sheet::showMiniDaw));
    // Here the dialog closes first and the store's flag must follow, the reverse of the rounds
    // above. The filters have to go in this direction too.
    sheets.dialog(Sheet::showMiniDaw)->reject();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(store->shell().isShown(Sheet::showMiniDaw));
    EXPECT_EQ(keys.alive, 0);
}

// Covers both warm-ups: the overviews, limited in number and driven here by promises the test
// finishes by hand, and the media handed to the preview.
TEST_F(EditorSheets, WarmUpsPrepareEachFileOnceAtMostSixOverviewsAtATime) {
    MiniDawSession s = MiniDawSession::blank("m");
    // Forty clips over four tracks share three paths, since i % 3 repeats them, so clipPaths must
    // give 3. The clip added afterwards has an empty path and must not count as a fourth.
    for (int i = 0; i < 40; ++i) {
        MiniDawClip c;
        c.filePath = "/media/file" + std::to_string(i % 3) + ".wav";
        s.tracks[std::size_t(i % 4)].clips.push_back(c);
    }
    s.tracks[0].clips.push_back(MiniDawClip{}); // no file
    EXPECT_EQ(layout::clipPaths(s).size(), 3u);
    // An empty list gives back null instead of an idle warm-up, so a caller has to check the
    // pointer before connecting to it.
    EXPECT_FALSE(OverviewWarmup::start(layout::clipPaths(MiniDawSession::blank("empty")), [](const std::string&) {
        return QFuture<WaveformPeaksPtr>();
    })) << "nothing to warm starts nothing";

    std::vector<std::string> many;
    for (int i = 0; i < 9; ++i) many.push_back("/media/" + std::to_string(i) + ".wav");
    std::vector<std::unique_ptr<QPromise<WaveformPeaksPtr>>> promises;
    // The callback hands out a started but unfinished promise for each file asked for, so the
    // number of promises shows how many files have been requested. Of the nine paths six are asked
    // for at once and three wait.
    OverviewWarmup* warmup = OverviewWarmup::start(many, [&](const std::string&) {
        promises.push_back(std::make_unique<QPromise<WaveformPeaksPtr>>());
        promises.back()->start();
        return promises.back()->future();
    });
    ASSERT_TRUE(warmup);
    bool finished = false;
    QObject::connect(warmup, &OverviewWarmup::finished, [&] { finished = true; });
    EXPECT_EQ(warmup->inFlight(), 6);
    // Finishing one file lets the next be requested, which adds to promises while the loop runs,
    // from 6 up to 9. The loop therefore goes by index and reads the size anew each time; an
    // iterator would not survive the growth.
    for (std::size_t done = 0; done < promises.size(); ++done) {
        promises[done]->finish();
        QCoreApplication::processEvents();
        // The test never deletes the warm-up, and it stops reading it once finished has been
        // signalled.
        if (!finished) {
            EXPECT_LE(warmup->inFlight(), 6);
        }
    }
    EXPECT_EQ(promises.size(), 9u);
    EXPECT_TRUE(finished);

    // The preview is handed the same files, and an empty list too.
    auto w = makeWindow();
    EXPECT_TRUE(preview->warmed.empty());
    MiniDawSession one = w->state().session();
    // Two of the three clips use the same file, so the preview is handed two paths and not three.
    one.tracks[0].clips = {clip("a", 0, 1), clip("a", 2, 1), clip("b", 4, 1)};
    w->state().setSession(one);
    w->warmPreviewMedia();
    EXPECT_EQ(preview->warmed.size(), 2u);
}

// Uses Ctrl with a letter, sent to a lane and not to the window, so the shortcuts must work
// wherever the focus lies among the rows.
TEST_F(EditorSheets, TheHiddenShortcutsRunTheirCommandsWhileTheEditorShows) {
    auto fake = std::make_unique<test::FakeMiniDawPreview>();
    MiniDawWindowParts parts = recordingParts();
    std::vector<std::string> ran;
    // Makes a hook that appends its own name. The name is copied into it, while the list is held
    // by reference and is declared before the window, so it outlives the hooks that write to it.
    const auto record = [&ran](std::string name) { return [&ran, name](MiniDawEditorState&) { ran.push_back(name); }; };
    parts.findCommand = record("find");
    parts.copySelectedClip = record("copy");
    parts.cutSelectedClip = record("cut");
    parts.pasteClipboardAtPlayhead = record("paste");
    parts.duplicateSelectedAtTrackEnd = record("duplicate");
    MiniDawWindow w(groups(), std::move(fake), parts);
    w.resize(1000, 700);
    w.show();
    QApplication::setActiveWindow(&w);
    // Window shortcuts fire only in the active window, so the keys are not sent before activation
    // has gone through.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // D is pressed twice to show that a shortcut keeps working after its first use; the list below
    // expects both, in the order pressed.
    for (Qt::Key key : {Qt::Key_F, Qt::Key_C, Qt::Key_X, Qt::Key_V, Qt::Key_D, Qt::Key_D})
        QTest::keyClick(w.timeline()->lanes()[0], key, Qt::ControlModifier);
    EXPECT_EQ(ran, (std::vector<std::string>{"find", "copy", "cut", "paste", "duplicate", "duplicate"}));
}

} // namespace
} // namespace qv::aewindowtest
