// The project sheet's side in the store (what it proposes, what its answer writes), the media summary,
// collecting a project's media (a partial collection is never reported as done) and showing the folder.
#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>

#include "FilesRig.h"
#include "model/UIPrefs.h"
#include "platform/settings/SettingsStore.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/media/MediaOps.h"
#include "store/persistence/ProjectPackage.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "support/LoadAndWait.h"
#include "support/SaveAndWait.h"
#include "support/StalledFiles.h"

using namespace qv;
using namespace qv::filestest;

// Save and Save As… start from different proposals. Save is tied to the current file and points
// back at it; Save As… proposes a place beside the project and links to no file.
TEST(StoreProjectSheet, ItProposesTheCurrentFileForSaveAndItsNeighboursForSaveAs) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto json = writeShow(rig.folder / "loose" / "Warmup.json", ShowSet::empty("Warmup"));
    test::loadAndWait(store.files(), json);

    store.files().project().presentSavePanel();
    // The summary starts as a placeholder and is filled in by a count off the main thread, so the
    // model is read after the count.
    settleUntilCounted(store);
    // Taken by value, because the store drops its own model once the sheet has closed.
    auto model = *store.files().project().saveProjectModel();
    EXPECT_EQ(model.purpose, SaveProjectPurpose::save);
    EXPECT_EQ(model.options.projectName, "Warmup");
    EXPECT_EQ(model.options.parentDirectory, json.parent_path());
    // Proposing a project folder here would turn loose/Warmup.json into a file below loose/Warmup,
    // and confirming the sheet unchanged would no longer write the linked file.
    EXPECT_FALSE(model.options.createProjectFolder);
    EXPECT_EQ(model.linkedPath, json);
    EXPECT_EQ(model.mediaSummary, "No audio on pads yet — add cues anytime.");

    // Confirmed as proposed: the same JSON file is written again, without a replace question.
    store.files().project().finishSaveProject(SaveProjectSheetResult::saved(model.options));
    // Writing the show back to its own file replaces nobody else's work, so the replace question
    // is left out.
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());
    EXPECT_EQ(store.document().setURL(), json);
    EXPECT_FALSE(store.shell().isShown(ShellState::Sheet::showSaveProject));
    EXPECT_TRUE(store.files().project().saveProjectModel().has_value()) << "kept while the sheet closes";
    // The model outlives the call by the time the sheet needs to close, and goes once the pending
    // events have run.
    rig.settle();
    EXPECT_FALSE(store.files().project().saveProjectModel().has_value());
    store.files().queue().waitForSaves();
    EXPECT_EQ(store.shell().statusMessage(), "Saved Warmup.json");

    const auto inOwnFolder = rig.folder / "projects" / "Gala" / "Gala.quorvale";
    ASSERT_TRUE(test::saveAsAndWait(store.files(), inOwnFolder, false));
    store.files().project().openSaveProjectSheet(SaveProjectPurpose::saveAs);
    // Gala.quorvale lies in a folder of its own name, so the proposal is one level higher:
    // “projects”, not “projects/Gala”. Otherwise a new project folder would end up inside the old
    // project.
    EXPECT_EQ(store.files().project().saveProjectModel()->options.parentDirectory, rig.folder / "projects");
    EXPECT_FALSE(store.files().project().saveProjectModel()->linkedPath.has_value());
}

