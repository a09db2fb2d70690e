// The engine's rules against fake players over the real controller and store: windows on their
// surface's screen, one window per pad, the end actions and loops, the operator's close, the stage
// display's video with auto-push, refusal and its one owner, player errors, the soundtrack mute and the
// fade-in.
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "FakeMediaPlayer.h"
#include "VideoFixture.h"
#include "shell/theme/QVMotion.h"
#include "stage/video/DsmStageVideo.h"
#include "support/ViewImages.h"

#include <QToolButton>

namespace qv {
namespace {

using Surface = SurfacePushController::Surface;

// Each test plays cue requests on one engine, then moves playback by hand through the fake
// players, which `players` keeps in the order they were made. Ordinary cues are checked through
// their window and the engine's list of playing pads, stage cues through the host state they share
// with the controller. The usual order is play, make the player run, finish or fail, call
// `settle()`, and read the result. Checks that a replaced player is gone come after `settle()`.
// Animations are switched on just in the tests that need them, and off again at their end.
struct VideoEngineTest : test::VideoFixture {
    VideoEngineTest() : VideoFixture(players.factory()) {}
    test::FakePlayers players;
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();

    // Counts visible top-level widgets, so a window that is closed or hidden but not yet destroyed
    // does not count as a second one.
    static int windowsTitled(const QString& title) {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && w->windowTitle() == title ? 1 : 0;
        return n;
    }
    // Null when the stage has no video or its video has let its player go. The static cast holds
    // because the fixture gets its players from the fake factory. Fetch it again after each play,
    // since a new stage cue brings a new player.
    test::FakeMediaPlayer* stagePlayer() {
        auto* video = dynamic_cast<DsmStageVideo*>(host.video());
        return video ? static_cast<test::FakeMediaPlayer*>(video->player()) : nullptr;
    }
    // The padded, lower-case name still has to reach the stage, so every stage test also covers
    // loose matching of that name. Ordinary surface names are matched exactly.
    VideoCueRequest stageCue(const Uuid& id, std::string title) { return cue(id, std::move(title), " dsm "); }
};

TEST_F(VideoEngineTest, AWindowOpensOnItsSurfacesScreenCentredOrFullScreen) {
    // The rows below index the ordered screens up to 2, so the test stops here if the platform
    // does not offer the expected four.
    ASSERT_EQ(QGuiApplication::screens().size(), 4);
    struct Row {
        std::optional<std::string> surface;
        bool fullscreen;
        std::optional<int> defaultIndex; // into the surface list
        bool emptyList;
        // Index into the ordered screens, where the window must land. It is separate from the
        // label because a surface whose screen is missing keeps its own name while its video opens
        // on screen 0.
        int screen;
        std::string label;
    } rows[] = {
        {"Side", false, {}, false, 2, "Side"},
        {"Side", true, {}, false, 2, "Side"},
        {"side", false, {}, false, 0, "Main Display"}, // names match exactly
        {"Nowhere", false, 2, false, 2, "Side"},       // the default surface's
        {std::nullopt, true, {}, false, 0, "Main Display"},
        {"Gone", true, {}, false, 0, "Gone"}, // its screen is not connected: full screen on the first
        {"Side", true, {}, true, 0, "Display"},
    };
    // A copy, because the loop overwrites `surfaces` with an empty list for the last row while
    // default surfaces are still looked up by index here.
    const auto all = surfaces;
    for (const auto& r : rows) {
        surfaces = r.emptyList ? std::vector<VideoSurface>{} : all;
        defaultSurface = r.defaultIndex ? std::optional(all[std::size_t(*r.defaultIndex)].id) : std::nullopt;
        // Every row plays on the same pad, so each pass also replaces the window of the row
        // before, which is why the newest entry is read from the back of the list.
        VideoCueRequest request = cue(a, "Intro", r.surface);
        request.fullscreen = r.fullscreen;
        ASSERT_TRUE(engine->play(request));
        settle();
        VideoWindow* w = engine->window(a);
        ASSERT_TRUE(w);
        const std::string what = r.surface.value_or("none") + (r.fullscreen ? " full" : "");
        EXPECT_EQ(engine->nowPlaying().back().surface, r.label) << what;
        EXPECT_EQ(w->windowTitle(), "Intro");
        EXPECT_EQ(w->objectName().toStdString(), a.string()) << "the window is known by its pad";
        EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating)) << "the main window keeps the keyboard";
        const QRect screen = QGuiApplication::screens().size() > 0
                                 ? AppWindowPlacement::orderedScreens().at(std::size_t(r.screen))->geometry()
                                 : QRect();
        if (r.fullscreen) {
            EXPECT_TRUE(w->isFullScreen()) << what;
            EXPECT_EQ(w->geometry(), screen) << what;
        } else {
            EXPECT_EQ(w->size(), PlayerVideoEngine::kWindowSize) << what;
            // Centres are whole pixels and round when a size is even, so the two may differ by one
            // pixel in total.
            EXPECT_LE((w->geometry().center() - screenArea(r.screen).center()).manhattanLength(), 1) << what;
        }
    }
    engine->stop(a);
    // An empty title must not give a window without a caption; the engine falls back to a fixed
    // one.
    ASSERT_TRUE(engine->play(cue(b, "")));
    EXPECT_EQ(engine->window(b)->windowTitle(), "Quorvales Video");
}

