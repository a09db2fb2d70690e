// The render probe: where a block's time went, node by node, for the benchmarks that hunt long blocks.
#include <gtest/gtest.h>

#include <chrono>

#include "AudioTestSupport.h"
#include "platform/audio/EffectNode.h"
#include "platform/audio/RenderProbe.h"

namespace qv::audio::test {
namespace {

/// A stage that holds the render thread for a set time: the one slow node of a block.
class SlowStage final : public EffectProcessor {
public:
    explicit SlowStage(std::chrono::microseconds hold) : hold_(hold) {}
    RetiredState prepare(double, int, int) override { return {}; }
    void process(float* const*, int, int) noexcept override {
        const auto until = std::chrono::steady_clock::now() + hold_;
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    void reset() override {}

private:
    std::chrono::microseconds hold_;
};

TEST(RenderProbe, AProbedBlockNamesTheSlowNodeWithItsOwnTimeAndTheRestWithoutIt) {
    Harness h(256);
    auto slow = std::make_shared<EffectNode>(std::make_shared<SlowStage>(std::chrono::microseconds(2000)));
    auto player = std::make_shared<PlayerNode>();
    h.engine->attach(player);
    h.engine->attach(slow);
    h.engine->connect(player, slow);
    h.engine->connect(slow, h.engine->mainMixerNode());
    player->scheduleBuffer(constantBuffer(0.25f, 48000));
    player->play();

    RenderProbe probe;
    RenderProbe::current = &probe;
    h.render(1);
    RenderProbe::current = nullptr;
    ASSERT_GE(probe.entries, 3); // main mixer, the slow stage, the player
    std::int64_t slowNs = -1, sum = 0;
    for (int i = 0; i < probe.entries; ++i) {
        EXPECT_NE(probe.node[i], nullptr);
        if (probe.node[i] == slow.get()) slowNs = probe.selfNs[i];
        sum += probe.selfNs[i];
    }
    EXPECT_GE(slowNs, 2'000'000);
    // Each node's own time leaves out its inputs': the mixer above the slow stage is not charged for it.
    EXPECT_LE(sum, probe.renderNs);
    EXPECT_NEAR(h.output[0][100], 0.25f, 1e-6f); // the probe changes nothing heard

    probe.entries = -1;
    h.render(1); // the probe no longer current: nothing is stamped
    EXPECT_EQ(probe.entries, -1);
}

} // namespace
} // namespace qv::audio::test
