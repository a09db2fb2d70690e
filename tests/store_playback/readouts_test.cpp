// The now-playing readouts, the next playlist pad, the board search and the show's totals.
#include <gtest/gtest.h>

#include "store/clocks/Clocks.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::test;

namespace {

// Checks what the store reports to the views: which voice or pad the now-playing values describe,
// which pads the search finds, and how the totals follow the show. Most tests set up pads through
// the rig, fire or select some, advance the rig's clock and read the values back. Waveform peaks
// are computed in the background, so those tests wait for a result before they look at it. The
// later tests also count change signals and check whether the standby title belongs to a sounding
// cue.
class Readouts : public PlaybackTest {};

TEST_F(Readouts, NothingPlayingReadsDashesAndZeros) {
    EXPECT_EQ(s->playback().nowPlaying().nowPlayingTitle(), "—");
    EXPECT_EQ(s->playback().nowPlaying().nextUpTitle(), "—");
    EXPECT_EQ(s->playback().nowPlaying().broadcastTotal(), 0);
    EXPECT_EQ(s->playback().nowPlaying().broadcastElapsed(), 0);
    EXPECT_EQ(s->playback().nowPlaying().broadcastRemaining(), 0);
    EXPECT_EQ(s->playback().nowPlaying().broadcastWaveProgress(), 0);
    // With no voice and no selection this falls back to the page's first pad with audio, so
    // nullopt also means that the fresh page has none.
    EXPECT_EQ(s->playback().nowPlaying().broadcastWaveButton(), std::nullopt);
    EXPECT_EQ(s->playback().nowPlaying().broadcastMarkOut(), 0);
}

TEST_F(Readouts, FollowTheHighestBusySlotNotTheLastStarted) {
    const auto a = rig.cachedPad(0, "A", 0.1f, 0.5);
    const auto b = rig.cachedPad(1, "B", 0.1f, 4);
    const auto c = rig.cachedPad(2, "C", 0.1f, 4);
    s->playback().fire(a, true);
    s->playback().fire(b, true);
    // A's 0.5 s are over, so its lower slot is free and C goes there, below B. B therefore stays
    // the highest busy slot although C started last. B is 1 s into 4 s: 3 s remain and the
    // progress is 0.25.
    rig.advance(1.0); // A ends; C takes its slot again
    s->playback().fire(c, true);
    EXPECT_EQ(s->playback().nowPlaying().nowPlayingTitle(), "B");
    EXPECT_NEAR(s->playback().nowPlaying().broadcastTotal(), 4, 1e-6);
    EXPECT_NEAR(s->playback().nowPlaying().broadcastElapsed(), 1.0, 0.02);
    EXPECT_NEAR(s->playback().nowPlaying().broadcastRemaining(), 3.0, 0.02);
    EXPECT_NEAR(s->playback().nowPlaying().broadcastWaveProgress(), 0.25, 0.01);
    EXPECT_EQ(s->playback().nowPlaying().broadcastWaveButton()->id, b.id);
    EXPECT_DOUBLE_EQ(s->playback().nowPlaying().broadcastMarkOut(), 4);

    // A monitor voice comes before every house voice.
    auto m = rig.cachedPad(3, "M", 0.1f, 4);
    // Takes the edited copy back into m, since the pad returned by cachedPad was copied before the
    // bus changed and fire is handed that copy.
    m = rig.editPad(3, [](SoundButton& p) { p.effects.outputBus = CueOutputBus::monitor; });
    s->playback().fire(m, true);
    EXPECT_EQ(s->playback().nowPlaying().nowPlayingTitle(), "M");
}

TEST_F(Readouts, AVoiceWhosePadWasDeletedStillReadsButTheHeroFallsBack) {
    const auto a = rig.cachedPad(0, "A", 0.1f, 4);
    const auto b = rig.cachedPad(1, "B", 0.1f, 4);
    s->playback().fire(a, true);
    rig.advance(0.2);
    // The slot gets a new pad with a new id, so the voice's pad can't be found any more. Title and
    // length still come from the voice, but the wave needs a pad and goes to B.
    s->document().editShow([&](ShowSet& show) { show.groups[0].pages[0].buttons[0] = SoundButton{}; });
    EXPECT_EQ(s->playback().nowPlaying().nowPlayingTitle(), "A");
    EXPECT_NEAR(s->playback().nowPlaying().broadcastTotal(), 4, 1e-6);
    EXPECT_EQ(s->playback().nowPlaying().broadcastWaveButton()->id, b.id) << "the page's first pad with audio";
    s->playback().setSelectedButtonId(b.id);
    EXPECT_EQ(s->playback().nowPlaying().broadcastWaveButton()->id, b.id);
}

TEST_F(Readouts, NextUpOnlyOnPlaylistPages) {
    rig.cachedPad(0, "A", 0.1f, 1);
    rig.cachedPad(1, "B", 0.1f, 1);
    rig.editPad(1, [](SoundButton& p) { p.subtitle = "Intro"; });
    // The index is set before the page becomes a playlist, so the dash comes from the page and not
    // from a missing position. After index 1 the list wraps round to A, passing over the pads
    // without content; after index 0 comes B.
    s->playback().setPlaylistIndex(1);
    EXPECT_EQ(s->playback().nowPlaying().nextUpTitle(), "—");
    s->document().editShow([](ShowSet& show) { show.groups[0].pages[0].isPlaylist = true; });
    EXPECT_EQ(s->playback().nowPlaying().nextUpTitle(), "A");
    s->playback().setPlaylistIndex(0);
    EXPECT_EQ(s->playback().nowPlaying().nextUpTitle(), "B - Intro");
}

TEST_F(Readouts, SearchMatchesTitlesSubtitlesAndHotkeysOfPadsWithFiles) {
    s->document().editShow([](ShowSet& show) {
        auto& pads = show.groups[0].pages[0].buttons;
        pads.resize(41);
        for (int i = 0; i < 41; ++i) {
            pads[std::size_t(i)].title = "Pad " + std::to_string(i);
            pads[std::size_t(i)].filePath = "/m/" + std::to_string(i) + ".wav";
        }
        pads[3].subtitle = "Goal HORN";
        pads[4].hotkey = "h";
        pads[5].title = "Horn without file";
        pads[5].filePath.reset();
    });
    // Blank text counts as an empty search and lists the pads with files: 41 less the one whose
    // file was removed.
    s->shell().setSearchText("   ");
    const auto all = s->shell().searchHits();
    ASSERT_EQ(all.size(), 40u);
    EXPECT_EQ(all.front().button.title, "Pad 0");
    EXPECT_EQ(all.back().button.title, "Pad 40") << "the pad without a file is not listed";
    EXPECT_EQ(all.front().group, "A");
    EXPECT_EQ(all.front().page, "Main");

    // The spaces are trimmed and case is ignored, so this finds "Goal HORN". Pad 5 has the word in
    // its title but no file.
    s->shell().setSearchText(" horn ");
    const auto hits = s->shell().searchHits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].button.title, "Pad 3");
    s->shell().setSearchText("H");
    EXPECT_EQ(s->shell().searchHits().size(), 2u); // the subtitle and the hotkey

    s->view().setViewChrome([&] {
        auto c = s->view().viewChrome();
        c.showTopSearch = false;
        return c;
    }());
    // The request is a counter, so a repeated focus is still a change. The test compares with the
    // value before and not with a fixed number.
    const int before = s->shell().searchFocusRequest();
    s->shell().setQuickTab(ShellState::QuickTab::notes);
    s->shell().setSearchText("horn");
    s->shell().focusBoardSearch();
    EXPECT_EQ(s->shell().statusMessage(), "Search · 1 match");
    EXPECT_TRUE(s->view().viewChrome().showTopSearch);
    EXPECT_EQ(s->shell().quickTab(), ShellState::QuickTab::search);
    EXPECT_EQ(s->shell().searchFocusRequest(), before + 1);
    s->shell().setSearchText("zzz");
    s->shell().focusBoardSearch();
    EXPECT_EQ(s->shell().statusMessage(), "Search · 0 matches");
    // With no text the search pill gives a prompt in place of a match count.
    s->shell().setSearchText("");
    s->playback().modes().toggle(ModePillID::search);
    EXPECT_EQ(s->shell().statusMessage(), "Search — type to filter pads");
}

