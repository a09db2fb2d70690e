// The engine on the real player (Qt Multimedia on GStreamer) with short Theora clips made by ffmpeg:
// pictures arrive in a window on the surface's screen, the mark-out stops within one picture, a clip
// without sound plays to its end, the stage display shows the pictures, and a missing file or one that is
// not video is told clearly while other cues play on.
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "VideoFixture.h"
#include "support/UnplayableMedia.h"
#include "stage/video/DsmStageVideo.h"
#include "stage/video/QtMediaPlayer.h"

namespace qv {
namespace {

constexpr int kWaitMs = 15000; // a cold GStreamer start on a busy machine
constexpr double kFrame = 1.0 / 25;

struct RealPlayerTest : test::VideoFixture {
    RealPlayerTest()
        : VideoFixture([this] {
              auto p = std::make_unique<QtMediaPlayer>();
              made.emplace_back(p.get());
              return std::unique_ptr<MediaPlayer>(std::move(p));
          }) {}

    /// A 25 fps Theora clip of `seconds`, with a Vorbis tone unless `silent`.
    std::string makeClip(const std::string& name, double seconds, bool silent) {
        const std::string path = (media / name).string();
        std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x180:rate=25";
        if (!silent) command += " -f lavfi -i sine=frequency=440:sample_rate=48000";
        command += " -t " + std::to_string(seconds) + " -c:v libtheora -q:v 5";
        command += silent ? " -an" : " -c:a libvorbis -shortest";
        command += " '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }
    VideoCueRequest fileCue(const Uuid& id, const std::string& title, const std::string& path,
                            std::optional<std::string> surface = "Side") {
        VideoCueRequest r = cue(id, title, std::move(surface));
        r.path = path;
        r.muteSoundtrack = true; // no sound device here; the mute test has its own
        return r;
    }
    std::vector<QPointer<QtMediaPlayer>> made;
};

TEST_F(RealPlayerTest, PicturesArriveOnTheSurfacesScreenAndTheMarkOutStopsWithinOnePicture) {
    const Uuid id = Uuid::random();
    VideoCueRequest request = fileCue(id, "Countdown", makeClip("countdown.ogv", 3, false));
    request.markOut = 1.0;
    request.cue.endAction = DsmVideoEndAction::holdLast;
    ASSERT_TRUE(engine->play(request));
    QPointer<QtMediaPlayer> player = made.back();
    QSignalSpy shown(player.data(), &MediaPlayer::frameShown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, kWaitMs)) << "no picture arrived";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player || !player->playing(); }, kWaitMs))
        << "the mark-out never stopped it";
    ASSERT_TRUE(player) << "stopped, not held: " << status();
    QTest::qWait(300); // pictures still in flight when it paused
    ASSERT_TRUE(player) << "stopped after the hold: " << status() << " listed " << engine->nowPlaying().size();
    double last = 0;
    for (const auto& args : shown)
        last = std::max(last, args.at(0).toDouble());
    EXPECT_GE(last, 1.0 - 2 * kFrame) << "it played up to the mark-out";
    EXPECT_LE(last, 1.0 + kFrame + 1e-3) << "and stopped within one picture of it";
    EXPECT_FALSE(player->currentFrame().isNull()) << "the last picture is held";

    VideoWindow* w = engine->window(id);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(screenArea(2).contains(w->geometry().center())) << "on the surface's screen";
    test::savePng(*w, "video_window_held");
    EXPECT_EQ(engine->nowPlaying().size(), 1u);
}

TEST_F(RealPlayerTest, AClipWithoutSoundPlaysToItsEndAndGoes) {
    const Uuid id = Uuid::random();
    VideoCueRequest request = fileCue(id, "Silent", makeClip("silent.ogv", 0.6, true));
    request.muteSoundtrack = false; // asks for sound; the clip has none
    request.cue.endAction = DsmVideoEndAction::black;
    ASSERT_TRUE(engine->play(request));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->nowPlaying().empty(); }, kWaitMs)) << "the end never came";
    EXPECT_GT(std::count_if(made.begin(), made.end(), [](auto&) { return true; }), 0);
    EXPECT_FALSE(engine->window(id));
}

TEST_F(RealPlayerTest, TheStageDisplayShowsThePictures) {
    const Uuid id = Uuid::random();
    ASSERT_TRUE(engine->play(fileCue(id, "Stage", makeClip("stage.ogv", 2, false), "DSM")));
    EXPECT_TRUE(controller.dsmVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.video() && !host.video()->picture().isNull(); }, kWaitMs));
    EXPECT_EQ(host.video()->picture().size(), QSize(320, 180));
    EXPECT_EQ(engine->dsmOwner(), id);
}

