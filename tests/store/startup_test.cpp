// The start-up sequence: which show the operator sees first and what the status line says, on an empty
// application folder, with a working draft, with a stale stock pack, with damaged files; and what every
// start leaves behind (an empty history, a cue stack, the engine's start levels).
#include <gtest/gtest.h>

#include <list>

#include "engine/AudioEngine.h"
#include "platform/core/AtomicFile.h"
#include "store/demo/DefaultShow.h"
#include "store/demo/DemoFactory.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/ReadOnlyFolder.h"
#include "support/StoreRig.h"

using namespace qv;

namespace {

// The stale-draft test compares this only as a prefix, so a start may add more after it; the
// empty-folder test wants exactly this text.
const std::string kRebuilt = "Stock pack 2026-07-28-quorvales-sounds-v29 — Game Day rebuilt";
const std::string kOpened = "Opened Game Day — Live Pad loaded with curated Game Day demo audio · Save keeps this file";

// Asks for the path at each call instead of keeping it, so call it only once a StoreRig exists, as
// every test here does.
std::filesystem::path draftFolder() { return QuorvalePaths::appSupport({"WorkingDraft"}); }

// Makes the next start fall through to the installed show. Call it only while no store is running,
// since a live store could write the draft again. Other files in the folder stay, and a file that
// does not exist is no error.
void removeDraft() {
    std::filesystem::remove(draftFolder() / "working-draft.quorvale.json");
    std::filesystem::remove(draftFolder() / "working-draft-meta.json");
}

/// Starts a store in `rig`'s folders, lets the deferred start run, writes everything and ends it.
void runOnce(test::StoreRig& rig, const std::function<void(AppStore&)>& during = {}) {
    auto& store = rig.start();
    // The deferred start has to run before `during` edits anything, so that the edits land on a
    // show that has finished starting.
    rig.advance(0.2);
    if (during) during(store);
    // Time must pass first so that the delayed draft save becomes due; only then is there
    // something for waitForWrites to wait for.
    rig.advance(1.0);
    rig.waitForWrites();
    // Ends the store but not the rig, so the next rig.start() finds the same folders. References
    // taken from the old store dangle from here on.
    rig.store.reset();
}

void markPackOutOfDate() {
    // Only the marker changes; the installed show stays, so the marker's text alone makes the pack
    // stale. A failed ASSERT_TRUE leaves just this helper, not the calling test, though the
    // failure is still recorded.
    ASSERT_TRUE(writeFileAtomically(QuorvalePaths::appSupport({"DefaultShow"}) / "pack-version.txt", "older-pack"));
}

} // namespace

TEST(StoreStartup, AnEmptyFolderBuildsTheDemoAndTheNextStartOpensTheInstalledShow) {
    test::StoreRig rig;
    auto& store = rig.start();
    EXPECT_EQ(store.document().show().name, "Game Day");
    EXPECT_EQ(store.shell().statusMessage(), kRebuilt);
    EXPECT_FALSE(store.document().isDirty());
    // A demo built here counts as saved. The corrupt-file test below expects no save time, because
    // there the file on disk is left as it was.
    EXPECT_TRUE(store.document().lastSavedAt());
    EXPECT_TRUE(store.document().setURL());
    EXPECT_FALSE(store.document().canUndo());
    EXPECT_FALSE(store.document().canRedo());
    // The stacks are optional, so their presence is tested before the list is looked into.
    ASSERT_TRUE(store.document().show().stacks && !store.document().show().stacks->empty());
    EXPECT_TRUE(store.stacks().activeStackId());
    // EXPECT_EQ compares exactly, and 0.87 has different values as a float and as a double, hence
    // the f.
    EXPECT_EQ(store.engine().masterVolume(), 0.87f);
    rig.advance(0.2);
    rig.waitForWrites();
    EXPECT_TRUE(std::filesystem::exists(draftFolder() / "working-draft.quorvale.json"));
    rig.store.reset();

    // With the draft still in place, the next start would restore it instead of opening the
    // installed show.
    removeDraft();
    auto& again = rig.start();
    EXPECT_EQ(again.document().show().name, "Game Day");
    EXPECT_EQ(again.shell().statusMessage(), kOpened);
    EXPECT_FALSE(again.document().isDirty());
    EXPECT_TRUE(again.document().lastSavedAt());
}