// Follows one set of options through several answers. The show's name and the settings are taken
// over before the replace question, so Cancel there holds back the file but not these.
TEST(StoreProjectSheet, ItsAnswerWritesTheSettingsAndAsksBeforeReplacingAnotherProject) {
    test::StoreRig rig;
    auto& store = rig.start();
    // The sheet has to be opened by a new show, as this purpose is the one under which
    // showOnNewBlank is stored.
    rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, true);
    const auto parent = rig.folder / "Shows";
    const auto other = writeShow(parent / "Rival" / "Rival.quorvale", ShowSet::empty("Rival"));
    store.files().newShow(false);
    rig.settle();
    ASSERT_TRUE(store.shell().isShown(ShellState::Sheet::showSaveProject));

    // A copy of the proposed options, changed here and used again for the later answers.
    SaveProjectOptions o = store.files().project().saveProjectModel()->options;
    o.projectName = "Rival";
    o.parentDirectory = parent;
    o.createProjectFolder = true;
    // Linked media is stored as defaultCopyMediaOnSave false, which is checked below.
    o.mediaMode = ProjectMediaMode::linked;
    o.showOnNewBlank = false;
    rig.prompter->alertAnswers = {"Cancel"};
    store.files().project().finishSaveProject(SaveProjectSheetResult::saved(o));
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
    EXPECT_EQ(rig.prompter->alertsAsked[0].title, "Replace existing project?");
    EXPECT_EQ(readShow(other).name, "Rival") << "nothing written on Cancel";
    // After Cancel the show still has no file, so a later save cannot land on the other project by
    // itself.
    EXPECT_FALSE(store.document().setURL().has_value());
    EXPECT_EQ(store.document().show().name, "Rival") << "the show keeps its new name";

    // Reads the settings through the shared store, where the sheet's answer has to arrive for the
    // next show to find it.
    auto& settings = SettingsStore::standard();
    EXPECT_EQ(settings.boolValue(UIPrefs::Key::defaultCopyMediaOnSave), false);
    EXPECT_EQ(settings.boolValue(UIPrefs::Key::defaultCreateProjectFolder), true);
    EXPECT_EQ(settings.stringValue(UIPrefs::Key::defaultProjectsDirectory), parent.string());
    EXPECT_EQ(settings.boolValue(UIPrefs::Key::showNewShowSetupPrompt), false);

    // A name that would climb out of the chosen folder stays inside it.
    o.projectName = "../Escape";
    // The slash becomes a space, as in other project names: “../Escape” turns into “.. Escape”.
    // That is an ordinary folder name and no step upwards, so the file ends up at Shows/..
    // Escape/.. Escape.quorvale.
    store.files().project().finishSaveProject(SaveProjectSheetResult::saved(o));
    store.files().queue().waitForSaves();
    EXPECT_EQ(store.document().setURL(), parent / ".. Escape" / ".. Escape.quorvale");
    EXPECT_EQ(store.shell().statusMessage(), "Project saved · media stays linked on your library drive");

    // The setting of the new-show sheet changes only with a new-show sheet.
    rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, true);
    store.files().project().openSaveProjectSheet(SaveProjectPurpose::saveAs);
    // The answer carries false while the setting is true. If a Save As… sheet stored it, the check
    // below would see the setting flip.
    o.showOnNewBlank = false;
    o.projectName = "Escape 2";
    store.files().project().finishSaveProject(SaveProjectSheetResult::saved(o));
    EXPECT_EQ(settings.boolValue(UIPrefs::Key::showNewShowSetupPrompt), true);

    store.files().project().openSaveProjectSheet(SaveProjectPurpose::newShow);
    // Skipping leaves the blank show in place without writing a file; the status message points to
    // the later save.
    store.files().project().finishSaveProject(SaveProjectSheetResult::skipped());
    EXPECT_EQ(store.shell().statusMessage(), "Blank show ready · save anytime with Ctrl+S");
}

// A pad falls into one of four kinds: built-in sound, file from elsewhere, file inside the
// project, missing file. The summary has a line for each kind that occurs.
TEST(StoreProjectSheet, TheMediaSummaryCountsEachKindOfMedia) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Summary" / "Summary.quorvale";
    const std::string stock = padPaths(store.document().show()).at(0); // the demo's first pad plays a stock sound
    ASSERT_TRUE(StockSFX::isBuiltInDemoPath(stock));
    // Created before the document is loaded, in the Media folder beside it, so that it counts as
    // already inside the project.
    const auto inside = tone(project.parent_path() / "Media" / "inside.wav").string();
    const auto outside = tone(rig.folder / "drive" / "outside.wav").string();
    test::loadAndWait(store.files(), 
        writeShow(project, showWithPads("Summary", {stock, inside, outside, "/gone/nowhere-71.wav"})));

    store.files().project().openSaveProjectSheet(SaveProjectPurpose::save);
    // Checked before any event has run: opening the sheet must not wait for the count.
    EXPECT_EQ(store.files().project().saveProjectModel()->mediaSummary, ProjectSave::kCountingMedia);
    settleUntilCounted(store);
    EXPECT_EQ(store.files().project().saveProjectModel()->mediaSummary,
              "4 pads with audio\n"
              "1 use built-in Demo Sounds — they always play. Contained copies them into this project’s Media/; "
              "Linked leaves them in the app library.\n"
              "1 from your drive/library — Contained copies those into Media/; Linked keeps paths only.\n"
              "1 already inside this project’s Media/\n"
              "1 missing — fix in Media Sync");
}

