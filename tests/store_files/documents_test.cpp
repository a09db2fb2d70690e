// Show documents: opening (bad files change nothing, not even the sound; a good one replaces the show
// with a way back), the legacy and JSON types, relinks and refusals reported, projects that move, and
// saving atomically with the live show's paths untouched by a failure, on a queue of its own so a stalling
// disk never holds the board.
#include <gtest/gtest.h>

#include <QTimer>

#include <sys/resource.h>

#include <csignal>
#include <iterator>
#include <optional>

#include "FilesRig.h"
#include "engine/AudioEngine.h"
#include "platform/core/DetachedPool.h"
#include "store/command/ShowCommand.h"
#include "store/core/DraftWriter.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/RecentProjects.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/files/ShowRestores.h"
#include "store/persistence/ProjectPackage.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/EventLoop.h"
#include "support/Fifo.h"
#include "support/HeldDraftWriter.h"
#include "support/LoadAndWait.h"
#include "support/ReadOnlyFolder.h"
#include "support/SaveAndWait.h"
#include "support/StoreFolders.h"
#include "support/UnplayableMedia.h"

using namespace qv;
using namespace qv::filestest;

namespace {

// Hands the path back so that a case in a table can create its file and name it in one expression.
// Missing parent folders are created on the way.
std::filesystem::path written(const std::filesystem::path& p, const std::string& text) {
    writeText(p, text);
    return p;
}

// Returns the raw text, so a rewrite with different content shows up in a comparison. Callers
// should check that it is not empty first, or two absent files would compare as equal.
std::string previousSessionBytes(const test::StoreRig& rig) {
    return readText(rig.workingDraftFolder() / "previous-session.quorvale.json");
}

/// A store playing a tone, with a stack marked running and a previous session on disk.
struct PlayingStore {
    // Must stay declared ahead of the store reference, because members are initialised in
    // declaration order and the reference comes from starting this rig.
    test::StoreRig rig;
    AppStore& store = rig.start();
    PlayingStore() {
        // Time is advanced and the writes are waited for so that the draft is on disk before it is
        // stashed as the previous session. Without this order there might be nothing to stash.
        rig.advance(0.2);
        rig.waitForWrites();
        ProjectDraft::stashCurrentAsPrevious();
        playBed(rig);
        store.stacks().setStackRunning(true);
        // Gives the device some sound to receive, so that tests measuring the recent level have
        // samples to look at.
        rig.advance(0.1);
    }
};

/// While something runs off the main thread: a timer on the main thread keeps firing, the pad (decoded
/// already) fires and Stop stops.
void expectBoardLive(AppStore& store, const Uuid& pad) {
    // Counts timer firings. It is declared before the timer, so it outlives the timer whose
    // callback refers to it.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    EXPECT_TRUE(test::settleUntil([&] { return ticks >= 3; })) << "the main thread's timer keeps firing";
    // The voices are checked straight after this call with no wait in between. That works only if
    // the caller has already played the pad once, so that its sound is decoded.
    store.perform(ShowCommand::fire(pad));
    EXPECT_FALSE(store.engine().voices().empty()) << "a pad fires";
    store.perform(ShowCommand::of(ShowCommand::Kind::hardStop));
    EXPECT_TRUE(store.engine().voices().empty()) << "Stop stops";
}

} // namespace

// Gives one playing store six files that cannot be opened, and compares the show, its file, the
// undo state, the stacks, the sound and the files on disk after each. Sharing the store also shows
// that one failure leaves nothing behind for the next.
TEST(StoreOpen, AFileThatCannotBeOpenedChangesNothingAndTheShowPlaysOn) {
    struct Case {
        const char* what;
        // Creates the bad file in the folder it is given and returns its path. A case may also
        // return a path where nothing exists.
        std::function<std::filesystem::path(const std::filesystem::path&)> make;
    };
    // The cases fail at different stages: parsing, decoding into a show, finding the file, and
    // finding something other than a regular file. The pipe has no writer, so a plain blocking
    // open for reading would wait on it without end.
    const std::vector<Case> cases = {
        {"not JSON", [](auto dir) { return written(dir / "Broken.quorvale", "{ this is not json"); }},
        {"JSON of the wrong shape",
         [](auto dir) { return written(dir / "Shape.quorvale", "{\"name\": 42, \"groups\": \"A\"}"); }},
        {"a JSON array", [](auto dir) { return written(dir / "List.json", "[1, 2, 3]"); }},
        {"no such file", [](auto dir) { return dir / "Gone.quorvale"; }},
        {"a folder",
         [](auto dir) {
             std::filesystem::create_directories(dir / "Folder.quorvale");
             return dir / "Folder.quorvale";
         }},
        {"a pipe", [](auto dir) { return storetest::makeFifo(dir / "Pipe.quorvale"); }},
    };
    // One store meets every bad file in turn: each must leave it exactly as it was.
    PlayingStore p;
    auto& store = p.store;
    // Leaves the show dirty with an undo step. A load that got as far as replacing it would have
    // to ask about saving, which makes the absence of a question meaningful.
    rename(store, "Tonight");
    const auto showBefore = store.document().sharedShow();
    const auto urlBefore = store.document().setURL();
    const std::string previous = previousSessionBytes(p.rig);
    // The later comparisons would prove nothing if the previous session were missing from the
    // start.
    ASSERT_FALSE(previous.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Were the operator asked, they would let the show go: nothing may depend on their answer.
        p.rig.prompter->alertAnswers = {"Don’t Save"};
        test::loadAndWait(store.files(), c.make(p.rig.folder / "incoming"));

        // A search limited to position 0 tests for a prefix, since the rest of the message differs
        // from case to case.
        EXPECT_EQ(store.shell().statusMessage().rfind("Load failed: ", 0), 0u) << store.shell().statusMessage();
        EXPECT_TRUE(p.rig.prompter->alertsAsked.empty()) << "no save question for a file that cannot be opened";
        EXPECT_EQ(store.document().sharedShow(), showBefore);
        EXPECT_EQ(store.document().setURL(), urlBefore);
        EXPECT_TRUE(store.document().isDirty());
        EXPECT_TRUE(store.document().canUndo());
        EXPECT_TRUE(store.stacks().stackRunning()) << "stack work is left alone";
        EXPECT_EQ(store.engine().voices().size(), 1u);
        // New sound has to reach the device before the level is measured. Six cases at 0.1 s add
        // 0.6 s, well within the bed of 4 s, and its steady level of 0.5 lies clearly above the
        // threshold of 0.1.
        p.rig.advance(0.1);
        EXPECT_GT(recentLevel(p.rig, 2400), 0.1) << "the show goes on sounding";
        // Writes still in the queue are let through before the files are inspected; otherwise a
        // late replacement of the previous session would go unnoticed.
        p.rig.waitForWrites();
        EXPECT_EQ(previousSessionBytes(p.rig), previous) << "the previous session is not replaced";
        EXPECT_TRUE(snapshots(p.rig, "pre-load").empty());
    }
}

