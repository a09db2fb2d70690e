// The channel updates against the real preview on the dummy device: a mute, a fader pulled to silence and
// raised again change what is rendered within the restart delay (a quiet second channel keeps sounding).
#include "StripRig.h"

#include "store/core/MiniDawPreview.h"
#include "support/AudioEditorRig.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

struct LivePreviewRig : StripRig {
    LivePreviewRig() {
        state.reset();
        state = makeEditorState(*store, loudAndQuietChannels(folder.path()), store->makeMiniDawPreview());
    }

    float recentPeak(double seconds) const { return test::recentPeak(*this, seconds); }
};

TEST(AudioEditorLivePreview, MuteAndFaderChangeTheRenderedSignal) {
    LivePreviewRig rig;
    auto& preview = rig.state->preview();
    preview.play(rig.state->session(), 0);
    ASSERT_TRUE(rig.waitFor([&] { return preview.warmingFiles() == 0; })); // its file opens on a worker
    rig.advance(0.1);
    ASSERT_TRUE(preview.isPlaying());
    const float open = rig.recentPeak(0.02);
    ASSERT_GT(open, 0.05f);

    auto& u = rig.updates();
    u.updateTrack(0, false, false, false, [](MiniDawTrack& t) { t.mute = true; });
    rig.advance(0.1);
    EXPECT_LT(rig.recentPeak(0.02), open * 0.4f) << "muted within the restart delay";
    EXPECT_GT(rig.recentPeak(0.02), 0.01f);
    u.updateTrack(0, false, false, false, [](MiniDawTrack& t) { t.mute = false; });
    rig.advance(0.1);
    EXPECT_NEAR(rig.recentPeak(0.02), open, 0.02f);

    u.setVolumeQuiet(0, -60);
    rig.advance(0.03);
    EXPECT_LT(rig.recentPeak(0.01), open * 0.4f) << "pulled to silence in place";
    u.setVolumeQuiet(0, 0);
    rig.advance(0.1);
    EXPECT_NEAR(rig.recentPeak(0.02), open, 0.02f) << "raised from silence: heard again";
    preview.stop();
}

} // namespace
} // namespace qv::test