TEST_F(VideoEngineTest, AWindowLargerThanItsScreenIsFittedInside) {
    // The wanted 960 x 540 exceeds the 800 x 500 screen both ways. A margin of 8 on each side
    // leaves 800 - 16 = 784 by 500 - 16 = 484, starting at x = 8 and y = 1080 + 8 = 1088. The
    // screen's offset of 1080 shows that the result is placed on that screen and not at the
    // origin.
    const QRect placed = PlayerVideoEngine::placedOnScreen(QRect(80, 80, 960, 540), QRect(0, 1080, 800, 500));
    EXPECT_EQ(placed.size(), QSize(784, 484));
    EXPECT_EQ(placed.center(), QRect(8, 1088, 784, 484).center());
}

TEST_F(VideoEngineTest, FiringAPadAgainLeavesOneWindowStartedAtItsMarkIn) {
    VideoCueRequest first = cue(a, "Intro");
    first.markIn = 2;
    ASSERT_TRUE(engine->play(first));
    ASSERT_TRUE(engine->play(cue(b, "Walk-in")));
    // The first player made belongs to pad a. The guarded pointer turns null when the player is
    // destroyed, so it can be tested after the replacement.
    QPointer<test::FakeMediaPlayer> old = players.made.front();
    ASSERT_TRUE(engine->play(first));
    settle();
    EXPECT_EQ(windowsTitled("Intro"), 1);
    EXPECT_TRUE(old.isNull()) << "the old player is let go";
    EXPECT_EQ(listed(), (std::vector<Uuid>{b, a})) << "its entry moves to the end";
    EXPECT_EQ(players.last()->seeks, std::vector<double>{2});
    EXPECT_TRUE(players.last()->isPlaying);
    EXPECT_EQ(engine->activeCount(), 2);
}

