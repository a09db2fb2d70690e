// A stage whose format changes while its graph plays is prepared aside and swapped in: the rest of the
// graph keeps sounding through the preparation, however long it takes, and what the stage rendered with
// before is freed off the render thread once the render thread has let go of it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AudioTestSupport.h"
#include "platform/audio/EffectNode.h"
#include "support/DeviceThread.h"

namespace qv::audio::test {
namespace {

using qv::test::DeviceThread;
constexpr int kBlock = 256;

/// A pass-through stage whose preparation, once armed, lasts until the device has rendered a few more
/// blocks (a time-pitch stage takes tens of milliseconds). Each preparation hands back a token of the
/// state it replaces; the token notes the thread that frees it.
class SlowToPrepare final : public EffectProcessor {
public:
    RetiredState prepare(double, int, int channels) override {
        if (const DeviceThread* device = waitFor.load()) {
            const std::int64_t until = device->blocks() + 4;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (device->blocks() < until && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            preparedWhilePlaying = device->blocks() >= until;
        }
        preparedChannels.store(channels);
        return std::exchange(current_, std::shared_ptr<int>(new int(channels), [this](int* p) {
                                 freedOn.store(std::this_thread::get_id());
                                 delete p;
                             }));
    }
    void process(float* const*, int, int) noexcept override {}
    void reset() override {}

    std::atomic<const DeviceThread*> waitFor{nullptr};
    bool preparedWhilePlaying = false;
    std::atomic<int> preparedChannels{0};
    std::atomic<std::thread::id> freedOn{};

private:
    std::shared_ptr<int> current_;
};

TEST(GraphLivePrepare, AStageReformattedWhileThePlanPlaysNeverSilencesTheGraph) {
    audiohw::DummyDeviceConfig device;
    device.uid = "main";
    device.name = "Main";
    device.bufferFrameSize = kBlock;
    auto hardware = audiohw::DummyAudioHardware::create({device}, audiohw::DummyClock::manual);
    AudioGraphEngine engine(AudioGraphEngine::Options{.hardware = hardware, .notifierThread = false});

    // A steady voice straight to the mixer, and a silent one through the stage.
    auto steady = std::make_shared<PlayerNode>();
    auto other = std::make_shared<PlayerNode>();
    auto stage = std::make_shared<SlowToPrepare>();
    auto effect = std::make_shared<EffectNode>(stage);
    for (const std::shared_ptr<AudioNode>& node :
         std::initializer_list<std::shared_ptr<AudioNode>>{steady, other, effect})
        ASSERT_TRUE(engine.attach(node));
    const AudioFormat stereo = AudioFormat::standard(48000, 2);
    engine.connect(steady, engine.mainMixerNode(), stereo);
    engine.connect(other, effect, stereo);
    engine.connect(effect, engine.mainMixerNode(), stereo);
    steady->scheduleBuffer(constantBuffer(0.25f, 4800), std::nullopt, ScheduleOptions{true});
    ASSERT_EQ(engine.start(), audiohw::kOk);
    steady->play();
    const auto id = hardware->defaultOutputDevice().value();

    {
        DeviceThread render(*hardware, kBlock);
        render.waitForBlocks(8);
        stage->waitFor.store(&render);
        // The stage is in the playing plan; a connection of another channel count re-prepares it.
        engine.connect(effect, engine.mainMixerNode(), AudioFormat::standard(48000, 1));
        stage->waitFor.store(nullptr);
        EXPECT_TRUE(stage->preparedWhilePlaying) << "the device stopped rendering while the stage prepared";
        EXPECT_EQ(stage->preparedChannels.load(), 1);
        render.waitForBlocks(8);
        render.stop();
        EXPECT_NE(stage->freedOn.load(), render.id());
    }
    engine.stop();
    engine.drainNotifications();
    EXPECT_NE(stage->freedOn.load(), std::thread::id{}) << "the replaced state was never freed";

    EXPECT_EQ(engine.skippedBlocks(), 0u);
    const auto out = hardware->capture(id);
    const long start = [&] {
        for (std::size_t i = 0; i < out[0].size(); ++i)
            if (out[0][i] != 0.0f) return long(i);
        return -1L;
    }();
    ASSERT_GE(start, 0);
    ASSERT_GT(out[0].size(), std::size_t(start) + 20 * kBlock);
    const float level = out[0][std::size_t(start)];
    EXPECT_GT(level, 0.1f);
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = std::size_t(start); i < out[c].size(); ++i)
            ASSERT_EQ(out[c][i], level) << "channel " << c << " frame " << i << " (block " << i / kBlock << ")";
}

} // namespace
} // namespace qv::audio::test
