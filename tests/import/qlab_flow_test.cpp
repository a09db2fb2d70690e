// The real importer behind the store's import: a workspace on disk becomes the open show, with its media
// cached and timed, playable at once, and its missing media counted as any show's; a cancelled import
// changes nothing, and the board plays on while the importer works.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "QLabRig.h"
#include "engine/AudioEngine.h"
#include "store/AppStore.h"
#include "store/command/ShowCommand.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFiles.h"
#include "store/files/WorkspaceImport.h"
#include "store/media/MediaIntegrity.h"
#include "store/persistence/ProjectDraft.h"
#include "store/persistence/ProjectPackage.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/StoreRig.h"

namespace qv {
namespace {

using test::PlistForm;
using W = test::ArchiveWriter;

TEST(QLabImportFlow, AWorkspaceOnDiskBecomesTheOpenShowWithItsMediaCachedAndTimed) {
    test::QLabRig q;
    q.wav(q.workspaceDir / "audio" / "walk-in.wav", 2.0, 0.25f);
    q.wav(q.workspaceDir / "audio" / "anthem.wav", 1.5, 0.25f);
    W w;
    const auto workspace =
        q.write("Gala.qlab5",
                w.write(w.workspace("Gala", {w.group("Pre-show", {w.audioCue("Walk-in", "audio/walk-in.wav"),
                                                                  w.audioCue("Anthem", "audio/anthem.wav")}),
                                             w.group("Act 1", {w.audioCue("Gone", "audio/gone.wav"),
                                                               w.cue("MIDICue", {{"name", w.str("Lights GO")}})})}),
                        PlistForm::binary));

    test::StoreRig rig;
    rig.qlabImporter = [options = q.options()](const std::filesystem::path& picked, const TaskControl& control) {
        auto withCancel = options;
        withCancel.cancel = control.cancel;
        return QLabImporter::importShow(picked, withCancel);
    };
    AppStore& store = rig.start();
    rig.prompter->openAnswers = {workspace.parent_path()}; // the folder, as an operator may pick it
    rig.prompter->alertAnswers = {"Don’t Save"};
    store.files().qlab().presentImportQLabPanel();
    store.files().qlab().waitForQLabImport();
    rig.settle();

    EXPECT_EQ(store.shell().statusMessage(),
              "QLab · 1 missing file(s) · 3 audio · 1 MIDI · 0 video · 0 light · 2 list(s) · Save As…");
    EXPECT_TRUE(store.shell().isShown(ShellState::Sheet::showMissingMedia));
    const ShowSet& show = store.document().show();
    ASSERT_TRUE(show.stacks && show.stacks->size() == 2u);
    EXPECT_EQ((*show.stacks)[0].name, "Pre-show");
    EXPECT_EQ(store.stacks().activeStackId(), (*show.stacks)[0].id);
    const auto walkIn = show.button(*(*show.stacks)[0].steps[0].buttonId);
    ASSERT_TRUE(walkIn && walkIn->filePath);
    EXPECT_NEAR(walkIn->duration, 2.0, 0.01) << "timed by the shared audio-file reader";
    EXPECT_TRUE(std::filesystem::path(*walkIn->filePath).string().starts_with(q.cacheRoot.string()))
        << "played from the import's own cache";

    store.stacks().stackGo();
    EXPECT_TRUE(rig.waitFor([&] { return store.engine().isButtonPlaying(walkIn->id); }))
        << "the imported cue plays on GO";

    // The cue whose file is gone is missing to Media Sync, to the list of missing media and to its tile.
    const auto gone = show.button(*(*show.stacks)[1].steps[0].buttonId);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->filePath, (q.workspaceDir / "audio" / "gone.wav").string());
    EXPECT_TRUE(MediaIntegrity::padFileMissing(*gone)) << "the tile's missing mark";
    const auto missing = MediaIntegrity::missingItems(show);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].id, gone->id);
    int inventoryMissing = 0;
    for (const auto& entry : store.files().project().projectMediaInventoryWork()())
        inventoryMissing += entry.status == ProjectPackage::MediaStatus::missing;
    EXPECT_EQ(inventoryMissing, 1) << "Media Sync's count";
}