TEST(StoreOpen, AShowPastThePadsAShowMayHoldIsRefusedAndTheOpenOneStays) {
    test::StoreRig rig;
    auto& store = rig.start();
    ShowSet huge = ShowSet::empty("Huge");
    // Grows the first page until the whole show is one pad over the limit, taking 48 as that
    // page's present size. If an empty show had 96 pads, 48 would lie elsewhere, the page would
    // grow to 9,953 and the total would be 10,001. The assertion below fails if the page size ever
    // changes.
    huge.groups[0].pages[0].buttons.resize(ShowSet::kMaxPads + 1 - (huge.padCount() - 48));
    ASSERT_EQ(huge.padCount(), ShowSet::kMaxPads + 1);
    const auto file = writeShow(rig.folder / "Huge.quorvale", huge);
    const auto show = store.document().sharedShow();

    test::loadAndWait(store.files(), file);

    EXPECT_EQ(store.shell().statusMessage(), "Load failed: Huge.quorvale cannot be opened as a show (the show holds "
                                             "10,001 pads, more than the 10,000 a show may hold)");
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());
    EXPECT_EQ(store.document().sharedShow(), show);
}

// A show, its Audio Editor sidecar, the previous session and a recovery snapshot larger than a file read
// whole may be are each refused by their size, read by none, with a status that says so; the open show
// stays.
TEST(StoreOpen, HugeFilesAreRefusedByTheirSizeWithAStatusThatSaysSo) {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.advance(0.2);
    rig.waitForWrites();
    // A shift by 20 multiplies by 1,048,576, so the size is 300 MB in the binary units the
    // messages print. The files are sparse, which gives them this length without the data being
    // written out.
    constexpr std::uintmax_t kHuge = std::uintmax_t(300) << 20;
    const std::string tooLarge = " is 300.0 MB, more than the 256.0 MB a document may have";

    const auto huge = test::writeSparseFile(rig.folder / "Huge.quorvale", kHuge);
    const auto show = store.document().sharedShow();
    test::loadAndWait(store.files(), huge);
    EXPECT_EQ(store.shell().statusMessage(), "Load failed: Huge.quorvale" + tooLarge);
    EXPECT_EQ(store.document().sharedShow(), show);

    const auto recovery = test::writeSparseFile(rig.folder / "recovery-huge.quorvale.json", kHuge);
    store.files().restores().restoreRecoveryFile(recovery);
    // The recovery file is read in the background, so its status can be checked only after this
    // wait.
    store.files().restores().waitForRecoveryRestore();
    EXPECT_EQ(store.shell().statusMessage(), "Could not read recovery file: recovery-huge.quorvale.json" + tooLarge);
    EXPECT_EQ(store.document().sharedShow(), show);

    test::writeSparseFile(rig.workingDraftFolder() / "previous-session.quorvale.json", kHuge);
    store.document().setIsDirty(false);
    rig.prompter->alertAnswers = {"Restore"};
    // True means here that the request was taken, not that a session was restored. The outcome
    // arrives with the wait that follows.
    EXPECT_TRUE(store.files().restores().restorePreviousSession()) << "asked of the writer queue";
    store.files().restores().waitForPreviousSessionRead();
    EXPECT_EQ(store.shell().statusMessage(),
              "Previous session not restored: previous-session.quorvale.json" + tooLarge);
    // An answer was prepared above, but it must stay unused: the file is refused by size before
    // there is anything to put to the operator.
    EXPECT_EQ(rig.prompter->alertsAsked.size(), 0u) << "nothing to ask about";
    EXPECT_EQ(store.document().sharedShow(), show);

    // The show itself opens; only its editor session is left unread.
    const auto project = writeShow(rig.folder / "Gala" / "Gala.quorvale", ShowSet::empty("Gala"));
    test::writeSparseFile(ProjectPackage::sidecarPath(project), kHuge);
    rig.prompter->alertAnswers = {"Don’t Save"};
    test::loadAndWait(store.files(), project);
    EXPECT_EQ(store.shell().statusMessage(),
              "Loaded show “Gala” — Gala.quorvale · Audio Editor session not read: session.json" + tooLarge);
}

// The successful counterpart of the refused files: the store again plays with unsaved changes and
// a running stack, and here the show, its sound, the undo steps and the stack state must go, while
// the old show stays recoverable.
TEST(StoreOpen, AGoodFileReplacesTheShowAndKeepsTheWayBack) {
    PlayingStore p;
    auto& store = p.store;
    rename(store, "Tonight");
    const auto file = writeShow(p.rig.folder / "shows" / "Road Trip.quorvale", ShowSet::empty("Road Trip"));
    // Answers are used in the order of the questions: first about the unsaved changes, then about
    // the sound still playing. Swapping them would give each question the wrong reply.
    p.rig.prompter->alertAnswers = {"Don’t Save", "Stop and Open"};

    test::loadAndWait(store.files(), file);

    ASSERT_EQ(p.rig.prompter->alertsAsked.size(), 2u);
    EXPECT_EQ(p.rig.prompter->alertsAsked[0].title, "Save changes before opening another show?");
    EXPECT_EQ(p.rig.prompter->alertsAsked[1].title, "1 cue is playing. Stop it and open “Road Trip”?");
    EXPECT_EQ(store.document().show().name, "Road Trip");
    EXPECT_EQ(store.document().setURL(), file);
    EXPECT_FALSE(store.document().isDirty());
    EXPECT_TRUE(store.document().lastSavedAt().has_value());
    EXPECT_FALSE(store.document().canUndo());
    EXPECT_FALSE(store.stacks().stackRunning());
    EXPECT_EQ(store.shell().statusMessage(), "Loaded show “Road Trip” — Road Trip.quorvale");
    p.rig.settle();
    EXPECT_TRUE(store.engine().voices().empty());
    // Lets the device receive samples from after the change; the level is then measured over the
    // last 1200 frames alone, so the old tone from before the stop does not count.
    p.rig.advance(0.05);
    EXPECT_LT(recentLevel(p.rig, 1200), 1e-4) << "the old show is silenced";

    p.rig.waitForWrites();
    // The name is the one from the unsaved rename. Answering "Don’t Save" leaves the document file
    // alone, but the edited show is still kept as the previous session, with one snapshot from
    // before the load.
    EXPECT_EQ(ProjectDraft::previousSessionName(), "Tonight");
    EXPECT_EQ(snapshots(p.rig, "pre-load").size(), 1u);
    // The list of recent projects is brought up to date in the background, so it is waited for
    // before its front entry is read.
    store.files().recent().waitForRecentProjects();
    EXPECT_EQ(store.files().recent().recentProjectURLs().front(), file);

    // Edits of the opened show are recorded again.
    rename(store, "Road Trip 2");
    EXPECT_TRUE(store.document().isDirty());
    EXPECT_TRUE(store.document().canUndo());
}