TEST_F(VideoEngineTest, EachEndActionAtTheMarkOutAndAtTheEndOfTheFile) {
    struct Row {
        // Without a value, the window closes at the end just as it does for black and confidence;
        // holdLast is the one action that keeps it.
        std::optional<DsmVideoEndAction> action;
        bool atMarkOut;
        bool held;
    } rows[] = {
        {DsmVideoEndAction::holdLast, true, true},    {DsmVideoEndAction::holdLast, false, true},
        {DsmVideoEndAction::black, true, false},      {DsmVideoEndAction::confidence, false, false},
        {std::nullopt, true, false},
    };
    for (const auto& r : rows) {
        VideoCueRequest request = cue(a, "Intro");
        request.cue.endAction = r.action;
        // With a mark-out of 1.0 the run from 0 to 5 crosses it, so the engine has to end the cue
        // itself. Without one, the player reports the end of the file. Both ways must lead to the
        // same end action.
        if (r.atMarkOut) request.markOut = 1.0;
        ASSERT_TRUE(engine->play(request));
        test::FakeMediaPlayer* player = players.last();
        if (r.atMarkOut)
            player->run(0, 5);
        else
            player->finish();
        settle();
        // The window and the list entry must agree: a held video still counts as playing, an ended
        // one is gone from both.
        EXPECT_EQ(bool(engine->window(a)), r.held);
        EXPECT_EQ(listed().size(), r.held ? 1u : 0u);
        if (r.held) {
            EXPECT_TRUE(engine->window(a)->isVisible());
            EXPECT_FALSE(player->isPlaying) << "paused on its last picture";
        }
    }
    engine->stopAll();
    EXPECT_TRUE(listed().empty()) << "stop-all ends a held video";
}

TEST_F(VideoEngineTest, ALoopingCueGoesBackToItsMarkInAtTheEndOfTheFile) {
    VideoCueRequest request = cue(a, "Loop");
    request.cue.loop = true;
    request.markIn = 1.5;
    // This action would close the window if the cue did not loop, so the test also proves that
    // looping wins over the end action.
    request.cue.endAction = DsmVideoEndAction::confidence;
    ASSERT_TRUE(engine->play(request));
    test::FakeMediaPlayer* player = players.last();
    // Starting already sought to 1.5. Clearing the record leaves just the seek made by the loop.
    player->seeks.clear();
    player->finish();
    EXPECT_EQ(player->seeks, std::vector<double>{1.5});
    EXPECT_TRUE(player->isPlaying);
    EXPECT_EQ(listed(), std::vector<Uuid>{a});
}

TEST_F(VideoEngineTest, TheOperatorClosingAWindowStopsItsPad) {
    ASSERT_TRUE(engine->play(cue(a, "Intro")));
    ASSERT_TRUE(engine->play(cue(b, "Walk-in")));
    QPointer<test::FakeMediaPlayer> player = players.made.front();
    // Closing the window directly, without `engine->stop`, shows that the engine hears of it and
    // drops both the entry and the player.
    engine->window(a)->close();
    settle();
    EXPECT_EQ(listed(), std::vector<Uuid>{b});
    EXPECT_TRUE(player.isNull());
    EXPECT_FALSE(engine->window(a));
    EXPECT_TRUE(players.last()->isPlaying) << "the other cue plays on";
}

TEST_F(VideoEngineTest, AMissingFileStartsNothingAndStopsThePadsEarlierVideo) {
    ASSERT_TRUE(engine->play(cue(a, "Intro")));
    VideoCueRequest missing = cue(a, "Intro");
    missing.path = (media / "gone.ogv").string();
    // A failed start still ends the pad's earlier video. This differs from a stage cue refused
    // because the stage is closed, which leaves the running video alone.
    EXPECT_FALSE(engine->play(missing));
    EXPECT_TRUE(listed().empty());
    EXPECT_FALSE(engine->window(a));
    // The path exists here, so a check for mere existence would not be enough to refuse it.
    missing.path = media.path().string(); // a folder
    EXPECT_FALSE(engine->play(missing));
}

TEST_F(VideoEngineTest, OpacityAndFadeInOfAWindow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        // `first` is the opacity right after the start. Opacity is held within 0 to 1, so 1.7
        // gives 1 and -0.2 gives 0, and not-a-number gives 0. A fade of 0.05 s or less is skipped
        // and the picture starts at its full 0.5, while 0.06 starts from 0. A fade that is not a
        // number counts as none.
        double opacity, fade, first;
    } rows[] = {{1.7, 0, 1}, {-0.2, 0, 0}, {nan, 0, 0}, {0.5, 0.05, 0.5}, {0.5, 0.06, 0}, {1, nan, 1}};
    QVMotion::setAnimationsEnabled(true);
    for (const auto& r : rows) {
        VideoCueRequest request = cue(a, "Intro");
        request.cue.opacity = r.opacity;
        request.cue.fadeInSec = r.fade;
        ASSERT_TRUE(engine->play(request));
        EXPECT_DOUBLE_EQ(engine->window(a)->pictureOpacity(), r.first) << r.opacity << " " << r.fade;
    }
    QVMotion::setAnimationsEnabled(false);
}