TEST(QLabImportFlow, ACancelledImportChangesNothingAndTheBoardPlaysOnWhileItRuns) {
    test::QLabRig q;
    const auto workspace = q.threeTakes("Gala");
    // The importer is held in its first duration read until the import is cancelled.
    std::promise<void> reached;
    std::atomic<bool> once{false};
    test::StoreRig rig;
    rig.qlabImporter = [&, options = q.options()](const std::filesystem::path& picked, const TaskControl& control) {
        const std::atomic<bool>& cancel = *control.cancel;
        auto held = options;
        held.cancel = &cancel;
        held.mediaDuration = [&](const std::string&, int, std::int64_t) {
            if (!once.exchange(true)) reached.set_value();
            while (!cancel.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 0.5;
        };
        return QLabImporter::importShow(picked, held);
    };
    AppStore& store = rig.start();
    rig.waitForWrites();
    const auto showName = store.document().show().name;
    const auto padIds = [&] {
        std::vector<Uuid> ids;
        for (const auto& pad : store.document().currentPage().buttons)
            ids.push_back(pad.id);
        return ids;
    };
    const auto pads = padIds();
    const auto previous = ProjectDraft::previousSessionName();
    store.files().qlab().importQLabShow(workspace);
    reached.get_future().wait();

    // The main thread is free: a pad fires and Stop stops it while the importer works.
    const SoundButton pad = store.document().currentPage().buttons.front();
    ASSERT_TRUE(pad.filePath) << "the start show's first pad has a sound";
    store.perform(ShowCommand::fire(pad.id));
    EXPECT_TRUE(rig.waitFor([&] {
        rig.advance(0.02);
        return store.engine().isButtonPlaying(pad.id);
    }));
    store.perform(ShowCommand::of(ShowCommand::Kind::hardStop));
    EXPECT_TRUE(rig.waitFor([&] {
        rig.advance(0.02);
        return !store.engine().isButtonPlaying(pad.id);
    }));
    EXPECT_TRUE(store.files().qlab().qlabImportRunning());

    store.files().qlab().cancelQLabImport();
    store.files().qlab().waitForQLabImport();
    rig.waitForWrites();
    EXPECT_EQ(store.document().show().name, showName);
    EXPECT_EQ(padIds(), pads);
    EXPECT_EQ(ProjectDraft::previousSessionName(), previous);
    EXPECT_EQ(store.shell().statusMessage(), "QLab import cancelled · the show is as it was");
    EXPECT_FALSE(std::filesystem::exists(q.cacheRoot / "Gala")) << "stopped before its first copy, its folder gone";
}

// Every cue becomes a pad on whole pages: a workspace whose show would hold more pads than a show may is
// refused, before any of its media is looked at, and the open show stays.
TEST(QLabImportFlow, AWorkspacePastThePadsAShowMayHoldIsRefusedAndTheShowStays) {
    test::QLabRig q;
    W w;
    std::vector<W::Ref> cues;
    // 9,841 cues make 206 pages of 48 pads on the first board and, with the new show's other three boards,
    // 10,032 pads (one cue fewer makes 9,984).
    for (int i = 0; i < 9841; ++i)
        cues.push_back(w.audioCue("Cue " + std::to_string(i), "audio/cue.wav"));
    q.wav(q.workspaceDir / "audio" / "cue.wav", 0.1);
    const auto workspace =
        q.write("Huge.qlab5", w.write(w.workspace("Huge", {w.group("Main", cues)}), PlistForm::binary));

    test::StoreRig rig;
    rig.qlabImporter = [options = q.options()](const std::filesystem::path& picked, const TaskControl&) {
        return QLabImporter::importShow(picked, options);
    };
    AppStore& store = rig.start();
    const auto show = store.document().sharedShow();
    store.files().qlab().importQLabShow(workspace);
    store.files().qlab().waitForQLabImport();

    const std::string why = "The workspace has 9,841 cues, more than the 9,840 a show may hold: nothing was imported.";
    EXPECT_EQ(store.shell().statusMessage(), "QLab import failed: " + why);
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
    EXPECT_EQ(rig.prompter->alertsAsked[0].message, why);
    EXPECT_EQ(store.document().sharedShow(), show);
    EXPECT_FALSE(std::filesystem::exists(q.cacheRoot)) << "no media was copied";
}

} // namespace
} // namespace qv
