// Importing a QLab workspace as a new show, with a stand-in importer: the leave question and the safety
// copies come first, the importer runs off the main thread while the main loop goes on, and the show is
// replaced (or the failure said) once its outcome is back. A failed import leaves the show, the playback
// and the previous session as they were.
#include <gtest/gtest.h>

#include <thread>

#include "FilesRig.h"
#include "model/UIPrefs.h"
#include "store/document/ShowDocument.h"
#include "store/files/QLabImport.h"
#include "store/files/ShowFiles.h"
#include "store/files/WorkspaceImport.h"
#include "store/persistence/ProjectDraft.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/FakeQLabImporter.h"
#include "support/HeldDraftWriter.h"

using namespace qv;
using namespace qv::filestest;

namespace {

using QLabImporter::Failure;
using QLabImporter::ImportError;
using QLabImporter::Outcome;
using QLabImporter::Result;
using test::FakeImporter;

/// A workspace's show: two stacks (the first with two steps), one board.
Result importedResult() {
    // The names in cueListNames match the two stacks. The success cases below expect these counts
    // in the status line as "3 audio · 1 MIDI · 0 video · 0 light · 2 list(s)", with zero for the
    // kinds not set here.
    Result r;
    r.show = ShowSet::empty("Gala Night");
    Quorvale first, second;
    first.name = "Main Cue List";
    first.steps.resize(2);
    second.name = "Walk-ins";
    r.show.stacks = std::vector<Quorvale>{first, second};
    r.audioCueCount = 3;
    r.midiCueCount = 1;
    r.cueListNames = {"Main Cue List", "Walk-ins"};
    return r;
}

/// A started store with that importer, its show clean and named "Current", and an earlier session named
/// "Earlier" stashed as the previous one.
struct ImportRig {
    // The importer is put on the rig before start(), because start() brings up the store that will
    // use it. After that the order is fixed: "Earlier" has to be in the written draft before it
    // can be stashed as the previous session, and "Current" then takes its place as the draft.
    explicit ImportRig(const FakeImporter& importer) {
        rig.qlabImporter = importer.function();
        rig.start();
        rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
        keepAs("Earlier");
        rig.store->files().flushDraftNow();
        // flushDraftNow() hands the draft to the writer, so the stash has to wait until that write
        // is done. Otherwise it could pick up an older draft, or none.
        rig.waitForWrites();
        // A non-fatal EXPECT, since the ASSERT macros return from the function they stand in and
        // can't be used in a constructor.
        EXPECT_TRUE(ProjectDraft::stashCurrentAsPrevious());
        keepAs("Current");
        rig.store->files().flushDraftNow();
        rig.waitForWrites();
    }
    AppStore& store() { return *rig.store; }
    // The dirty mark is cleared after the edit, so the show ends up clean whatever the edit did to
    // the mark. An import over a clean show doesn't ask the leave question, and the tests that
    // count alerts rely on that.
    void keepAs(const std::string& name) {
        store().document().editShow([&](ShowSet& s) { s.name = name; });
        store().document().setIsDirty(false);
    }
    // Waits for the writer first, because the stash made by an import is one of its queued writes.
    // While the writer is held this call would not come back, so release it before asking. An
    // empty string means there is no previous session.
    std::string previousSession() {
        rig.waitForWrites();
        return ProjectDraft::previousSessionName().value_or("");
    }
    fs::path workspace() const { return rig.folder / "Gala.qlab5"; }

    test::StoreRig rig;
};

} // namespace

TEST(StoreQLabImport, ThePanelTakesOneFileOrFolderOfAnyKindAndACancelledPanelImportsNothing) {
    FakeImporter importer;
    ImportRig r(importer);
    // An answer of nullopt is the user cancelling the panel. The panel is still recorded, so its
    // title, button and filters can be checked below.
    r.rig.prompter->openAnswers = {std::nullopt};
    r.store().files().qlab().presentImportQLabPanel();
    ASSERT_EQ(r.rig.prompter->panelsShown.size(), 1u);
    const auto& panel = r.rig.prompter->panelsShown[0];
    EXPECT_EQ(panel.title, "Import a QLab workspace (.qlab5 / .qlab4) or project folder with audio/");
    EXPECT_EQ(panel.prompt, "Import");
    EXPECT_TRUE(panel.allowFolders);
    EXPECT_FALSE(panel.foldersOnly);
    EXPECT_TRUE(panel.extensions.empty()) << "a workspace file without its extension is offered too";
    EXPECT_FALSE(r.store().files().qlab().qlabImportRunning());
    EXPECT_EQ(importer.calls(), 0u);

    const fs::path bare = r.rig.folder / "workspace-without-extension";
    r.rig.prompter->openAnswers = {bare};
    r.store().files().qlab().presentImportQLabPanel();
    // The importer works on another thread, so its call count and recorded path are read after
    // this wait and not straight after the panel returns.
    r.store().files().qlab().waitForQLabImport();
    ASSERT_EQ(importer.calls(), 1u);
    EXPECT_EQ(importer.state->picked[0], bare);
    EXPECT_NE(importer.state->thread, std::this_thread::get_id()) << "the importer runs off the main thread";
}

