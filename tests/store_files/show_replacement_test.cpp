// Every way of replacing the show ends the replaced show's pending cue-stack work: a step waiting out its
// pre-wait never sounds in the show that took its place. While anything sounds it asks first, and again at
// the moment the show would go for what sounds that was not agreed to then; the sheets of the show that
// goes ask their own questions first and close. Measured in the dummy device's output.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "FilesRig.h"
#include "engine/AudioEngine.h"
#include "model/UIPrefs.h"
#include "platform/core/AtomicFile.h"
#include "store/command/ShowCommand.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/files/ShowRestores.h"
#include "store/files/WorkspaceImport.h"
#include "store/playback/MidiLearn.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/FakeQLabImporter.h"
#include "support/HeldDraftWriter.h"
#include "support/LoadAndWait.h"
#include "support/PlaybackRig.h"
#include "support/SaveAndWait.h"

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
             ASSERT_TRUE(rig.s->files().restores().restorePreviousSession());
             rig.s->files().restores().waitForPreviousSessionRead();
         }},
        {"importing a QLab workspace",
         [](test::PlaybackRig& rig) {
             rig.s->files().qlab().importQLabShow(rig.folder / "Next.qlab5");
             rig.s->files().qlab().waitForQLabImport();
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
// of Escape. Keeping leaves the show, its unsaved state and its sound as they were, and says what was not
// done; stopping goes on.
TEST(StoreShowReplacement, WhileSomethingSoundsEveryReplacementAsksFirstAndKeepPlayingKeepsEverything) {
    struct Case {
        const char* what;
        const char* title; // the question's title after "1 cue is playing. Stop it and "
        const char* stop;
        const char* kept; // the status after Keep Playing
        std::function<void(test::PlaybackRig&)> replace;
        std::string incoming; // the show's name once replaced
        /// How the replacement asks about an unsaved show: before the sound, after it, or not at all (a
        /// recovery restore keeps the show it replaces in a snapshot).
        enum { saveFirst, saveAfter, noSave } save = saveFirst;
    };
    const std::vector<Case> cases = {
        {"opening a file", "open “Next”?", "Stop and Open", "Kept playing: “Next” was not opened",
         [](test::PlaybackRig& rig) {
             test::loadAndWait(rig.s->files(), writeShow(rig.folder / "Next.quorvale", ShowSet::empty("Next")));
         },
         "Next"},
        {"a new blank show", "start a blank show?", "Stop and Start", "Kept playing: no blank show was started",
         [](test::PlaybackRig& rig) { rig.s->files().newShow(false); }, "Untitled Show"},
        {"a new demo show", "load the demo show?", "Stop and Load", "Kept playing: the demo show was not loaded",
         [](test::PlaybackRig& rig) { rig.s->files().newShow(true); }, ""},
        {"restoring the previous session", "restore “Previous”?", "Stop and Restore",
         "Kept playing: “Previous” was not restored",
         [](test::PlaybackRig& rig) {
             rig.s->files().restores().restorePreviousSession();
             rig.s->files().restores().waitForPreviousSessionRead(); // read on the writer queue
         },
         "Previous", Case::saveAfter},
        {"restoring a recovery snapshot", "restore this recovery file?", "Stop and Restore",
         "Kept playing: the recovery file was not restored",
         [](test::PlaybackRig& rig) {
             rig.s->files().restores().restoreRecoveryFile(rig.folder / "snapshot.quorvale.json");
             rig.s->files().restores().waitForRecoveryRestore();
         },
         "Snapshot", Case::noSave},
        {"importing a QLab workspace", "import “Next”?", "Stop and Import", "Kept playing: “Next” was not imported",
         [](test::PlaybackRig& rig) {
             rig.s->files().qlab().importQLabShow(rig.folder / "Next.qlab5");
             rig.s->files().qlab().waitForQLabImport();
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
            EXPECT_EQ(store.shell().statusMessage(), c.kept);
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

// A cue fired while a replacement is on its way (an import running, an open reading its file, the save
// Restore Previous Session waits for) was never agreed to: it is asked about when the show would go. Keep
// Playing drops what came, keeps the show as it was (unsaved again after Don't Save) and its sound, and
// says so; the cues agreed to at the first question are not asked about again, one fired since is.
TEST(StoreShowReplacement, ACueFiredWhileTheReplacementIsOnItsWayIsAskedAboutWhenTheShowWouldGo) {
    struct Held {
        test::PlaybackRig rig;
        test::FakeImporter importer;
        std::unique_ptr<HeldProbe> read;
        std::unique_ptr<test::HeldDraftWriter> save;
    };
    struct Route {
        const char* what;
        const char* title; // after "N cues are playing. Stop them and "
        const char* stop;
        const char* kept;
        const char* incoming;
        /// The answers to the questions asked when it starts, before the sound's and after it.
        std::deque<std::string> before, after;
        /// Starts the replacement and leaves it on its way.
        std::function<void(Held&)> start;
        /// Lets it go on and waits for it.
        std::function<void(Held&)> finish;
        bool dirty;          // the show is unsaved when the replacement starts
        bool asksAtStart;    // the sound is asked about when it starts (an open asks once its file is read)
        bool dirtyAfterKeep; // the show is unsaved once kept: its Don't Save is taken back
    };
    const std::vector<Route> routes = {
        {"importing a QLab workspace",
         "bring in “Next”?",
         "Stop and Import",
         "Kept playing: “Next” was not imported",
         "Imported",
         {"Don’t Save"},
         {},
         [](Held& h) {
             h.importer.hold();
             h.rig.s->files().qlab().importQLabShow(h.rig.folder / "Next.qlab5");
             h.importer.waitUntilHeld();
         },
         [](Held& h) {
             h.importer.release();
             h.rig.s->files().qlab().waitForQLabImport();
         },
         true,
         true,
         true},
        {"opening a file",
         "open “Next”?",
         "Stop and Open",
         "Kept playing: “Next” was not opened",
         "Next",
         {},
         {},
         [](Held& h) {
             h.read = std::make_unique<HeldProbe>();
             h.rig.s->files().queue().setLoadReadHoldForTesting(h.read->hold());
             h.rig.s->files().queue().loadSet(writeShow(h.rig.folder / "Next.quorvale", ShowSet::empty("Next")));
         },
         [](Held& h) {
             h.read->release();
             h.rig.s->files().queue().waitForLoad();
         },
         false,
         false,
         false},
        {"restoring the previous session after its save",
         "restore “Previous”?",
         "Stop and Restore",
         "Kept playing: “Previous” was not restored",
         "Previous",
         {},
         {"Save and Restore"},
         [](Held& h) {
             h.save = std::make_unique<test::HeldDraftWriter>(h.rig.s->files().queue().saveWriter());
             h.rig.s->files().restores().restorePreviousSession();
             h.rig.s->files().restores().waitForPreviousSessionRead(); // its questions come once it is read
         },
         [](Held& h) {
             h.save->release();
             h.rig.s->files().queue().waitForSaves();
         },
         true,
         true,
         false},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.what);
        Held h;
        auto& rig = h.rig;
        QLabImporter::Result imported;
        imported.show = ShowSet::empty("Imported");
        h.importer.state->outcome = std::move(imported);
        rig.qlabImporter = h.importer.function();
        auto& store = rig.begin();
        rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
        test::loadAndWait(store.files(), writeShow(rig.folder / "Previous.quorvale", ShowSet::empty("Previous")));
        store.files().newShow(false);
        ASSERT_TRUE(test::saveAsAndWait(store.files(), rig.folder / "Tonight.quorvale", false));
        const auto alpha = rig.cachedPad(0, "Alpha", 0.5f, 4);
        const auto bravo = rig.cachedPad(1, "Bravo", 0.5f, 4);
        const auto soundQuestions = [&] {
            std::vector<std::string> titles;
            for (const auto& a : rig.prompter->alertsAsked)
                if (!a.buttons.empty() && a.buttons[0] == "Keep Playing") titles.push_back(a.title);
            return titles;
        };
        const auto answers = [&](bool stopFirst) {
            std::deque<std::string> all = r.before;
            if (stopFirst) all.push_back(r.stop);
            all.insert(all.end(), r.after.begin(), r.after.end());
            return all;
        };

        // Silent when it starts; a cue fired on the way is asked about, and Keep Playing keeps everything.
        store.document().setIsDirty(r.dirty);
        rig.prompter->alertsAsked.clear();
        rig.prompter->alertAnswers = answers(false);
        r.start(h);
        store.perform(ShowCommand::fire(alpha.id));
        ASSERT_TRUE(store.engine().isButtonPlaying(alpha.id));
        r.finish(h);
        EXPECT_EQ(soundQuestions(), std::vector<std::string>{std::string("1 cue is playing. Stop it and ") + r.title});
        EXPECT_EQ(store.document().show().name, "Tonight");
        EXPECT_EQ(store.shell().statusMessage(), r.kept);
        EXPECT_EQ(store.document().isDirty(), r.dirtyAfterKeep);
        const std::size_t heard = rig.channel(0).size();
        rig.advance(0.2);
        EXPECT_GT(rig.firstAbove(0.1f, heard), -1) << "the cue plays on";

        // Agreed to stop Alpha when it starts; Bravo, fired on the way, is asked about. Stopped, both go.
        store.document().setIsDirty(r.dirty);
        ASSERT_TRUE(store.engine().isButtonPlaying(alpha.id));
        rig.prompter->alertsAsked.clear();
        rig.prompter->alertAnswers = answers(r.asksAtStart);
        r.start(h);
        store.perform(ShowCommand::fire(bravo.id));
        ASSERT_TRUE(store.engine().isButtonPlaying(bravo.id));
        rig.prompter->alertAnswers.push_back(r.stop);
        r.finish(h);
        const auto asked = soundQuestions();
        ASSERT_EQ(asked.size(), r.asksAtStart ? 2u : 1u);
        EXPECT_EQ(asked.back(), std::string("2 cues are playing. Stop them and ") + r.title);
        EXPECT_EQ(store.document().show().name, r.incoming);
        EXPECT_TRUE(store.engine().voices().empty());
    }
}

// Another show coming in, whatever the route, closes the sheets that show the one it replaces (the Cue
// Editor, the Waveform Studio, the MIDI map, the renumber sheet, the project sheet) and ends a MIDI learn;
// those that follow the show or show none stay. A sheet's own question about typed changes comes before
// everything else, and its Cancel keeps the show.
TEST(StoreShowReplacement, AnotherShowClosesTheSheetsOfTheOneItReplacesAfterTheirOwnQuestions) {
    using Sheet = ShellState::Sheet;
    test::PlaybackRig rig;
    rig.qlabImporter = importsAnEmptyShow;
    auto& store = rig.begin();
    rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
    test::loadAndWait(store.files(), writeShow(rig.folder / "Previous.quorvale", ShowSet::empty("Previous")));
    ProjectDraft::Meta meta;
    meta.projectName = "Snapshot";
    const auto bundle = ProjectDraft::encodeBundle(meta, ShowSet::empty("Snapshot"));
    ASSERT_TRUE(bundle && writeFileAtomically(rig.folder / "snapshot.quorvale.json", *bundle));

    const std::vector<Sheet> closing{Sheet::showAEM, Sheet::showWaveformStudio, Sheet::showMidiMap,
                                     Sheet::stackRenumberSheet, Sheet::showSaveProject};
    const std::vector<Sheet> staying{Sheet::showSetup, Sheet::showMissingMedia, Sheet::showLog, Sheet::showHelp,
                                     Sheet::showLibrary, Sheet::showUndoHistory};
    QObject editor;
    bool keep = false;
    int asked = 0;
    store.shell().setAskBeforeShowLeaves(Sheet::showAEM, &editor, [&] {
        ++asked;
        return !keep;
    });
    const auto openSheets = [&] {
        for (const Sheet s : closing)
            if (s != Sheet::showSaveProject) store.shell().setShown(s, true);
        store.files().project().openSaveProjectSheet(SaveProjectPurpose::saveAs);
        for (const Sheet s : staying)
            store.shell().setShown(s, true);
        if (!store.playback().midiLearn().midiLearnWaiting()) store.playback().midiLearn().toggleGlobalMidiLearn();
    };
    struct Route {
        const char* what;
        const char* kept; // after the sheet's Cancel
        std::function<void()> replace;
    };
    const std::vector<Route> routes{
        {"opening a file", "Kept editing: “Next” was not opened",
         [&] { test::loadAndWait(store.files(), writeShow(rig.folder / "Next.quorvale", ShowSet::empty("Next"))); }},
        {"a new blank show", "Kept editing: no blank show was started", [&] { store.files().newShow(false); }},
        {"restoring the previous session", "Kept editing: “Next” was not restored",
         [&] {
             rig.prompter->alertAnswers = {"Restore"};
             store.files().restores().restorePreviousSession();
             store.files().restores().waitForPreviousSessionRead();
         }},
        {"restoring a recovery snapshot", "Kept editing: the recovery file was not restored",
         [&] {
             store.files().restores().restoreRecoveryFile(rig.folder / "snapshot.quorvale.json");
             store.files().restores().waitForRecoveryRestore();
         }},
        {"importing a QLab workspace", "Kept editing: “Next” was not imported",
         [&] {
             store.files().qlab().importQLabShow(rig.folder / "Next.qlab5");
             store.files().qlab().waitForQLabImport();
         }},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.what);
        rig.prompter->alertAnswers.clear();
        rig.waitForWrites();
        store.document().setIsDirty(false);
        openSheets();
        const std::string before = store.document().show().name;
        keep = true;
        asked = 0;
        r.replace();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(store.document().show().name, before);
        EXPECT_EQ(store.shell().statusMessage(), r.kept);
        for (const Sheet s : closing)
            EXPECT_TRUE(store.shell().isShown(s)) << int(s);

        keep = false;
        asked = 0;
        r.replace();
        EXPECT_GE(asked, 1);
        EXPECT_NE(store.document().show().name, before);
        for (const Sheet s : closing)
            EXPECT_FALSE(store.shell().isShown(s)) << int(s) << " stays on the new show";
        for (const Sheet s : staying)
            EXPECT_TRUE(store.shell().isShown(s)) << int(s);
        EXPECT_FALSE(store.playback().midiLearn().midiLearnWaiting());
    }
}
