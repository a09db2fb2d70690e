// The Devices pane over a store on the private PulseAudio server of `make test`: the 8-channel null sink
// chosen as house output on the pane carries Aux 1's test tone on outputs 5 and 6 alone, and the pickers
// follow a null sink of the test's own as it is loaded and unloaded. Without a server the tests fail.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "audio_setup/settings/AudioDevicesSettings.h"
#include "engine/AudioEngine.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "pulse/MonitorRecorder.h"
#include "pulse/PulseTestSupport.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "store/AppStoreOptions.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/EventLoop.h"
#include "support/GuiApp.h"
#include "support/SoundServerStore.h"
#include "support/StoreRig.h"

namespace qv::test {
namespace {

using audiohw::test::MonitorRecorder;
using audiohw::test::PrivateSink;

struct GuiFirst {
    GuiFirst() {
        ShellStyle::applyToApplication(guiApp());
        QVMotion::setAnimationsEnabled(true); // as operators run the program
    }
};

struct DevicesOnPulse : ::testing::Test {
    GuiFirst gui;
    StoreRig rig; // folders, settings and prompter of a test store; the store here plays on the server
    std::shared_ptr<audiohw::PulseAudioHardware> hw;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<AudioDevicesSettings> pane;

    void SetUp() override {
        const auto start = startStoreOnSoundServer(rig, "qv_test_8ch", store);
        ASSERT_TRUE(start) << "the engine never listed the test server's 8-channel sink";
        hw = start->hardware;
        pane = std::make_unique<AudioDevicesSettings>(store->patch(), store->document(), store->playback(),
                                                      store->shell(), *store);
        pane->setAttribute(Qt::WA_DontShowOnScreen);
        pane->resize(700, 900);
        pane->show();
        ASSERT_TRUE(settleUntil([&] { return !store->live().devicesBusy(); }, std::chrono::seconds(15)));
    }
    void TearDown() override {
        pane.reset();
        closeSoundServerStore(store);
        QVMotion::setAnimationsEnabled(false);
    }

