// The stage display with its video: the overlay bar's texts, clock and cue light from the stage's
// sources, its opacity from the show, and the picture drawn into the live view (960 × 540 PNGs with the
// overlay, after the end action "black", and with the overlay off).
#include <QPainter>

#include "FakeMediaPlayer.h"
#include "VideoFixture.h"
#include "stage/dsm/DsmScene.h"
#include "stage/dsm/DsmSurfaceView.h"
#include "stage/outputs/StageOutputsParts.h"
#include "stage/video/DsmStageVideo.h"
#include "support/ViewImages.h"

namespace qv {
namespace {

// Checks the stage display at two levels. The first test passes plain input to buildDsmScene() and
// reads the resulting layout, with no engine or window. The others play a cue on a fake player,
// whose picture goes through the engine into the host state; a live view then pulls it from there
// when drawn, and single pixels of the result are compared. The colours of the test card tell
// which part of the picture landed where.
constexpr QSizeF kStage(960, 540);

DsmSceneInput videoInput() {
    DsmSceneInput in;
    in.live.videoActive = true;
    in.live.videoTitle = QStringLiteral("Walk-in loop");
    in.countdownText = QStringLiteral("04:59");
    in.standbyTitle = QStringLiteral("Cue 12 · Anthem");
    return in;
}

TEST(DsmVideoOverlay, TheBarShowsTheStageTitleTheVideoTitleTheClockAndTheCueLight) {
    test::ensureGuiApp();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Opacity becomes alpha out of 255: 0.55 gives 140.25, so 140; 1.7 is limited to 1 and gives
    // 255; a NaN gives 0. The row with an empty video title falls back to the standby title, and a
    // cue light that is off draws no light at all.
    struct Row {
        QString videoTitle;
        DsmCueLight light;
        bool countdown;
        double opacity;
        QString shownTitle;
        bool clock;
        bool cueLight;
        int alpha;
    } rows[] = {
        {"Walk-in loop", DsmCueLight::go, true, 0.55, "Walk-in loop", true, true, 140},
        {"", DsmCueLight::off, true, 1.7, "Cue 12 · Anthem", true, false, 255},
        {"Intro", DsmCueLight::standby, false, nan, "Intro", false, true, 0},
    };
    for (const auto& r : rows) {
        DsmSceneInput in = videoInput();
        in.live.videoTitle = r.videoTitle;
        in.live.cueLight = r.light;
        in.dsmShowCountdown = r.countdown;
        in.dsmOverlayOpacity = r.opacity;
        const DsmScene scene = buildDsmScene(in, kStage);
        ASSERT_TRUE(scene.videoOverlay);
        EXPECT_EQ(scene.overlayBar.topLeft(), QPointF(0, 0));
        EXPECT_EQ(scene.overlayBar.width(), kStage.width()) << "the bar runs the full width";
        EXPECT_EQ(scene.overlayColor.alpha(), r.alpha) << r.opacity;
        ASSERT_TRUE(scene.text(DsmRole::overlayLabel));
        EXPECT_EQ(scene.text(DsmRole::overlayLabel)->text, "DOWNSTAGE");
        EXPECT_EQ(scene.text(DsmRole::overlayLabel)->color, QColor(78, 201, 176));
        ASSERT_TRUE(scene.text(DsmRole::overlayTitle));
        EXPECT_EQ(scene.text(DsmRole::overlayTitle)->text, r.shownTitle);
        EXPECT_EQ(bool(scene.text(DsmRole::overlayClock)), r.clock);
        if (r.clock) {
            EXPECT_EQ(scene.text(DsmRole::overlayClock)->color, dsmClockColor(in));
        }
        EXPECT_EQ(bool(scene.fill(DsmRole::overlayCueLight)), r.cueLight);
        // No text may stick out of the bar, whichever of them the row shows.
        for (const auto& t : scene.overlayTexts)
            EXPECT_TRUE(scene.overlayBar.contains(t.box)) << t.text.toStdString();
        if (r.cueLight) {
            const QRectF light = scene.fill(DsmRole::overlayCueLight)->rect;
            EXPECT_EQ(light.size(), QSizeF(14, 14));
            // With a stage 960 wide the light ends at 944 and, being 14 wide, starts at 930.
            EXPECT_EQ(light.right(), kStage.width() - 16) << "16 pt in from the edge";
        }
    }
    // The video is still active here; the show's option alone must remove the overlay.
    DsmSceneInput off = videoInput();
    off.dsmOverlayOnVideo = false;
    EXPECT_FALSE(buildDsmScene(off, kStage).videoOverlay);
}

/// A test card: four coloured quarters.
QImage testCard() {
    // The card has the stage's 16:9 shape, and each quarter is 160 × 90, so a stage pixel divided
    // by 3 gives the card pixel it came from.
    QImage image(320, 180, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 160, 90, QColor(200, 40, 40));
    p.fillRect(160, 0, 160, 90, QColor(40, 200, 40));
    p.fillRect(0, 90, 160, 90, QColor(40, 40, 200));
    p.fillRect(160, 90, 160, 90, QColor(220, 200, 40));
    return image;
}

struct DsmVideoViewTest : test::VideoFixture {
    DsmVideoViewTest() : VideoFixture(players.factory()) {}
    test::FakePlayers players;