TEST_F(Readouts, SubmittingTheSearchSelectsTheFirstHitOrChangesNothing) {
    s->document().editShow([](ShowSet& show) {
        auto& pads = show.groups[0].pages[0].buttons;
        pads.resize(3);
        pads[0].title = "Horn without file";
        pads[0].filePath.reset();
        pads[1].title = "Crowd";
        pads[1].filePath = "/m/crowd.wav";
        pads[2].title = "Goal horn";
        pads[2].filePath = "/m/horn.wav";
    });
    // Bound after the edit, because the resize there may reallocate the pads. Nothing below edits
    // the show, so the reference stays valid.
    const auto& pads = s->document().show().groups[0].pages[0].buttons;
    s->playback().setSelectedButtonId(pads[1].id);
    s->shell().setStatusMessage("before");
    // The first text matches nothing, the second just the pad without a file. Both must count as a
    // miss and leave the selection on Crowd.
    for (const char* miss : {"zzz", "horn without"}) {
        s->shell().setSearchText(miss);
        s->shell().submitSearch();
        EXPECT_EQ(s->playback().selectedButtonId(), pads[1].id) << miss;
        EXPECT_EQ(s->shell().statusMessage(), "before") << miss;
    }
    s->shell().setSearchText("HORN");
    s->shell().submitSearch();
    EXPECT_EQ(s->playback().selectedButtonId(), pads[2].id) << "the pad with a file";
    EXPECT_EQ(s->shell().statusMessage(), "Selected · Goal horn");
    s->shell().setSearchText("");
    s->shell().submitSearch();
    EXPECT_EQ(s->playback().selectedButtonId(), pads[1].id) << "an empty search lists every pad, first in show order";
    EXPECT_EQ(s->shell().statusMessage(), "Selected · Crowd");
}