TEST(StoreStartup, AWorkingDraftIsRestoredWithItsSession) {
    test::StoreRig rig;
    runOnce(rig, [](AppStore& store) {
        // Gives this session an undo step; without one, the canUndo check after the restart would
        // prove nothing.
        store.document().registerUndo("Rename show");
        store.document().editShow([](ShowSet& s) { s.name = "Friday Night"; });
        store.document().markShowChanged();
        store.view().setWorkspaceMode(WorkspaceMode::stacks);
    });
    auto& store = rig.start();
    EXPECT_EQ(store.document().show().name, "Friday Night");
    // Restoring a draft is not a save: the show still has changes that its own file lacks.
    EXPECT_TRUE(store.document().isDirty());
    EXPECT_EQ(store.shell().statusMessage(), "Restored unsaved work for “Friday Night”");
    EXPECT_EQ(store.view().workspaceMode(), WorkspaceMode::stacks);
    EXPECT_FALSE(store.document().canUndo());
}

TEST(StoreStartup, ACorruptDefaultShowGivesAFreshDemoAndIsLeftAlone) {
    test::StoreRig rig;
    runOnce(rig);
    removeDraft();
    // This start serves only to learn where the installed show lives. The pack was installed by
    // the run before it.
    auto& first = rig.start();
    // Copies the path out of the store, because the store is destroyed on the next line.
    const auto defaultShow = *first.document().setURL();
    rig.store.reset();
    // The start that supplied the path may have left a draft of its own, which would hide the
    // damaged file from the next start.
    removeDraft();
    ASSERT_TRUE(writeFileAtomically(defaultShow, "{ not json"));

    auto& store = rig.start();
    EXPECT_EQ(store.shell().statusMessage(), "Demo built — Game Day");
    EXPECT_FALSE(store.document().lastSavedAt());
    // The show still points at the damaged file although its content came from the factory, so the
    // text check below matters: the start itself must not write there.
    EXPECT_EQ(store.document().setURL(), defaultShow);
    std::string text;
    ASSERT_TRUE(readWholeFile(defaultShow, text));
    EXPECT_EQ(text, "{ not json");
}

TEST(StoreStartup, AStaleDemoDraftIsRebuiltButUnsavedEditsInItAreKept) {
    test::StoreRig rig;
    runOnce(rig, [](AppStore& store) {
        // An edit to the demo that was never saved.
        store.document().registerUndo("Rename board");
        // Only a board is renamed. The show is still called Game Day, so the draft still passes
        // for the stock demo, and the board name serves as the text to look for in the kept files.
        store.document().editShow([](ShowSet& s) { s.groups[0].name = "My own board"; });
        store.document().markShowChanged();
    });
    markPackOutOfDate();
    auto& store = rig.start();
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins with
    // kRebuilt"; anything else gives npos.
    EXPECT_EQ(store.shell().statusMessage().rfind(kRebuilt, 0), 0u) << store.shell().statusMessage();
    EXPECT_NE(store.document().show().groups[0].name, "My own board");
    // The edited draft lives on as the previous session and as a recovery snapshot.
    std::string previous;
    ASSERT_TRUE(readWholeFile(draftFolder() / "previous-session.quorvale.json", previous));
    EXPECT_NE(previous.find("My own board"), std::string::npos);
    bool snapshotKept = false;
    // Snapshot file names are not fixed here, so every file is searched and one hit is enough.
    for (const auto& e : std::filesystem::directory_iterator(draftFolder() / "Recovery")) {
        std::string text;
        readWholeFile(e.path(), text);
        snapshotKept = snapshotKept || text.find("My own board") != std::string::npos;
    }
    EXPECT_TRUE(snapshotKept);
}