TEST_F(VideoEngineTest, TheWindowsControlsWorkPressedTwiceWithAnimationsOn) {
    QVMotion::setAnimationsEnabled(true);
    VideoCueRequest request = cue(a, "Intro", "Side");
    request.cue.fadeInSec = 0.5;
    ASSERT_TRUE(engine->play(request));
    VideoWindow* w = engine->window(a);
    test::FakeMediaPlayer* player = players.last();
    // The second round proves that each button returns to its first state. Nothing settles between
    // clicks, so the player, the labels and the window state must change at once, even with the
    // half-second fade under way.
    for (int press = 0; press < 2; ++press) {
        w->playButton()->click();
        EXPECT_FALSE(player->isPlaying);
        EXPECT_EQ(w->playButton()->text(), "Play");
        w->playButton()->click();
        EXPECT_TRUE(player->isPlaying);
        EXPECT_EQ(w->playButton()->text(), "Pause");
        w->fullScreenButton()->click();
        EXPECT_TRUE(w->isFullScreen());
        EXPECT_EQ(w->fullScreenButton()->text(), "Exit Full Screen");
        w->fullScreenButton()->click();
        EXPECT_FALSE(w->isFullScreen());
    }
    test::savePng(*w, "video_window_controls");
    w->close();
    settle();
    EXPECT_TRUE(listed().empty());
    QVMotion::setAnimationsEnabled(false);
}

TEST_F(VideoEngineTest, NumbersFromACraftedShowPlayWithoutHarm) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), huge = 1e300;
    // Windows and the stage take these numbers along different paths, so both are tried.
    for (const bool stage : {false, true}) {
        VideoCueRequest request = stage ? stageCue(a, "Crafted") : cue(a, "Crafted");
        request.markIn = huge;
        request.markOut = nan;
        request.cue.opacity = nan;
        request.cue.fadeInSec = huge;
        ASSERT_TRUE(engine->play(request));
        request.markIn = nan;
        request.markOut = -5;
        request.cue.fadeInSec = -5;
        // The second start replaces the first on the same pad, so one entry must remain whichever
        // bad values came before.
        ASSERT_TRUE(engine->play(request));
        EXPECT_EQ(listed(), std::vector<Uuid>{a});
        if (stage) {
            // A mark-in that is not a number and a fade of -5 both reach the host as 0.
            EXPECT_EQ(host.markIn, 0);
            EXPECT_EQ(host.fadeInSec, 0);
            // Stands in for the first drawing of the picture, after which the opacity can be read.
            host.video()->presented();
            EXPECT_EQ(host.video()->opacity(), 0) << "not a number shows nothing";
        }
    }
}

TEST_F(VideoEngineTest, AStageCueAutoPushesTheStageDisplay) {
    EXPECT_FALSE(controller.dsmVisible());
    ASSERT_TRUE(engine->play(stageCue(a, "")));
    EXPECT_TRUE(controller.dsmVisible());
    // An untitled stage cue is called "Video" here and in the host's title, unlike the caption an
    // untitled window gets.
    EXPECT_EQ(status(), "DSM video \u00b7 Video");
    EXPECT_FALSE(engine->window(a)) << "no window of its own";
    ASSERT_EQ(engine->nowPlaying().size(), 1u);
    EXPECT_EQ(engine->nowPlaying()[0].surface, "DSM");
    EXPECT_TRUE(host.videoActive());
    EXPECT_EQ(host.videoTitle(), "Video");
    EXPECT_EQ(engine->dsmOwner(), a);
    ASSERT_TRUE(stagePlayer());
    EXPECT_TRUE(stagePlayer()->isMuted) << "the show mutes stage video by default";
    EXPECT_TRUE(stagePlayer()->isPlaying);

    // Forced to the stage whatever the surface.
    VideoCueRequest forced = cue(b, "Walk-in", "Side");
    forced.forceDsm = true;
    ASSERT_TRUE(engine->play(forced));
    // The stage passes straight from a to b, without a stop in between.
    EXPECT_EQ(engine->dsmOwner(), b);
    EXPECT_EQ(status(), "DSM video \u00b7 Walk-in");
}