// Opens shows through the panel and through a path as a command line gives it, and expects the
// same result as from a direct load.
TEST(StoreOpen, TheOpenPanelAndTheCommandLineTakeTheSameRoad) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto file = writeShow(rig.folder / "Panel.quorvale", ShowSet::empty("Panel"));
    rig.prompter->openAnswers = {file};
    store.files().queue().presentOpenPanel();
    store.files().queue().waitForLoad();
    ASSERT_EQ(rig.prompter->panelsShown.size(), 1u);
    EXPECT_EQ(rig.prompter->panelsShown[0].title, "Open a Quorvales project (.quorvale)");
    EXPECT_EQ(rig.prompter->panelsShown[0].extensions, ShowDocumentFormat::openExtensions());
    EXPECT_EQ(store.document().show().name, "Panel");

    // A relative path is taken from the working folder; a file of another type is not read at all.
    const auto cwd = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is changed just around this one open
    // and put back before the expectations. The document's location must come out absolute, or it
    // would point elsewhere after the change back.
    std::filesystem::current_path(rig.folder.path());
    writeShow(rig.folder / "Argument.quorvale", ShowSet::empty("Argument"));
    test::openAndWait(store.files(), "Argument.quorvale");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(store.document().show().name, "Argument");
    EXPECT_EQ(store.document().setURL(), rig.folder / "Argument.quorvale");

    // The content is a valid show, so the refusal can come only from the extension.
    writeShow(rig.folder / "notes.txt", ShowSet::empty("Text"));
    test::openAndWait(store.files(), rig.folder / "notes.txt");
    EXPECT_EQ(store.document().show().name, "Argument");
    EXPECT_EQ(store.shell().statusMessage(), "Load failed: notes.txt is not a show document");
}

// Saving without a new target must write to the file that was opened, whatever its extension. A
// conversion to the current extension would leave two copies of the show, which the folder listing
// would reveal.
TEST(StoreOpen, LegacyAndJsonDocumentsOpenAndSaveBackInPlace) {
    for (const std::string& ext : {ShowDocumentFormat::privateImportExtension(), std::string("json")}) {
        SCOPED_TRACE(ext);
        test::StoreRig rig;
        auto& store = rig.start();
        const auto file = writeShow(rig.folder / "old" / ("Arena." + ext), ShowSet::empty("Arena"));
        test::openAndWait(store.files(), file);
        EXPECT_EQ(store.document().show().name, "Arena");
        EXPECT_EQ(store.document().setURL(), file);

        rename(store, "Arena Finals");
        ASSERT_TRUE(test::saveAndWait(store.files(), std::nullopt, false));
        EXPECT_EQ(readShow(file).name, "Arena Finals") << "written back to the very file";
        EXPECT_EQ(store.document().setURL(), file);
        for (const auto& n : names(rig.folder / "old"))
            EXPECT_EQ(n.find(".quorvale"), std::string::npos) << "no renamed copy: " << n;
    }
}

// Opens a show with paths that can be mended, then one with paths that must not be followed, and
// then tries to collect the second show's media.
TEST(StoreOpen, RelinksRefusalsAndMissingMediaAreReported) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Away Game";
    tone(project / "Media" / "away-kick-7.wav");
    // Both pads mean the same sound. The absolute path from another machine is relinked by its
    // file name, while the relative one is resolved against the project folder and does not count
    // as a relink, hence "relinked 1 path".
    const auto file =
        writeShow(project / "Away Game.quorvale",
                  showWithPads("Away Game", {"/mnt/other-machine/sfx/away-kick-7.wav", "Media/away-kick-7.wav"}));

    test::loadAndWait(store.files(), file);
    EXPECT_EQ(store.shell().statusMessage(), "Loaded “Away Game” · relinked 1 path");
    const std::string kick = (project / "Media" / "away-kick-7.wav").string();
    EXPECT_EQ(padPaths(store.document().show()), (std::vector<std::string>{kick, kick}));

    // A path that climbs out of the project is not followed, and the operator is told.
    writeText(rig.folder / "secret.wav", "not for sharing");
    // The first two paths climb out of the project and are refused; the third is absolute and
    // simply not there. The status counts 2 refused and 3 missing, because a refused path gives no
    // sound either. Collecting lists them apart, as 1 missing and 2 refused.
    const std::vector<std::string> hostilePaths = {"../secret.wav", "../../../../../../../../etc/passwd",
                                                   "/Users/someone/Music/zz-foreign-horn.wav"};
    test::loadAndWait(store.files(), writeShow(project / "Hostile.quorvale", showWithPads("Hostile", hostilePaths)));
    EXPECT_EQ(store.document().show().name, "Hostile");
    // Refused paths stay in the show as they were written, so the operator can see what the pads
    // pointed to.
    EXPECT_EQ(padPaths(store.document().show()), hostilePaths);
    settleUntilSaid(store, "fix in Media Sync"); // the media are counted off the main thread
    EXPECT_EQ(store.shell().statusMessage(),
              "Loaded show “Hostile” — Hostile.quorvale · refused 2 paths outside the project "
              "folder · 3 missing — fix in Media Sync");

    // Nor does a collection copy them into the project.
    EXPECT_TRUE(store.files().project().collectProjectMedia());
    // The first call just starts the collection; its result and the Media folder are settled after
    // this wait.
    store.files().project().waitForCollect();
    EXPECT_EQ(store.shell().statusMessage(),
              "1 still missing — relink those pads first · 2 refused (not media or outside the project) — not "
              "collected: “../secret.wav: leads outside the project folder”, “../../../../../../../../etc/passwd: "
              "leads outside the project folder”");
    // The listing includes hidden files, so a half-made copy of a refused file would show up here
    // as well.
    EXPECT_EQ(names(project / "Media"), (std::vector<std::string>{"away-kick-7.wav"}));
}

// Media that are there but give no sound are reported with the missing ones when the show opens, and
// the save sheet's summary counts them; opening never waits on a pipe or reads a device.
TEST(StoreOpen, MediaThatCannotPlayAreReportedWhenTheShowOpens) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Odd Media";
    // One playable and one absent file go in with the unplayable ones, so the expected status can
    // tell the two counts apart: 1 missing and 5 unplayable.
    std::vector<std::string> paths{tone(project / "Media" / "fine.wav").string(), "/mnt/elsewhere/gone.wav"};
    for (const auto& m : test::makeUnplayableMedia(project / "Media"))
        paths.push_back(m.path.string());
    const auto file = writeShow(project / "Odd Media.quorvale", showWithPads("Odd Media", paths));
    {
        // Covers the opening and the background count with the same guard, and is asked after each
        // of them, so a failure tells which of the two waited on the pipe.
        test::FifoHangGuard guard(project / "Media" / "Pipe.wav");
        test::loadAndWait(store.files(), file);
        EXPECT_FALSE(guard.hung()) << "opening the show waited on the pipe";
        settleUntilSaid(store, "fix in Media Sync");
        EXPECT_FALSE(guard.hung()) << "counting the show's media waited on the pipe";
    }
    EXPECT_EQ(store.shell().statusMessage(),
              "Loaded show “Odd Media” — Odd Media.quorvale · 1 missing · 5 unplayable — fix in Media Sync");
    // The inventory comes as a piece of work, called here directly on the test's thread. The save
    // sheet's summary is then built from the same kind of count as the load status.
    const std::string summary = ProjectSave::mediaSaveSummary(store.files().project().projectMediaInventoryWork()());
    EXPECT_NE(summary.find("\n5 unplayable"), std::string::npos) << summary;
}