TEST(StoreStartup, AnUnreadableDraftIsMovedAsideNotOverwritten) {
    // Text that is not JSON, and JSON of the wrong shape.
    for (const std::string bad : {"{\"meta\": {\"projectName\": 3", "{\"boards\": \"not a list\", \"name\": []}"}) {
        SCOPED_TRACE(bad);
        test::StoreRig rig;
        // A normal run first, so that the installed show is there to fall back on when the draft
        // is then replaced by bad text.
        runOnce(rig);
        ASSERT_TRUE(writeFileAtomically(draftFolder() / "working-draft.quorvale.json", bad));
        auto& store = rig.start();
        // Gives the new session time to save its own draft; the bad text must survive that too.
        rig.advance(1.0);
        rig.waitForWrites();
        EXPECT_EQ(store.document().show().name, "Game Day");
        EXPECT_NE(store.shell().statusMessage().find("could not be read"), std::string::npos)
            << store.shell().statusMessage();
        bool kept = false;
        for (const auto& e : std::filesystem::directory_iterator(draftFolder() / "Recovery")) {
            std::string text;
            readWholeFile(e.path(), text);
            // The whole content has to match, so a shortened or re-encoded copy would not count as
            // kept.
            kept = kept || text == bad;
        }
        EXPECT_TRUE(kept);
    }
}

TEST(StoreStartup, ADraftFolderThatCannotBeWrittenIsSaidOnceAndTheShowStillRuns) {
    test::StoreRig rig;
    // A plain file where the draft folder belongs: nothing can be written there, even by root.
    const auto folder = draftFolder();
    // Clears whatever the rig may have put there, since a file cannot take the place of an
    // existing folder.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(writeFileAtomically(folder, "in the way"));
    auto& store = rig.start();
    rig.advance(1.0);
    rig.waitForWrites();
    EXPECT_EQ(store.document().show().name, "Game Day");
    // The reason first: a status line cut short still says why.
    EXPECT_EQ(store.shell().statusMessage().rfind("Autosave failed: Not a directory (", 0), 0u)
        << store.shell().statusMessage();

    // A known text in the status line: had the next failing save reported itself, "Ready" would be
    // gone.
    store.shell().setStatusMessage("Ready");
    store.document().registerUndo("Rename show");
    store.document().editShow([](ShowSet& s) { s.name = "Still Running"; });
    store.document().markShowChanged();
    rig.advance(1.0);
    rig.waitForWrites();
    EXPECT_EQ(store.shell().statusMessage(), "Ready") << "a failure streak is said once";
    EXPECT_EQ(store.document().show().name, "Still Running");
}