TEST_F(VideoEngineTest, WithAutoPushOffAClosedStageRefusesAndKeepsWhatItShows) {
    controller.openDsm();
    ASSERT_TRUE(engine->play(stageCue(a, "Intro")));
    controller.window(Surface::dsm)->hide(); // its own close button: hidden, the video runs on
    editOptions([](ShowOptions& o) { o.dsmAutoPushOnVideo = false; });
    // The refusal has to come before anything of the running cue is touched: the list, the owner
    // and the title all stay with a.
    EXPECT_FALSE(engine->play(stageCue(b, "Walk-in")));
    EXPECT_EQ(status(), "DSM closed \u2014 enable Auto-push or Push DSM first");
    EXPECT_EQ(listed(), std::vector<Uuid>{a});
    EXPECT_EQ(engine->dsmOwner(), a);
    EXPECT_EQ(host.videoTitle(), "Intro");
}

TEST_F(VideoEngineTest, TheStoreKeepsTheRefusalOfAStageCue) {
    editOptions([](ShowOptions& o) { o.dsmAutoPushOnVideo = false; });
    SoundButton pad;
    pad.kind = ButtonKind::video;
    pad.title = "Intro";
    pad.filePath = clip.string();
    // This name also counts as the stage, so the pad meets the same refusal as a cue sent to the
    // DSM surface.
    pad.videoSurface = "Downstage";
    int completions = 0;
    store().playback().fire(pad, true, [&] { ++completions; });
    // `fire` returns before the file has been looked at, so the outcome must be waited for.
    ASSERT_TRUE(test::settleUntil([&] { return completions > 0; })) << "once its file is known";
    EXPECT_EQ(status(), "DSM closed \u2014 enable Auto-push or Push DSM first");
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(completions, 1) << "a stack is not left waiting for a cue that never started";

    editOptions([](ShowOptions& o) { o.dsmAutoPushOnVideo = true; });
    store().playback().fire(pad);
    ASSERT_TRUE(test::settleUntil([&] { return !listed().empty(); }));
    EXPECT_EQ(status(), "DSM video \u00b7 Intro");
    // The engine lists the video under the pad's own id, which is how a later stop finds it.
    EXPECT_EQ(listed(), std::vector<Uuid>{pad.id});
}

TEST_F(VideoEngineTest, TheStageHasOneOwnerAndOnlyItsStopClearsTheStage) {
    ASSERT_TRUE(engine->play(stageCue(a, "Intro")));
    QPointer<test::FakeMediaPlayer> first = stagePlayer();
    ASSERT_TRUE(engine->play(stageCue(b, "Walk-in")));
    settle();
    EXPECT_TRUE(first.isNull()) << "the first picture's player is let go";
    EXPECT_EQ(listed(), std::vector<Uuid>{b}) << "the replaced pad is no longer listed";
    // Pad a lost the stage when b started, so this stop must find nothing of its own and must not
    // clear b's picture.
    engine->stop(a);
    EXPECT_TRUE(host.videoActive()) << "stopping a pad that lost the stage leaves it";
    EXPECT_EQ(engine->dsmOwner(), b);
    engine->stop(b);
    EXPECT_FALSE(host.videoActive());
    EXPECT_TRUE(listed().empty());

    // Closing the stage display ends its video and its row.
    ASSERT_TRUE(engine->play(stageCue(c, "Outro")));
    // A windowed cue runs beside the stage cue to show that closing the stage display ends just
    // the video shown there.
    ASSERT_TRUE(engine->play(cue(a, "Side video")));
    controller.closeDsm();
    EXPECT_EQ(listed(), std::vector<Uuid>{a});
    EXPECT_FALSE(host.videoActive());
}