// The media are counted off the main thread: a mount that stops answering holds the count, never the
// window. The sheet is on screen at once and can be answered; its count's late answer changes nothing.
TEST(StoreProjectSheet, ACountHeldByTheDiskLeavesTheSheetAnswering) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Held" / "Held.quorvale";
    const auto outside = tone(rig.folder / "nas" / "outside.wav").string();
    test::loadAndWait(store.files(), writeShow(project, showWithPads("Held", {outside, "/gone/nowhere-72.wav"})));
    // Loading reports the missing file as well. Waiting for that message first means that the
    // probe put in below holds up the sheet's count and not a check left from the load.
    settleUntilSaid(store, "fix in Media Sync");
    HeldProbe disk;
    // From here on a look at a media file blocks until release is called, which plays the disk
    // that does not answer.
    store.files().project().setMediaProbeForTesting(disk.probe());

    store.files().project().openSaveProjectSheet(SaveProjectPurpose::save);
    EXPECT_TRUE(store.shell().isShown(ShellState::Sheet::showSaveProject));
    // The timer lives on the main thread and fires from its event loop. Five ticks while the probe
    // is held show that the loop keeps turning; a count on this thread would have stopped it.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    ASSERT_TRUE(test::settleUntil([&] { return ticks >= 5; })) << "the main thread stopped answering";
    // The placeholder still stands after the ticks, so the count really was held during that time
    // and had not simply finished.
    EXPECT_EQ(store.files().project().saveProjectModel()->mediaSummary, ProjectSave::kCountingMedia);
    // An answer in the sheet changes the model while the count is open, and must not wait for it.
    store.files().project().setSaveProjectMediaMode(ProjectMediaMode::linked);
    EXPECT_EQ(store.files().project().saveProjectModel()->options.mediaMode, ProjectMediaMode::linked);

    // Opened again while the first count hangs: the second answers once the disk does.
    store.files().project().openSaveProjectSheet(SaveProjectPurpose::save);
    // Both counts can go on now. The summary below has to come out for the sheet opened last,
    // whatever order the two finish in.
    disk.release();
    settleUntilCounted(store);
    EXPECT_EQ(store.files().project().saveProjectModel()->mediaSummary,
              "2 pads with audio\n"
              "1 from your drive/library — Contained copies those into Media/; Linked keeps paths only.\n"
              "1 missing — fix in Media Sync");

    // Answered while held: the file is saved, and the count's late answer opens no model again.
    HeldProbe again;
    // The first probe has been released and holds nothing any more, so a fresh one is needed for
    // the second half.
    store.files().project().setMediaProbeForTesting(again.probe());
    store.files().project().openSaveProjectSheet(SaveProjectPurpose::save);
    store.files().project().finishSaveProject(
        SaveProjectSheetResult::saved(store.files().project().saveProjectModel()->options));
    EXPECT_FALSE(store.shell().isShown(ShellState::Sheet::showSaveProject));
    // Lets the closed sheet's model go before the disk answers, so that the late count finds no
    // model to fill in.
    rig.settle();
    again.release();
    // Gives the late answer a few rounds of the event loop to arrive; checked at once, the model
    // would be absent in any case.
    test::settleEvents(5);
    EXPECT_FALSE(store.files().project().saveProjectModel().has_value());
}

// A collection runs in three steps: count the outside files, ask, then copy and save.
// waitForCollect covers the whole run, and the test goes through a refused, a confirmed and a
// superfluous one.
TEST(StoreCollectMedia, OutsideMediaAreCopiedAfterTheQuestionAndTheProjectSaved) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Collect" / "Collect.quorvale";
    const auto a = tone(rig.folder / "drive" / "a.wav").string();
    const auto b = tone(rig.folder / "drive" / "b.wav").string();
    // Two pads on one file: it is one file to copy, and the status says it is shared.
    test::loadAndWait(store.files(), writeShow(project, showWithPads("Collect", {a, b, a})));

    // The call returns true although the operator cancels, because the question comes later, after
    // the count.
    rig.prompter->alertAnswers = {"Cancel"};
    EXPECT_TRUE(store.files().project().collectProjectMedia()) << "the count of outside files starts";
    store.files().project().waitForCollect();
    EXPECT_EQ(rig.prompter->alertsAsked.back().title, "Collect media into project?");
    EXPECT_FALSE(store.files().project().collectProgress().active);
    EXPECT_FALSE(std::filesystem::exists(project.parent_path() / "Media" / "a.wav"));

    rig.prompter->alertAnswers = {"Collect"};
    EXPECT_TRUE(store.files().project().collectProjectMedia());
    store.files().project().waitForCollect();
    // The alert list is not cleared between the two runs, so the last entry is the one that
    // belongs to this collection.
    const auto& alert = rig.prompter->alertsAsked.back();
    EXPECT_EQ(alert.title, "Collect media into project?");
    // Three pads name a, b and a, which makes 2 files to copy. The comparison covers the start of
    // the message, up to the target folder.
    EXPECT_EQ(alert.message.rfind("Copy 2 external file(s) into:\n" + (project.parent_path() / "Media").string(), 0),
              0u);
    // The third pad reuses the copy of a.wav made for the first; that is the 1 shared file, and it
    // does not raise the 2 collected.
    EXPECT_EQ(store.shell().statusMessage(),
              "Collected 2 file(s), 1 shared by several pads · 0 already in project · 0 missing");
    // The document stores paths relative to its folder, in pad order, so that the project can be
    // moved. The first and third pads name the same copy.
    EXPECT_EQ(padPaths(readShow(project)), (std::vector<std::string>{"Media/a.wav", "Media/b.wav", "Media/a.wav"}));
    EXPECT_FALSE(store.document().isDirty());

    // Everything already inside: nothing is saved, and the pads keep playable absolute paths.
    const std::string bytes = readText(project);
    EXPECT_TRUE(store.files().project().collectProjectMedia());
    store.files().project().waitForCollect();
    EXPECT_EQ(store.shell().statusMessage(), "All linked media already lives in Media/");
    EXPECT_EQ(readText(project), bytes);
    // The live pads need absolute paths: a relative “Media/a.wav” would be looked up from the
    // working directory of the process, not from the project.
    for (const auto& p : padPaths(store.document().show()))
        EXPECT_TRUE(std::filesystem::path(p).is_absolute() && std::filesystem::exists(p)) << p;
}