// The media are counted after the load returns: a disk that stops answering never holds it, and a count
// that comes back after another show was opened says nothing about the show open now.
TEST(StoreOpen, TheMediaCountNeverHoldsTheLoadAndALateOneIsDropped) {
    test::StoreRig rig;
    auto& store = rig.start();
    // Declared after the rig and so destroyed before it: if an expectation ends the test early,
    // the held probe is let go before the store is taken down.
    HeldProbe disk;
    store.files().project().setMediaProbeForTesting(disk.probe());
    const auto first = rig.folder / "First";
    // The sound that exists is needed here, because the probe waits on files that were found. It
    // keeps this show's count from finishing, and the status must therefore appear without any
    // media figures.
    test::loadAndWait(store.files(), writeShow(first / "First.quorvale",
                                    showWithPads("First", {tone(first / "Media" / "a.wav").string(), "/gone/b.wav"})));
    EXPECT_EQ(store.document().show().name, "First") << "the load waited on the disk";
    EXPECT_EQ(store.shell().statusMessage(), "Loaded show “First” — First.quorvale");

    // The second show is counted with the real probe while the first count still waits on the held
    // one. Its figures thus arrive first, and the older count comes back late.
    store.files().project().setMediaProbeForTesting(MediaIntegrity::unplayableReason);
    test::loadAndWait(store.files(), 
        writeShow(rig.folder / "Second" / "Second.quorvale", showWithPads("Second", {"/gone/c.wav"})));
    settleUntilSaid(store, "fix in Media Sync");
    disk.release();
    // Turns the event loop so that an answer from the first count would be delivered before the
    // check. Added by mistake, its missing file would show as a second media note on the status
    // line.
    test::settleEvents(5);
    EXPECT_EQ(store.shell().statusMessage(), "Loaded show “Second” — Second.quorvale · 1 missing — fix in Media Sync");
}

// An open reads its file off the main thread: held there (a stick that stopped answering), the command
// returns at once, the board stays live and the show open stays; let go, the new show is put in place as
// ever. A newer open replaces one still reading, a read held past the bound is said and its late answer
// dropped, and a held read never holds up the store's end.
TEST(StoreOpen, AnOpenOnADiskThatStallsLeavesTheBoardLiveAndTheShowInPlace) {
    test::StoreRig rig;
    auto& store = rig.start();
    test::loadAndWait(store.files(), writeShow(rig.folder / "Desk" / "Desk.quorvale",
                                               showWithPads("Desk", {tone(rig.folder / "horn.wav").string()})));
    const Uuid pad = store.document().show().groups.at(0).pages.at(0).buttons.at(0).id;
    store.perform(ShowCommand::fire(pad)); // decoded once, so a later fire starts at once
    // Waits for the first decoding to end in a sounding voice. The liveness check later expects a
    // voice at once and would fail without this.
    ASSERT_TRUE(rig.waitFor([&] { return !store.engine().voices().empty(); }));
    store.perform(ShowCommand::of(ShowCommand::Kind::hardStop));
    const auto show = store.document().sharedShow();
    const auto stick = [&](const std::string& name) {
        return writeShow(rig.folder / "Stick" / (name + ".quorvale"), ShowSet::empty(name));
    };

    {
        HeldProbe disk;
        // The hold is put in place before the load starts, so the command can return and set
        // "Opening…" while its read is stuck on the other thread.
        store.files().queue().setLoadReadHoldForTesting(disk.hold());
        store.files().queue().loadSet(stick("Next"));
        EXPECT_EQ(store.shell().statusMessage(), "Opening Next.quorvale…");
        expectBoardLive(store, pad);
        EXPECT_EQ(store.document().sharedShow(), show);
        // The gate has to open before the wait below, because the read being waited for stands
        // behind it.
        disk.release();
        store.files().queue().waitForLoad();
    }
    EXPECT_EQ(store.document().show().name, "Next");
    EXPECT_EQ(store.shell().statusMessage(), "Loaded show “Next” — Next.quorvale");
    // Moves the rig's clock half a second past the bound. A timeout left armed by the finished
    // load would go off now and replace the success message.
    rig.clock->advance(std::chrono::duration<double>(ShowFileQueue::kLoadAnswerBound).count() + 0.5);
    EXPECT_EQ(store.shell().statusMessage(), "Loaded show “Next” — Next.quorvale") << "an open back in time is not "
                                                                                     "said to have failed";

    {
        HeldProbe first;
        store.files().queue().setLoadReadHoldForTesting(first.hold());
        store.files().queue().loadSet(stick("First"));
        // Clears the hold for reads that start from here on. The first read keeps its own gate and
        // stays stuck, so the second open can overtake it; the gate opens when this block ends.
        store.files().queue().setLoadReadHoldForTesting({});
        test::loadAndWait(store.files(), stick("Second"));
        EXPECT_EQ(store.document().show().name, "Second");
    }
    detachedPool().waitForDone(10000); // a hang guard: the first read has come back by now
    // The old read may have finished on its thread with its answer still queued for the main
    // thread. Turning the loop delivers that answer, so the check below covers its being dropped.
    test::settleEvents(5);
    EXPECT_EQ(store.document().show().name, "Second") << "the older open's answer is dropped";
    EXPECT_EQ(store.shell().statusMessage(), "Loaded show “Second” — Second.quorvale");

    const auto open = store.document().sharedShow();
    {
        HeldProbe disk;
        store.files().queue().setLoadReadHoldForTesting(disk.hold());
        store.files().queue().loadSet(stick("Late"));
        // The disk is still held here, so just the clock can end the wait. The failure names the
        // folder and leaves the open show in place.
        rig.clock->advance(std::chrono::duration<double>(ShowFileQueue::kLoadAnswerBound).count() + 0.5);
        EXPECT_EQ(store.shell().statusMessage(),
                  "Load failed: the disk of " + (rig.folder / "Stick").string() + " did not answer");
        EXPECT_EQ(store.document().sharedShow(), open);
    }
    detachedPool().waitForDone(10000);
    test::settleEvents(5);
    EXPECT_EQ(store.document().sharedShow(), open) << "the late answer changes nothing";
    EXPECT_EQ(store.shell().statusMessage(),
              "Load failed: the disk of " + (rig.folder / "Stick").string() + " did not answer");

    // Outlives the store on purpose: the reset below has to return while this gate is closed.
    // Being declared after the rig, it is destroyed first and lets the read go.
    HeldProbe hung;
    store.files().queue().setLoadReadHoldForTesting(hung.hold());
    store.files().queue().loadSet(stick("Never"));
    rig.store.reset(); // returns with the read still held
}

// The sidecar serves as a fallback. A show without a session takes it, both in the show and as the
// live session, while a show that carries its own keeps that one although the sidecar is still
// there.
TEST(StoreOpen, AShowWithoutAnAudioEditorSessionTakesTheSidecars) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Mix";
    auto session = MiniDawSession::blank("Sidecar Mix");
    ASSERT_TRUE(ProjectPackage::writeMiniDawSessionSidecar(session, project / "Mix.quorvale"));

    test::loadAndWait(store.files(), writeShow(project / "Mix.quorvale", ShowSet::empty("Mix")));
    ASSERT_TRUE(store.document().show().miniDawSession.has_value());
    EXPECT_EQ(store.document().show().miniDawSession->name, "Sidecar Mix");
    EXPECT_EQ(store.document().miniDawSession().name, "Sidecar Mix");

    ShowSet own = ShowSet::empty("Mix");
    own.miniDawSession = MiniDawSession::blank("Own Mix");
    test::loadAndWait(store.files(), writeShow(project / "Mix.quorvale", own));
    EXPECT_EQ(store.document().show().miniDawSession->name, "Own Mix");
}