    std::optional<std::uint32_t> deviceWithUid(const std::string& uid) const {
        return test::deviceWithUid(store->live().detailedOutputDevices(), uid);
    }
    static int rowOf(const QComboBox* box, std::uint32_t id) { return box->findData(QVariant::fromValue<uint>(id)); }
    /// Opens the picker's list (unless open) and presses Return on row `row`, as the operator chooses.
    static void chooseRow(QComboBox* box, int row) {
        ASSERT_GE(row, 0);
        if (!box->view()->isVisible()) box->showPopup();
        ASSERT_TRUE(box->view()->isVisible());
        box->view()->setCurrentIndex(box->model()->index(row, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
        QApplication::processEvents();
    }
};

TEST_F(DevicesOnPulse, TheEightChannelSinkChosenOnThePaneCarriesAuxOneOnOutputsFiveAndSix) {
    const auto eight = deviceWithUid("qv_test_8ch");
    ASSERT_TRUE(eight);
    // Other tests load and unload sinks on the same server: while this store's devices settle the picker
    // is disabled, or the store refuses the choice ("Audio devices are still settling"); the operator
    // chooses again.
    ASSERT_TRUE(settleUntil(
        [&] {
            if (!pane->housePicker()->isEnabled()) return false;
            chooseRow(pane->housePicker(), rowOf(pane->housePicker(), *eight));
            return store->live().broadcastDeviceID() == eight;
        },
        std::chrono::seconds(15)))
        << store->shell().statusMessage();
    EXPECT_EQ(store->document().showOptions().io.primaryOutputDeviceUID, "qv_test_8ch");
    chooseRow(pane->bufferPicker(), pane->bufferPicker()->findText("1024 samples")); // headroom on a busy machine
    ASSERT_EQ(store->document().showOptions().io.bufferSamples, 1024);
    ASSERT_TRUE(
        settleUntil([&] { return pane->houseDetail()->text() == "8 output channels"; }, std::chrono::seconds(15)));

    store->patch().togglePatchCell(AudioBusId::aux1, 4);
    store->patch().togglePatchCell(AudioBusId::aux1, 5);
    store->patch().applyAudioIoConfig();
    ASSERT_EQ(store->document().showOptions().io.mapFor(AudioBusId::aux1).outputChannels,
              (std::vector<std::int64_t>{4, 5}));
    ASSERT_FALSE(store->patch().ioPatchDirty()) << store->shell().statusMessage();
    store->playback().modes().setMasterVolume(1.0f);

    // The house stream was opened again by the applies: the tone waits until the sink takes it steadily
    // (half a second rendered), or its first part falls into the stream's start-up.
    const auto rendered = [&] {
        const auto t = store->engine().broadcast().outputNode()->lastRenderTime();
        return t ? t->sampleTime : std::int64_t(0);
    };
    const std::int64_t opened = rendered();
    ASSERT_TRUE(settleUntil([&] { return rendered() - opened >= 24000; }, std::chrono::seconds(15)))
        << "the house stream never ran";

    const auto layout = hw->sinkChannelMap(*eight);
    ASSERT_TRUE(layout);
    MonitorRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.start("qv_test_8ch.monitor", *layout, 48000, &error)) << error;
    store->patch().sendBusTestTone(AudioBusId::aux1);
    EXPECT_EQ(store->shell().statusMessage(), "Test · Aux 1");
    std::optional<std::size_t> onset;
    settleUntil([&] { return (onset = recorder.soundSoFar(4)).has_value(); }, std::chrono::seconds(10));
    const auto data = recorder.finish();
    ASSERT_TRUE(onset) << "no tone on output 5 (" << audiohw::test::describeRecording(data) << ")";

    // The 1 kHz tone at a quarter of full scale, the same on both outputs of the pair; nothing elsewhere.
    const std::size_t from = *onset + audiohw::test::kSettle;
    EXPECT_NEAR(audiohw::test::toneLevel(data[4], from, 1000), 0.25, 0.02);
    EXPECT_NEAR(audiohw::test::toneLevel(data[5], from, 1000), 0.25, 0.02);
    for (std::size_t c : {0u, 1u, 2u, 3u, 6u, 7u})
        EXPECT_LT(audiohw::test::peakOf(data[c]), 1e-4f) << "output " << c + 1;
}

TEST_F(DevicesOnPulse, ThePickersFollowASinkAndOneThatLeftWhileItsListWasOpenIsRefused) {
    PrivateSink sink("qv_devices_pane", 4, "QV-Devices-Pane");
    std::string why;
    ASSERT_TRUE(sink.load(&why)) << why;
    std::optional<std::uint32_t> id;
    ASSERT_TRUE(settleUntil(
        [&] {
            id = deviceWithUid(sink.uid());
            return id && rowOf(pane->housePicker(), *id) >= 0 && rowOf(pane->monitorPicker(), *id) >= 0 &&
                   pane->housePicker()->isEnabled();
        },
        std::chrono::seconds(15)))
        << "the pickers never listed the loaded sink";
    const int row = rowOf(pane->housePicker(), *id);
    EXPECT_EQ(pane->housePicker()->itemText(row), "QV-Devices-Pane · 4 out");

    // The operator opens the list; the sink goes before they choose it.
    pane->housePicker()->showPopup();
    ASSERT_TRUE(sink.unload());
    ASSERT_TRUE(settleUntil([&] { return !deviceWithUid(sink.uid()) && !store->live().devicesBusy(); },
                            std::chrono::seconds(15)))
        << "the engine never dropped the unloaded sink";
    ASSERT_EQ(pane->housePicker()->itemText(row), "QV-Devices-Pane · 4 out") << "the open list stays as seen";
    const auto io = store->document().showOptions().io;
    const auto house = store->live().broadcastDeviceID();

    chooseRow(pane->housePicker(), row);
    EXPECT_EQ(store->shell().statusMessage(), "Output device is unavailable");
    EXPECT_EQ(store->document().showOptions().io, io);
    EXPECT_EQ(store->live().broadcastDeviceID(), house);
    ASSERT_TRUE(
        settleUntil([&] { return rowOf(pane->housePicker(), *id) < 0 && rowOf(pane->monitorPicker(), *id) < 0; },
                    std::chrono::seconds(15)))
        << "the pickers still list the unloaded sink";
}

} // namespace
} // namespace qv::test