// The outside files are counted off the main thread as part of the collection: a disk that stops
// answering holds neither the window nor the question, and Cancel ends the count with nothing asked.
TEST(StoreCollectMedia, TheCountBeforeTheQuestionRunsOffTheMainThreadAndCanBeCancelled) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Count" / "Count.quorvale";
    test::loadAndWait(store.files(), writeShow(project, showWithPads("Count", {tone(rig.folder / "nas" / "a.wav").string()})));
    HeldProbe disk;
    // Put in after the load, so it is the collection's count that hangs on the held disk.
    store.files().project().setMediaProbeForTesting(disk.probe());
    // Earlier steps might have asked something, so the checks compare against this number and do
    // not expect an empty list.
    const std::size_t asked = rig.prompter->alertsAsked.size();

    ASSERT_TRUE(store.files().project().collectProjectMedia());
    EXPECT_EQ(store.files().project().collectProgress().active, true);
    EXPECT_EQ(store.files().project().collectProgress().label, ProjectSave::kCountingMedia);
    // Runs the event loop while the disk is held, which gives a question asked too early the
    // chance to show up.
    test::settleEvents(5);
    EXPECT_EQ(rig.prompter->alertsAsked.size(), asked) << "asked before the count was in";
    // Cancelled before the disk is released. The other way round the count could finish first and
    // the question would come after all.
    store.files().project().cancelCollect();
    disk.release();
    store.files().project().waitForCollect();
    EXPECT_FALSE(store.files().project().collectProgress().active);
    EXPECT_EQ(rig.prompter->alertsAsked.size(), asked);
    // The cancelled run still gives its tally: nothing was copied, and the one pad keeps its path
    // on the drive.
    EXPECT_EQ(store.shell().statusMessage(),
              "Collection cancelled · 0 missing · 0 file(s) copied · 0 already in project · 1 pad(s) left as they were");
    EXPECT_FALSE(std::filesystem::exists(project.parent_path() / "Media" / "a.wav"));
}

// One file that can be copied, one that is refused and one that is missing. The good file is still
// collected, but the status has to name the rest and not read like a full success.
TEST(StoreCollectMedia, APartialCollectionIsNeverReportedAsDone) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Partial" / "Partial.quorvale";
    const auto good = tone(rig.folder / "drive" / "good.wav").string();
    // A received document may name any file: only media are copied into a project that may be shared.
    const auto key = rig.folder / "home" / ".ssh" / "id_ed25519.wav";
    writeText(rig.folder / "home" / ".ssh" / "id_ed25519", "PRIVATE KEY");
    // The link has a sound file's extension while its target is plain text. Going by the name
    // alone would copy the target's content into the project, so the refusal has to look at what
    // is behind the link.
    std::filesystem::create_symlink(rig.folder / "home" / ".ssh" / "id_ed25519", key);
    test::loadAndWait(store.files(), writeShow(project, showWithPads("Partial", {good, key.string(), "/gone/lost-83.wav"})));

    rig.prompter->alertAnswers = {"Collect"};
    EXPECT_TRUE(store.files().project().collectProjectMedia());
    store.files().project().waitForCollect();
    // The three pads give the three numbers: good.wav copied, the gone file missing, the link
    // refused. The refused file is named together with its reason.
    EXPECT_EQ(store.shell().statusMessage(),
              "Collection incomplete · 1 missing · 1 file(s) copied · 0 already in project · 1 refused (not media or outside "
              "the project) — not collected: “id_ed25519.wav: not an audio or video file”");
    // The sheet for missing media opens by itself, so the operator sees what still has to be
    // found.
    EXPECT_TRUE(store.shell().isShown(ShellState::Sheet::showMissingMedia));
    // Listing the whole folder also shows that nothing of the refused file was left behind.
    EXPECT_EQ(names(project.parent_path() / "Media"), (std::vector<std::string>{"good.wav"}));
}

