// The channel updates against the real preview on the dummy device: a mute, a fader pulled to silence and
// raised again change what is rendered within the restart delay (a quiet second channel keeps sounding).
#include "StripRig.h"

#include "store/editing/MiniDawPreview.h"
#include "support/AudioEditorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qv::test {
namespace {

struct LivePreviewRig : StripRig {
    LivePreviewRig() {
        const auto path = folder / "dc.wav";
        writeWav(path, {std::vector<float>(std::size_t(kRate) * 3, 0.5f)}, kRate, 16);
        const auto quiet = folder / "quiet.wav";
        writeWav(quiet, {std::vector<float>(std::size_t(kRate) * 3, 0.1f)}, kRate, 16);
        MiniDawSession s = MiniDawSession::blank("Mix");
        s.tracks[0].clips.push_back(fileClip(path, "dc", 0, 3));
        // A quiet channel beside it keeps the run going while channel 1 is silent.
        s.tracks[1].clips.push_back(fileClip(quiet, "dc", 0, 3));
        state.reset();
        state = makeEditorState(*store, s, store->makeMiniDawPreview());
    }

    /// The loudest sample of the last `seconds` rendered on the left channel.
    float recentPeak(double seconds) {
        const auto left = channel(0);
        const auto n = std::min<std::size_t>(left.size(), std::size_t(seconds * kRate));
        float peak = 0;
        for (std::size_t i = left.size() - n; i < left.size(); ++i) peak = std::max(peak, std::abs(left[i]));
        return peak;
    }
};

TEST(AudioEditorLivePreview, MuteAndFaderChangeTheRenderedSignal) {
    LivePreviewRig rig;
    auto& preview = rig.state->preview();
    preview.play(rig.state->session(), 0);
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