TEST_F(Readouts, TotalsCountSoundPadsWithFilesAndNeverGoNegative) {
    s->document().editShow([](ShowSet& show) {
        auto& pads = show.groups[0].pages[0].buttons;
        pads[0].title = "A";
        pads[0].filePath = "/a.wav";
        pads[0].duration = 8;
        pads[0].markIn = 10; // past the end: counts 0
        pads[1].title = "B";
        pads[1].filePath = "/b.wav";
        pads[1].duration = 30;
        pads[1].markIn = 5;
        pads[1].markOut = 20;
        pads[2].title = "C";
        pads[2].kind = ButtonKind::video;
        pads[2].filePath = "/c.mp4";
        pads[2].duration = 99;
    });
    // A is counted although it adds nothing: 8 - 10 is negative and becomes 0. B adds 20 - 5 = 15,
    // and the video is left out of both figures.
    EXPECT_EQ(s->playback().nowPlaying().soundCount(), 2);
    EXPECT_DOUBLE_EQ(s->playback().nowPlaying().totalDuration(), 15);
}

// The totals are summed once per show: every edit, a cleared pad and an undo each bring their own.
TEST_F(Readouts, TotalsFollowTheShowThroughEditsAndUndo) {
    // One reference is kept through the edits and the undo, so a sum remembered from an earlier
    // show would be seen here.
    const NowPlaying& now = s->playback().nowPlaying();
    const auto setPad = [&](int index, double duration, std::optional<double> markOut) {
        s->document().editShow([&](ShowSet& show) {
            auto& pad = show.groups[0].pages[0].buttons[std::size_t(index)];
            pad.title = "Pad " + std::to_string(index);
            pad.filePath = "/pad" + std::to_string(index) + ".wav";
            pad.duration = duration;
            pad.markOut = markOut;
        });
    };
    setPad(0, 8, std::nullopt);
    setPad(1, 30, std::nullopt);
    EXPECT_EQ(now.soundCount(), 2);
    EXPECT_DOUBLE_EQ(now.totalDuration(), 38);
    // The mark-out replaces the full length as the end of the pad: 8 + 20 = 28.
    setPad(1, 30, 20.0);
    EXPECT_DOUBLE_EQ(now.totalDuration(), 28) << "a new mark-out";
    const Uuid first = s->document().show().groups[0].pages[0].buttons[0].id;
    s->editing().clearButton(first);
    EXPECT_EQ(now.soundCount(), 1);
    EXPECT_DOUBLE_EQ(now.totalDuration(), 20);
    // Undo brings back an earlier show, so the sum has to be renewed here too: 20 + 8 = 28 again.
    ASSERT_TRUE(s->document().undo());
    EXPECT_EQ(now.soundCount(), 2) << "the show before the clear";
    EXPECT_DOUBLE_EQ(now.totalDuration(), 28);
}