// Large files are copied off the main thread: a timer on it keeps firing while they are. A collection
// cancelled at once copies nothing, leaves no partial file and no change in the show.
TEST(StoreCollectMedia, LargeFilesAreCopiedOffTheMainThreadAndACancelLeavesTheShowAsItWas) {
    test::StoreRig rig;
    auto& store = rig.start();
    // Makes three large files in a folder of its own for each project, so the second run starts
    // from sources the first has not touched.
    auto bigFiles = [&](const std::string& drive) {
        std::vector<std::string> files;
        for (const char* name : {"film one.wav", "film two.wav", "film three.wav"}) {
            const auto path = rig.folder / drive / name;
            writeText(path, "");
            // The size is 32 << 20 = 33,554,432 bytes, or 32 MiB a file and 96 MiB in all, enough
            // work for the copies to be seen under way. The file is created just before because
            // resize_file needs an existing one.
            std::filesystem::resize_file(path, 32 << 20);
            files.push_back(path.string());
        }
        return files;
    };
    const auto project = rig.folder / "Big" / "Big.quorvale";
    test::loadAndWait(store.files(), writeShow(project, showWithPads("Big", bigFiles("drive"))));
    auto collecting = [&] { return store.files().project().collectProgress().active; };
    int ticks = 0;
    QTimer timer;
    // The bool adds 1 while a collection is active and 0 otherwise, so ticks from before or after
    // the copies do not count.
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks += collecting(); });
    timer.start(1);

    rig.prompter->alertAnswers = {"Collect"};
    ASSERT_TRUE(store.files().project().collectProjectMedia());
    // Stops the test if the collection is already over here; the tick count would then say nothing
    // about the main thread during the copies.
    ASSERT_TRUE(collecting()) << "the copies run on after the command returns";
    for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60); collecting();)
        if (std::chrono::steady_clock::now() < giveUp) QCoreApplication::processEvents();
    // The save that closes the collection is queued after the copies, so the end of the progress
    // is not yet the end of the work.
    store.files().queue().waitForSaves(); // the collection's closing save
    EXPECT_GT(ticks, 0) << "the main thread's timer kept firing during the copies";
    EXPECT_EQ(store.shell().statusMessage(), "Collected 3 file(s) · 0 already in project · 0 missing");
    // The names are listed in alphabetical order, hence “three” before “two”.
    EXPECT_EQ(names(project.parent_path() / "Media"),
              (std::vector<std::string>{"film one.wav", "film three.wav", "film two.wav"}));

    const auto other = rig.folder / "Other" / "Other.quorvale";
    test::loadAndWait(store.files(), writeShow(other, showWithPads("Other", bigFiles("drive2"))));
    // A full copy of the show, so the comparison after the cancel covers everything in it and not
    // just the pad paths.
    const ShowSet before = store.document().show();
    rig.prompter->alertAnswers = {"Collect"};
    ASSERT_TRUE(store.files().project().collectProjectMedia());
    // Comes directly after the start, with no event handled in between, so the cancel meets the
    // collection before its question can be asked.
    store.files().project().cancelCollect();
    store.files().project().waitForCollect();
    EXPECT_EQ(store.shell().statusMessage(),
              "Collection cancelled · 0 missing · 0 file(s) copied · 0 already in project · 3 pad(s) left as they were");
    EXPECT_EQ(store.document().show(), before);
    EXPECT_TRUE(names(other.parent_path() / "Media").empty()) << "no copy and no partial file";
}

// Both collecting and showing the Media folder need a project file, since the folder's place
// follows from it. The first half runs without one, the second after a save.
TEST(StoreCollectMedia, WithoutAProjectFileTheOperatorIsSentToSaveAs) {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
    store.files().newShow(false);
    rig.prompter->alertAnswers = {"Save Project As…"};
    // False means that no collection was started. The answer leads to the Save As… sheet instead,
    // and collecting has to be called again afterwards.
    EXPECT_FALSE(store.files().project().collectProjectMedia());
    EXPECT_EQ(store.shell().statusMessage(), "Save the project first, then collect media into its Media folder");
    EXPECT_EQ(rig.prompter->alertsAsked.back().title, "No project file yet");
    EXPECT_EQ(store.files().project().saveProjectModel()->purpose, SaveProjectPurpose::saveAs);

    store.files().project().revealProjectMediaFolder();
    // Without a project file there is no Media folder to show, and nothing is handed to the file
    // manager.
    EXPECT_TRUE(rig.prompter->revealed.empty());
    ASSERT_TRUE(test::saveAsAndWait(store.files(), rig.folder / "Shown" / "Shown.quorvale", false));
    // With the folder gone, revealProjectMediaFolder has to create it again before showing it; the
    // last check looks for it on disk.
    std::filesystem::remove_all(rig.folder / "Shown" / "Media");
    store.files().project().revealProjectMediaFolder();
    EXPECT_EQ(rig.prompter->revealed, (std::vector<std::filesystem::path>{rig.folder / "Shown" / "Media"}));
    EXPECT_TRUE(std::filesystem::is_directory(rig.folder / "Shown" / "Media"));
}