TEST_F(VideoEngineTest, EachEndActionOnTheStage) {
    struct Row {
        // Black differs from its effect on a window: the stage stays active and the pad stays
        // listed, but the player is let go. holdLast keeps the paused player and its picture.
        // Confidence gives the stage back and drops the entry.
        DsmVideoEndAction action;
        bool active;
        bool listed;
        bool picture; // a player is still there
    } rows[] = {
        {DsmVideoEndAction::black, true, true, false},
        {DsmVideoEndAction::holdLast, true, true, true},
        {DsmVideoEndAction::confidence, false, false, false},
    };
    for (const auto& r : rows) {
        for (const bool atMarkOut : {true, false}) {
            VideoCueRequest request = stageCue(a, "Intro");
            request.cue.endAction = r.action;
            if (atMarkOut) request.markOut = 2;
            ASSERT_TRUE(engine->play(request));
            test::FakeMediaPlayer* player = stagePlayer();
            // The fake needs a picture to hold; the later check tells a held frame from an empty
            // one by whether this image is still there.
            player->picture = QImage(16, 9, QImage::Format_RGB32);
            if (atMarkOut)
                player->run(0, 5);
            else
                player->finish();
            settle();
            const std::string what = std::to_string(int(r.action)) + (atMarkOut ? " mark-out" : " end");
            EXPECT_EQ(host.videoActive(), r.active) << what;
            EXPECT_EQ(listed().size(), r.listed ? 1u : 0u) << what;
            // Read from the host again, because under black and confidence the player fetched
            // above has been let go by now.
            EXPECT_EQ(bool(stagePlayer()), r.picture) << what;
            if (r.picture) {
                EXPECT_FALSE(stagePlayer()->isPlaying) << what;
            }
            // The first half guards the rows where the stage has no video left to ask for a
            // picture.
            EXPECT_EQ(host.video() && !host.video()->picture().isNull(), r.picture) << what;
            engine->stop(a);
            EXPECT_FALSE(host.videoActive()) << "stopping the owner clears the stage";
        }
    }
}

TEST_F(VideoEngineTest, AStageLoopGoesBackToTheMarkIn) {
    VideoCueRequest request = stageCue(a, "Loop");
    request.cue.loop = true;
    request.markIn = -3; // taken as 0
    request.markOut = 1;
    ASSERT_TRUE(engine->play(request));
    test::FakeMediaPlayer* player = stagePlayer();
    player->seeks.clear();
    // Reaching the mark-out at 1 gives the first seek and the end of the file the second. Both go
    // to 0, the value used for the mark-in of -3.
    player->show(1.0, 1.04);
    player->finish();
    EXPECT_EQ(player->seeks, (std::vector<double>{0, 0}));
    EXPECT_TRUE(player->isPlaying);
    EXPECT_TRUE(host.videoActive());
}

TEST_F(VideoEngineTest, APlayerErrorEndsTheCueAndSaysWhy) {
    ASSERT_TRUE(engine->play(cue(a, "Intro")));
    ASSERT_TRUE(engine->play(stageCue(b, "")));
    ASSERT_TRUE(engine->play(cue(c, "Keeps going", "Side")));
    // Players are kept in start order, so index 0 is a's, index 1 the stage's and index 2 c's.
    players.made[0]->fail("no decoder for this stream");
    settle();
    EXPECT_EQ(status(), "Video \u00b7 Intro \u2014 no decoder for this stream");
    EXPECT_FALSE(engine->window(a));
    stagePlayer()->fail("no sound device");
    settle();
    // In error messages an untitled cue is called "cue", not "Video" as on the stage.
    EXPECT_EQ(status(), "Video \u00b7 cue \u2014 no sound device");
    EXPECT_FALSE(host.videoActive());
    EXPECT_EQ(listed(), std::vector<Uuid>{c});
    EXPECT_TRUE(players.last()->isPlaying);

    // An error of a player already replaced says nothing.
    ASSERT_TRUE(engine->play(cue(c, "Keeps going", "Side")));
    // The last player is the one just started, so the one before it is c's replaced player. It may
    // already be destroyed, hence the guarded pointer and the test before it is made to fail.
    QPointer<test::FakeMediaPlayer> replaced = players.made[players.made.size() - 2];
    if (replaced) replaced->fail("late");
    settle();
    EXPECT_EQ(listed(), std::vector<Uuid>{c});
}

