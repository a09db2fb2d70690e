// The Audio Patch window over a store on the dummy backend (the 2-channel default device and an
// 8-channel desk, animations on unless a test turns them off): one window for the run, the close that asks about an
// unapplied draft, the view's preparation when shown, and the top bar and health banner following the patch.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "PatchPaneRig.h"
#include "audio_setup/window/AudioPatchView.h"
#include "audio_setup/window/AudioPatchWindowController.h"
#include "audio_setup/window/PatchBottomBar.h"
#include "audio_setup/window/PatchHealthBanner.h"
#include "audio_setup/window/PatchTimingStrip.h"
#include "audio_setup/window/PatchTopBar.h"
#include "shell/theme/QVMotion.h"
#include "store/core/PlaybackServices.h"
#include "store/shell/Sheet.h"
#include "support/ShowOptionsEdit.h"
#include "support/ViewImages.h"

namespace qv::test {
namespace {

using Sheet = ShellState::Sheet;

// Ties one window controller to the store of the base fixture, in both directions: the store
// reaches the window through the desktop service, the window reaches the store through attach().
// The accessors below ask the controller again on every call, so a test can close and reopen the
// window and still get the current widgets.
struct PatchWindowTest : PatchPaneFixture {
    std::shared_ptr<AudioPatchWindowController> controller = std::make_shared<AudioPatchWindowController>();

    void SetUp() override {
        // The desktop service is replaced before the base set-up runs and the controller is
        // attached after it. This is the link by which patch().closeAudioPatch() in the tests ends
        // up closing the controller's window.
        rig.services.desktop = patchWindowDesktop(controller, PlaybackServices::plain().desktop);
        PatchPaneFixture::SetUp();
        controller->attach(groups());
    }
    void TearDown() override {
        // Detaching closes a window that a test left open, and settle() lets its queued deletion
        // run while the store is still there. Both must come before the base fixture is torn down.
        controller->attach(std::nullopt);
        settle();
        // The animation switch is global to the process, and one test leaves it off, so it is put
        // back for whichever test runs next.
        QVMotion::setAnimationsEnabled(true);
        PatchPaneFixture::TearDown();
    }

