// The export end without widgets: the spans the three range modes render, Reset markers, and the bounces
// to the board, a stack and a file with their texts, remembered folder, free names and failures.
#include "ExportRig.h"

#include <unistd.h>

#include "engine/minidaw/MiniDawBounce.h"
#include "platform/core/StalePartialFiles.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/ReadOnlyFolder.h"

namespace qv::aeexporttest {
namespace {

// Each test has a store, a session and a home folder of its own, since gtest builds a new fixture
// for every TEST_F and the rig is one of its bases. File bounces take their path from `answers`;
// an empty queue acts as a cancelled dialog. The mixdown goes on after runBounce returns, so tests
// call finish() before they look at files, pads or the final status.
class BounceExport : public ::testing::Test, public ExportRig {};

// A selection over all tracks, with its ends kept in the order given, so a drag from right to left
// can be written as it happens.
MiniDawEditSelection across(double a, double b) { return {MiniDawEditSelection::AllTracks{}, a, b}; }

TEST_F(BounceExport, EachRangeModeRendersItsSpan) {
    struct Case {
        const char* what;
        BounceRangeMode mode;
        std::optional<MiniDawEditSelection> selection;
        double in, out;
        // Tells an Out that was set by hand from a stored one. A hand-set Out is kept even before
        // the end of the content; a stored one there is replaced.
        bool outUserSet;
        std::optional<MiniDawSession::Range> expected;
    };
    // The tone runs from 1 s to 2 s.
    const Case cases[] = {
        {"no selection", BounceRangeMode::selection, std::nullopt, 0, 20, false, std::nullopt},
        {"0.01 s is no selection", BounceRangeMode::selection, across(4, 4.01), 0, 20, false, std::nullopt},
        {"0.02 s bounces 0.05 s", BounceRangeMode::selection, across(4, 4.02), 0, 20, false, {{4, 4.05}}},
        {"right to left", BounceRangeMode::selection, across(3.5, 1.5), 0, 20, false, {{1.5, 3.5}}},
        {"markers in either order", BounceRangeMode::markers, std::nullopt, 5, 2, true, {{2, 5}}},
        {"markers on one spot", BounceRangeMode::markers, std::nullopt, 3, 3, true, {{3, 3.05}}},
        {"a stored Out past the content stays", BounceRangeMode::markers, std::nullopt, 0, 7, false, {{0, 7}}},
        {"a stored Out before the content gives way", BounceRangeMode::markers, std::nullopt, 0, 1.5, false, {{0, 2.05}}},
        {"a negative In counts as 0", BounceRangeMode::markers, std::nullopt, -2, 4, true, {{0, 4}}},
        {"entire project", BounceRangeMode::entireProject, std::nullopt, 0, 20, false, {{0.95, 2.05}}},
    };
    // The content ends at 2 s, and the automatic spans add 0.05 s: the entire project is 0.95 to
    // 2.05, and an Out that gives way becomes 2.05. The same 0.05 s is the shortest span, so 4 to
    // 4.02 becomes 4 to 4.05 and markers both at 3 give 3 to 3.05.
    for (const Case& c : cases) {
        MiniDawSession s = state->session();
        s.exportIn = c.in;
        s.exportOut = c.out;
        s.exportOutUserSet = c.outUserSet;
        state->setSession(s);
        state->editSelection = c.selection;
        const auto range = resolvedBounceRange(*state, c.mode);
        // Stops the test on a mismatch, because the lines below read both optionals; a case that
        // rightly has no range is left at the `continue`.
        ASSERT_EQ(range.has_value(), c.expected.has_value()) << c.what;
        if (!range) continue;
        EXPECT_NEAR(range->start, c.expected->start, 1e-9) << c.what;
        EXPECT_NEAR(range->end, c.expected->end, 1e-9) << c.what;
    }

    // Without clips: the whole project is not offered, its span is the 20 s canvas, Out falls back to 1 s.
    MiniDawSession empty = MiniDawSession::blank("Empty");
    empty.ensureFourTracks();
    // Shorter than the 1 s expected below, so that result cannot be the stored value.
    empty.exportOut = 0.2;
    state->setSession(empty);
    EXPECT_FALSE(bounceRangeModeAvailable(*state, BounceRangeMode::entireProject));
    EXPECT_EQ(*resolvedBounceRange(*state, BounceRangeMode::entireProject), (MiniDawSession::Range{0, 20}));
    EXPECT_EQ(*resolvedBounceRange(*state, BounceRangeMode::markers), (MiniDawSession::Range{0, 1}));
}

TEST_F(BounceExport, TheBouncedFilesHaveTheLengthsOfTheirRanges) {
    // Dragged from right to left, the selection still gives 2.5 - 1.0 = 1.5 s. The markers give
    // 2.25 - 0.5 = 1.75 s, and the entire project 2.05 - 0.95 = 1.1 s.
    state->editSelection = across(2.5, 1.0);
    MiniDawSession s = state->session();
    s.exportIn = 0.5;
    s.exportOut = 2.25;
    s.exportOutUserSet = true;
    state->setSession(s);
    const std::pair<BounceRangeMode, double> cases[] = {
        {BounceRangeMode::selection, 1.5}, {BounceRangeMode::markers, 1.75}, {BounceRangeMode::entireProject, 1.1}};
    int n = 0;
    for (const auto& [mode, seconds] : cases) {
        // Nothing here makes the folder "lengths", so the bounce has to create it.
        const fs::path file = rig.folder / "lengths" / ("take" + std::to_string(++n) + ".wav");
        // Queued before the bounce starts, because the dialog is asked inside runBounce.
        answers.push_back(file);
        exporter().runBounce(BounceDestination::file, mode);
        finish();
        const FileLength length = lengthOf(file);
        EXPECT_EQ(length.rate, 48000) << text(mode);
        // One frame of tolerance, since a length in seconds has to become a whole number of
        // frames.
        EXPECT_NEAR(length.seconds(), seconds, 1.0 / 48000) << text(mode) << ": " << state->statusLocal;
    }

    state->editSelection.reset();
    // Refused within the call: no mixdown starts, so there is nothing to wait for and the editor
    // is not busy.
    exporter().runBounce(BounceDestination::board, BounceRangeMode::selection);
    EXPECT_EQ(state->statusLocal, "Select a timeline range first (drag the ruler)");
    EXPECT_FALSE(state->isBusy);
}

TEST_F(BounceExport, TheSheetOpensOnTheSelectionOrTheMarkersNeverTheWholeProject) {
    // Set beforehand to the mode the sheet must not open with, so the checks show that presenting
    // it chooses anew: markers without a selection, the selection when there is one.
    state->bounceRangeMode = BounceRangeMode::entireProject;
    exporter().presentBouncePrompt(BounceDestination::stack);
    EXPECT_TRUE(state->showBouncePrompt);
    EXPECT_EQ(state->bounceDestination, BounceDestination::stack);
    EXPECT_EQ(state->bounceRangeMode, BounceRangeMode::markers);
    state->editSelection = across(1, 1.2);
    exporter().presentBouncePrompt(BounceDestination::file);
    EXPECT_EQ(state->bounceDestination, BounceDestination::file);
    EXPECT_EQ(state->bounceRangeMode, BounceRangeMode::selection);
}

TEST_F(BounceExport, ResetMarkersIsOneUndoStepWhenItMovesThem) {
    MiniDawSession s = state->session();
    s.exportIn = 1.5;
    s.exportOut = 1.7;
    s.exportOutUserSet = true;
    state->setSession(s);
    state->editSelection = across(1, 1.5);
    // Read after the session is set up, so that only what the presses add is counted.
    const int before = store->document().undoDepth();
    for (int press = 1; press <= 2; ++press) {
        exporter().resetMarkers();
        EXPECT_EQ(store->document().undoDepth(), before + 1) << "the second press finds them reset already";
        EXPECT_EQ(store->document().undoMenuTitle(), "Undo Audio Editor · reset markers");
    }
    EXPECT_EQ(state->session().exportIn, 0);
    // End of content plus the margin, 2 + 0.05. The selection from 1 to 1.5 has no say in it.
    EXPECT_DOUBLE_EQ(state->session().exportOut, 2.05);
    // With the flag cleared, Out counts as stored again and gives way when content ends after it.
    EXPECT_FALSE(state->session().exportOutUserSet);
    EXPECT_EQ(state->session().tracks[0].clips.size(), 1u) << "clips untouched";
    EXPECT_TRUE(state->editSelection) << "the selection stays";
    EXPECT_EQ(state->statusLocal, "Markers · I→0 · O→end of content");

    MiniDawSession empty = MiniDawSession::blank("Empty");
    empty.ensureFourTracks();
    state->setSession(empty);
    exporter().resetMarkers();
    EXPECT_EQ(*resolvedBounceRange(*state, BounceRangeMode::markers), (MiniDawSession::Range{0, 1}));
}

TEST_F(BounceExport, AddToBoardWritesAWavUnderAFreeNameAndPlacesAPad) {
    // The file name loses the outer spaces and has a dash for the slash, which would otherwise
    // split the path. The pad's title keeps the name as typed.
    rename("  Live/Set 1  ");
    state->bounceFormat = MiniDawBounceFormat::m4a; // the board always gets WAV
    exporter().runBounce(BounceDestination::board, BounceRangeMode::markers);
    // Only the start of the bounce has happened here. The result arrives through the event loop,
    // which finish() runs.
    EXPECT_TRUE(state->isBusy);
    EXPECT_EQ(state->statusLocal, "Exporting to Board…");
    finish();
    const fs::path first = bounceFolder() / "Live-Set 1.wav";
    ASSERT_TRUE(fs::exists(first)) << state->statusLocal;
    // The first four bytes of a WAV file; they show that the m4a setting was passed over in the
    // contents too, not just in the extension.
    EXPECT_EQ(readBytes(first).substr(0, 4), "RIFF");
    EXPECT_EQ(lengthOf(first).rate, 48000);
    EXPECT_EQ(state->statusLocal, "Added to Board (Bounce from markers) · Live-Set 1.wav");
    EXPECT_EQ(state->lastBounceURL, first.string());
    // A copy, because page() returns its page by value and a reference into it would dangle after
    // this line.
    const SoundButton pad = page().buttons[0];
    EXPECT_EQ(pad.title, "  Live/Set 1  ");
    EXPECT_EQ(pad.subtitle, "Audio Editor");
    EXPECT_EQ(pad.filePath, first.string());
    EXPECT_EQ(store->shell().statusMessage(), "Audio Editor → Board · " + pad.title);
    EXPECT_EQ(store->document().undoMenuTitle(), "Undo Audio Editor → Board") << "named after the window";

    // The second export of the name takes the next free one: the first pad keeps its own mix.
    const std::string firstBytes = readBytes(first);
    MiniDawSession louder = state->session();
    louder.tracks[0].volume = 0.25;
    state->setSession(louder);
    exporter().runBounce(BounceDestination::board, BounceRangeMode::entireProject);
    finish();
    const fs::path second = bounceFolder() / "Live-Set 1 (2).wav";
    ASSERT_TRUE(fs::exists(second)) << state->statusLocal;
    EXPECT_EQ(readBytes(first), firstBytes);
    EXPECT_EQ(page().buttons[0].filePath, first.string());
    EXPECT_EQ(page().buttons[1].filePath, second.string());
    EXPECT_EQ(state->statusLocal, "Added to Board (Bounce entire project) · Live-Set 1 (2).wav");
    // Files being written have names that start with a dot, so a count of such names finds the
    // leftovers.
    std::size_t hidden = 0;
    for (const auto& entry : fs::directory_iterator(bounceFolder()))
        hidden += entry.path().filename().string().starts_with(".") ? 1 : 0;
    EXPECT_EQ(hidden, 0u) << "no half-made file stays behind";
}

TEST_F(BounceExport, AddToStackAppendsAStepOfTheNewPad) {
    // A name of blanks only leaves nothing for a file name, and "Mix" is used instead.
    rename("   ");
    exporter().runBounce(BounceDestination::stack, BounceRangeMode::markers);
    EXPECT_EQ(state->statusLocal, "Exporting to Stack…");
    finish();
    EXPECT_EQ(state->statusLocal, "Added to Stack (Bounce from markers) · Mix.wav");
    // The step does not hold the file itself. It names a pad by id, and the pad holds the path, so
    // a bounce to the stack fills a pad as well. The show starts with one empty stack, hence the
    // front one and a single step.
    const auto& steps = store->document().show().stacks->front().steps;
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_TRUE(steps[0].buttonId);
    EXPECT_EQ(store->document().show().button(*steps[0].buttonId)->filePath, (bounceFolder() / "Mix.wav").string());
    EXPECT_EQ(store->view().workspaceMode(), WorkspaceMode::stacks);
}

TEST_F(BounceExport, APlacementThatFailsSaysWhyAndKeepsTheFile) {
    struct Case {
        const char* what;
        BounceDestination destination;
        std::string status;
    };
    const Case cases[] = {
        {"a full page", BounceDestination::board, "No empty pad — free a pad or add a page first · Mix.wav kept in Bounces"},
        {"no stack", BounceDestination::stack, "No cue stack — add a stack first · Mix (2).wav kept in Bounces"},
    };
    // The order of the cases matters: the first leaves Mix.wav in the folder, so the second has to
    // get Mix (2).wav.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowSet show = ShowSet::empty("Test Show");
        if (c.destination == BounceDestination::board) {
            // The file need not exist; a pad counts as taken once it has a path.
            for (auto& b : show.groups[0].pages[0].buttons) b.filePath = "/m/full.wav";
        } else {
            // A list that is present but empty, not an absent one, so the size can still be read
            // after the loop.
            show.stacks = std::vector<Quorvale>{};
        }
        store->document().setShow(show);
        store->editing().selectGroup(0);
        const std::size_t before = padsWithFiles();
        // A copy from before the bounce. It is empty in the first case and names the first case's
        // file in the second.
        const std::optional<std::string> earlier = state->lastBounceURL;
        exporter().runBounce(c.destination, BounceRangeMode::markers);
        finish();
        EXPECT_EQ(state->statusLocal, c.status);
        EXPECT_EQ(padsWithFiles(), before) << "nothing placed";
        ASSERT_TRUE(state->lastBounceURL);
        EXPECT_TRUE(fs::exists(*state->lastBounceURL));
        EXPECT_NE(state->lastBounceURL, earlier) << "each bounce its own file";
    }
    EXPECT_EQ(store->document().show().stacks->size(), 0u) << "no stack made behind the operator's back";
}

TEST_F(BounceExport, AnUnwritableBounceFolderSaysSoAndPlacesNothing) {
    test::ReadOnlyFolder locked(bounceFolder());
    // If the folder could not be locked, the bounce would succeed and the checks below would mean
    // nothing.
    ASSERT_EQ(locked.error(), "");
    exporter().runBounce(BounceDestination::board, BounceRangeMode::markers);
    finish();
    // The reason first, then what failed where.
    const std::string where = "(cannot write in " + bounceFolder().string() + ")";
    // Guards the subtraction below: the sizes are unsigned, so a shorter status would wrap around
    // and make substr throw.
    ASSERT_GT(state->statusLocal.size(), where.size());
    EXPECT_EQ(state->statusLocal.substr(state->statusLocal.size() - where.size()), where) << state->statusLocal;
    // rfind with position 0 looks only at the start of the text, so anything but 0 means that the
    // status does not begin with "cannot".
    EXPECT_NE(state->statusLocal.rfind("cannot", 0), 0u) << state->statusLocal;
    EXPECT_EQ(padsWithFiles(), 0u);
    EXPECT_FALSE(state->lastBounceURL);
}

TEST_F(BounceExport, ClipsThatCannotBeReadAreLeftOutOnlyWhenTheOperatorSaysSo) {
    MiniDawSession s = state->session();
    // This file is never written, which makes the clip a missing one. It lies from 1.2 to 1.7 s,
    // inside the tone, so it does not lengthen the mix.
    s.tracks[1].clips.push_back(test::fileClip(rig.folder / "Crowd.wav", "Crowd", 1.2, 0.5));
    state->setSession(s);
    const fs::path file = rig.folder / "home" / "Music" / "Mix.wav";

    // Asked, and the operator keeps the mix from being written.
    answers.push_back(file);
    rig.prompter->alertAnswers = {"Cancel"};
    exporter().runBounce(BounceDestination::file, BounceRangeMode::markers);
    finish();
    // The question comes once the path is chosen and before anything is written there: after
    // "Cancel" the file does not exist.
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
    EXPECT_EQ(rig.prompter->alertsAsked[0].message,
              "'Crowd.wav' (missing) cannot be read. Bounce without them? The mix will lack their audio.");
    EXPECT_EQ(rig.prompter->alertsAsked[0].buttons, (std::vector<std::string>{"Bounce Without Them", "Cancel"}));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(state->statusLocal, "Bounce cancelled · 'Crowd.wav' (missing) cannot be read");

    // Bounced without it: the status names what the mix lacks, and the mix is the tone alone.
    answers.push_back(file);
    rig.prompter->alertAnswers = {"Bounce Without Them"};
    exporter().runBounce(BounceDestination::file, BounceRangeMode::markers);
    finish();
    EXPECT_EQ(rig.prompter->alertsAsked.size(), 2u);
    EXPECT_EQ(state->statusLocal, "Bounced (Bounce from markers) without 'Crowd.wav' (missing) → ~/Music/Mix.wav");
    EXPECT_EQ(store->shell().statusMessage(), "Audio Editor bounce · ~/Music · without 'Crowd.wav' (missing)");
    const auto mix = audio::AudioFile::openForReading(file);
    ASSERT_TRUE(mix);
    // One plane per channel, each as long as the file, since readFrames fills separate buffers
    // through an array of pointers.
    std::vector<std::vector<float>> planes(2, std::vector<float>(std::size_t(mix->length())));
    float* dest[] = {planes[0].data(), planes[1].data()};
    ASSERT_EQ(mix->readFrames(0, dest, mix->length()), mix->length());
    float peak = 0;
    for (float v : planes[0]) peak = std::max(peak, std::abs(v));
    // The tone peaks at 0.5, and the centre pan takes it down by cos 45°: 0.5 × 0.7071 = 0.3536.
    EXPECT_NEAR(peak, 0.3536f, 0.01) << "the tone at the centre pan, nothing of the missing clip";

    // The board: asked again, and a refusal places nothing and leaves no file.
    rig.prompter->alertAnswers = {"Cancel"};
    exporter().runBounce(BounceDestination::board, BounceRangeMode::markers);
    finish();
    EXPECT_EQ(rig.prompter->alertsAsked.size(), 3u);
    EXPECT_EQ(state->statusLocal, "Bounce cancelled · 'Crowd.wav' (missing) cannot be read");
    EXPECT_EQ(padsWithFiles(), 0u);
    // Both outcomes are fine, as a refused bounce may or may not have made the folder; what counts
    // is that no file is in it.
    EXPECT_TRUE(!fs::exists(bounceFolder()) || fs::is_empty(bounceFolder()));
    rig.prompter->alertAnswers = {"Bounce Without Them"};
    exporter().runBounce(BounceDestination::board, BounceRangeMode::markers);
    finish();
    EXPECT_EQ(state->statusLocal, "Added to Board (Bounce from markers) without 'Crowd.wav' (missing) · Mix.wav");
    EXPECT_EQ(padsWithFiles(), 1u);

    // With every clip readable, nothing is asked.
    s.tracks[1].clips.clear();
    state->setSession(s);
    exporter().runBounce(BounceDestination::board, BounceRangeMode::markers);
    finish();
    // Still the four questions from before. The name is Mix (2).wav because the last board bounce
    // took Mix.wav, while the refused one took none.
    EXPECT_EQ(rig.prompter->alertsAsked.size(), 4u);
    EXPECT_EQ(state->statusLocal, "Added to Board (Bounce from markers) · Mix (2).wav");
}

TEST_F(BounceExport, PartialFilesOfBouncesACrashCutShortAreClearedByTheNext) {
    fs::create_directories(bounceFolder());
    // Three kinds of leftovers: a partial file, a partial file of a partial file, and a mixdown in
    // the system's temporary folder. The process id keeps the last name apart from those of other
    // test processes running at the time.
    const fs::path stale[] = {bounceFolder() / ".Mix.wav.0123456789abcdef.part",
                              bounceFolder() / "..Mix.wav.0123456789abcdef.part.fedcba9876543210.part",
                              fs::temp_directory_path() / (std::string(MiniDawBounce::temporaryPrefix) + "crashed-" +
                                                           std::to_string(::getpid()) + ".wav")};
    NewTemporary running = createTemporary(bounceFolder(), "Mix.wav"); // another run's bounce, being written
    ASSERT_GE(running.fd, 0);
    ::close(running.fd);
    // Closing the descriptor leaves the file in place. It has the name of a partial file but a
    // current time, so only its age can save it.
    const fs::path fresh = running.path;
    const fs::path other = bounceFolder() / ".notes.part";
    for (const auto& p : stale) std::ofstream(p) << "half";
    std::ofstream(other) << "mine";
    // Three hours back is old enough to be cleared. `other` is made just as old but lacks the
    // hexadecimal part in its name, so it must stay; `fresh` is not touched here.
    for (const auto& p : {stale[0], stale[1], stale[2], other})
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(3));
    exporter().runBounce(BounceDestination::board, BounceRangeMode::markers);
    finish();
    // Checked first, because the clearing is part of a bounce and the checks below need one that
    // ran through.
    ASSERT_EQ(padsWithFiles(), 1u) << state->statusLocal;
    for (const auto& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(other));
}