TEST_F(VideoEngineTest, TheSoundtrackMuteReachesEveryPlayer) {
    // Stage video is muted by default. Turning that off first makes sure the mute seen later comes
    // from `setSoundtrackMuted`.
    editOptions([](ShowOptions& o) { o.dsmMuteVideoAudio = false; });
    ASSERT_TRUE(engine->play(cue(a, "Intro")));
    ASSERT_TRUE(engine->play(cue(b, "Walk-in", "Side")));
    ASSERT_TRUE(engine->play(stageCue(c, "Stage")));
    EXPECT_FALSE(stagePlayer()->isMuted);
    engine->setSoundtrackMuted(true);
    EXPECT_TRUE(engine->soundtrackMuted());
    EXPECT_TRUE(players.made[0]->isMuted);
    EXPECT_TRUE(players.made[1]->isMuted);
    EXPECT_TRUE(stagePlayer()->isMuted);
    // The mute set above acts on the players running at that moment. A cue started afterwards with
    // its own flag false plays with sound, although nothing has unmuted the engine.
    VideoCueRequest later = cue(a, "Intro");
    later.muteSoundtrack = false;
    ASSERT_TRUE(engine->play(later));
    EXPECT_FALSE(players.last()->isMuted) << "a later cue takes its own start's mute";
}

TEST_F(VideoEngineTest, TheStageFadesEachVideoInOnce) {
    QVMotion::setAnimationsEnabled(true);
    struct Row {
        // The same limits as for windows: opacity stays within 0 to 1, a fade of 0.05 s is skipped
        // and shows 0.8 at once, and 0.06 starts from 0.
        double opacity, fade, first;
    } rows[] = {{1.7, 0, 1}, {-0.2, 0, 0}, {0.8, 0.05, 0.8}, {0.8, 0.06, 0}};
    for (const auto& r : rows) {
        VideoCueRequest request = stageCue(a, "Intro");
        request.cue.opacity = r.opacity;
        request.cue.fadeInSec = r.fade;
        ASSERT_TRUE(engine->play(request));
        ASSERT_TRUE(host.video());
        // The stage's fade starts with the first drawing, not with `play`, so the opacity is read
        // after this call.
        host.video()->presented();
        EXPECT_DOUBLE_EQ(host.video()->opacity(), r.first) << r.opacity << " " << r.fade;
        EXPECT_TRUE(host.didFade);
    }
    // A second drawing does not start it again.
    host.video()->presented();
    // The last row left a 0.06 s fade at its start. The value must still be 0, neither jumped to
    // 0.8 nor begun anew.
    EXPECT_EQ(host.video()->opacity(), 0);
    QVMotion::setAnimationsEnabled(false);
}

TEST_F(VideoEngineTest, StopAllClearsTheStageEvenWithNothingPlaying) {
    // The stage was never active here, yet stop-all must still announce the clearing, exactly
    // once.
    QSignalSpy cleared(&host, &DsmHostState::videoActiveChanged);
    engine->stopAll();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(engine->activeCount(), 0);
    ASSERT_TRUE(engine->play(cue(a, "Intro")));
    ASSERT_TRUE(engine->play(stageCue(b, "Stage")));
    // One call has to end both kinds, the window of a and the stage video of b.
    engine->stopAll();
    settle();
    EXPECT_TRUE(listed().empty());
    EXPECT_FALSE(host.videoActive());
    EXPECT_FALSE(engine->window(a));
}

} // namespace
} // namespace qv
