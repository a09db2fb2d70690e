// The stage display's live state: what a fresh one holds, one signal per real change, and clearVideo()
// letting the video go (observers before the player) while the message, flashes, cue light and blackout
// stay.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "stage/outputs/DsmHostState.h"

namespace qv {
namespace {

/// A stage video that records when it is let go.
struct RecordedVideo final : DsmHostVideo {
    // The log is kept by reference and written to even in the destructor, so it has to outlive the
    // video.
    explicit RecordedVideo(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    // Release and destruction leave separate entries, so a test can check that the video is told
    // to let go before it is destroyed.
    void release() override { log.push_back("release " + name); }
    ~RecordedVideo() override { log.push_back("gone " + name); }
    std::vector<std::string>& log;
    std::string name;
};

TEST(DsmHostStateTest, AFreshStateShowsTheStageCanvasWithNothingOnIt) {
    // A state of its own and not the shared one, which would carry over whatever other code in the
    // process had set.
    DsmHostState host;
    EXPECT_FALSE(host.videoActive());
    EXPECT_EQ(host.videoTitle(), "");
    EXPECT_FALSE(host.blackout());
    EXPECT_EQ(host.stageMessage(), "");
    EXPECT_FALSE(host.messageFlash());
    EXPECT_FALSE(host.messageFlashRed());
    EXPECT_EQ(host.cueLight(), DsmCueLight::automatic);
    EXPECT_EQ(host.gravity(), DsmVideoFit::aspect);
    EXPECT_EQ(host.presentedOpacity, 1.0);
    EXPECT_EQ(host.endAction, DsmVideoEndAction::confidence);
    EXPECT_EQ(host.video(), nullptr);
    EXPECT_EQ(&DsmHostState::shared(), &DsmHostState::shared()) << "one per process";
}

TEST(DsmHostStateTest, EachPublishedFieldSignalsOncePerRealChange) {
    DsmHostState host;
    // Each change sets a value that differs from what a fresh state holds; with the default value
    // the setter would publish nothing and the count would be 0.
    struct Field {
        const char* name;
        void (DsmHostState::*signal)();
        std::function<void()> change;
    } fields[] = {
        {"videoActive", &DsmHostState::videoActiveChanged, [&] { host.setVideoActive(true); }},
        {"videoTitle", &DsmHostState::videoTitleChanged, [&] { host.setVideoTitle("Intro"); }},
        {"blackout", &DsmHostState::blackoutChanged, [&] { host.setBlackout(true); }},
        {"stageMessage", &DsmHostState::stageMessageChanged, [&] { host.setStageMessage("Hold for applause"); }},
        {"messageFlash", &DsmHostState::messageFlashChanged, [&] { host.setMessageFlash(true); }},
        {"messageFlashRed", &DsmHostState::messageFlashRedChanged, [&] { host.setMessageFlashRed(true); }},
        {"cueLight", &DsmHostState::cueLightChanged, [&] { host.setCueLight(DsmCueLight::standby); }},
        {"gravity", &DsmHostState::gravityChanged, [&] { host.setGravity(DsmVideoFit::fill); }},
    };
    for (const auto& f : fields) {
        // Both spies are made anew for each field, so signals from the fields before are not
        // counted. The general signal has to fire once along with the field's own.
        QSignalSpy own(&host, f.signal);
        QSignalSpy any(&host, &DsmHostState::changed);
        f.change();
        f.change(); // the same value again publishes nothing
        EXPECT_EQ(own.count(), 1) << f.name;
        EXPECT_EQ(any.count(), 1) << f.name;
    }
}

TEST(DsmHostStateTest, ClearingTheVideoLetsItGoAndKeepsWhatTheOperatorShows) {
    DsmHostState host;
    // Declared after the host and so destroyed before it. That works because clearVideo() has let
    // the last video go by then; a video still held at the end would write to a dead log.
    std::vector<std::string> log;
    host.setStageMessage("Places");
    host.setMessageFlash(true);
    host.setCueLight(DsmCueLight::go);
    host.setBlackout(true);
    host.setVideo(std::make_unique<RecordedVideo>(log, "first"));
    // Setting a second video releases and destroys the first, with no call to clearVideo() in
    // between.
    host.setVideo(std::make_unique<RecordedVideo>(log, "second"));
    EXPECT_EQ(log, (std::vector<std::string>{"release first", "gone first"})) << "one video at a time";
    host.setVideoActive(true);
    host.setVideoTitle("Intro");
    // Everything from here to the end action is set away from its default, so the checks below can
    // tell a field that was reset from one that was kept.
    host.loop = host.didFade = true;
    host.markIn = 4.5;
    host.presentedOpacity = 0.4;
    host.endAction = DsmVideoEndAction::holdLast;

    // Made after the video became active, so the count starts with the clearing itself.
    QSignalSpy active(&host, &DsmHostState::videoActiveChanged);
    host.clearVideo();
    EXPECT_EQ(log, (std::vector<std::string>{"release first", "gone first", "release second", "gone second"}));
    EXPECT_EQ(host.video(), nullptr);
    EXPECT_FALSE(host.videoActive());
    EXPECT_EQ(host.videoTitle(), "");
    EXPECT_EQ(active.count(), 1);
    EXPECT_FALSE(host.loop);
    EXPECT_FALSE(host.didFade);
    EXPECT_EQ(host.markIn, 4.5) << "kept until the next video sets it";
    EXPECT_EQ(host.presentedOpacity, 0.4);
    EXPECT_EQ(host.endAction, DsmVideoEndAction::holdLast);
    EXPECT_EQ(host.stageMessage(), "Places");
    EXPECT_TRUE(host.messageFlash());
    EXPECT_EQ(host.cueLight(), DsmCueLight::go);
    EXPECT_TRUE(host.blackout());

    // With no video (or after the end action "black": active, no player) it only publishes again.
    host.setVideoActive(true);
    host.clearVideo();
    EXPECT_FALSE(host.videoActive());
    host.clearVideo();
    // One signal from the first clearing, one from setting it active again, one from the second
    // clearing and one from the third, where nothing changed. The plain setter would have stayed
    // silent there.
    EXPECT_EQ(active.count(), 4) << "published even when already clear";
    EXPECT_EQ(log.size(), 4u);
}

} // namespace
} // namespace qv