// A Contained save copies the outside media on the save queue before the file is written: the file never
// names a file outside the project, and the live pads take the copies without the show turning dirty.
TEST(StoreCollectMedia, AContainedSaveCopiesTheMediaBeforeItWritesTheFile) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Cup" / "Cup.quorvale";
    const auto horn = tone(rig.folder / "drive" / "horn.wav").string();
    test::loadAndWait(store.files(), writeShow(project, showWithPads("Cup", {horn})));

    // nullopt saves to the current file, and true asks for a Contained save, which copies outside
    // media into the project.
    ASSERT_TRUE(test::saveAndWait(store.files(), std::nullopt, true));
    EXPECT_EQ(padPaths(readShow(project)), (std::vector<std::string>{"Media/horn.wav"}));
    // The same copy appears in two forms: relative in the document, absolute on the live pad,
    // where it has to be playable.
    EXPECT_EQ(padPaths(store.document().show()),
              (std::vector<std::string>{(project.parent_path() / "Media" / "horn.wav").string()}));
    EXPECT_EQ(store.shell().statusMessage(), "Saved Cup.quorvale · 1 file copied into Media/");
    // The pad's path changed after the load, but the file already names the copy. Marking the show
    // dirty would ask the operator to save what is saved.
    EXPECT_FALSE(store.document().isDirty());
    EXPECT_FALSE(store.files().project().collectProgress().active);
}

// A Contained save whose media lie on a disk that stops answering (played at the file layer): the copies run
// on the save queue; the main thread asks that disk nothing and the board stays live; a cancel leaves the
// pads as they were and the file is written without the copy once the disk answers.
TEST(StoreCollectMedia, AContainedSaveFromADiskThatStopsAnsweringLeavesTheMainThreadAlone) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Cup" / "Cup.quorvale";
    const auto horn = tone(rig.folder / "slow" / "tone60.wav").string();
    test::loadAndWait(store.files(), writeShow(project, showWithPads("Cup", {horn})));
    // The checks started by the load read the horn too. They must be over before the disk stalls,
    // or the stalled calls below could be theirs and not the copy's.
    store.media().waitForChecks();
    // Its reads stall; what the disk knows of its files (their status) still comes.
    test::StalledFiles slow({rig.folder / "slow"}, test::StalledFiles::Calls::opens);
    // Queues the save and returns. Waiting for it here, as saveAndWait does, would hang on the
    // stalled disk.
    ASSERT_TRUE(store.files().queue().saveSet(std::nullopt, true));
    // The cancel is worth testing once the copy is stuck in the disk; sent earlier, it could end a
    // copy that had not begun.
    EXPECT_TRUE(test::settleUntil([&] { return slow.stalledCalls() > 0; })) << "the copy reaches the disk";
    EXPECT_TRUE(store.files().project().collectProgress().active);
    rig.advance(1.0); // the draft, the board's file checks, time passing: nothing of the slow disk here
    // The pad keeps playing from the drive until its copy is complete, so it still names the
    // source.
    EXPECT_EQ(padPaths(store.document().show()), (std::vector<std::string>{horn}));
    store.files().project().cancelCollect();
    // Lists the paths of the slow disk that were asked for on the main thread. The message is
    // built just when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(slow.mainThreadPaths().empty()) << slow.mainThreadPaths().front();
    // Must come before waitForSaves, as the save queue is still stuck in the stalled copy.
    slow.lift();
    store.files().queue().waitForSaves();
    // The cancelled copy does not cancel the save: the document is written with the pad's outside
    // path, so the show itself is not lost.
    EXPECT_EQ(padPaths(readShow(project)), (std::vector<std::string>{horn}));
    EXPECT_EQ(padPaths(store.document().show()), (std::vector<std::string>{horn}));
    EXPECT_FALSE(store.files().project().collectProgress().active);
}

