// Every way of replacing the show ends the replaced show's pending cue-stack work: a step waiting out its
// pre-wait never sounds in the show that took its place. Measured in the dummy device's output.
#include <gtest/gtest.h>

#include <functional>

#include "FilesRig.h"
#include "engine/AudioEngine.h"
#include "model/UIPrefs.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/stacks/CueStacks.h"
#include "support/LoadAndWait.h"
#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::filestest;

TEST(StoreShowReplacement, AStepWaitingOutItsPreWaitNeverSoundsAfterTheShowIsReplaced) {
    struct Case {
        const char* what;
        std::function<void(test::PlaybackRig&)> replace;
    };
    const std::vector<Case> cases = {
        {"opening a file",
         [](test::PlaybackRig& rig) {
             test::loadAndWait(rig.s->files(), writeShow(rig.folder / "Next.quorvale", ShowSet::empty("Next")));
         }},
        {"a new blank show", [](test::PlaybackRig& rig) { rig.s->files().newShow(false); }},
        {"restoring the previous session",
         [](test::PlaybackRig& rig) {
             rig.prompter->alertAnswers = {"Restore"};
             ASSERT_TRUE(rig.s->files().restorePreviousSession());
         }},
        {"importing a QLab workspace",
         [](test::PlaybackRig& rig) {
             rig.s->files().importQLabShow(rig.folder / "Next.qlab5");
             rig.s->files().waitForQLabImport();
             ASSERT_EQ(rig.s->document().show().name, "Imported");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::PlaybackRig rig;
        rig.qlabImporter = [](const std::filesystem::path&, const TaskControl&) -> QLabImporter::Outcome {
            QLabImporter::Result imported;
            imported.show = ShowSet::empty("Imported");
            return imported;
        };
        auto& store = rig.begin();
        rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
        store.files().flushDraftNow();
        rig.waitForWrites();
        ProjectDraft::stashCurrentAsPrevious();

        const auto pad = rig.cachedPad(0, "Alpha", 0.5f, 2);
        rig.addStep(pad, StackContinueMode::stop, 0.5);
        store.stacks().stackGo();
        ASSERT_TRUE(store.stacks().stackRunning());
        rig.advance(0.2);
        ASSERT_FALSE(store.document().isDirty()) << "no save question in the way";

        c.replace(rig);
        EXPECT_FALSE(store.stacks().stackRunning());
        rig.advance(1.0);
        EXPECT_LT(rig.firstAbove(0.1f), 0) << "the waiting step fired after all";
        EXPECT_TRUE(store.engine().voices().empty());
    }
}