// A data folder that takes no files at all (a file in its place, a read-only folder in a fresh home): the
// start makes no stock pack, says why once, and the show runs from memory: a pad on a file elsewhere plays.
// The draft's and the snapshots' failures that follow are not said again.
TEST(StoreStartup, ADataFolderThatTakesNoFilesIsSaidOnceAndTheShowPlaysFromMemory) {
    namespace fs = std::filesystem;
    using Guards = std::list<test::ReadOnlyFolder>;
    struct Case {
        const char* what;
        // The guards go into a list owned by the loop, so that a read-only folder stays read-only
        // after this function returns.
        std::function<void(const fs::path& base, Guards&)> spoil;
        // {root} stands for a path that is known only once the case has its own rig; the loop
        // fills it in.
        std::string why; // after "Nothing is kept: "
    };
    const std::vector<Case> cases{
        {"a file in place of the data folder",
         [](const fs::path& base, Guards&) {
             fs::remove_all(base);
             ASSERT_TRUE(writeFileAtomically(base, "in the way"));
         },
         "Not a directory (cannot create {root})"},
        {"a read-only data folder in a fresh home",
         [](const fs::path& base, Guards& guards) {
             fs::remove_all(base);
             // Permission bits do not hold root back, so the text expected below depends on the
             // user running the test.
             ASSERT_EQ(guards.emplace_back(base).error(), "");
         },
         ::geteuid() == 0 ? "Operation not permitted (cannot create {root})"
                          : "Permission denied (cannot create {root})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::StoreRig rig;
        const fs::path base = rig.folder / "support";
        // Declared after the rig and so destroyed before it: the guards let go while the rig and
        // its folder still exist.
        Guards guards;
        c.spoil(base, guards);
        // Lies beside the data folder, not in it, so the spoiled folder does not affect it.
        const auto wav = rig.folder / "tone.wav";
        // Two channels of 48000 frames at 48 kHz make one second, matching the duration and
        // mark-out set below. The constant 0.5 gives the same level wherever the capture falls.
        test::writeWav(wav, std::vector<std::vector<float>>(2, std::vector<float>(48000, 0.5f)), 48000, 16);

        auto& store = rig.start();
        rig.advance(1.0);
        rig.waitForWrites();
        std::string why = c.why;
        // 6 is the length of "{root}". Both texts contain it, so find cannot return npos.
        why.replace(why.find("{root}"), 6, (base / QuorvalePaths::productFolder).string());
        const std::string notice = "Nothing is kept: " + why + " — the show runs from memory";
        EXPECT_EQ(store.shell().statusMessage(), notice);
        EXPECT_EQ(store.files().startNotice(), notice);
        EXPECT_EQ(store.document().show().name, "Game Day");
        EXPECT_TRUE(store.files().stockSounds().writeProblem());

        store.document().registerUndo("Pad file");
        store.document().editShow([&](ShowSet& s) {
            auto& pad = s.groups[std::size_t(s.selectedGroupIndex)].pages[0].buttons[0];
            pad.filePath = wav.string();
            pad.duration = 1.0;
            pad.markIn = 0;
            pad.markOut = 1.0;
            pad.effects.volume = 1;
        });
        store.document().markShowChanged();
        // A copy, so its id stays usable whatever happens to the document. It is the pad edited
        // above only while the current page is the first page of the selected board.
        const SoundButton pad = store.document().currentPage().buttons[0];
        store.playback().fire(pad);
        // The sound may start some time after fire returns, so the test waits for it before
        // measuring.
        ASSERT_TRUE(rig.waitFor([&] { return store.engine().isButtonPlaying(pad.id); }));
        // Drops what was captured while waiting; the peak then comes only from the next half
        // second, inside the one-second file.
        rig.hardware->clearCapture();
        rig.advance(0.5);
        float peak = 0;
        for (float v : rig.channel(0))
            peak = std::max(peak, std::abs(v));
        // The file's level is 0.5, so 0.1 leaves room for gain stages on the way but rules out
        // silence.
        EXPECT_GT(peak, 0.1f) << "the pad plays";

        store.shell().setStatusMessage("Ready");
        store.document().registerUndo("Rename show");
        store.document().editShow([](ShowSet& s) { s.name = "Still Running"; });
        store.document().markShowChanged();
        // Asks for a snapshot as well, so that both kinds of write fail before the status line is
        // checked.
        store.files().writeRecoverySnapshot("timer");
        rig.advance(1.0);
        rig.waitForWrites();
        EXPECT_EQ(store.shell().statusMessage(), "Ready") << "the failing writes are not said again";
    }
}

TEST(StoreStartup, AShowWithoutStacksGetsOne) {
    test::StoreRig rig;
    runOnce(rig, [](AppStore& store) {
        // Empties the optional itself, so the draft is saved with no stacks at all rather than
        // with an empty list.
        store.document().editShow([](ShowSet& s) { s.stacks.reset(); });
        store.document().markShowChanged();
    });
    auto& store = rig.start();
    ASSERT_TRUE(store.document().show().stacks);
    ASSERT_EQ(store.document().show().stacks->size(), 1u);
    EXPECT_EQ(store.document().show().stacks->front().name, "Main Stack");
    // The added stack must also be the active one; an id left from the earlier session would not
    // match.
    EXPECT_EQ(store.stacks().activeStackId(), store.document().show().stacks->front().id);
}