// The operator's route: files assigned from a drive (so copied into the per-user library), the quit
// prompt's Save, the folder carried elsewhere without the library or the drive: every pad is found.
TEST(StoreCollectMedia, AContainedShowSavedAtQuitTakesItsMediaAlongToAnotherFolder) {
    // Follows the media through three places: from the drive into the library, from there into the
    // project at the quit, and on with the moved folder.
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Cup" / "Cup.quorvale";
    test::loadAndWait(store.files(), writeShow(project, ShowSet::empty("Cup")));
    const auto& pads = store.document().show().groups[0].pages[0].buttons;
    const std::vector<fs::path> sources = {tone(rig.folder / "drive" / "horn.wav"),
                                           tone(rig.folder / "stick" / "crowd.wav", 0.5, 0.3f)};
    for (std::size_t i = 0; i < sources.size(); ++i) {
        store.media().assignFile(pads[i].id, sources[i], false);
        // The pad takes the path of its library copy when that copy is done, so it is waited for
        // before the next file is assigned.
        store.media().waitForLibraryCopy();
    }
    // Makes sure that the pads have left the drive and point into the library; the save therefore
    // has to collect from there.
    ASSERT_EQ(padPaths(store.document().show()),
              (std::vector<std::string>{(MediaOps::libraryCopyFolder() / "horn.wav").string(),
                                        (MediaOps::libraryCopyFolder() / "crowd.wav").string()}));

    rig.prompter->alertAnswers = {"Save"};
    // The files are checked straight after this without waiting for the queue: a true answer has
    // to mean that copies and document are written, as the program may end right away.
    ASSERT_TRUE(store.files().confirmSaveBeforeQuit());
    EXPECT_EQ(names(project.parent_path() / "Media"), (std::vector<std::string>{"crowd.wav", "horn.wav"}));
    EXPECT_EQ(padPaths(readShow(project)), (std::vector<std::string>{"Media/horn.wav", "Media/crowd.wav"}));
    EXPECT_EQ(store.shell().statusMessage(), "Saved Cup.quorvale · 2 files copied into Media/");

    const auto moved = rig.folder / "elsewhere" / "Cup";
    fs::create_directories(moved.parent_path());
    // Moves the document and its Media folder together. With the library and the sources deleted
    // below, a pad that still pointed to one of the old places would not be found.
    fs::rename(project.parent_path(), moved);
    fs::remove_all(MediaOps::libraryCopyFolder());
    for (const auto& f : sources)
        fs::remove(f);
    test::loadAndWait(store.files(), moved / "Cup.quorvale");
    for (const auto& path : padPaths(store.document().show()))
        EXPECT_TRUE(fs::exists(path)) << path;
    // Guards the loop above, which would pass without checking anything if the pads had lost their
    // paths.
    EXPECT_EQ(padPaths(store.document().show()).size(), 2u);
}

// A name already taken in Media leads to a numbered one, unless the file there has the same
// content, in which case it is used as it is.
TEST(StoreCollectMedia, EachPadsFileIsCopiedOnceAndNoSameNamedFileIsOverwritten) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Cup" / "Cup.quorvale";
    const auto media = project.parent_path() / "Media";
    // The project's own horn, and three files elsewhere of that name: two with other sounds (one in
    // another letter case), one with the very same bytes.
    const auto own = tone(media / "horn.wav", 1.0, 0.2f);
    // Read before the save, to show afterwards that the project's file was not written over.
    const std::string ownBytes = readText(own);
    const auto other = tone(rig.folder / "drive1" / "horn.wav", 1.0, 0.4f).string();
    // Differs from horn.wav by letter case alone. Where a file system ignores case the two would
    // be one file, so this name counts as taken as well.
    const auto upper = tone(rig.folder / "drive2" / "HORN.wav", 1.0, 0.6f).string();
    // Made with the same length and level as the project's own horn, so the bytes are equal and no
    // copy is needed.
    const auto same = tone(rig.folder / "drive3" / "horn.wav", 1.0, 0.2f).string();
    test::loadAndWait(store.files(), writeShow(project, showWithPads("Cup", {other, upper, same})));

    ASSERT_TRUE(test::saveAndWait(store.files(), std::nullopt, true));
    EXPECT_EQ(store.shell().statusMessage(), "Saved Cup.quorvale · 2 files copied into Media/, 1 already in Media/");
    // In pad order: drive1's horn finds horn.wav taken and becomes horn_2.wav; HORN.wav finds both
    // horn and the number 2 taken and becomes HORN_3.wav; drive3's horn matches the existing file
    // and adds none.
    EXPECT_EQ(names(media), (std::vector<std::string>{"HORN_3.wav", "horn.wav", "horn_2.wav"}));
    EXPECT_EQ(readText(own), ownBytes) << "the project's own file is never replaced";
    EXPECT_EQ(readText(media / "horn_2.wav"), readText(other));
    EXPECT_EQ(readText(media / "HORN_3.wav"), readText(upper));
    // Pads that named three files called horn must end up on the right one of each: other, upper,
    // same.
    EXPECT_EQ(padPaths(readShow(project)),
              (std::vector<std::string>{"Media/horn_2.wav", "Media/HORN_3.wav", "Media/horn.wav"}));

    // Collected once: later saves and collections find every file in place and copy nothing.
    ASSERT_TRUE(test::saveAndWait(store.files(), std::nullopt, true));
    // The pads now name files inside Media, so a second save must not number them again into
    // horn_4.wav and so on.
    EXPECT_EQ(store.shell().statusMessage(), "Saved Cup.quorvale · 3 already in Media/");
    EXPECT_TRUE(store.files().project().collectProjectMedia());
    store.files().project().waitForCollect();
    EXPECT_EQ(store.shell().statusMessage(), "All linked media already lives in Media/");
    EXPECT_EQ(names(media), (std::vector<std::string>{"HORN_3.wav", "horn.wav", "horn_2.wav"}));
}

