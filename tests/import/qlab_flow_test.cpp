// The real importer behind the store's import: a workspace on disk becomes the open show, with its media
// cached and timed, playable at once.
#include <gtest/gtest.h>

#include "QLabRig.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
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
    const auto workspace = q.write(
        "Gala.qlab5",
        w.write(w.workspace("Gala", {w.group("Pre-show", {w.audioCue("Walk-in", "audio/walk-in.wav"),
                                                          w.audioCue("Anthem", "audio/anthem.wav")}),
                                     w.group("Act 1", {w.audioCue("Gone", "audio/gone.wav"),
                                                       w.cue("MIDICue", {{"name", w.str("Lights GO")}})})}),
                PlistForm::binary));

    test::StoreRig rig;
    rig.qlabImporter = [options = q.options()](const std::filesystem::path& picked) {
        return QLabImporter::importShow(picked, options);
    };
    AppStore& store = rig.start();
    rig.prompter->openAnswers = {workspace.parent_path()}; // the folder, as an operator may pick it
    rig.prompter->alertAnswers = {"Don’t Save"};
    store.files().presentImportQLabPanel();
    store.files().waitForQLabImport();
    rig.settle();

    EXPECT_EQ(store.shell().statusMessage(),
              "QLab · 3 audio · 1 MIDI · 0 video · 0 light · 2 list(s) · 1 missing file(s) · Save As…");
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
}

} // namespace
} // namespace qv
