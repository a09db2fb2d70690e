// The Patch pane with the store on the private PulseAudio server of `make test`: an 8-channel null sink
// of this test's own as the house device, Aux 1 patched to Out 5 + Out 6 with the row's pickers and
// applied, and the row's Tone recorded from the sink's monitor on those two channels alone. Without a
// server the test fails.
#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>

#include "audio_setup/PatchPaneRig.h"
#include "audio_setup/settings/AudioPatchSettings.h"
#include "audio_setup/settings/BusRows.h"
#include "audio_setup/settings/ChannelPicker.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "pulse/MonitorRecorder.h"
#include "pulse/PulseTestSupport.h"
#include "store/AppStoreOptions.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "support/EventLoop.h"
#include "support/ShowOptionsEdit.h"
#include "support/SoundServerStore.h"

namespace qv::test {
namespace {

using audiohw::test::MonitorRecorder;
using audiohw::test::PrivateSink;

constexpr double kToneHz = 1000;    // the bus test tone
constexpr double kToneLevel = 0.25; // its amplitude at full master and bus gain

struct PatchPaneOnPulse : ::testing::Test {
    struct GuiFirst {
        GuiFirst() {
            ensurePaneGui();
            QVMotion::setAnimationsEnabled(true);
        }
    } gui;
    StoreRig rig; // folders, settings and prompter of a test store
    PrivateSink sink{"qv_patch", 8, "PatchDesk"};
    std::unique_ptr<AppStore> store;
    std::unique_ptr<AudioPatchSettings> pane;

    void TearDown() override {
        pane.reset();
        closeSoundServerStore(store);
    }
};

TEST_F(PatchPaneOnPulse, AuxOnePatchedToOutFiveAndSixSoundsThereAlone) {
    const auto start = startStoreOnSink(rig, sink, store, true);
    ASSERT_TRUE(start) << "the engine never listed the sink";
    auto& engine = store->engine();
    const std::optional<std::uint32_t> sinkId = start->device;
    const auto& hw = start->hardware;
    // Headroom on a busy machine, then the sink as the house device, as the Devices page chooses it.
    test::editShowOptions(store->document(), [](ShowOptions& o) { o.io.bufferSamples = 1024; });
    store->patch().selectBroadcastOutputDevice(*sinkId);
    ASSERT_EQ(store->document().showOptions().io.primaryOutputDeviceUID, sink.uid());
    ASSERT_TRUE(settleUntil([&] { return engine.broadcastDeviceID() == sinkId; }, std::chrono::seconds(15)));
    store->playback().modes().setMasterVolume(1.0f);

    pane = std::make_unique<AudioPatchSettings>(
        PatchViewContext{store->patch(), store->document(), store->shell(), store->playback(), store->live()});
    pane->resize(700, 1400);
    pane->show();
    QApplication::processEvents();
    auto* aux1 = pane->row(AudioBusId::aux1);
    PatchPaneFixture::pick(aux1->leftPicker(), "Out 5");
    PatchPaneFixture::pick(aux1->rightPicker(), "Out 6");
    QApplication::processEvents();
    ASSERT_TRUE(pane->applyButton()->isVisible()) << "the picks wait for Apply";
    QTest::mouseClick(pane->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(settleUntil([&] { return !store->patch().ioPatchDirty(); }, std::chrono::seconds(15)));
    ASSERT_EQ(store->shell().statusMessage(), "I/O applied · PatchDesk · 8 ch · 48000 Hz · buf 1024");

    MonitorRecorder recorder;
    std::string error;
    const auto layout = hw->sinkChannelMap(*sinkId);
    ASSERT_TRUE(layout);
    ASSERT_TRUE(recorder.start(sink.monitor(), *layout, 48000, &error)) << error;
    // The sink settles its new recording first: a tone started at once was cut off after 0.1 s.
    const auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    settleUntil([&] { return std::chrono::steady_clock::now() > quiet; }, std::chrono::seconds(15));
    // The tone lasts a second: one that a starved render broke into dropouts (a sanitized build on a busy
    // machine) is played again until enough of it came through whole to measure.
    std::optional<std::size_t> onset;
    bool sounded = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!sounded && std::chrono::steady_clock::now() < giveUp) {
        QTest::mouseClick(aux1->toneButton(), Qt::LeftButton);
        EXPECT_EQ(store->shell().statusMessage(), "Test · Aux 1");
        sounded =
            settleUntil([&] { return (onset = recorder.soundSoFar(4)).has_value(); }, std::chrono::milliseconds(2500));
    }
    auto data = recorder.finish();
    ASSERT_TRUE(sounded) << "the tone never reached output 5: " << audiohw::test::describeRecording(data);
    ASSERT_EQ(data.size(), 8u);
    const std::size_t from = *onset + audiohw::test::kSettle;
    EXPECT_NEAR(audiohw::test::toneLevel(data[4], from, kToneHz), kToneLevel, 0.05);
    EXPECT_NEAR(audiohw::test::toneLevel(data[5], from, kToneHz), kToneLevel, 0.05);
    for (int c : {0, 1, 2, 3, 6, 7})
        EXPECT_LT(audiohw::test::peakOf(data[std::size_t(c)]), 1e-3f)
            << "output " << c + 1 << ": " << audiohw::test::describeRecording(data);
}

} // namespace
} // namespace qv::test
