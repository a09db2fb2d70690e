// A mouse click on a pad tile, with the store on the private PulseAudio server of `make test` and its
// house routed to a null sink of this test's own: the pad's tone is recorded from the sink's monitor.
// Without a server the test fails.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "board/grid/PadGridView.h"
#include "engine/AudioEngine.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "pulse/MonitorRecorder.h"
#include "pulse/PulseTestSupport.h"
#include "shell/theme/QVMotion.h"
#include "store/AppStoreOptions.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "support/EventLoop.h"
#include "support/GuiApp.h"
#include "support/SoundServerStore.h"
#include "support/StoreRig.h"

namespace qv::test {
namespace {

using audiohw::test::MonitorRecorder;
using audiohw::test::PrivateSink;
using audiohw::test::toneLevel;

constexpr double kToneHz = 1000; // whole cycles in every 480-frame window at 48 kHz
constexpr float kLevel = 0.5f;

/// The widget application, made before the rig would make a core one.
struct GuiFirst {
    GuiFirst() {
        guiApp();
        QVMotion::setAnimationsEnabled(false);
    }
};

struct GridOnPulse : ::testing::Test {
    GuiFirst gui;
    StoreRig rig; // folders, settings and prompter of a test store
    PrivateSink sink{"qv_grid", 2, "Grid"};
    std::unique_ptr<AppStore> store;
    TempFolder media;

    void TearDown() override { closeSoundServerStore(store); }
};

TEST_F(GridOnPulse, AClickOnAPadIsHeardOnTheSinksMonitor) {
    const auto start = startStoreOnSink(rig, sink, store);
    ASSERT_TRUE(start) << "the engine never listed the sink";
    auto& engine = store->engine();
    const std::optional<std::uint32_t> sinkId = start->device;
    const auto& hw = start->hardware;
    ASSERT_TRUE(engine.applyFullRouting(*sinkId, 2, std::nullopt, {}, {}));
    ASSERT_TRUE(engine.setDeviceBufferFrames(1024, *sinkId)); // headroom on a busy machine
    store->playback().modes().setVolumeNorm(false);
    store->playback().modes().setMasterVolume(1.0f);

    // A pad of the page plays a 1 kHz tone.
    const auto path = media / "tone.wav";
    std::vector<float> tone(48000 * 3);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = kLevel * float(std::sin(2 * M_PI * kToneHz * double(i) / 48000));
    writeWav(path, {tone, tone}, 48000, 32, true);
    const Uuid padId = putSoundPad(*store, path, "Tone", 3).id;

    PadGridView grid(store->playback(), store->document(), store->shell(), store->view(), store->media(),
                     store->editing(), store->stacks(), *store);
    grid.resize(900, 500);
    grid.show();
    grid.refresh();

    MonitorRecorder recorder;
    std::string error;
    const auto layout = hw->sinkChannelMap(*sinkId);
    ASSERT_TRUE(layout);
    ASSERT_TRUE(recorder.start(sink.monitor(), *layout, 48000, &error)) << error;

    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.tileRect(0).center().toPoint());
    ASSERT_TRUE(settleUntil([&] { return engine.isButtonPlaying(padId); }, std::chrono::seconds(15)))
        << "the click never started the pad";
    const auto onset = recorder.waitForSound(0, std::chrono::seconds(10));
    auto data = recorder.finish();
    ASSERT_TRUE(onset) << "nothing reached the sink";
    // Past the fade-in, the tone at its level on both channels.
    const std::size_t from = *onset + audiohw::test::kSettle;
    EXPECT_NEAR(toneLevel(data[0], from, kToneHz), kLevel, 0.1);
    EXPECT_NEAR(toneLevel(data[1], from, kToneHz), kLevel, 0.1);
}

} // namespace
} // namespace qv::test