TEST(StoreSave, AProjectMovedToAnotherFolderFindsItsMediaByRelativePath) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto horn = tone(rig.folder / "library" / "horn.wav").string();
    const auto crowd = tone(rig.folder / "library" / "crowd.wav").string();
    test::loadAndWait(store.files(), writeShow(rig.folder / "draft.quorvale", showWithPads("Derby", {horn, crowd})));

    const auto first = rig.folder / "projects" / "Derby" / "Derby.quorvale";
    // The last argument asks for the media to be copied. The two sounds from the library go into
    // Media, the file stores them relative to the project, and the live show points to the new
    // copies by absolute path.
    ASSERT_TRUE(test::saveAsAndWait(store.files(), first, true));
    EXPECT_EQ(store.shell().statusMessage(), "Saved Derby.quorvale · 2 files copied into Media/");
    EXPECT_EQ(padPaths(readShow(first)), (std::vector<std::string>{"Media/horn.wav", "Media/crowd.wav"}));
    EXPECT_EQ(padPaths(store.document().show())[0], (first.parent_path() / "Media" / "horn.wav").string())
        << "the live show keeps absolute paths";

    // Saving again without changes gives the same bytes.
    const std::string bytes = readText(first);
    ASSERT_TRUE(test::saveAndWait(store.files(), std::nullopt, false));
    // Equal bytes mean that a second save neither adds anything nor puts the relative paths into
    // another form.
    EXPECT_EQ(readText(first), bytes);

    const auto moved = rig.folder / "usb" / "Derby";
    std::filesystem::create_directories(moved.parent_path());
    std::filesystem::rename(first.parent_path(), moved);
    // With the originals gone and the project folder renamed, neither the library paths nor the
    // old project paths lead anywhere. The media can be found only by the relative paths in the
    // file, and the status mentions no relink.
    std::filesystem::remove(horn);
    std::filesystem::remove(crowd);
    test::loadAndWait(store.files(), moved / "Derby.quorvale");
    EXPECT_EQ(padPaths(store.document().show()), (std::vector<std::string>{(moved / "Media" / "horn.wav").string(),
                                                                           (moved / "Media" / "crowd.wav").string()}));
    EXPECT_EQ(store.shell().statusMessage(), "Loaded show “Derby” — Derby.quorvale");
}

// Makes a save fail in three ways after a good one, then checks the message, the document state,
// the old file's bytes and the folders for leftovers.
TEST(StoreSave, AFailedSaveReportsItLeavesTheOldFileAndTheLiveShowAsTheyWere) {
    std::signal(SIGXFSZ, SIG_IGN); // a write past the size limit fails instead of ending the process
    struct Case {
        const char* what;
        bool existingTarget;
    };
    for (const Case c : {Case{"the parent is a regular file", false}, Case{"the target is a folder", false},
                         Case{"the disk is full", true}}) {
        SCOPED_TRACE(c.what);
        test::StoreRig rig;
        auto& store = rig.start();
        const auto project = rig.folder / "Cup" / "Cup.quorvale";
        const auto horn = tone(rig.folder / "library" / "horn.wav").string();
        test::loadAndWait(store.files(), writeShow(rig.folder / "draft.quorvale", showWithPads("Cup", {horn})));
        // A first successful save gives the project an old document to protect and a saved time to
        // compare. The rename after it leaves a change that the failing save would have to write.
        ASSERT_TRUE(test::saveAsAndWait(store.files(), project, true));
        store.files().project().waitForCollect();
        rename(store, "Cup Final");
        const auto showPaths = padPaths(store.document().show());
        const auto savedAt = store.document().lastSavedAt();
        const std::string oldBytes = readText(project);

        std::filesystem::path target = project;
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        if (std::string(c.what) == "the parent is a regular file") {
            writeText(rig.folder / "blocker", "a file, not a folder");
            // The save would have to create folders below a regular file, which the file system
            // refuses.
            target = rig.folder / "blocker" / "Cup" / "Cup.quorvale";
        } else if (std::string(c.what) == "the target is a folder") {
            target = rig.folder / "Other" / "Cup.quorvale";
            // Something inside the folder keeps it from being empty, so it cannot be quietly
            // removed and replaced by the document.
            std::filesystem::create_directories(target / "inside");
        } else {
            // The size limit applies to the whole process. Draft writes still under way would run
            // into it too, so they are finished first.
            rig.waitForWrites();
            rlimit small = before;
            // Half of the old document's size cuts the new one off in the middle: at 4,000 bytes
            // the limit would be 2,000. Just the soft limit is lowered, so the process may raise
            // it again after the save.
            small.rlim_cur = oldBytes.size() / 2;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        const bool saved = test::saveAndWait(store.files(), target, false);
        ::setrlimit(RLIMIT_FSIZE, &before);

        EXPECT_FALSE(saved);
        EXPECT_EQ(store.shell().statusMessage().rfind("Save failed: ", 0), 0u) << store.shell().statusMessage();
        EXPECT_EQ(store.document().setURL(), project);
        EXPECT_TRUE(store.document().isDirty());
        EXPECT_EQ(store.document().lastSavedAt(), savedAt);
        EXPECT_EQ(padPaths(store.document().show()), showPaths) << "the live show keeps its absolute paths";
        EXPECT_EQ(readText(project), oldBytes) << "the old document is untouched";
        // A temporary file or an extra folder beside the document would not match any of the four
        // names a project normally holds.
        for (const auto& n : names(project.parent_path()))
            EXPECT_TRUE(n == "Cup.quorvale" || n == "Media" || n == "Backups" || n == "Audio Editor")
                << "left behind: " << n;
        // Covers the two cases that aimed at another path. Below the blocker the listing comes
        // back empty, since names() starts no iteration on an error; in the other case the folder
        // in the way must be the one entry.
        if (target != project) {
            for (const auto& n : names(target.parent_path()))
                EXPECT_EQ(n, "Cup.quorvale") << "the folders the failed save made are taken back";
        }
    }
}

// A save is written on its own queue: held there (a stick that stalls), the command returns at once, the
// board stays live, the drafts go on, and the show is saved, and marked clean only when nothing changed
// while it was written, once the queue lets go.
TEST(StoreSave, ASaveOnADiskThatStallsLeavesTheBoardLiveAndIsSaidWhenWritten) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Stick" / "Stick.quorvale";
    test::loadAndWait(store.files(), writeShow(project, showWithPads("Stick", {tone(rig.folder / "horn.wav").string()})));
    const Uuid pad = store.document().show().groups.at(0).pages.at(0).buttons.at(0).id;
    store.perform(ShowCommand::fire(pad)); // decoded once, so a later fire starts at once
    ASSERT_TRUE(rig.waitFor([&] { return !store.engine().voices().empty(); }));
    store.perform(ShowCommand::of(ShowCommand::Kind::hardStop));
    rename(store, "Stick Final");

    // Three states are needed: no answer yet, failed and saved. A plain bool could not show that
    // the callback has not run while the write is held.
    std::optional<bool> saved;
    {
        test::HeldDraftWriter held(store.files().queue().saveWriter());
        // The returned true means that the save was accepted. Whether it succeeded is told later
        // through the callback, which runs after the writer is let go.
        ASSERT_TRUE(store.files().queue().saveSet(std::nullopt, false, [&](bool ok) { saved = ok; }));
        EXPECT_EQ(store.shell().statusMessage(), "Saving Stick.quorvale…");
        expectBoardLive(store, pad);
        // The drafts in the local data folder do not wait for the stick.
        store.files().flushDraftNow();
        // The drafts have a writer of their own. If they shared the held one, this wait would run
        // out after 10 seconds.
        EXPECT_TRUE(store.files().draftWriter().waitUntilIdleFor(std::chrono::seconds(10)));

        // Edits the show after the save has taken its copy. The file must then hold "Stick Final",
        // and the show must stay dirty because "Edited meanwhile" was not written.
        rename(store, "Edited meanwhile");
        EXPECT_FALSE(saved.has_value());
        EXPECT_TRUE(store.document().isDirty());
        EXPECT_EQ(readShow(project).name, "Stick") << "nothing is said saved before it is";
    }
    store.files().queue().waitForSaves();
    EXPECT_EQ(saved, true);
    EXPECT_EQ(readShow(project).name, "Stick Final") << "the copy taken when the save began";
    EXPECT_TRUE(store.document().isDirty()) << "the edit made during the save is not in the file";
    EXPECT_EQ(store.shell().statusMessage(), "Saved Stick.quorvale");

    // A second save asked for while one runs is written after it.
    std::vector<std::string> order;
    {
        test::HeldDraftWriter held(store.files().queue().saveWriter());
        store.files().queue().saveSet(std::nullopt, false, [&](bool) { order.push_back("first"); });
        // The edit falls between the two requests, so the first save carries the older name and
        // the second one "Last". Written in order, the file ends with "Last", and nothing changed
        // after that copy, so the show is clean.
        rename(store, "Last");
        store.files().queue().saveSet(std::nullopt, false, [&](bool) { order.push_back("second"); });
    }
    store.files().queue().waitForSaves();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(readShow(project).name, "Last");
    EXPECT_FALSE(store.document().isDirty());
}

