// The now-playing readouts, the next playlist pad, the board search and the show's totals.
#include <gtest/gtest.h>

#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::test;

namespace {

class Readouts : public ::testing::Test {
protected:
    void SetUp() override { s = &rig.begin(); }
    PlaybackRig rig;
    AppStore* s = nullptr;
};

TEST_F(Readouts, NothingPlayingReadsDashesAndZeros) {
    EXPECT_EQ(s->nowPlayingTitle(), "—");
    EXPECT_EQ(s->nextUpTitle(), "—");
    EXPECT_EQ(s->broadcastTotal(), 0);
    EXPECT_EQ(s->broadcastElapsed(), 0);
    EXPECT_EQ(s->broadcastRemaining(), 0);
    EXPECT_EQ(s->broadcastWaveProgress(), 0);
    EXPECT_EQ(s->broadcastWaveButton(), std::nullopt);
    EXPECT_EQ(s->broadcastMarkOut(), 0);
}

TEST_F(Readouts, FollowTheHighestBusySlotNotTheLastStarted) {
    const auto a = rig.cachedPad(0, "A", 0.1f, 0.5);
    const auto b = rig.cachedPad(1, "B", 0.1f, 4);
    const auto c = rig.cachedPad(2, "C", 0.1f, 4);
    s->fire(a, true);
    s->fire(b, true);
    rig.advance(1.0); // A ends; C takes its slot again
    s->fire(c, true);
    EXPECT_EQ(s->nowPlayingTitle(), "B");
    EXPECT_NEAR(s->broadcastTotal(), 4, 1e-6);
    EXPECT_NEAR(s->broadcastElapsed(), 1.0, 0.02);
    EXPECT_NEAR(s->broadcastRemaining(), 3.0, 0.02);
    EXPECT_NEAR(s->broadcastWaveProgress(), 0.25, 0.01);
    EXPECT_EQ(s->broadcastWaveButton()->id, b.id);
    EXPECT_DOUBLE_EQ(s->broadcastMarkOut(), 4);

    // A monitor voice comes before every house voice.
    auto m = rig.cachedPad(3, "M", 0.1f, 4);
    m = rig.editPad(3, [](SoundButton& p) { p.effects.outputBus = CueOutputBus::monitor; });
    s->fire(m, true);
    EXPECT_EQ(s->nowPlayingTitle(), "M");
}

TEST_F(Readouts, AVoiceWhosePadWasDeletedStillReadsButTheHeroFallsBack) {
    const auto a = rig.cachedPad(0, "A", 0.1f, 4);
    const auto b = rig.cachedPad(1, "B", 0.1f, 4);
    s->fire(a, true);
    rig.advance(0.2);
    s->editShow([&](ShowSet& show) { show.groups[0].pages[0].buttons[0] = SoundButton{}; });
    EXPECT_EQ(s->nowPlayingTitle(), "A");
    EXPECT_NEAR(s->broadcastTotal(), 4, 1e-6);
    EXPECT_EQ(s->broadcastWaveButton()->id, b.id) << "the page's first pad with audio";
    s->setSelectedButtonId(b.id);
    EXPECT_EQ(s->broadcastWaveButton()->id, b.id);
}

TEST_F(Readouts, NextUpOnlyOnPlaylistPages) {
    rig.cachedPad(0, "A", 0.1f, 1);
    rig.cachedPad(1, "B", 0.1f, 1);
    rig.editPad(1, [](SoundButton& p) { p.subtitle = "Intro"; });
    s->setPlaylistIndex(1);
    EXPECT_EQ(s->nextUpTitle(), "—");
    s->editShow([](ShowSet& show) { show.groups[0].pages[0].isPlaylist = true; });
    EXPECT_EQ(s->nextUpTitle(), "A");
    s->setPlaylistIndex(0);
    EXPECT_EQ(s->nextUpTitle(), "B - Intro");
}

TEST_F(Readouts, SearchMatchesTitlesSubtitlesAndHotkeysOfPadsWithFiles) {
    s->editShow([](ShowSet& show) {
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
    s->setSearchText("   ");
    const auto all = s->searchHits();
    ASSERT_EQ(all.size(), 40u);
    EXPECT_EQ(all.front().button.title, "Pad 0");
    EXPECT_EQ(all.back().button.title, "Pad 40") << "the pad without a file is not listed";
    EXPECT_EQ(all.front().group, "A");
    EXPECT_EQ(all.front().page, "Main");

    s->setSearchText(" horn ");
    const auto hits = s->searchHits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].button.title, "Pad 3");
    s->setSearchText("H");
    EXPECT_EQ(s->searchHits().size(), 2u); // the subtitle and the hotkey

    s->setViewChrome([&] {
        auto c = s->viewChrome();
        c.showTopSearch = false;
        return c;
    }());
    const int before = s->searchFocusRequest();
    s->setQuickTab(AppStore::QuickTab::notes);
    s->setSearchText("horn");
    s->focusBoardSearch();
    EXPECT_EQ(s->statusMessage(), "Search · 1 match");
    EXPECT_TRUE(s->viewChrome().showTopSearch);
    EXPECT_EQ(s->quickTab(), AppStore::QuickTab::search);
    EXPECT_EQ(s->searchFocusRequest(), before + 1);
    s->setSearchText("zzz");
    s->focusBoardSearch();
    EXPECT_EQ(s->statusMessage(), "Search · 0 matches");
    s->setSearchText("");
    s->toggleFlag("Search");
    EXPECT_EQ(s->statusMessage(), "Search — type to filter pads");
}

TEST_F(Readouts, TotalsCountSoundPadsWithFilesAndNeverGoNegative) {
    s->editShow([](ShowSet& show) {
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
    EXPECT_EQ(s->soundCount(), 2);
    EXPECT_DOUBLE_EQ(s->totalDuration(), 15);
}

TEST_F(Readouts, TheHeroWaveformFollowsTheLatestFileOnly) {
    const auto a = rig.cachedPad(0, "A", 0.5f, 1);
    const auto b = rig.cachedPad(1, "B", 0.25f, 1);
    s->setSelectedButtonId(a.id);
    s->refreshBroadcastWaveform();
    s->setSelectedButtonId(b.id);
    s->refreshBroadcastWaveform(); // before A's peaks are back
    ASSERT_TRUE(rig.waitFor([&] { return s->broadcastPeaks() != nullptr; }));
    EXPECT_EQ(s->broadcastPeaks()->path, *b.filePath) << "A's late result was dropped";
    EXPECT_EQ(s->nowPlayingPeaks(), s->broadcastPeaks());
}

TEST_F(Readouts, NowPlayingPeaksFollowTheLatestFire) {
    const auto a = rig.cachedPad(0, "A", 0.5f, 1);
    const auto b = rig.cachedPad(1, "B", 0.25f, 1);
    s->fire(a);
    s->fire(b);
    ASSERT_TRUE(rig.waitFor([&] { return s->nowPlayingPeaks() && s->nowPlayingPeaks()->path == *b.filePath; }));
    EXPECT_EQ(s->broadcastPeaks()->path, *b.filePath);
}

} // namespace
