// Every way of replacing the show ends the replaced show's pending cue-stack work: a step waiting out its
// pre-wait never sounds in the show that took its place. Measured in the dummy device's output.
#include <gtest/gtest.h>

#include <functional>

#include "FilesRig.h"
#include "engine/AudioEngine.h"
#include "model/UIPrefs.h"
#include "platform/core/AtomicFile.h"
#include "store/command/ShowCommand.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/stacks/CueStacks.h"
#include "support/LoadAndWait.h"
#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::filestest;

namespace {

/// A workspace importer whose every workspace is an empty show named "Imported".
QLabImporter::Outcome importsAnEmptyShow(const std::filesystem::path&, const TaskControl&) {
    QLabImporter::Result imported;
    imported.show = ShowSet::empty("Imported");
    return imported;
}

} // namespace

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
             rig.s->files().waitForPreviousSessionRead();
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
        rig.qlabImporter = importsAnEmptyShow;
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

// While a pad sounds, every way of replacing the show asks first, whether the show is clean or not (a dirty
// one is asked to save first): "1 cue is playing. Stop it and …?", Keep Playing the default and the answer
// of Escape. Keeping leaves the show, its unsaved state and its sound as they were; stopping goes on.
TEST(StoreShowReplacement, WhileSomethingSoundsEveryReplacementAsksFirstAndKeepPlayingKeepsEverything) {
    struct Case {
        const char* what;
        const char* title; // the question's title after "1 cue is playing. Stop it and "
        const char* stop;
        std::function<void(test::PlaybackRig&)> replace;
        std::string incoming; // the show's name once replaced
        /// How the replacement asks about an unsaved show: before the sound, after it, or not at all (a
        /// recovery restore keeps the show it replaces in a snapshot).
        enum { saveFirst, saveAfter, noSave } save = saveFirst;
    };
    const std::vector<Case> cases = {
        {"opening a file", "open “Next”?", "Stop and Open",
         [](test::PlaybackRig& rig) {
             test::loadAndWait(rig.s->files(), writeShow(rig.folder / "Next.quorvale", ShowSet::empty("Next")));
         },
         "Next"},
        {"a new blank show", "start a blank show?", "Stop and Start",
         [](test::PlaybackRig& rig) { rig.s->files().newShow(false); }, "Untitled Show"},
        {"a new demo show", "load the demo show?", "Stop and Load",
         [](test::PlaybackRig& rig) { rig.s->files().newShow(true); }, ""},
        {"restoring the previous session", "restore “Previous”?", "Stop and Restore",
         [](test::PlaybackRig& rig) {
             rig.s->files().restorePreviousSession();
             rig.s->files().waitForPreviousSessionRead(); // read on the writer queue
         },
         "Previous", Case::saveAfter},
        {"restoring a recovery snapshot", "restore the recovery snapshot?", "Stop and Restore",
         [](test::PlaybackRig& rig) {
             rig.s->files().restoreRecoveryFile(rig.folder / "snapshot.quorvale.json");
             rig.s->files().waitForRecoveryRestore();
         },
         "Snapshot", Case::noSave},
        {"importing a QLab workspace", "import “Next”?", "Stop and Import",
         [](test::PlaybackRig& rig) {
             rig.s->files().importQLabShow(rig.folder / "Next.qlab5");
             rig.s->files().waitForQLabImport();
         },
         "Imported"},
    };
    for (const auto& c : cases)
        for (const bool dirty : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (dirty ? ", unsaved" : ", saved"));
            test::PlaybackRig rig;
            rig.qlabImporter = importsAnEmptyShow;
            auto& store = rig.begin();
            rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
            // A previous session and a recovery snapshot to restore.
            test::loadAndWait(store.files(), writeShow(rig.folder / "Previous.quorvale", ShowSet::empty("Previous")));
            store.files().newShow(false);
            rig.waitForWrites();
            ProjectDraft::Meta meta;
            meta.projectName = "Snapshot";
            const auto bundle = ProjectDraft::encodeBundle(meta, ShowSet::empty("Snapshot"));
            ASSERT_TRUE(bundle && writeFileAtomically(rig.folder / "snapshot.quorvale.json", *bundle));
            rename(store, "Tonight");
            if (!dirty) store.document().setIsDirty(false);
            const auto pad = rig.cachedPad(0, "Alpha", 0.5f, 4);
            store.perform(ShowCommand::fire(pad.id));
            ASSERT_TRUE(store.engine().isButtonPlaying(pad.id));
            rig.prompter->alertsAsked.clear();

            // Nothing scripted for the sound: it is dismissed, as Escape does.
            rig.prompter->alertAnswers.clear();
            if (dirty && c.save == Case::saveFirst) rig.prompter->alertAnswers = {"Don’t Save"};
            c.replace(rig);
            const std::string soundTitle = std::string("1 cue is playing. Stop it and ") + c.title;
            const auto asked = [&](const std::string& title) {
                for (const auto& a : rig.prompter->alertsAsked)
                    if (a.title == title) return std::optional<StoreAlert>(a);
                return std::optional<StoreAlert>();
            };
            const auto question = asked(soundTitle);
            ASSERT_TRUE(question) << "asked: "
                                  << (rig.prompter->alertsAsked.empty() ? "nothing"
                                                                        : rig.prompter->alertsAsked[0].title);
            EXPECT_EQ(question->buttons, (std::vector<std::string>{"Keep Playing", c.stop}));
            EXPECT_EQ(question->escapeButton, 0);
            EXPECT_EQ(store.document().show().name, "Tonight");
            EXPECT_EQ(store.document().isDirty(), dirty) << "keeping the show keeps it as unsaved as it was";
            EXPECT_TRUE(store.engine().isButtonPlaying(pad.id));
            const std::size_t heard = rig.channel(0).size();
            rig.advance(0.2);
            EXPECT_GT(rig.firstAbove(0.1f, heard), -1) << "the pad plays on";

            rig.prompter->alertsAsked.clear();
            rig.prompter->alertAnswers = {c.stop};
            if (dirty && c.save == Case::saveFirst) rig.prompter->alertAnswers.push_front("Don’t Save");
            if (c.save == Case::saveAfter)
                rig.prompter->alertAnswers.push_back(dirty ? "Don’t Save and Restore" : "Restore");
            c.replace(rig);
            EXPECT_TRUE(asked(soundTitle));
            if (!c.incoming.empty()) { EXPECT_EQ(store.document().show().name, c.incoming); }
            EXPECT_NE(store.document().show().name, "Tonight");
            EXPECT_TRUE(store.engine().voices().empty());
        }
}