// A disk that does not answer is said once the bound has passed, and the show stays dirty; should the write
// come through after all, that is said too.
TEST(StoreSave, ADiskThatDoesNotAnswerIsSaidAndTheShowStaysDirty) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Net" / "Net.quorvale";
    ASSERT_TRUE(test::saveAsAndWait(store.files(), project, false));
    rename(store, "Net Late");
    std::optional<bool> saved;
    {
        test::HeldDraftWriter held(store.files().queue().saveWriter());
        store.files().queue().saveSet(std::nullopt, false, [&](bool ok) { saved = ok; });
        // Goes past the bound on the rig's clock while the writer is held. The callback answers
        // false at this point, although the write is still waiting and may yet succeed.
        rig.clock->advance(std::chrono::duration<double>(ShowFileQueue::kSaveAnswerBound).count() + 0.5);
        EXPECT_EQ(saved, false);
        EXPECT_EQ(store.shell().statusMessage(),
                  "Save failed: the disk of " + project.parent_path().string() + " did not answer");
        EXPECT_TRUE(store.document().isDirty());
        // An ordinary message replaces the failure on the status line. The warning that the show
        // is not saved is kept apart from it and must survive.
        store.shell().setStatusMessage("Playing Siren");
        EXPECT_EQ(store.shell().standingWarning(), "Not saved: the disk of " + project.parent_path().string() +
                                                       " does not answer \u2014 changes are only in memory")
            << "it stands beside the messages that pass while the write waits";
    }
    store.files().queue().waitForSaves();
    // The late success is not reported through the callback a second time. It shows instead in the
    // status, in the cleared warning and in the show no longer being dirty.
    EXPECT_EQ(saved, false) << "told once";
    EXPECT_EQ(store.shell().statusMessage(), "Saved Net.quorvale");
    EXPECT_EQ(store.shell().standingWarning(), "");
    EXPECT_FALSE(store.document().isDirty());
}

// A new show has no file yet, so a save without a target must fail with advice and must not pick a
// location itself.
TEST(StoreSave, WithoutATargetTheOperatorIsSentToSaveAs) {
    test::StoreRig rig;
    auto& store = rig.start();
    store.files().newShow(false);
    EXPECT_FALSE(test::saveAndWait(store.files(), std::nullopt, false));
    EXPECT_EQ(store.shell().statusMessage(), "Use Save As… to choose a project file");
}

// Proves the replacement from the outside: a writer that overwrote the old file in place would
// change the bytes seen through its second name and through the open stream. Replaced by a new
// file, the old content stays readable through both.
TEST(StoreSave, SavingOverADocumentReplacesItWholeInOneStep) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Gala" / "Gala.quorvale";
    ASSERT_TRUE(test::saveAsAndWait(store.files(), project, false));
    const std::string oldBytes = readText(project);
    // What a reader of the old document holds: a second name for it and an open stream on it.
    std::filesystem::create_hard_link(project, rig.folder / "held.quorvale");
    std::ifstream reader(project, std::ios::binary);

    rename(store, "Gala Night");
    ASSERT_TRUE(test::saveAndWait(store.files(), std::nullopt, false));

    EXPECT_EQ(readShow(project).name, "Gala Night");
    EXPECT_EQ(readText(rig.folder / "held.quorvale"), oldBytes) << "the new document is a new file, not written into";
    // The stream was opened before the save and is read only now, so it shows what a slow reader
    // would get in the middle of a replacement: the old document, complete.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), oldBytes);
    EXPECT_EQ(names(project.parent_path()),
              (std::vector<std::string>{"Audio Editor", "Backups", "Gala.quorvale", "Media"}))
        << "no temporary file left beside it";
}