TEST_F(RealPlayerTest, AFileThatIsNotVideoIsToldAndOtherCuesPlayOn) {
    const Uuid good = Uuid::random(), bad = Uuid::random();
    VideoCueRequest looping = fileCue(good, "Loop", makeClip("loop.ogv", 1, true));
    looping.cue.loop = true; // plays on however long the bad files take
    ASSERT_TRUE(engine->play(looping));
    const std::string text = (media / "notes.ogv").string();
    std::ofstream(text) << std::string(4096, 'x');
    ASSERT_TRUE(engine->play(fileCue(bad, "Notes", text, "Main Display")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->nowPlaying().size() == 1; }, kWaitMs)) << "no error came";
    EXPECT_EQ(engine->nowPlaying().front().id, good);
    EXPECT_EQ(status().rfind("Video \u00b7 Notes \u2014 ", 0), 0u) << status();
    EXPECT_GT(status().size(), std::string("Video \u00b7 Notes \u2014 ").size()) << "the error is named";
    EXPECT_FALSE(engine->window(bad));

    VideoCueRequest missing = fileCue(bad, "Gone", (media / "gone.ogv").string());
    EXPECT_FALSE(engine->play(missing));
    EXPECT_EQ(engine->nowPlaying().size(), 1u);

    // What an operator may point a pad at that is no video: a device, a pipe or a folder starts nothing
    // (a pipe would hold the player forever); an empty or broken file is told like any bad file.
    for (const auto& m : test::makeUnplayableMedia(media / "bad")) {
        const bool opens = !m.toldFromStatus || m.title == "Empty";
        const std::string before = status();
        EXPECT_EQ(engine->play(fileCue(bad, m.title, m.path.string())), opens) << m.why;
        if (opens) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return status() != before && engine->nowPlaying().size() == 1; },
                                        kWaitMs))
                << m.why << ": " << status();
        }
        EXPECT_EQ(engine->nowPlaying().front().id, good) << m.why;
    }
}

/// This process's playback streams on the test sound server (PULSE_SERVER); -1 when pactl fails.
int ourSoundStreams() {
    FILE* out = ::popen("timeout 10 pactl list sink-inputs 2>/dev/null", "r");
    if (!out) return -1;
    std::string text;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, out))
        text.append(buffer, n);
    if (::pclose(out) != 0) return -1;
    const std::string mine = "application.process.id = \"" + std::to_string(::getpid()) + "\"";
    int count = 0;
    for (std::size_t at = text.find(mine); at != std::string::npos; at = text.find(mine, at + 1))
        ++count;
    return count;
}

TEST_F(RealPlayerTest, TheSoundtrackMuteTakesTheStreamOffTheSoundServer) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER")) << "needs the test sound server (run-tests.sh)";
    ASSERT_EQ(ourSoundStreams(), 0);
    const Uuid id = Uuid::random();
    VideoCueRequest request = fileCue(id, "Anthem", makeClip("anthem.ogv", 6, false), "Main Display");
    request.muteSoundtrack = false;
    ASSERT_TRUE(engine->play(request));
    ASSERT_TRUE(QTest::qWaitFor([] { return ourSoundStreams() == 1; }, kWaitMs)) << "the soundtrack never played";
    engine->setSoundtrackMuted(true);
    EXPECT_TRUE(QTest::qWaitFor([] { return ourSoundStreams() == 0; }, kWaitMs)) << "muted, yet still on the server";
    QSignalSpy shown(made.back().data(), &MediaPlayer::frameShown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() > 10; }, kWaitMs)) << "the picture stopped: " << status();
    EXPECT_EQ(engine->nowPlaying().size(), 1u) << "the picture plays on";
    engine->setSoundtrackMuted(false);
    EXPECT_TRUE(QTest::qWaitFor([] { return ourSoundStreams() == 1; }, kWaitMs)) << "unmuted, yet silent";
    engine->stopAll();
}

TEST_F(RealPlayerTest, AMutedPlayerHoldsNoSoundOutput) {
    QtMediaPlayer player;
    EXPECT_FALSE(player.audioOutput()) << "none before a file is opened";
    player.open(QString::fromStdString(clip.string()));
    EXPECT_TRUE(player.audioOutput());
    player.setMuted(true);
    EXPECT_FALSE(player.audioOutput());
    EXPECT_TRUE(player.muted());
    player.setMuted(false);
    EXPECT_TRUE(player.audioOutput());
    // Numbers from a crafted show.
    for (const double at : {1e300, -5.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()})
        player.seek(at);
    EXPECT_GE(player.position(), 0);
    EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), "gstreamer");
}

} // namespace
} // namespace qv