TEST_F(BounceExport, AFileBounceRemembersItsFolderAndSaysWhereItWent) {
    // First the default folder, made and named from the home folder.
    exporter().runBounce(BounceDestination::file, BounceRangeMode::markers); // cancelled: nothing at all
    ASSERT_EQ(asked.size(), 1u);
    const fs::path defaultFolder = rig.folder / "home" / "Music" / "Quorvales Bounces";
    EXPECT_EQ(asked[0].folder, defaultFolder);
    // The folder exists although the dialog was cancelled, so it is made before the dialog opens.
    EXPECT_TRUE(fs::is_directory(defaultFolder));
    EXPECT_EQ(asked[0].proposedName, "Mix.wav");
    EXPECT_EQ(asked[0].message, "Bounce to ~/Music/Quorvales Bounces · change folder anytime · Bounce from markers");
    EXPECT_FALSE(state->isBusy);
    // A cancelled dialog leaves the status text the editor started with.
    EXPECT_EQ(state->statusLocal, MiniDawEditorState::kSandboxStatus);

    rename("Show");
    const fs::path show = rig.folder / "home" / "Music" / "Mixes" / "Show.wav";
    // Becomes the remembered folder as soon as the dialog returns it, which is why the label below
    // is checked before finish().
    answers.push_back(show);
    exporter().runBounce(BounceDestination::file, BounceRangeMode::entireProject);
    EXPECT_EQ(state->statusLocal, "Bouncing…");
    EXPECT_EQ(exporter().folderLabel(), "~/Music/Mixes") << "remembered before the mixdown ends";
    finish();
    EXPECT_TRUE(fs::exists(show));
    EXPECT_EQ(state->statusLocal, "Bounced (Bounce entire project) → ~/Music/Mixes/Show.wav");
    EXPECT_EQ(store->shell().statusMessage(), "Audio Editor bounce · ~/Music/Mixes");
    EXPECT_EQ(state->lastBounceURL, show.string());

    // The next dialog opens there and proposes the chosen format; a failed bounce still moves the folder.
    state->bounceFormat = MiniDawBounceFormat::m4a;
    // A folder that refuses the write, to tell apart what changes when a path is chosen from what
    // changes when a bounce succeeds.
    test::ReadOnlyFolder locked(rig.folder / "home" / "Locked");
    ASSERT_EQ(locked.error(), "");
    answers.push_back(locked.path() / "Show.m4a");
    exporter().runBounce(BounceDestination::file, BounceRangeMode::markers);
    // The dialog was opened three times so far: the cancelled one, the one for Show.wav and this
    // one.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].folder, show.parent_path());
    EXPECT_EQ(asked[2].proposedName, "Show.m4a");
    EXPECT_EQ(asked[2].extension, "m4a");
    finish();
    EXPECT_EQ(state->statusLocal.rfind("Bounce failed: ", 0), 0u) << state->statusLocal;
    EXPECT_NE(state->statusLocal.find(" (cannot write in " + locked.path().string() + ")"), std::string::npos)
        << state->statusLocal;
    EXPECT_EQ(state->lastBounceURL, show.string()) << "the last good file stays";
    // The message of the last bounce that worked; the failure is told in the editor's own status
    // only.
    EXPECT_EQ(store->shell().statusMessage(), "Audio Editor bounce · ~/Music/Mixes");
    EXPECT_EQ(exporter().folderLabel(), "~/Locked");

    // A mixdown with nothing to play says so.
    MiniDawSession empty = MiniDawSession::blank("Empty");
    empty.ensureFourTracks();
    state->setSession(empty);
    // The dialog is answered even for an empty session. That there is nothing to play comes out
    // afterwards, and the chosen file is not made.
    answers.push_back(rig.folder / "home" / "Empty.wav");
    exporter().runBounce(BounceDestination::file, BounceRangeMode::markers);
    finish();
    EXPECT_EQ(state->statusLocal, "Nothing to bounce — drop audio on a track first.");
    EXPECT_FALSE(fs::exists(rig.folder / "home" / "Empty.wav"));
}

} // namespace
} // namespace qv::aeexporttest