// A kill during a save leaves the save's temporary beside the document (as large as the show), in Backups
// or in Audio Editor: the next open or save of the project clears those left long enough that no write can
// still be running, and nothing else.
TEST(StoreSave, TemporariesThatAKilledSaveLeftInTheProjectAreClearedByTheNextOpenAndSave) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Gala" / "Gala.quorvale";
    ASSERT_TRUE(test::saveAsAndWait(store.files(), project, false));
    const auto folder = project.parent_path();
    // Creates a leftover with the document's own content and sets its time back by the given age.
    // The age counts from the file system's real clock, not from the rig's.
    const auto leave = [&](const std::filesystem::path& file, std::chrono::minutes age) {
        writeText(file, readText(project));
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - age);
    };
    const auto leaveAll = [&] {
        // Leftovers are recognised by a leading dot, the name of a project document and a random
        // ending. The ages of 90 and 61 minutes are to be cleared and that of 5 minutes is not, so
        // the limit lies between 5 and 61 minutes.
        leave(folder / ".Gala.quorvale.a1B2c3", std::chrono::minutes(90));
        leave(folder / "Backups" / ".recovery-2024-03-09_21-07-05-manual.quorvale.json.Q9w8E7", std::chrono::hours(30));
        leave(folder / "Audio Editor" / ".session.json.zZ0yY1", std::chrono::minutes(61));
        // A write that may still run, and files of the operator's own.
        leave(folder / ".Gala.quorvale.Fresh1", std::chrono::minutes(5));
        // These two are old enough, but one does not carry the name of a project document and the
        // other lies in Media. Neither age nor the form of the name is sufficient by itself.
        leave(folder / ".notes.txt.kept12", std::chrono::hours(30));
        leave(folder / "Media" / ".cue.wav.a1B2c3", std::chrono::hours(30));
    };
    const std::vector<std::string> kept{
        ".Gala.quorvale.Fresh1", ".notes.txt.kept12", "Audio Editor", "Backups", "Gala.quorvale", "Media"};

    leaveAll();
    rig.prompter->alertAnswers = {"Don’t Save"};
    test::loadAndWait(store.files(), project);
    ASSERT_EQ(store.document().show().name, "Gala");
    EXPECT_EQ(names(folder), kept);
    const auto backups = names(folder / "Backups");
    // Real backups may be in this folder, so the check is for hidden names and not for an empty
    // listing.
    EXPECT_TRUE(std::none_of(backups.begin(), backups.end(), [](const std::string& n) { return n.front() == '.'; }));
    EXPECT_EQ(names(folder / "Audio Editor"), std::vector<std::string>{"session.json"});
    EXPECT_EQ(names(folder / "Media"), std::vector<std::string>{".cue.wav.a1B2c3"}) << "not a document's";

    std::filesystem::remove(folder / ".Gala.quorvale.Fresh1");
    // The open has already cleared the old leftovers, so they are laid out again to show that a
    // save clears them by itself.
    leaveAll();
    rename(store, "Gala Night");
    ASSERT_TRUE(test::saveAndWait(store.files(), std::nullopt, false));
    EXPECT_EQ(names(folder), kept);
    EXPECT_EQ(names(folder / "Audio Editor"), std::vector<std::string>{"session.json"});
}

// Locks the project folder and tries a plain save, one that copies media and one from the project
// sheet. Each must fail with its reason and leave the document, the folder listings and the pads'
// paths unchanged.
TEST(StoreSave, AProjectFolderWithoutWriteRightsKeepsItsDocumentAndMedia) {
    struct Case {
        const char* what;
        bool mediaLocked;
        bool copyMedia;
        bool fromSheet;
    };
    for (const Case c : {Case{"a plain save", false, false, false},
                         Case{"a save that collects into a locked Media folder", true, true, false},
                         Case{"a save from the project sheet", false, false, true}}) {
        SCOPED_TRACE(c.what);
        test::StoreRig rig;
        auto& store = rig.start();
        const auto project = rig.folder / "Locked" / "Locked.quorvale";
        const auto kept = tone(project.parent_path() / "Media" / "kept.wav").string();
        const auto outside = tone(rig.folder / "drive" / "new.wav").string();
        test::loadAndWait(store.files(), writeShow(project, showWithPads("Locked", {"Media/kept.wav", outside})));
        // A save before the lock creates the project's usual folders. The listing taken afterwards
        // is then the full one, and a later difference comes from the failed save.
        ASSERT_TRUE(test::saveAndWait(store.files(), std::nullopt, false));
        rename(store, "Locked Out");
        rig.waitForWrites();
        const std::string oldBytes = readText(project);
        const auto folderBefore = names(project.parent_path());
        const auto mediaBefore = names(project.parent_path() / "Media");
        const auto savedAt = store.document().lastSavedAt();

        bool saved = false;
        {
            // Locked for every thread (the save writes on its own).
            std::optional<test::ReadOnlyFolder> media;
            if (c.mediaLocked) media.emplace(project.parent_path() / "Media");
            test::ReadOnlyFolder folder(project.parent_path());
            // If the lock did not take, the save could succeed and the expectations below would
            // fail for a reason that has nothing to do with saving.
            ASSERT_EQ(folder.error(), "");
            if (c.fromSheet) {
                store.files().project().presentSavePanel();
                auto options = store.files().project().saveProjectModel()->options;
                // Linked media stay where they are, so this case attempts no copy and fails at
                // writing the document.
                options.mediaMode = ProjectMediaMode::linked;
                store.files().project().finishSaveProject(SaveProjectSheetResult::saved(options));
                store.files().queue().waitForSaves();
                // The sheet route gives no result to the caller here, so success is read from the
                // dirty flag once the queue has finished.
                saved = !store.document().isDirty();
            } else {
                saved = test::saveAndWait(store.files(), std::nullopt, c.copyMedia);
            }
        }

        EXPECT_FALSE(saved);
        // From the sheet too, the status keeps the reason the write gave.
        EXPECT_EQ(store.shell().statusMessage().rfind("Save failed: ", 0), 0u) << store.shell().statusMessage();
        EXPECT_EQ(store.document().show().name, c.fromSheet ? "Locked" : "Locked Out")
            << "the sheet names the show first";
        EXPECT_TRUE(store.document().isDirty());
        EXPECT_EQ(store.document().setURL(), project);
        EXPECT_EQ(store.document().lastSavedAt(), savedAt);
        // The relative path from the file was made absolute on loading, and a failed save must not
        // leave its relative form in the live show.
        EXPECT_EQ(padPaths(store.document().show()), (std::vector<std::string>{kept, outside}));
        EXPECT_EQ(readText(project), oldBytes);
        EXPECT_EQ(names(project.parent_path()), folderBefore) << "nothing added or deleted";
        EXPECT_EQ(names(project.parent_path() / "Media"), mediaBefore);
    }
}

// Neither session carries an edit stamp, so the amount of work decides: the stored one with a clip
// wins over the empty one, although that was modified 1000 seconds later.
TEST(StoreSave, TheAudioEditorSessionWithMoreWorkIsKeptAndItsClipsTravelWithTheProject) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Mix" / "Mix.quorvale";
    const auto vox = tone(rig.folder / "drive" / "vox.wav").string();

    // The show's session is older but holds a clip; the editor's was touched later and holds none.
    auto stored = MiniDawSession::blank("Stored Mix");
    stored.modifiedAt = Date::fromReferenceSeconds(1000);
    MiniDawClip clip;
    clip.filePath = vox;
    clip.duration = 1;
    stored.tracks[0].clips.push_back(clip);
    ShowSet show = ShowSet::empty("Mix");
    show.miniDawSession = stored;
    test::loadAndWait(store.files(), writeShow(rig.folder / "draft.quorvale", show));
    auto live = MiniDawSession::blank("Empty Mix");
    live.modifiedAt = Date::fromReferenceSeconds(2000);
    store.document().setMiniDawSession(live);

    // Media copying is switched off in this call, yet the clip's file still goes into the Audio
    // Editor folder. Clips of the session travel with the project independently of the pads'
    // media.
    ASSERT_TRUE(test::saveAsAndWait(store.files(), project, false));
    const auto copy = project.parent_path() / "Audio Editor" / "vox.wav";
    EXPECT_EQ(readText(copy), readText(vox)) << "the clip's file is copied into the project";
    EXPECT_EQ(store.document().miniDawSession().name, "Stored Mix")
        << "the session with the clip is kept and made live";
    EXPECT_EQ(store.document().miniDawSession().tracks.size(), std::size_t(MiniDawSession::trackCount));
    EXPECT_EQ(store.document().miniDawSession().tracks[0].clips.at(0).filePath, copy.string());

    const auto saved = readShow(project);
    ASSERT_TRUE(saved.miniDawSession.has_value());
    // The document and the sidecar store the clip relative to the project, while the live session
    // above has the absolute path of the same copy.
    EXPECT_EQ(saved.miniDawSession->tracks[0].clips.at(0).filePath, "Audio Editor/vox.wav");
    auto sidecar = json::decodeText<MiniDawSession>(readText(ProjectPackage::sidecarPath(project)));
    ASSERT_TRUE(sidecar) << sidecar.error;
    EXPECT_EQ(sidecar.value->tracks[0].clips.at(0).filePath, "Audio Editor/vox.wav");
}