    AudioPatch& patch() { return store().patch(); }
    ShellState& shell() { return store().shell(); }
    // Dereferenced without a check, so view(), bar() and banner() need an open window. A reference
    // kept across a close dangles, because a closed window is deleted.
    AudioPatchView& view() { return *controller->view(); }
    PatchTopBar& bar() { return *view().topBar(); }
    PatchHealthBanner& banner() { return *view().healthBanner(); }
    /// A patch that fits the house device, applied: nothing to warn about.
    void applyFittingPatch() {
        // The spread changes the patch and the apply then makes it the applied one, so a test that
        // goes on from here starts with a clean draft.
        patch().autoSpreadPatch();
        patch().applyAudioIoConfig();
        settle();
    }
    /// An edit of the matrix: a draft unless live mode pushes it.
    void editPatch() { patch().togglePatchCell(AudioBusId::aux1, 5); }
    // The saved options as raw text, or an empty string when the key was never written. Comparing
    // it before and after a step therefore also shows a first save, not just a changed one.
    std::string storedOptions() const { return rig.settings->dataValue(ShowOptions::settingsKey).value_or(""); }
    QStringList menuTexts() {
        QStringList texts;
        // Separators become "---", so one list comparison checks the entries, their order and the
        // grouping together.
        for (QAction* a : bar().presetsMenu()->actions())
            texts << (a->isSeparator() ? QStringLiteral("---") : a->text());
        return texts;
    }
    /// The banner's row that shows `text`.
    QWidget* rowOf(const char* text) {
        // The label must show exactly this text; its parent widget is taken to be the row.
        for (QLabel* label : banner().findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8(text)) return label->parentWidget();
        // A missing row is recorded as a failure and the banner itself is returned, so that
        // callers can use the pointer without a check and the test runs on to its other
        // expectations.
        ADD_FAILURE() << "no row shows " << text;
        return &banner();
    }
    QAction* menuAction(const QString& text) {
        // The first match wins, which matters once two presets share a name. Without a match the
        // result is null, and the callers trigger it unchecked, so the text has to be in the menu.
        for (QAction* a : bar().presetsMenu()->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
};

TEST_F(PatchWindowTest, TwoOpensMakeOneWindowAndTheSecondOnlyBringsItToTheFront) {
    EXPECT_FALSE(shell().isShown(Sheet::showAudioPatch));
    controller->open();
    QWidget* window = controller->window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Quorvales · Audio Patch"));
    EXPECT_EQ(window->minimumSize(), QSize(1000, 660)) << "the view's floor, above the window's and its content's";
    EXPECT_TRUE(shell().isShown(Sheet::showAudioPatch));
    EXPECT_EQ(shell().statusMessage(), "Audio Patch open");

    // Brought to the front, the window and its view stay as they are: nothing is prepared or read again.
    ShowOptions options = store().document().showOptions();
    // 96 is a size that the view's preparation would snap to 64. Still reading 96 after the second
    // open therefore proves that the preparation did not run again.
    options.io.bufferSamples = 96;
    test::seedShowOptions(store().document(), options);
    // A foreign status line makes the second open's own message visible: "Audio Patch" for
    // bringing the window forward, against "Audio Patch open" for building it.
    shell().setStatusMessage("Elsewhere");
    controller->open();
    EXPECT_EQ(controller->window(), window);
    EXPECT_EQ(shell().statusMessage(), "Audio Patch");
    EXPECT_EQ(store().document().showOptions().io.bufferSamples, 96);
    EXPECT_TRUE(shell().isShown(Sheet::showAudioPatch));
    // The controller knows just one window, so a stray second one would not show there. Counting
    // the visible top-level widgets by title would find it.
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += w->isVisible() && w->windowTitle().contains("Audio Patch");
    EXPECT_EQ(windows, 1);
}

TEST_F(PatchWindowTest, OpeningDismissesTheSettingsHubAndNeedsAStore) {
    shell().openSettings(SettingsPane::general);
    ASSERT_TRUE(shell().isShown(Sheet::showSetup));
    controller->open();
    EXPECT_FALSE(shell().isShown(Sheet::showSetup));
    EXPECT_TRUE(controller->isOpen());

    // Without a store the window goes and nothing opens.
    controller->attach(std::nullopt);
    // Checked straight after the detach with no settle() in between: both the controller and the
    // shell's flag must change within the call itself.
    EXPECT_FALSE(controller->isOpen());
    EXPECT_FALSE(shell().isShown(Sheet::showAudioPatch));
    controller->open();
    EXPECT_FALSE(controller->isOpen());
}

// The window's own close with a draft in draft mode asks; each answer does what it says and only Cancel
// keeps the window.
TEST_F(PatchWindowTest, ClosingTheWindowOverADraftAsksAndOnlyCancelKeepsItOpen) {
    // Closing and the state of the draft are separate outcomes. "Close Without Applying" closes
    // and leaves the draft dirty, "Discard" closes and drops it, and "Cancel" leaves both the
    // window and the draft alone.
    struct Case {
        const char* answer;
        bool closes;
        bool dirtyAfter;
    } cases[] = {
        {"Cancel", false, true},
        {"Apply & Close", true, false},
        {"Close Without Applying", true, true},
        {"Discard", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // After the Cancel round the window is still there, so this call then just brings it
        // forward; in the other rounds it builds a new one.
        controller->open();
        // A QPointer turns null when its widget is deleted, which is how the round later proves
        // that the closed window is gone and not merely hidden.
        QPointer<QWidget> window = controller->window();
        // The edit toggles a matrix cell, so a draft left by the round before would be toggled
        // back instead of made. Discarding first gives each answer the same starting point.
        patch().discardIoPatchDraft();
        editPatch();
        ASSERT_TRUE(patch().ioPatchDirty());
        // The prompter keeps adding to its list of alerts, so it is emptied here to let the count
        // below stand for this close alone.
        rig.prompter->alertsAsked.clear();
        rig.prompter->alertAnswers = {c.answer};

        window->close();
        // Queued work runs here, including the deletion of a closed window that the QPointer check
        // further down relies on.
        settle();
        ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
        EXPECT_EQ(rig.prompter->alertsAsked[0].title, "Unapplied audio patch changes");
        EXPECT_EQ(controller->isOpen(), !c.closes);
        EXPECT_EQ(shell().isShown(Sheet::showAudioPatch), !c.closes);
        EXPECT_EQ(patch().ioPatchDirty(), c.dirtyAfter);
        if (!c.closes) {
            EXPECT_EQ(controller->window(), window.data());
            EXPECT_TRUE(window->isVisible());
            // The reopening below is for rounds that closed. Here the window stays up with its
            // dirty draft, and the next round starts by discarding that.
            continue;
        }
        EXPECT_TRUE(window.isNull()) << "a closed window is not kept";
        // The next open builds a new window.
        controller->open();
        EXPECT_TRUE(controller->window());
        EXPECT_EQ(shell().statusMessage(), "Audio Patch open");
        // This way of closing asks no question, so the round whose draft is still dirty also ends
        // without needing another scripted answer.
        patch().closeAudioPatch();
        settle();
    }
}

TEST_F(PatchWindowTest, ClosingWithNothingToApplyOrInLiveModeClosesAtOnce) {
    struct Case {
        // The live edit is the case that matters: the patch is dirty at the moment of closing, yet
        // no question may come, because live mode is about to push the edit anyway.
        const char* what;
        bool live;
        bool edit;
    } cases[] = {{"clean draft", false, false}, {"live edit", true, true}, {"clean live", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every round begins without a draft, whatever the one before left, and then sets its own
        // mode.
        patch().discardIoPatchDraft();
        patch().switchIoPatchLiveMode(c.live);
        controller->open();
        if (c.edit) editPatch(); // not yet pushed: the apply runs after this event
        EXPECT_EQ(patch().ioPatchDirty(), c.edit);
        // No settle() may come between the edit and the close. It would let the waiting apply run
        // and clear the dirty flag, and the live edit would turn into the clean live case.
        rig.prompter->alertsAsked.clear();
        controller->window()->close();
        EXPECT_TRUE(rig.prompter->alertsAsked.empty());
        EXPECT_FALSE(controller->isOpen());
        EXPECT_FALSE(shell().isShown(Sheet::showAudioPatch));
        // Lets the pending apply and the window's deletion finish before the next round changes
        // the mode and opens again.
        settle();
    }
}

// The view's Close button asks the store, which closes the window itself (through the desktop service).
TEST_F(PatchWindowTest, TheCloseButtonGoesThroughTheStore) {
    controller->open();
    editPatch();
    rig.prompter->alertAnswers = {"Cancel"};
    QTest::mouseClick(bar().closeButton(), Qt::LeftButton);
    // The list is not cleared in this test, so the counts add up: one alert after the first click,
    // two after the second.
    EXPECT_EQ(rig.prompter->alertsAsked.size(), 1u);
    EXPECT_TRUE(controller->isOpen());
    EXPECT_TRUE(shell().isShown(Sheet::showAudioPatch));

    QPointer<QWidget> window = controller->window();
    rig.prompter->alertAnswers = {"Close Without Applying"};
    QTest::mouseClick(bar().closeButton(), Qt::LeftButton);
    EXPECT_EQ(rig.prompter->alertsAsked.size(), 2u);
    // The window counts as closed as soon as the click returns. That it is deleted is checked only
    // after settle(), since the click was handled by a button inside that same window.
    EXPECT_FALSE(controller->isOpen());
    EXPECT_FALSE(shell().isShown(Sheet::showAudioPatch));
    EXPECT_TRUE(patch().ioPatchDirty()) << "the draft is kept";
    settle();
    EXPECT_TRUE(window.isNull());

    controller->open();
    ASSERT_TRUE(controller->isOpen());
    EXPECT_EQ(shell().statusMessage(), "Audio Patch open");
    // The store's own close asks nothing.
    patch().closeAudioPatch();
    EXPECT_FALSE(controller->isOpen());
    EXPECT_FALSE(shell().isShown(Sheet::showAudioPatch));
}

// Shown, the view fills in what the regions need without marking, applying or saving anything.
TEST_F(PatchWindowTest, ShowingTheViewSnapsTheBufferAndPicksAHouseDeviceQuietly) {
    // A copy of the list, which has to outlive the loop: first, last and the table's pointers all
    // point into it.
    const auto outs = store().live().detailedOutputDevices();
    const AudioDeviceInfo& first = outs.front();
    const AudioDeviceInfo& last = outs.back();
    // With a single device the cases could not tell a saved choice that was kept from the fallback
    // to the first listed one.
    ASSERT_NE(first.id, last.id);
    struct Case {
        // The expected sizes are the nearest powers of two from 32 to 2048, a tie going down. 100
        // is 28 from 128 and 36 from 64, so 128; 96 lies halfway between 64 and 128, so 64; 48
        // likewise gives 32. 0 and 3000 land on the two ends.
        std::int64_t buffer, shown;
        const AudioDeviceInfo* saved; // none: the first listed is taken
    } cases[] = {
        {96, 64, nullptr},   {100, 128, &last}, {48, 32, nullptr},
        {3000, 2048, &last}, {0, 32, nullptr},  {256, 256, &last},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buffer);
        ShowOptions options = store().document().showOptions();
        options.io.bufferSamples = c.buffer;
        // Id and UID are set or cleared together, so no round starts with half a saved device.
        options.io.primaryOutputDeviceId = c.saved ? std::optional(c.saved->id) : std::nullopt;
        options.io.primaryOutputDeviceUID = c.saved ? std::optional(c.saved->uid) : std::nullopt;
        // Emptied so that the eight maps and eight buses found after opening can only have been
        // filled in by the view.
        options.io.busMaps.clear();
        options.buses.clear();
        test::seedShowOptions(store().document(), options);
        // The three states are taken after the seeding and before the opening, so any difference
        // below is the view's doing and not the test's.
        const std::string stored = storedOptions();
        const bool showDirty = store().document().isDirty();
        const bool patchDirty = patch().ioPatchDirty();

        controller->open();
        const auto& io = store().document().showOptions().io;
        EXPECT_EQ(io.bufferSamples, c.shown);
        EXPECT_EQ(io.primaryOutputDeviceId, (c.saved ? c.saved : &first)->id);
        EXPECT_EQ(io.primaryOutputDeviceUID, (c.saved ? c.saved : &first)->uid);
        EXPECT_EQ(io.busMaps.size(), 8u);
        EXPECT_EQ(store().document().showOptions().buses.size(), 8u);
        EXPECT_EQ(storedOptions(), stored) << "nothing is saved";
        EXPECT_EQ(store().document().isDirty(), showDirty);
        EXPECT_EQ(patch().ioPatchDirty(), patchDirty);
        // The window has to close between rounds, because opening one that is already up does not
        // prepare the view again.
        patch().closeAudioPatch();
        settle();
    }
}

TEST_F(PatchWindowTest, ACleanPatchWithoutWarningsHasNoBannerAndTheRuleFollowsTheTopBar) {
    for (bool live : {false, true}) {
        SCOPED_TRACE(live);
        controller->open();
        applyFittingPatch();
        // The fitting patch is applied before the mode changes, so both modes are entered with
        // nothing waiting.
        patch().switchIoPatchLiveMode(live);
        QWidget* window = controller->window();
        window->resize(AudioPatchWindowController::kSize);
        settle();
        // The message calls front() on the warnings. That is valid because the text is built just
        // when the assertion fails, and then the list is not empty.
        ASSERT_TRUE(patch().ioHealthWarnings().empty()) << patch().ioHealthWarnings().front();
        ASSERT_FALSE(patch().ioPatchDirty());
        EXPECT_FALSE(banner().isVisible());
        const QWidget* timing = view().findChild<PatchTimingStrip*>();
        ASSERT_TRUE(timing);
        // The sum works out only if the hidden banner takes up no height at all between the top
        // bar and the strip.
        EXPECT_EQ(timing->y(), bar().height() + 1) << "top bar, one rule, then the timing strip";
        qv::test::savePng(*window, live ? "audio-patch-window-clean-live" : "audio-patch-window-clean");

        // At the smallest window every region is on screen; the top bar still fits.
        window->resize(0, 0);
        settle();
        EXPECT_EQ(view().size(), AudioPatchView::kMinimumSize);
        // QRect::bottom() is the last row inside the rectangle, so a bar that touches the lower
        // edge ends at the height minus one.
        EXPECT_EQ(view().findChild<PatchBottomBar*>()->geometry().bottom(), view().height() - 1);
        EXPECT_LE(bar().closeButton()->geometry().right(), bar().width());
        // Even at this width the subtitle must end before the live switch begins, so the two do
        // not overlap.
        EXPECT_LT(bar().subtitle()->geometry().right(), bar().liveToggle()->x());
        qv::test::savePng(*window, live ? "audio-patch-window-smallest-live" : "audio-patch-window-smallest");
        patch().closeAudioPatch();
        settle();
    }
}

TEST_F(PatchWindowTest, TheBannerSaysWhatWaitsAndListsTheWarnings) {
    controller->open();
    applyFittingPatch();
    QWidget* window = controller->window();
    window->resize(AudioPatchWindowController::kSize);

    // Live mode, clean, one warning: the live row, then the warning.
    patch().switchIoPatchLiveMode(true);
    test::editShowOptions(store().document(), [](ShowOptions& o) { o.io.bufferSamples = 32; });
    // The options were changed directly and not through the patch, so the patch stays clean, and
    // the warnings are worked out again by this explicit call.
    patch().refreshIoHealthWarnings();
    settle();
    ASSERT_FALSE(patch().ioPatchDirty());
    EXPECT_TRUE(banner().isVisible());
    EXPECT_TRUE(banner().liveRow()->isVisible());
    EXPECT_FALSE(banner().unappliedRow()->isVisible());
    // The whole list is compared, which also shows that the live row is not counted among the
    // warnings.
    EXPECT_EQ(banner().warningTexts(),
              std::vector<std::string>{"Buffer 32 is low-latency \u2014 watch for dropouts under load"});
    EXPECT_LT(banner().liveRow()->y(), rowOf("Buffer 32 is low-latency \u2014 watch for dropouts under load")->y());
    qv::test::savePng(*window, "audio-patch-window-live-warning");

    // Without the warning the banner goes, live row and all.
    test::editShowOptions(store().document(), [](ShowOptions& o) { o.io.bufferSamples = 256; });
    // Live mode is still on at this point, so the live row alone is not enough to keep the banner
    // up.
    patch().refreshIoHealthWarnings();
    settle();
    EXPECT_FALSE(banner().isVisible());

    // A draft: the unapplied row with Apply now, and the store's own line about it.
    patch().switchIoPatchLiveMode(false);
    editPatch();
    settle();
    EXPECT_TRUE(banner().isVisible());
    EXPECT_TRUE(banner().unappliedRow()->isVisible());
    EXPECT_FALSE(banner().liveRow()->isVisible());
    // Just the last warning is compared: the draft's line comes at the end, after whatever else
    // the edited patch gives rise to.
    EXPECT_EQ(banner().warningTexts().back(),
              "Draft not applied \u2014 house audio still uses last Apply until you press Apply");
    qv::test::savePng(*window, "audio-patch-window-draft");
}

// Apply (top bar) and Apply now (banner) push the draft; the title marks a waiting draft. Each is pressed
// twice, with animations on as the program runs and off.
TEST_F(PatchWindowTest, EitherApplyPushesTheDraftAndTheTitleMarksIt) {
    controller->open();
    for (bool animations : {true, false}) {
        QVMotion::setAnimationsEnabled(animations);
        for (int press = 0; press < 4; ++press) {
            SCOPED_TRACE(testing::Message() << "animations " << animations << " press " << press);
            // Even presses use the top bar and odd ones the banner, so four presses give each
            // button two turns under each animation setting.
            QPushButton* button = press % 2 ? banner().applyNowButton() : bar().applyButton();
            // An apply uses up the draft, so each press needs a new edit. The same cell goes on
            // and off in turn, and each time it differs from what was last applied.
            editPatch();
            settle();
            EXPECT_EQ(bar().applyButton()->text(), QString::fromUtf8("Apply ●"));
            // The banner's button appears with the draft, so it must be on screen before it can be
            // clicked; a failure here points at the showing and not at the apply.
            ASSERT_TRUE(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            settle();
            EXPECT_FALSE(patch().ioPatchDirty());
            EXPECT_EQ(bar().applyButton()->text(), "Apply");
            EXPECT_FALSE(banner().unappliedRow()->isVisible());
        }
    }
    // With nothing waiting, Apply applies again.
    QTest::mouseClick(bar().applyButton(), Qt::LeftButton);
    // rfind() with position 0 asks whether the text starts with the prefix; the rest of the
    // message is left open.
    EXPECT_EQ(shell().statusMessage().rfind("I/O applied", 0), 0u) << shell().statusMessage();
}

TEST_F(PatchWindowTest, TheLiveSwitchHidesApplyAndChangesTheSubtitle) {
    controller->open();
    QCheckBox* live = bar().liveToggle();
    // Read before the first click, while the patch is in draft mode, so that each return from live
    // mode can be compared with it.
    const QString draftText = bar().subtitle()->text();
    for (int round = 0; round < 2; ++round) {
        // The click aims near the left edge, at the box itself. By default it would go to the
        // widget's centre, and a QCheckBox wider than its content ignores clicks outside the box
        // and its text.
        QTest::mouseClick(live, Qt::LeftButton, {}, QPoint(6, live->height() / 2));
        EXPECT_TRUE(patch().ioPatchLiveMode());
        EXPECT_EQ(rig.settings->boolValue("qv.ui.ioPatchLiveMode"), true);
        EXPECT_EQ(shell().statusMessage(), "Live I/O on");
        EXPECT_FALSE(bar().applyButton()->isVisible());
        EXPECT_EQ(
            bar().subtitle()->text(),
            QString::fromUtf8("Pick the interface → set rate & buffer → route buses. Live mode pushes every edit."));

        QTest::mouseClick(live, Qt::LeftButton, {}, QPoint(6, live->height() / 2));
        EXPECT_FALSE(patch().ioPatchLiveMode());
        EXPECT_EQ(shell().statusMessage(), "Live I/O off \u2014 press Apply to push");
        EXPECT_TRUE(bar().applyButton()->isVisible());
        EXPECT_EQ(bar().subtitle()->text(), draftText);
    }
    // Switched elsewhere, the box follows without calling back.
    patch().switchIoPatchLiveMode(true);
    // The switch writes a status line of its own, so the marker is set after it. If it survives
    // settle(), the box was updated without writing anything back through the store.
    shell().setStatusMessage("Elsewhere");
    settle();
    EXPECT_TRUE(live->isChecked());
    EXPECT_EQ(shell().statusMessage(), "Elsewhere");
}

TEST_F(PatchWindowTest, ThePresetsMenuSavesUnderFixedNamesAndLoadsEachSavedPreset) {
    controller->open();
    const QStringList saves{QString::fromUtf8("Save “Arena”"), QString::fromUtf8("Save “Rehearsal”"),
                            QString::fromUtf8("Save “Press”")};
    // With no preset saved there is neither a load entry nor a separator, just the three fixed
    // names.
    EXPECT_EQ(menuTexts(), saves);

    // A copy, not a reference: it is the patch as it was before any saving, and the loaded preset
    // is compared with it at the end.
    const auto io = store().document().showOptions().io;
    menuAction(saves[0])->trigger();
    settle();
    EXPECT_EQ(menuTexts(), (saves + QStringList{"---", "Load Arena"}));
    EXPECT_EQ(shell().statusMessage(), "Patch preset \u00b7 Arena");
    EXPECT_EQ(store().document().showOptions().io, io) << "saving changes nothing of the patch";
    EXPECT_FALSE(patch().ioPatchDirty());

    menuAction(saves[0])->trigger();
    menuAction(saves[2])->trigger();
    settle();
    // Saving under a name that exists adds another entry instead of replacing the old one, and the
    // entries stand in the order of saving.
    EXPECT_EQ(menuTexts(), (saves + QStringList{"---", "Load Arena", "Load Arena", "Load Press"}));
    // The menu is never popped up here, so it has to be given its size before it can be drawn into
    // an image.
    bar().presetsMenu()->adjustSize();
    qv::test::savePng(*bar().presetsMenu(), "audio-patch-presets-menu");

    // Loading applies in draft mode too.
    editPatch();
    // The preset was saved before the edit, so loading it takes the toggled channel off aux 1
    // again and leaves no draft behind.
    menuAction("Load Press")->trigger();
    EXPECT_EQ(shell().statusMessage(), "Loaded patch \u00b7 Press");
    settle();
    EXPECT_FALSE(patch().ioPatchDirty());
    EXPECT_EQ(store().document().showOptions().io.mapFor(AudioBusId::aux1).outputChannels,
              io.mapFor(AudioBusId::aux1).outputChannels);
}

TEST_F(PatchWindowTest, RefreshAndResetSayWhatTheyDid) {
    controller->open();
    for (int press = 0; press < 2; ++press) {
        // Reset before each press, so that the second refresh also has to write its message and
        // cannot pass on the first one's.
        shell().setStatusMessage("Elsewhere");
        QTest::mouseClick(bar().refreshButton(), Qt::LeftButton);
        EXPECT_EQ(shell().statusMessage(), "Devices refreshed");
    }
    // The draft gives the reset something to override; without it the check for a clean patch
    // would hold from the start.
    editPatch();
    QTest::mouseClick(bar().resetButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(shell().statusMessage(), "I/O reset to defaults");
    EXPECT_FALSE(patch().ioPatchDirty()) << "the factory patch is applied in draft mode too";
    EXPECT_EQ(store().document().showOptions().io.bufferSamples, 256);
}

} // namespace
} // namespace qv::test