TEST_F(Readouts, TheHeroWaveformFollowsTheLatestFileOnly) {
    const auto a = rig.cachedPad(0, "A", 0.5f, 1);
    const auto b = rig.cachedPad(1, "B", 0.25f, 1);
    s->playback().setSelectedButtonId(a.id);
    s->playback().nowPlaying().refreshBroadcastWaveform();
    s->playback().setSelectedButtonId(b.id);
    // Two requests are now under way and may finish in either order. A result has to be matched
    // with the file wanted now, or A's peaks could replace B's.
    s->playback().nowPlaying().refreshBroadcastWaveform(); // before A's peaks are back
    ASSERT_TRUE(rig.waitFor([&] { return s->playback().nowPlaying().broadcastPeaks() != nullptr; }));
    EXPECT_EQ(s->playback().nowPlaying().broadcastPeaks()->path, *b.filePath) << "A's late result was dropped";
    // Nothing has been fired, so there are no peaks of a fire and the hero's are handed out
    // instead.
    EXPECT_EQ(s->playback().nowPlaying().nowPlayingPeaks(), s->playback().nowPlaying().broadcastPeaks());
}

TEST_F(Readouts, NowPlayingPeaksFollowTheLatestFire) {
    const auto a = rig.cachedPad(0, "A", 0.5f, 1);
    const auto b = rig.cachedPad(1, "B", 0.25f, 1);
    s->playback().fire(a);
    s->playback().fire(b);
    // The fire's own peaks and the hero's broadcast peaks are computed apart and may land in either order.
    ASSERT_TRUE(rig.waitFor([&] {
        // Waits for B's path and not just for a result, since the first peaks to arrive may be
        // another file's.
        return s->playback().nowPlaying().nowPlayingPeaks() &&
               s->playback().nowPlaying().nowPlayingPeaks()->path == *b.filePath;
    }));
    ASSERT_TRUE(rig.waitFor([&] { return s->playback().nowPlaying().broadcastPeaks() != nullptr; }));
    EXPECT_EQ(s->playback().nowPlaying().broadcastPeaks()->path, *b.filePath);
}

} // namespace

// What the views read of the sound comes through the store's LiveSound, with its change signals.
TEST_F(Readouts, TheLiveSoundFollowsTheVoicesThePauseAndTheFilesPeaks) {
    const LiveSound& live = s->live();
    int voices = 0, paused = 0;
    QObject::connect(&live, &LiveSound::voicesChanged, [&] { ++voices; });
    QObject::connect(&live, &LiveSound::isPausedChanged, [&] { ++paused; });
    const auto a = rig.cachedPad(0, "A", 0.5f, 4);
    EXPECT_EQ(live.voiceCount(), 0u);
    EXPECT_FALSE(live.isButtonPlaying(a.id));

    s->playback().fire(a);
    rig.advance(1.0);
    // The number of voice signals during a second of play is not fixed, so one or more will do;
    // the single pause below must signal exactly once.
    EXPECT_GT(voices, 0);
    EXPECT_EQ(live.voiceCount(), 1u);
    EXPECT_TRUE(live.isButtonPlaying(a.id));
    // 1 s into a 4 s file.
    EXPECT_NEAR(live.playheadProgress(a.id), 0.25, 0.05);
    EXPECT_GT(std::max(live.levelL(), live.levelR()), 0.1f);

    s->playback().modes().togglePause();
    EXPECT_TRUE(live.isPaused());
    EXPECT_EQ(paused, 1);

    // Returns a future, which the test waits for before reading. The pause above does not hold up
    // the reading of peaks.
    auto peaks = live.peaks(*a.filePath, 64);
    peaks.waitForFinished();
    ASSERT_TRUE(peaks.result());
    EXPECT_EQ(peaks.result()->max.size(), 64u);
    EXPECT_NEAR(peaks.result()->duration, 4.0, 0.01);

    // A window of it at about three buckets per point, the samples' own level unless normalised.
    auto window = live.peaksWindow(*a.filePath, 1.0, 2.5, 200, 3, false);
    window.waitForFinished();
    ASSERT_TRUE(window.result());
    // 200 points at 3 buckets each.
    EXPECT_EQ(window.result()->max.size(), 600u);
    EXPECT_DOUBLE_EQ(window.result()->windowStart, 1.0);
    EXPECT_DOUBLE_EQ(window.result()->windowEnd, 2.5);
    // Bucket 300 of 600 is the middle of the window, at 1.75 s, well inside the tone. It shows the
    // pad's level of 0.5; normalised, that peak is raised to 1.
    EXPECT_FLOAT_EQ(window.result()->max[300], 0.5f);
    auto normalised = live.peaksWindow(*a.filePath, 1.0, 2.5, 200, 3, true);
    normalised.waitForFinished();
    EXPECT_FLOAT_EQ(normalised.result()->max[300], 1.0f);
    // A file that can't be read still finishes the future, with a null result, so callers must
    // test the pointer.
    auto missing = live.peaksWindow(*a.filePath + ".gone", 1.0, 2.5, 200, 3, false);
    missing.waitForFinished();
    EXPECT_EQ(missing.result(), nullptr);
}