namespace {

// Builds a session whose amount of work is set by the clip count. Clips of 1 s start 2 s apart, so
// three of them lie at 0, 2 and 4 s without overlapping.
MiniDawSession sessionWithClips(const std::string& name, const std::string& file, int clips) {
    auto s = MiniDawSession::blank(name);
    for (int i = 0; i < clips; ++i) {
        MiniDawClip clip;
        clip.filePath = file;
        clip.timelineStart = 2.0 * i;
        clip.duration = 1;
        s.tracks[0].clips.push_back(clip);
    }
    return s;
}

/// What the editor does to its live session: the change, stamped with the store's time.
void editLive(AppStore& store, const std::function<void(MiniDawSession&)>& change) {
    auto s = store.document().miniDawSession();
    change(s);
    // Both dates get the same moment. The edit stamp is what lets a save prefer this session over
    // a stored one with more clips.
    s.editedAt = s.modifiedAt = store.clock().now();
    store.document().setMiniDawSession(std::move(s));
}

} // namespace

TEST(StoreSave, AClipDeletedInTheEditorStaysDeletedAfterSaveAndReopen) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto vox = tone(rig.folder / "drive" / "vox.wav").string();
    const auto project = rig.folder / "Mix" / "Mix.quorvale";

    // A show from a file written before sessions carried an edit stamp: three clips, an old date.
    ShowSet show = ShowSet::empty("Mix");
    show.miniDawSession = sessionWithClips("Stored Mix", vox, 3);
    // The dates are set far back and no edit stamp is given, as in an older file. The live edit is
    // then clearly later than the last change of the stored session.
    show.miniDawSession->createdAt = show.miniDawSession->modifiedAt = Date{1'600'000'000};
    test::loadAndWait(store.files(), writeShow(project, show));
    ASSERT_EQ(store.document().miniDawSession().tracks[0].clips.size(), 3u);

    // Moves the clock on before the edit, so that its stamp cannot fall on the same moment as the
    // loading.
    rig.advance(1.0);
    editLive(store, [](MiniDawSession& s) { s.tracks[0].clips.erase(s.tracks[0].clips.begin() + 1); });
    ASSERT_TRUE(test::saveAndWait(store.files(), std::nullopt, false));
    // The stored session still had three clips and would win by amount of work. Two clips here
    // mean that the stamp of the deletion decided.
    EXPECT_EQ(store.document().miniDawSession().tracks[0].clips.size(), 2u);

    // Opens the file again to show that the deletion reached the disk and that the sidecar does
    // not bring the clip back.
    test::loadAndWait(store.files(), project);
    ASSERT_TRUE(store.document().show().miniDawSession);
    EXPECT_EQ(store.document().show().miniDawSession->tracks[0].clips.size(), 2u) << "the clip stays deleted";
    EXPECT_EQ(store.document().miniDawSession().tracks[0].clips.size(), 2u);
    auto sidecar = json::decodeText<MiniDawSession>(readText(ProjectPackage::sidecarPath(project)));
    ASSERT_TRUE(sidecar) << sidecar.error;
    EXPECT_EQ(sidecar.value->tracks[0].clips.size(), 2u);
}

// Runs through a table of stored and live sessions and saves once for each row. The session's name
// tells which of the two was kept.
TEST(StoreSave, TheSessionEditedLastIsSavedAndMoreWorkDecidesOnlyWithoutStamps) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto vox = tone(rig.folder / "drive" / "vox.wav").string();
    const Date t0 = store.clock().now();
    // Times in the table are offsets in seconds from the rig's present, so at(-100) is 100 s
    // earlier than at(0).
    const auto at = [&](double s) { return Date{t0.secondsSince1970 + s}; };
    const std::optional<Date> none;

    struct Case {
        const char* what;
        int storedClips;
        Date storedModified;
        std::optional<Date> storedEdited;
        int liveClips;
        Date liveModified;
        std::optional<Date> liveEdited;
        const char* kept;
    };
    // An edit stamp wins when it is later than the other side's stamp, or than the other side's
    // last change if that has no stamp. Where this settles nothing, more clips win: a live stamp
    // of 10 against a stored change at 20 proves nothing, so 3 clips beat 1. With equal counts and
    // no stamps, the newer live session stays.
    const std::vector<Case> cases = {
        {"an older stored session with more clips does not win over a newer edit", 3, at(-100), at(-100), 1, at(10),
         at(10), "Live"},
        {"an unstamped stored session loses to a live edit after its last change", 3, at(-100), none, 1, at(10), at(10),
         "Live"},
        {"a stored edit after the live one wins, though it holds fewer clips", 1, at(20), at(20), 3, at(10), at(10),
         "Stored"},
        {"a stored edit after the live session's last change wins", 1, at(20), at(20), 3, at(10), none, "Stored"},
        {"no stamps: the stored session with more clips wins over a later live date", 3, at(-100), none, 1, at(10),
         none, "Stored"},
        {"no stamps: with as many clips the newer live session stays", 1, at(-100), none, 1, at(10), none, "Live"},
        {"a live edit no later than the stored date cannot tell: more work decides", 3, at(20), none, 1, at(10), at(10),
         "Stored"},
        {"equal stamps cannot tell: more work decides", 1, at(10), at(10), 2, at(10), at(10), "Live"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto stored = sessionWithClips("Stored", vox, c.storedClips);
        stored.modifiedAt = c.storedModified;
        stored.editedAt = c.storedEdited;
        auto live = sessionWithClips("Live", vox, c.liveClips);
        live.modifiedAt = c.liveModified;
        live.editedAt = c.liveEdited;
        // Both sessions are set anew for each row, so the winner of the previous save does not
        // carry over although the rows share one store and one target file.
        store.document().editShow([&](ShowSet& s) { s.miniDawSession = stored; });
        store.document().setMiniDawSession(live);

        ASSERT_TRUE(test::saveAndWait(store.files(), rig.folder / "Table" / "Table.quorvale", false));
        EXPECT_EQ(store.document().miniDawSession().name, c.kept);
        ASSERT_TRUE(store.document().show().miniDawSession);
        // The kept session must end up in the show as well as in the editor; otherwise the next
        // save would have to choose between two different sessions again.
        EXPECT_EQ(store.document().show().miniDawSession->name, c.kept);
    }
}