TEST(StoreQLabImport, DecliningTheLeaveQuestionImportsNothingAndWritesNoSnapshot) {
    FakeImporter importer;
    ImportRig r(importer);
    // The rename leaves the show dirty, which is what brings up the leave question. Without it the
    // import would start with no chance to decline.
    rename(r.store(), "Busy");
    r.rig.prompter->alertAnswers = {"Cancel"};
    r.store().files().qlab().importQLabShow(r.workspace());
    r.store().files().qlab().waitForQLabImport();

    ASSERT_EQ(r.rig.prompter->alertsAsked.size(), 1u);
    EXPECT_EQ(r.rig.prompter->alertsAsked[0].title, "Save changes before importing a QLab show?");
    EXPECT_EQ(importer.calls(), 0u);
    EXPECT_FALSE(r.store().files().qlab().qlabImportRunning());
    EXPECT_EQ(r.store().document().show().name, "Busy");
    EXPECT_TRUE(r.store().document().isDirty());
    EXPECT_EQ(r.previousSession(), "Earlier");
    // The question comes before the safety copies, so declining leaves no snapshot behind and, as
    // checked above, doesn't push "Earlier" out of the previous session.
    EXPECT_TRUE(snapshots(r.rig, "pre-qlab-import").empty());
}

TEST(StoreQLabImport, AFailedImportSaysWhyAndLeavesShowPlaybackAndPreviousSessionAsTheyWere) {
    struct Case {
        const char* what;
        std::function<void(FakeImporter&)> arrange;
        std::string description;
    };
    // The first three cases carry an ImportError and expect the sentence belonging to it. The
    // fourth has no error code, just its own sentence, which has to reach the user unchanged. The
    // last one throws instead of returning, and is reported with the same words as an unreadable
    // file.
    const std::vector<Case> cases = {
        {"unreadable", [](FakeImporter& i) { i.state->outcome = Failure::of(ImportError::unreadable); },
         "Could not read that file."},
        {"not a workspace", [](FakeImporter& i) { i.state->outcome = Failure::of(ImportError::notQLab); },
         "Not a QLab workspace (.qlab / .qlab4 / .qlab5) or project folder."},
        {"no cues", [](FakeImporter& i) { i.state->outcome = Failure::of(ImportError::noCues); },
         "No importable cues (audio / MIDI / video / light) found in that workspace."},
        {"a file system error with its own sentence",
         [](FakeImporter& i) { i.state->outcome = Failure{std::nullopt, "The disk is full."}; }, "The disk is full."},
        {"the importer throws", [](FakeImporter& i) { i.state->throws = true; }, "Could not read that file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeImporter importer;
        c.arrange(importer);
        ImportRig r(importer);
        auto& store = r.store();
        // Holding the shared pointer lets the check below compare identity: an equal copy put in
        // place of the show would fail it, even with the same contents.
        const auto show = store.document().sharedShow();
        const auto url = store.document().setURL();
        const auto stackId = store.stacks().activeStackId();
        // Set to running so that a stop would be noticed. With no voice sounding this raises no
        // question about playback, which is why the single alert counted below is the failure
        // message.
        store.stacks().setStackRunning(true);

        store.files().qlab().importQLabShow(r.workspace());
        store.files().qlab().waitForQLabImport();

        EXPECT_EQ(store.shell().statusMessage(), "QLab import failed: " + c.description);
        ASSERT_EQ(r.rig.prompter->alertsAsked.size(), 1u);
        const auto& alert = r.rig.prompter->alertsAsked[0];
        EXPECT_EQ(alert.title, "Could not import QLab show");
        EXPECT_EQ(alert.message, c.description);
        EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(alert.style, StoreAlert::Style::warning);

        EXPECT_EQ(store.document().sharedShow(), show) << "the show is the same object";
        EXPECT_EQ(store.document().setURL(), url);
        EXPECT_FALSE(store.document().isDirty());
        EXPECT_EQ(store.stacks().activeStackId(), stackId);
        EXPECT_TRUE(store.stacks().stackRunning()) << "the stacks were not stopped";
        r.rig.waitForWrites();
        // The snapshot and the stash part ways here: the snapshot remains after a failure, while
        // the previous session changes only when the show is really replaced.
        EXPECT_EQ(snapshots(r.rig, "pre-qlab-import").size(), 1u) << "written before the import was tried";
        EXPECT_EQ(r.previousSession(), "Earlier") << "the real previous session stays";
        EXPECT_FALSE(store.files().qlab().qlabImportRunning());
    }
}

// The draft flush, the "pre-qlab-import" snapshot and the stash of a large show take the writer seconds:
// the import goes through on the main thread while they wait their turn, and they keep the show it replaced.
TEST(StoreQLabImport, TheSafetyCopiesBeforeAnImportAreWrittenByTheWriterNotTheMainThread) {
    FakeImporter importer;
    importer.state->outcome = importedResult();
    ImportRig r(importer);
    auto& store = r.store();
    // The new name marks the state that the copies must hold. It was never flushed by the rig, so
    // finding it in the snapshot and in the previous session proves they come from the show as it
    // was when the import began.
    store.document().editShow([](ShowSet& s) { s.name = "Current, changed"; });
    // Taken after the rig has done its own writes and before the import, so that what the import
    // queues is what gets held up.
    test::HeldDraftWriter held(store.files().draftWriter(), true);

    store.files().qlab().importQLabShow(r.workspace());
    store.files().qlab().waitForQLabImport();
    EXPECT_EQ(store.document().show().name, "Gala Night") << "the import went through while the writer was held";
    EXPECT_TRUE(snapshots(r.rig, "pre-qlab-import").empty()) << "written on the main thread";

    held.release();
    // Has to follow the release, since waiting for writes while the writer is held would never
    // end.
    r.rig.waitForWrites();
    EXPECT_NE(*held.ran, std::this_thread::get_id());
    const auto written = snapshots(r.rig, "pre-qlab-import");
    ASSERT_EQ(written.size(), 1u);
    // By the time this file is written the store already shows "Gala Night". The old name in it
    // means the writer was given the replaced show itself and did not read the store's current
    // one.
    EXPECT_EQ(ProjectDraft::readBundleFile(written.front())->show.name, "Current, changed");
    EXPECT_EQ(r.previousSession(), "Current, changed");
}

TEST(StoreQLabImport, AShowLetGoAtTheLeaveQuestionIsStillUnsavedWhenTheImportFails) {
    FakeImporter importer;
    ImportRig r(importer);
    rename(r.store(), "Busy");
    // The answer is the button's label, spelled with the typographic apostrophe. Choosing it lets
    // the import go on but doesn't mark the show clean. That matters here, because the importer
    // fails and "Busy" remains the open show.
    r.rig.prompter->alertAnswers = {"Don’t Save"};
    r.store().files().qlab().importQLabShow(r.workspace());
    r.store().files().qlab().waitForQLabImport();
    EXPECT_EQ(r.store().document().show().name, "Busy");
    EXPECT_TRUE(r.store().document().isDirty()) << "quitting must still ask to save it";
    EXPECT_TRUE(r.store().document().canUndo());
}

TEST(StoreQLabImport, ASuccessfulImportReplacesTheShowAsANewUnsavedOne) {
    struct Case {
        const char* what;
        std::vector<std::string> missingFiles;
        // Pads left without media, counted apart from missingFiles. The third case has one such
        // pad and no missing file: the media view opens, yet the status has no "missing file(s)"
        // part.
        std::vector<Uuid> missingPads;
        std::string status;
        bool mediaViewOpens;
        // The default lets the first three cases leave this out. The status names at most three
        // cues and counts the rest: with "Passwd", "Intro", "Bed" and "Outro" it gives the first
        // three and then "and 1 more".
        std::vector<std::string> outsideCues = {};
    };
    const std::vector<Case> cases = {
        {"all media found", {}, {}, "QLab · 3 audio · 1 MIDI · 0 video · 0 light · 2 list(s) · Save As…", false},
        {"two files missing",
         {"/gone/intro.wav", "/gone/outro.wav"},
         {Uuid::random(), Uuid::random()},
         "QLab · 2 missing file(s) · 3 audio · 1 MIDI · 0 video · 0 light · 2 list(s) · Save As…",
         true},
        {"pads without media but no missing file",
         {},
         {Uuid::random()},
         "QLab · 3 audio · 1 MIDI · 0 video · 0 light · 2 list(s) · Save As…",
         true},
        {"files from outside the workspace's folder",
         {"../../../etc/passwd"},
         {Uuid::random()},
         "QLab · 1 missing file(s) · files from outside the workspace folder: “Passwd”, “Intro”, “Bed” and 1 more · "
         "3 audio · 1 MIDI · 0 video · 0 light · 2 list(s) · Save As…",
         true,
         {"Passwd", "Intro", "Bed", "Outro"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeImporter importer;
        Result result = importedResult();
        result.missingFiles = c.missingFiles;
        result.missingButtonIds = c.missingPads;
        result.outsideCues = c.outsideCues;
        importer.state->outcome = result;
        ImportRig r(importer);
        auto& store = r.store();
        // The name stays the same, but the rename still makes the show dirty and gives it an undo
        // step. The leave question is therefore asked, and the undo checks after the import have
        // something to lose.
        rename(store, "Current");
        ASSERT_TRUE(store.document().canUndo());
        // The save question first, then the one about the bed that plays.
        r.rig.prompter->alertAnswers = {"Don’t Save", "Stop and Import"};
        playBed(r.rig);
        // Any value but 0 would do: it makes the reset to the top of the new show visible.
        store.stacks().setStackPlayhead(3);

        store.files().qlab().importQLabShow(r.workspace());
        store.files().qlab().waitForQLabImport();

        EXPECT_TRUE(store.engine().voices().empty()) << "playback stopped";
        EXPECT_FALSE(store.stacks().stackRunning());
        EXPECT_EQ(store.document().show().name, "Gala Night");
        // No location, no time of saving and a dirty mark together make the import a show that has
        // never been saved. Keeping the old location would let the next save write over the
        // replaced show's file.
        EXPECT_FALSE(store.document().setURL().has_value());
        EXPECT_FALSE(store.document().lastSavedAt().has_value());
        EXPECT_TRUE(store.document().isDirty()) << "the next save goes through Save As";
        EXPECT_FALSE(store.document().canUndo());
        EXPECT_FALSE(store.document().canRedo());
        const auto& stacks = *store.document().show().stacks;
        // The first of the two imported stacks becomes the active one and its first step is
        // selected. The ids are read from the show in the store, so they must refer to what is
        // there now and not to the replaced stacks.
        EXPECT_EQ(store.stacks().activeStackId(), stacks[0].id);
        EXPECT_EQ(store.stacks().selectedStackStepId(), stacks[0].steps[0].id);
        EXPECT_EQ(store.stacks().stackPlayhead(), 0);
        EXPECT_EQ(store.shell().statusMessage(), c.status);
        EXPECT_EQ(store.shell().isShown(ShellState::Sheet::showMissingMedia), c.mediaViewOpens);
        // The snapshot and the stash are written in the background, so both checks below need the
        // writer to have finished.
        r.rig.waitForWrites();
        EXPECT_EQ(snapshots(r.rig, "pre-qlab-import").size(), 1u);
        EXPECT_EQ(r.previousSession(), "Current") << "the replaced show is the previous session now";
        EXPECT_EQ(r.rig.prompter->alertsAsked.size(), 2u) << "only the leave question and the sound's";
    }
}

TEST(StoreQLabImport, AnImportedShowWithoutStacksGetsOneThatStartsAtItsTop) {
    FakeImporter importer;
    Result result = importedResult();
    // An unset list of stacks, not an empty one. The store has to fill it with one stack before a
    // stack can be made active.
    result.show.stacks.reset();
    result.cueListNames.clear();
    importer.state->outcome = result;
    ImportRig r(importer);
    auto& store = r.store();
    // A random id that belongs to no step, and a playhead of 2, stand for what an earlier show
    // left behind. Both must be gone after the import, as they would point into stacks that no
    // longer exist.
    store.stacks().setSelectedStackStepId(Uuid::random());
    store.stacks().setStackPlayhead(2);

    store.files().qlab().importQLabShow(r.workspace());
    store.files().qlab().waitForQLabImport();

    ASSERT_TRUE(store.document().show().stacks.has_value());
    ASSERT_EQ(store.document().show().stacks->size(), 1u);
    EXPECT_EQ(store.stacks().activeStackId(), store.document().show().stacks->front().id);
    EXPECT_FALSE(store.stacks().selectedStackStepId().has_value());
    EXPECT_EQ(store.stacks().stackPlayhead(), 0);
    // The status says 0 lists although the show now has one stack: the count describes what the
    // workspace held, not the stack added afterwards.
    EXPECT_EQ(store.shell().statusMessage(), "QLab · 3 audio · 1 MIDI · 0 video · 0 light · 0 list(s) · Save As…");
    EXPECT_FALSE(store.document().canUndo()) << "the added stack is no undo step";
}

TEST(StoreQLabImport, TheShowStaysWhileTheImporterRunsAndASecondRequestDoesNothing) {
    FakeImporter importer;
    importer.state->outcome = importedResult();
    ImportRig r(importer);
    auto& store = r.store();
    int flagChanges = 0;
    // Counts each change of the running flag: one when the import starts and one when it ends. The
    // refused requests in between must add none, so the total stays at 2.
    QObject::connect(&store.files().qlab(), &WorkspaceImport::qlabImportRunningChanged, [&] { ++flagChanges; });

    importer.hold();
    store.files().qlab().importQLabShow(r.workspace());
    // Wait until the importer has really reached the hold. Only then do the checks below look at
    // an import that is under way.
    importer.waitUntilHeld();
    EXPECT_TRUE(store.files().qlab().qlabImportRunning());
    EXPECT_EQ(flagChanges, 1);
    r.rig.settle();
    EXPECT_EQ(store.document().show().name, "Current") << "nothing changes before the outcome is back";

    // An answer lies ready, so a panel that did open would use it up. That it is still there
    // afterwards shows the request was turned away before the panel, not cancelled in it.
    r.rig.prompter->openAnswers = {r.rig.folder / "Other.qlab5"};
    store.files().qlab().presentImportQLabPanel();
    store.files().qlab().importQLabShow(r.rig.folder / "Other.qlab5");
    EXPECT_TRUE(r.rig.prompter->panelsShown.empty());
    EXPECT_EQ(r.rig.prompter->openAnswers.size(), 1u);

    importer.release();
    store.files().qlab().waitForQLabImport();
    EXPECT_FALSE(store.files().qlab().qlabImportRunning());
    EXPECT_EQ(flagChanges, 2);
    EXPECT_EQ(importer.calls(), 1u);
    // The path of the first request. The second one was dropped and not queued, or there would be
    // another call with "Other.qlab5".
    EXPECT_EQ(importer.state->picked[0], r.workspace());
    EXPECT_EQ(store.document().show().name, "Gala Night");
}

TEST(StoreQLabImport, TheStoreCanGoWhileTheImporterStillRuns) {
    FakeImporter importer;
    importer.state->outcome = importedResult();
    ImportRig r(importer);
    importer.hold();
    r.store().files().qlab().importQLabShow(r.workspace());
    importer.waitUntilHeld();
    // Finishes the pending draft writes first, so that what follows is about the importer alone.
    r.store().files().waitForDraftWrites();
    {
        // Declared in an inner block ahead of the reset, so it lives until the store is gone and
        // ends right after.
        test::ReleaseWhenGoing opener(importer);
        opener.go();
        r.rig.store.reset();
    }
    // Lets the main loop deliver whatever the importer's thread may have posted for the store that
    // is gone. Getting past this line without a crash is the point of the test, more than the
    // count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(importer.calls(), 1u);
}

TEST(StoreQLabImport, ACancelledImportLeavesTheShowAndThePreviousSessionAsTheyWere) {
    // Cancelling has to work with both kinds of importer: one that stops when told to, and one
    // that carries on and comes back with a usable show. The second is the harder case, as its
    // good result must be thrown away.
    for (const bool heeds : {true, false}) {
        SCOPED_TRACE(heeds ? "the importer stops" : "the importer goes on and succeeds");
        FakeImporter importer;
        importer.state->outcome = importedResult();
        importer.state->heedsCancel = heeds;
        ImportRig r(importer);
        auto& store = r.store();
        rename(store, "Busy");
        r.rig.prompter->alertAnswers = {"Don’t Save"};
        importer.hold();
        store.files().qlab().importQLabShow(r.workspace());
        importer.waitUntilHeld();
        const auto show = store.document().sharedShow();

        store.files().qlab().cancelQLabImport();
        EXPECT_FALSE(store.files().qlab().qlabImportRunning()) << "at once, without waiting for the importer";
        EXPECT_EQ(store.shell().statusMessage(), "QLab import cancelled · the show is as it was");
        // An importer that ignores the cancel stays at the hold until it is let go. One that heeds
        // it leaves with the hold still closed, so the hold must be opened before the next import
        // can run.
        if (!heeds) importer.release();
        EXPECT_TRUE(importer.waitUntilLeft()) << "the importer was told to stop";
        store.files().qlab().waitForQLabImport();
        // Gives a late outcome its chance to arrive on the main loop. Without this the checks
        // below could pass just because it had not come in yet.
        r.rig.settle();

        EXPECT_EQ(store.document().sharedShow(), show) << "its outcome, whatever it is, changes nothing";
        EXPECT_TRUE(store.document().isDirty()) << "let go at the leave question, it is still unsaved";
        EXPECT_EQ(r.previousSession(), "Earlier");
        EXPECT_EQ(r.rig.prompter->alertsAsked.size(), 1u) << "only the leave question";

        // The next import runs as any other.
        importer.release();
        // The show is still dirty after the cancel, so the leave question comes again and needs a
        // fresh answer.
        r.rig.prompter->alertAnswers = {"Don’t Save"};
        store.files().qlab().importQLabShow(r.workspace());
        store.files().qlab().waitForQLabImport();
        EXPECT_EQ(store.document().show().name, "Gala Night");
    }
}

TEST(StoreQLabImport, AnotherShowPutInPlaceWhileTheImporterRunsEndsTheImport) {
    FakeImporter importer;
    importer.state->outcome = importedResult();
    // With an importer that ignores the cancel, a successful outcome does come back. The test then
    // shows that it is dropped, and not merely that the importer gave up.
    importer.state->heedsCancel = false;
    ImportRig r(importer);
    auto& store = r.store();
    importer.hold();
    store.files().qlab().importQLabShow(r.workspace());
    importer.waitUntilHeld();
    store.files().newShow(false);
    // Taken before the release, while the late outcome can't have arrived yet, so the last check
    // compares with the name of the new show.
    const auto blank = store.document().show().name;
    EXPECT_FALSE(store.files().qlab().qlabImportRunning());
    importer.release();
    EXPECT_TRUE(importer.waitUntilLeft()) << "it was told to stop";
    store.files().qlab().waitForQLabImport();
    r.rig.settle();
    EXPECT_EQ(store.document().show().name, blank) << "the import's outcome does not replace the new show";
}

TEST(StoreQLabImport, TheStoreGoesWithoutWaitingForAnImporterThatDoesNotReturn) {
    FakeImporter importer;
    importer.state->heedsCancel = false;
    ImportRig r(importer);
    importer.hold();
    r.store().files().qlab().importQLabShow(r.workspace());
    importer.waitUntilHeld();
    r.store().files().waitForDraftWrites();
    // The release comes after this line on the same thread. If the store waited for the importer
    // as it went, the test would hang here.
    r.rig.store.reset(); // a quit: the importer is still held
    importer.release();
    EXPECT_TRUE(importer.waitUntilLeft()) << "it was told to stop";
}

TEST(StoreQLabImport, WithoutAnImporterNothingIsOffered) {
    // A plain rig with no importer set on it before start(), unlike ImportRig. Both ways in, the
    // panel and the direct call, must then do nothing.
    test::StoreRig rig;
    auto& store = rig.start();
    EXPECT_FALSE(store.files().qlab().canImportQLab());
    // A ready answer, so that a panel opened by mistake would go on to an import instead of ending
    // as a cancelled one.
    rig.prompter->openAnswers = {rig.folder / "Gala.qlab5"};
    store.files().qlab().presentImportQLabPanel();
    store.files().qlab().importQLabShow(rig.folder / "Gala.qlab5");
    EXPECT_TRUE(rig.prompter->panelsShown.empty());
    EXPECT_FALSE(store.files().qlab().qlabImportRunning());
    rig.waitForWrites();
    EXPECT_TRUE(snapshots(rig, "pre-qlab-import").empty());
}
