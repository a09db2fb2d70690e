// Video pads fired through the application as it is wired (the stage controller as the store's video
// service, the player engine it hands cues to): a pad on the stage display pushes it and its pictures
// fill the live stage window under the overlay; a pad on "Display 4" opens its window on the fourth
// screen; stop-all ends both.
#include <gtest/gtest.h>

#include <QTest>

#include "shell/frame/AppWindowPlacement.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/video/PlayerVideoEngine.h"
#include "stage/video/VideoWindow.h"
#include "store/AppStore.h"
#include "store/command/ShowCommand.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/StageScene.h"
#include "support/ViewImages.h"

namespace qv {
namespace {

// Fires pads through the store's playback and follows them to the pixels, using a real clip that
// ffmpeg writes when the fixture is built. Starting is asynchronous, so the test polls the
// engine's list and the stage host's picture, for up to 15 seconds each, before it checks windows
// and colours. The stage pad is left playing while the windowed one starts, so one stop-all has to
// end both.
constexpr int kAppWaitMs = 15000;

struct AppVideo : ::testing::Test, test::StageScene {
    AppVideo() {
        clip = (folder / "clip.ogv").string();
        // Four seconds of a 320 × 180 test pattern at 25 fps with a 440 Hz tone. The path is put
        // in single quotes for the shell, so it must not contain one itself.
        const std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x180:rate=25 "
                                    "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 4 -c:v libtheora -q:v 5 "
                                    "-c:a libvorbis -shortest '" + clip + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Runs before the base classes are destroyed, so the store still exists, and also after a
    // failed ASSERT has left videos playing.
    ~AppVideo() override { store().perform(ShowCommand::stopAll(false)); }
    SoundButton videoPad(const std::string& title, const std::string& surface) {
        SoundButton pad;
        pad.kind = ButtonKind::video;
        pad.title = title;
        pad.filePath = clip;
        pad.videoSurface = surface;
        pad.videoFullscreen = false;
        return pad;
    }

    std::string clip;
};

TEST_F(AppVideo, AStagePadFillsTheLiveStageAndAWindowedPadOpensOnItsScreen) {
    auto* engine = qobject_cast<PlayerVideoEngine*>(controller->videoEngine());
    ASSERT_TRUE(engine) << "the application plays through the player engine";

    const SoundButton stage = videoPad("Walk-in", "DSM");
    store().playback().fire(stage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->nowPlaying().empty(); }, kAppWaitMs)) << "once its file is known";
    EXPECT_EQ(store().shell().statusMessage(), "DSM video \u00b7 Walk-in");
    ASSERT_TRUE(controller->dsmVisible()) << "the stage display was pushed";
    DsmHostState& host = controller->host();
    // A video is attached to the host before its first picture has arrived, so both are awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.video() && !host.video()->picture().isNull(); }, kAppWaitMs));
    QWidget* window = controller->window(SurfacePushController::Surface::dsm);
    // 960 × 540 has the clip's 16:9 shape, three times its size, so no black bars can reach the
    // sampled point.
    window->resize(960, 540);
    QTest::qWait(100);
    const QImage image = test::savePng(*window, "app_dsm_video");
    // Samples the middle of the width at three quarters of the height, well below the overlay bar
    // at the top.
    EXPECT_NE(image.pixelColor(image.width() / 2, image.height() * 3 / 4), QColor(Qt::black))
        << "the picture fills the stage";

    const SoundButton side = videoPad("Lobby loop", "Display 4");
    store().playback().fire(side);
    // Two entries mean that the second pad joined the first instead of replacing it; the newest is
    // at the back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->nowPlaying().size() == 2u; }, kAppWaitMs));
    EXPECT_EQ(engine->nowPlaying().back().surface, "Display 4");
    QWidget* video = engine->window(side.id);
    ASSERT_TRUE(video);
    // Index 3 is the fourth screen. Testing the window's centre leaves its exact size and position
    // open.
    EXPECT_TRUE(AppWindowPlacement::orderedScreens().at(3)->geometry().contains(video->geometry().center()));

    store().perform(ShowCommand::stopAll(false));
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine->nowPlaying().empty());
    EXPECT_FALSE(host.videoActive());
    EXPECT_FALSE(engine->window(side.id));
}

} // namespace
} // namespace qv
