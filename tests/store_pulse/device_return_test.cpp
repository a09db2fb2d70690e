// A device that goes in the show and comes back, on the private sound server of `make test`: House on a
// sink at 44.1 kHz, Monitor on another; the House sink is unloaded while a pad plays there and loaded
// again under a new number. Heard from the sinks' monitors.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "engine/AudioEngine.h"
#include "pulse/MonitorRecorder.h"
#include "pulse/PulseTestSupport.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/playback/TransportModes.h"
#include "store/shell/ShellState.h"
#include "support/EventLoop.h"
#include "support/SoundServerStore.h"
#include "support/StoreRig.h"
#include "support/TestFiles.h"

namespace qv::test {
namespace {

using audiohw::test::MonitorRecorder;
using audiohw::test::PrivateSink;

constexpr auto kReturnGuard = std::chrono::seconds(20); // a hang, not a measure

/// While House is away its pad plays on the fallback with a standing warning that names both sinks; once
/// the House sink is listed again House is back on it, and the next fire is heard there and not on the
/// Monitor's sink.
TEST(DeviceReturn, HouseGoesBackToItsSinkWhenItComesBackAndTheNextFirePlaysThere) {
    StoreRig rig;
    PrivateSink phones{"qv_return_phones", 2, "Phones"};
    ASSERT_TRUE(phones.load());
    PrivateSink stage{"qv_return_stage", 2, "Stage", 44100};
    std::unique_ptr<AppStore> store;
    const auto start = startStoreOnSink(rig, stage, store, true);
    ASSERT_TRUE(start);
    AudioEngine& engine = store->engine();
    const auto listed = [&](const PrivateSink& sink) {
        return deviceWithUid(engine.detailedOutputDevices(), sink.uid());
    };
    ASSERT_TRUE(settleUntil([&] { return listed(phones).has_value(); }, kReturnGuard));
    store->patch().selectBroadcastOutputDevice(start->device);
    store->patch().selectMonitorOutputDevice(*listed(phones));
    ASSERT_EQ(engine.broadcastDeviceID(), start->device) << store->shell().statusMessage();
    ASSERT_EQ(engine.monitorDeviceID(), listed(phones));
    ASSERT_TRUE(engine.setDeviceBufferFrames(1024, start->device)); // headroom on a busy machine
    store->playback().modes().setVolumeNorm(false);
    store->playback().modes().setMasterVolume(1.0f);

    TempFolder media;
    const auto path = media / "tone.wav";
    std::vector<float> tone(48000 * 2);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2 * M_PI * 1000 * double(i) / 48000));
    writeWav(path, {tone, tone}, 48000, 32, true);
    const SoundButton pad = putSoundPad(*store, path, "Bed", 2, [](SoundButton& b) {
        b.loop = true;
        b.effects.outputBus = CueOutputBus::broadcast;
    });
    /// Fires the pad anew and records `heard` and `silent` until `heard` has its sound (or the guard ends):
    /// whether it came, and what `silent` holds meanwhile.
    const auto fireHeardOn = [&](const PrivateSink& heard, const PrivateSink& silent) {
        engine.hardStopPool(false);
        MonitorRecorder on, off;
        std::string error;
        const auto layout = start->hardware->sinkChannelMap(*listed(heard));
        const auto silentLayout = start->hardware->sinkChannelMap(*listed(silent));
        if (!layout || !silentLayout || !on.start(heard.monitor(), *layout, 48000, &error) ||
            !off.start(silent.monitor(), *silentLayout, 48000, &error)) {
            ADD_FAILURE() << "cannot record: " << error;
            return false;
        }
        store->playback().fire(pad, false, {});
        if (!settleUntil([&] { return engine.isButtonPlaying(pad.id); }, kReturnGuard)) {
            ADD_FAILURE() << "the pad never started: " << store->shell().statusMessage();
            return false;
        }
        const auto onset = on.waitForSound(0, kReturnGuard);
        const auto elsewhere = off.finish();
        on.finish();
        EXPECT_LT(audiohw::test::peakOf(elsewhere.at(0)), 1e-6f) << "the pad sounded on " << silent.uid();
        return onset.has_value();
    };
    ASSERT_TRUE(fireHeardOn(stage, phones)) << "the pad was not heard on House's sink";
    EXPECT_EQ(store->shell().standingWarning(), "");

    // The sink goes while the pad plays there.
    ASSERT_TRUE(stage.unload());
    ASSERT_TRUE(
        settleUntil([&] { return !engine.devicesBusy() && engine.broadcastDeviceID() != start->device; }, kReturnGuard))
        << "House stayed on the sink that went";
    const auto fallback = engine.broadcastDeviceID();
    ASSERT_TRUE(fallback);
    std::string fallbackName;
    for (const auto& d : engine.detailedOutputDevices())
        if (d.deviceID() == fallback) fallbackName = d.name;
    EXPECT_EQ(store->shell().standingWarning(), "House on “" + fallbackName + "” — “Stage” is not connected");

    ASSERT_TRUE(stage.load());
    ASSERT_TRUE(settleUntil([&] { return listed(stage) && engine.broadcastDeviceID() == listed(stage); }, kReturnGuard))
        << "House stayed on its fallback";
    EXPECT_NE(listed(stage), start->device)
        << "the sink came back under its old number: the name is not what is tested";
    EXPECT_EQ(engine.monitorDeviceID(), listed(phones));
    EXPECT_EQ(store->shell().standingWarning(), "");
    EXPECT_EQ(store->shell().statusMessage(), "House back on “Stage”");
    EXPECT_TRUE(fireHeardOn(stage, phones)) << "the next fire was not heard on House's sink";
    closeSoundServerStore(store);
}

} // namespace
} // namespace qv::test