    // Both sources are closures that read the fixture's host when called, so one view follows
    // later videos without being told. It must not outlive the fixture.
    std::unique_ptr<DsmSurfaceView> liveView() {
        auto view = std::make_unique<DsmSurfaceView>(DsmSurfaceSources::of(store()), false);
        view->setLiveSource([this] { return liveValuesOf(host); });
        view->setVideoSource([this] { return videoPictureOf(host); });
        view->resize(960, 540);
        return view;
    }
    test::FakeMediaPlayer* startStageVideo(DsmVideoEndAction end, DsmVideoFit fit) {
        VideoCueRequest r = cue(Uuid::random(), "Walk-in loop", "DSM");
        r.cue.endAction = end;
        r.cue.fit = fit;
        // The early mark-out lets a test reach the end action by running the fake player past 1
        // second.
        r.markOut = 1;
        EXPECT_TRUE(engine->play(r));
        auto* player = players.last();
        // The picture is set before show() announces it, so whoever reads the current frame on
        // that signal gets the card.
        player->picture = testCard();
        player->show(0, 0.04);
        return player;
    }
};

TEST_F(DsmVideoViewTest, TheLiveStageDrawsThePictureUnderTheOverlay) {
    startStageVideo(DsmVideoEndAction::black, DsmVideoFit::aspect);
    auto view = liveView();
    const QImage image = test::savePng(*view, "dsm_video_overlay");
    // 320 × 180 scales exactly into 960 × 540: the quarters are the picture's.
    EXPECT_EQ(image.pixelColor(240, 400), QColor(40, 40, 200));
    // (720, 400) divided by 3 is (240, 133), in the card's lower right quarter.
    EXPECT_EQ(image.pixelColor(720, 400), QColor(220, 200, 40));
    const QColor underBar = image.pixelColor(480, 8);
    // Red plus green is 240 in both upper quarters (200 + 40 and 40 + 200), so a smaller sum means
    // darkening even though x = 480 lies on the border between them.
    EXPECT_LT(underBar.red() + underBar.green(), 40 + 200) << "the bar darkens the picture under it";
    EXPECT_GT(underBar.green(), 0) << "but does not hide it";

    // The end action "black": the stage stays on the video, black under the overlay.
    players.last()->run(0.04, 2);
    // Lets queued calls and deletions finish after the mark-out, so the view is drawn in its final
    // state.
    settle();
    const QImage black = test::savePng(*view, "dsm_video_black_end");
    EXPECT_EQ(black.pixelColor(240, 400), QColor(Qt::black));
    EXPECT_TRUE(host.videoActive());

    // Without the overlay the picture runs to the top edge.
    editOptions([](ShowOptions& o) { o.dsmOverlayOnVideo = false; });
    startStageVideo(DsmVideoEndAction::holdLast, DsmVideoFit::fill);
    const QImage bare = test::savePng(*view, "dsm_video_no_overlay");
    // (240, 8) lies where the bar was; the exact red of the upper left quarter shows that nothing
    // tints it now.
    EXPECT_EQ(bare.pixelColor(240, 8), QColor(200, 40, 40));
}

TEST_F(DsmVideoViewTest, APictureNotOfTheStagesShapeIsFittedByTheCuesFit) {
    // A square on the 960 × 540 stage. Aspect makes it 540 × 540 and leaves 210 black pixels on
    // either side, so x = 2 is black. Fill scales it to 960 × 960 and stretch to 960 × 540, so
    // both reach the left edge.
    struct Row {
        DsmVideoFit fit;
        QColor left; // at the middle of the left edge
    } rows[] = {{DsmVideoFit::aspect, Qt::black}, {DsmVideoFit::fill, QColor(200, 40, 40)},
                {DsmVideoFit::stretch, QColor(200, 40, 40)}};
    // With the overlay off, the sampled colours are the picture's alone.
    editOptions([](ShowOptions& o) { o.dsmOverlayOnVideo = false; });
    auto view = liveView();
    for (const auto& r : rows) {
        auto* player = startStageVideo(DsmVideoEndAction::holdLast, r.fit);
        player->picture = testCard().copy(0, 0, 180, 180); // square
        // The helper has already shown the full 16:9 card, so a second picture is needed to bring
        // the square one to the stage.
        player->show(0.04, 0.08);
        const QImage image = view->grab().toImage();
        // Under stretch, y = 200 comes from row 67 of the square, above row 90 where red gives way
        // to blue.
        EXPECT_EQ(image.pixelColor(2, 200), r.left) << int(r.fit);
    }
}

} // namespace
} // namespace qv