// The inventory has a row for each pad that should have sound or video, in pad order, including
// those whose file is gone, refused or not chosen yet.
TEST(StoreMediaInventory, ListsEachPadsMediaWithItsStatus) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto project = rig.folder / "Inv" / "Inv.quorvale";
    const auto inside = tone(project.parent_path() / "Media" / "inside.wav").string();
    const auto outside = tone(rig.folder / "drive" / "outside.wav").string();
    // The last path climbs out of the project folder. It is listed as missing with the refused
    // mark and without a resolved path, so it can be told from a file that is merely gone.
    ShowSet show = showWithPads("Inv", {"Media/inside.wav", outside, "/gone/lost-19.wav", "../../etc/passwd"});
    auto& pads = show.groups[0].pages[0].buttons;
    pads[4].kind = ButtonKind::video; // a video cue named but without a file
    pads[4].title = "Screen loop";
    pads[5].kind = ButtonKind::placeholder; // never listed, whatever it holds
    pads[5].filePath = outside;
    pads[6].kind = ButtonKind::midi;
    pads[6].filePath = outside;
    test::loadAndWait(store.files(), writeShow(project, show));

    using S = ProjectPackage::MediaStatus;
    struct Row {
        std::string title, storedPath;
        S status;
        std::optional<std::string> resolved;
        bool refused;
    };
    // Five rows from seven prepared pads: the placeholder and the MIDI pad are left out although
    // both carry a path. The first row shows an absolute path where the document says
    // “Media/inside.wav”, as loading resolved it; paths that could not be resolved keep their
    // text.
    const std::vector<Row> expected = {
        {"Pad 1", inside, S::inProject, inside, false},
        {"Pad 2", outside, S::external, outside, false},
        {"Pad 3", "/gone/lost-19.wav", S::missing, std::nullopt, false},
        {"Pad 4", "../../etc/passwd", S::missing, std::nullopt, true},
        {"Screen loop", "(no path)", S::missing, std::nullopt, false},
    };
    // The first call returns the work as a function and the second pair of parentheses runs it,
    // here on the test's own thread.
    auto rows = store.files().project().projectMediaInventoryWork()();
    // The loop below goes by the number of rows and indexes the expected list with it, so a
    // different count has to stop the test.
    ASSERT_EQ(rows.size(), expected.size());
    const std::string page =
        store.document().show().groups[0].letter + " / " + store.document().show().groups[0].pages[0].name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        // Row and pad share an index because the two unlisted pads come after the listed ones.
        EXPECT_EQ(rows[i].id, store.document().show().groups[0].pages[0].buttons[i].id);
        EXPECT_EQ(rows[i].title, expected[i].title);
        EXPECT_EQ(rows[i].storedPath, expected[i].storedPath);
        // Compared as text so that a failure prints readable words instead of enum values.
        EXPECT_EQ(ProjectPackage::statusText(rows[i].status), ProjectPackage::statusText(expected[i].status));
        EXPECT_EQ(rows[i].resolvedPath, expected[i].resolved);
        EXPECT_EQ(rows[i].refused, expected[i].refused);
        EXPECT_EQ(rows[i].pageLabel, page);
        // A row without a resolved path has no file to measure and reports 0.
        EXPECT_EQ(rows[i].fileSize,
                  expected[i].resolved ? std::int64_t(std::filesystem::file_size(*expected[i].resolved)) : 0);
    }

    // After a collection the outside file is listed in the project; the missing ones stay missing.
    rig.prompter->alertAnswers = {"Collect"};
    store.files().project().collectProjectMedia();
    store.files().project().waitForCollect();
    // Fetched again, because the rows from before describe the show as it was before the copy.
    rows = store.files().project().projectMediaInventoryWork()();
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(rows[1].status, S::inProject);
    // The row now resolves to the copy in Media and no longer to the file on the drive.
    EXPECT_EQ(rows[1].resolvedPath, (project.parent_path() / "Media" / "outside.wav").string());
    EXPECT_EQ(rows[2].status, S::missing);
    EXPECT_EQ(rows[3].status, S::missing);
}