TEST_F(Readouts, AChosenFadeDefaultIsReadBackAnnouncedAndSignalled) {
    int changed = 0;
    QObject::connect(&s->playback().modes(), &TransportModes::fadeDefaultsChanged, [&] { ++changed; });
    // True sets the fade in and false the fade out. Each call signals once, and the status line
    // keeps the text of the later one.
    s->playback().modes().chooseFadeDefault(true, 2.5);
    s->playback().modes().chooseFadeDefault(false, 0.5);
    EXPECT_EQ(s->playback().modes().fadeInDefault(), 2.5);
    EXPECT_EQ(s->playback().modes().fadeOutDefault(), 0.5);
    EXPECT_EQ(s->shell().statusMessage(), "Fade Out default · 0.5s");
    EXPECT_EQ(changed, 2);
}

// The stage display's standby title is labelled NOW only while its cue sounds: a selected pad, or a step
// standing by, is not playing.
TEST_F(Readouts, TheStageStandbyTitleSoundsOnlyWhileItsCuePlays) {
    const auto a = rig.cachedPad(0, "Applause", 0.1f, 4);
    const auto b = rig.cachedPad(1, "Horn", 0.1f, 4);
    EXPECT_FALSE(s->clocks().dsmStandbySounding()) << "nothing selected, nothing playing";
    s->playback().setSelectedButtonId(a.id);
    EXPECT_EQ(s->clocks().dsmStandbyTitle(), "Applause");
    EXPECT_FALSE(s->clocks().dsmStandbySounding()) << "selected is not playing";
    s->playback().fire(b, true);
    // Selects A again, so that the title is A's whatever firing B did to the selection. B sounding
    // must not make A's title count as playing.
    s->playback().setSelectedButtonId(a.id);
    EXPECT_FALSE(s->clocks().dsmStandbySounding()) << "another pad plays";
    s->playback().fire(a, true);
    EXPECT_TRUE(s->clocks().dsmStandbySounding());
    s->playback().setSelectedButtonId(std::nullopt);
    EXPECT_TRUE(s->clocks().dsmStandbySounding()) << "no selection: the title is what plays";

    rig.addStep(a);
    s->view().setWorkspaceMode(WorkspaceMode::stacks);
    // In the stacks workspace the standby cue is the step at the playhead, here the one just
    // added, and its linked pad A is still sounding.
    s->stacks().setStackPlayhead(0);
    EXPECT_TRUE(s->clocks().dsmStandbySounding()) << "the step's pad plays";
    s->playback().stopAllSounds(false);
    // Lets the clock run on so that the stop has taken effect before the state is read. The step
    // still stands by, but its cue is silent.
    rig.advance(0.1);
    EXPECT_FALSE(s->clocks().dsmStandbySounding()) << "the step stands by";
}
