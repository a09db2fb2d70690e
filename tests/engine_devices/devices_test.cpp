// Device discovery (what is listed, in which order, with which defaults), the debounced hot-plug refresh
// and its supersession, the fallback to living devices, device assignment, and the rate and buffer setters.
#include "DeviceRig.h"

namespace qv::test {
namespace {

using audiohw::test::ListenerProbe;

std::vector<std::string> uids(const std::vector<AudioDeviceInfo>& list) {
    std::vector<std::string> out;
    for (const auto& d : list)
        out.push_back(d.uid);
    return out;
}

const AudioDeviceInfo* find(const std::vector<AudioDeviceInfo>& list, const std::string& uid) {
    for (const auto& d : list)
        if (d.uid == uid) return &d;
    return nullptr;
}

TEST(EngineDevices, EnumerationListsLivingDevicesByNameWithTheirDefaultsAndTheDevicesTheEnginesPlayOn) {
    EngineRig rig({dummyDevice("spk-lower", "speakers", 2), dummyDevice("beta", "Beta", 2),
                   dummyDevice("noname", "", 4), dummyDevice("alpha", "alpha", 8),
                   dummyDevice("spk-upper", "Speakers", 2), dummyDevice("mic", "Mic", 0, 2),
                   dummyDevice("dead", "Aardvark", 2), dummyDevice("combo", "Combo", 2, 2)});
    ASSERT_EQ(rig.hardware->setDeviceAlive(*idOf(rig, "dead"), false), audiohw::kOk);
    AudioEngine& e = *rig.engine;
    EXPECT_TRUE(e.devicesBusy()); // the first enumeration is on its way
    EXPECT_TRUE(e.outputDevices().empty());
    EXPECT_FALSE(e.broadcastDeviceID());

    const auto list = AudioEngine::enumerateDevices(*rig.hardware);
    // Case-insensitive by name; the two "speakers" keep the hardware's order; the dead device is left out.
    EXPECT_EQ(uids(list),
              (std::vector<std::string>{"alpha", "beta", "combo", "noname", "mic", "spk-lower", "spk-upper"}));
    const auto noname = *idOf(rig, "noname");
    const auto* unnamed = find(list, "noname");
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->name, "Device " + std::to_string(noname));
    EXPECT_EQ(unnamed->id, std::to_string(noname));
    EXPECT_EQ(unnamed->outputChannelCount, 4);
    for (const auto& d : list) {
        EXPECT_EQ(d.driver, AudioDriverKind::soundServer);
        EXPECT_EQ(d.maxSampleRate, 48000);
        EXPECT_TRUE(d.apiDetail.has_value());
        // The default output for devices with outputs, the default input for the input-only one.
        EXPECT_EQ(d.isDefault, d.uid == "spk-lower" || d.uid == "mic") << d.uid;
    }
    EXPECT_EQ(find(list, "combo")->inputChannelCount, 2);

    firstEnumeration(rig);
    EXPECT_FALSE(e.devicesBusy());
    EXPECT_EQ(e.detailedOutputDevices().size(), 6u);
    EXPECT_EQ(uids(e.detailedInputDevices()), (std::vector<std::string>{"combo", "mic"}));
    ASSERT_EQ(e.outputDevices().size(), 6u);
    EXPECT_EQ(e.outputDevices()[0], (AudioEngine::OutputDevice{*idOf(rig, "alpha"), "alpha"}));
    // Both engines started on the system default: their ids name it, not the first device listed, or a
    // later choice of the first device would look done while the sound stays on the default.
    EXPECT_EQ(e.broadcastDeviceID(), idOf(rig, "spk-lower"));
    EXPECT_EQ(e.monitorDeviceID(), idOf(rig, "spk-lower"));
    EXPECT_EQ(e.primaryOutputChannelCount(), 2);
}

TEST(EngineDevices, WithOneOutputBothEnginesChooseItAndWithNoneNothingIsChosen) {
    {
        EngineRig rig({dummyDevice("only", "Only", 2)});
        firstEnumeration(rig);
        EXPECT_EQ(rig.engine->broadcastDeviceID(), idOf(rig, "only"));
        EXPECT_EQ(rig.engine->monitorDeviceID(), idOf(rig, "only"));
    }
    EngineRig none(std::vector<audiohw::DummyDeviceConfig>{});
    firstEnumeration(none);
    EXPECT_FALSE(none.engine->broadcastDeviceID());
    EXPECT_FALSE(none.engine->devicesBusy());
    EXPECT_EQ(none.engine->primaryOutputChannelCount(), 2);
}

TEST(EngineDevices, PrimaryChannelCountFollowsTheHouseDeviceOrTheFirstListed) {
    EngineRig rig({dummyDevice("main", "Main", 2), dummyDevice("wide", "Wide", 6)});
    firstEnumeration(rig);
    EXPECT_EQ(rig.engine->primaryOutputChannelCount(), 2);
    ASSERT_TRUE(rig.engine->applyFullRouting(idOf(rig, "wide"), 2, std::nullopt, {}, {}));
    EXPECT_EQ(rig.engine->primaryOutputChannelCount(), 6);
    // A house device the lists do not know yet: the first listed device's count.
    const auto late = rig.hardware->addDevice(dummyDevice("late", "Late", 4));
    ASSERT_TRUE(rig.engine->applyFullRouting(late, 2, std::nullopt, {}, {}));
    EXPECT_EQ(rig.engine->primaryOutputChannelCount(), 2);
}

// Device-list notifications reach the store's handler on the main thread; a burst of them, each asking
// for a refresh with the store's 1 s delay, ends in one enumeration.
TEST(EngineDevices, ABurstOfHotplugNotesEndsInOneRefreshThatSeesTheNewDevices) {
    EngineRig rig({dummyDevice("main", "Main", 2)});
    firstEnumeration(rig);
    int handled = 0, completed = 0;
    rig.engine->installDeviceChangeListener([&] {
        ++handled;
        rig.engine->scheduleHotplugRefresh([&] { ++completed; }, 1.0);
    });
    ListenerProbe probe(*rig.hardware); // called after the engine's listener
    for (const char* uid : {"a", "b", "c"})
        ASSERT_TRUE(rig.hardware->addDevice(dummyDevice(uid, std::string("Added ") + uid, 2)));
    ASSERT_TRUE(probe.waitUntil([&] { return probe.calls() >= 3; }));
    rig.settle();
    EXPECT_EQ(handled, 3);
    EXPECT_TRUE(rig.engine->devicesBusy());
    EXPECT_EQ(rig.engine->outputDevices().size(), 1u); // debounced: nothing read yet
    advanceDevices(rig, 0.99);
    EXPECT_EQ(completed, 0);
    advanceDevices(rig, 0.02);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(rig.engine->outputDevices().size(), 4u);
    EXPECT_FALSE(rig.engine->devicesBusy());
    advanceDevices(rig, 5);
    EXPECT_EQ(completed, 1);

    // A later handler replaces the first; the listener stays the one installed.
    int second = 0;
    rig.engine->installDeviceChangeListener([&] { ++second; });
    ASSERT_EQ(rig.hardware->removeDevice(*idOf(rig, "a")), audiohw::kOk);
    ASSERT_TRUE(probe.waitUntil([&] { return probe.calls() >= 4; }));
    rig.settle();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(handled, 3);
}

TEST(EngineDevices, ANewerRefreshSupersedesAPendingOneAndDropsAnOlderResult) {
    EngineRig rig({dummyDevice("main", "Main", 2), dummyDevice("x", "X", 2)});
    firstEnumeration(rig);
    AudioEngine& e = *rig.engine;
    int first = 0, second = 0;

    // A stale cached list: republished at once (not busy), and a 0.05 s refresh cancels the pending one.
    e.scheduleHotplugRefresh([&] { ++first; }, 1.0);
    advanceDevices(rig, 0.5);
    e.refreshDevices();
    EXPECT_TRUE(e.devicesBusy());
    advanceDevices(rig, 0.06);
    EXPECT_FALSE(e.devicesBusy());
    advanceDevices(rig, 2);
    EXPECT_EQ(first, 0);
    e.refreshDevices(); // stale again: read anew
    advanceDevices(rig, 0.05);

    // A fresh cached list is only republished; the pending refresh goes ahead.
    e.scheduleHotplugRefresh([&] { ++second; }, 1.0);
    e.refreshDevices();
    EXPECT_FALSE(e.devicesBusy());
    advanceDevices(rig, 1.01);
    EXPECT_EQ(second, 1);

    // An enumeration already under way when a newer refresh is asked for: its result is dropped.
    ASSERT_EQ(rig.hardware->removeDevice(*idOf(rig, "x")), audiohw::kOk);
    int older = 0, newer = 0;
    e.scheduleHotplugRefresh([&] { ++older; }, 0.01);
    rig.clock->advance(0.01); // the older enumeration is queued now
    e.scheduleHotplugRefresh([&] { ++newer; }, 1.0);
    e.settleDeviceWork();
    rig.settle();
    EXPECT_EQ(older, 0);
    EXPECT_EQ(e.outputDevices().size(), 2u); // still the list from before the removal
    advanceDevices(rig, 1.0);
    EXPECT_EQ(newer, 1);
    EXPECT_EQ(e.outputDevices().size(), 1u);
}

// While devices were known, an enumeration that finds no output keeps the lists, marks them busy and is
// retried at most three times, one second apart.
TEST(EngineDevices, AMomentaryEmptyListKeepsTheListsAndIsRetriedThreeTimes) {
    for (int retriesBeforeReturn : {1, 2, 3}) {
        SCOPED_TRACE(retriesBeforeReturn);
        EngineRig rig({dummyDevice("main", "Main", 2)});
        firstEnumeration(rig);
        AudioEngine& e = *rig.engine;
        ASSERT_EQ(rig.hardware->removeDevice(*idOf(rig, "main")), audiohw::kOk);
        int completed = 0;
        e.scheduleHotplugRefresh([&] { ++completed; }, 0.05);
        advanceDevices(rig, 0.05);
        EXPECT_EQ(completed, 1);
        EXPECT_TRUE(e.devicesBusy());
        EXPECT_EQ(e.outputDevices().size(), 1u);
        for (int i = 1; i < retriesBeforeReturn; ++i)
            advanceDevices(rig, 1.0);
        ASSERT_TRUE(rig.hardware->addDevice(dummyDevice("back", "Back", 2)));
        advanceDevices(rig, 1.0); // the retry that finds it, when one is still due
        advanceDevices(rig, 5.0);
        ASSERT_EQ(e.outputDevices().size(), 1u);
        EXPECT_EQ(e.outputDevices()[0].name, "Back");
        EXPECT_FALSE(e.devicesBusy());
    }
    // After the third empty retry nothing more is scheduled.
    EngineRig rig({dummyDevice("main", "Main", 2)});
    firstEnumeration(rig);
    ASSERT_EQ(rig.hardware->removeDevice(*idOf(rig, "main")), audiohw::kOk);
    rig.engine->scheduleHotplugRefresh([] {}, 0.05);
    advanceDevices(rig, 0.05);
    for (int i = 0; i < 3; ++i)
        advanceDevices(rig, 1.0);
    ASSERT_TRUE(rig.hardware->addDevice(dummyDevice("back", "Back", 2)));
    advanceDevices(rig, 10.0);
    EXPECT_TRUE(rig.engine->devicesBusy());
    EXPECT_EQ(rig.engine->outputDevices()[0].name, "Main");
}

struct Unplug {
    const char* what;
    const char* houseUid;
    const char* monitorUid;
    const char* unplugged;
    const char* houseAfter;
    const char* monitorAfter;
    bool houseVoiceSurvives;
    bool monitorVoiceSurvives;
};

// Unplugging a device an engine plays on moves that engine to a living one: the house to the system
// default (or the first living device), the monitor to the house device. Voices of a moved engine stop.
TEST(EngineDevices, UnpluggingAnEnginesDeviceMovesItToALivingOne) {
    const Unplug cases[] = {
        {"both engines on the unplugged device", "wide", "wide", "wide", "main", "main", false, false},
        {"only the monitor's device", "main", "side", "side", "main", "main", true, false},
        {"only the house's device", "wide", "side", "wide", "main", "side", false, true},
    };
    for (const Unplug& c : cases) {
        SCOPED_TRACE(c.what);
        EngineRig rig({dummyDevice("main", "Main", 2), dummyDevice("side", "Side", 2), dummyDevice("wide", "Wide", 8)});
        firstEnumeration(rig);
        AudioEngine& e = *rig.engine;
        ASSERT_TRUE(e.applyFullRouting(idOf(rig, c.houseUid), 2, idOf(rig, c.monitorUid), {}, {}));
        e.installDeviceChangeListener([&] { e.scheduleHotplugRefresh([] {}, 1.0); });
        ListenerProbe probe(*rig.hardware);
        e.playTestTone(AudioBusId::broadcast, 30);
        e.playTestTone(AudioBusId::monitor, 30);
        rig.advance(0.1);
        ASSERT_EQ(rig.busyCount(false), 1);

        ASSERT_EQ(rig.hardware->removeDevice(*idOf(rig, c.unplugged)), audiohw::kOk);
        ASSERT_TRUE(probe.waitUntil([&] { return probe.calls() >= 1; }));
        rig.settle();
        advanceDevices(rig, 1.0);
        EXPECT_EQ(e.broadcastDeviceID(), idOf(rig, c.houseAfter));
        EXPECT_EQ(e.monitorDeviceID(), idOf(rig, c.monitorAfter));
        EXPECT_EQ(rig.busyCount(false), c.houseVoiceSurvives ? 1 : 0);
        EXPECT_EQ(rig.busyCount(true), c.monitorVoiceSurvives ? 1 : 0);
        EXPECT_TRUE(e.broadcast().isRunning());
        EXPECT_TRUE(e.monitor().isRunning());
        EXPECT_FALSE(e.lastRoutingError());

        // The house engine is heard on its new device.
        e.hardStopPool(false);
        rig.hardware->clearCapture();
        e.playTestTone(AudioBusId::broadcast, 0.2);
        rig.advance(0.15);
        EXPECT_GT(peakOf(heard(rig, *idOf(rig, c.houseAfter), 0)), 0.1f);
    }
}

TEST(EngineDevices, AssigningAGoneDeviceFailsAndLeavesTheVoicesPlaying) {
    EngineRig rig({dummyDevice("main", "Main", 2), dummyDevice("wide", "Wide", 8)});
    firstEnumeration(rig);
    AudioEngine& e = *rig.engine;
    e.playTestTone(AudioBusId::broadcast, 30);
    ASSERT_EQ(rig.hardware->setDeviceAlive(*idOf(rig, "wide"), false), audiohw::kOk);
    EXPECT_FALSE(e.applyFullRouting(idOf(rig, "wide"), 2, std::nullopt, {}, {}));
    EXPECT_EQ(e.lastRoutingError(), "Output device is gone");
    EXPECT_EQ(rig.busyCount(), 1);
    EXPECT_EQ(e.broadcastDeviceID(), idOf(rig, "main"));
}

TEST(EngineDevices, AssigningTheSameDeviceAgainStopsOnlyThatEnginesVoicesAndRestartsIt) {
    EngineRig rig({dummyDevice("main", "Main", 2)});
    firstEnumeration(rig);
    AudioEngine& e = *rig.engine;
    e.playTestTone(AudioBusId::broadcast, 30);
    e.playTestTone(AudioBusId::monitor, 30);
    rig.advance(0.05);
    ASSERT_TRUE(e.applyFullRouting(rig.device, 2, std::nullopt, {}, {}));
    EXPECT_EQ(rig.busyCount(false), 0);
    EXPECT_EQ(rig.busyCount(true), 1);
    EXPECT_TRUE(e.broadcast().isRunning());
    EXPECT_FALSE(e.lastRoutingError());
}

TEST(EngineDevices, RateAndBufferSettersReportWhetherTheDeviceTookTheValue) {
    EngineRig rig({dummyDevice("main", "Main", 2), dummyDevice("gone", "Gone", 2)});
    AudioEngine& e = *rig.engine;
    const auto main = *idOf(rig, "main");
    const auto gone = *idOf(rig, "gone");
    ASSERT_EQ(rig.hardware->setDeviceAlive(gone, false), audiohw::kOk);
    const audiohw::DeviceId unknown = 999;

    struct RateCase {
        double rate;
        audiohw::DeviceId device;
        bool ok;
        double after;
    };
    // 48000.5 is within 1 Hz of the device's rate: nothing is written (the device would refuse it).
    for (const RateCase& c :
         {RateCase{48000.5, main, true, 48000}, RateCase{44100, main, true, 44100}, RateCase{12345, main, false, 44100},
          RateCase{48000, gone, false, 0}, RateCase{48000, unknown, false, 0}}) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(e.setDeviceSampleRate(c.rate, c.device), c.ok);
        if (c.device == main) {
            EXPECT_EQ(rig.hardware->deviceInfo(main)->nominalSampleRate, c.after);
        }
    }
    struct BufferCase {
        std::uint32_t frames;
        audiohw::DeviceId device;
        bool ok;
        std::uint32_t after;
    };
    for (const BufferCase& c :
         {BufferCase{256, main, true, 256}, BufferCase{128, main, true, 128}, BufferCase{5, main, false, 128},
          BufferCase{256, gone, false, 0}, BufferCase{256, unknown, false, 0}}) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(e.setDeviceBufferFrames(c.frames, c.device), c.ok);
        if (c.device == main) {
            EXPECT_EQ(rig.hardware->deviceInfo(main)->bufferFrameSize, c.after);
        }
    }
    EXPECT_FALSE(e.lastRoutingError()); // the setters report only through their results
}

TEST(EngineDevices, DestroyingTheEngineWithARefreshUnderWayAndAListenerInstalledIsClean) {
    EngineRig rig({dummyDevice("main", "Main", 2)});
    rig.engine->installDeviceChangeListener([] {});
    rig.engine->scheduleHotplugRefresh([] {}, 0.01);
    rig.clock->advance(0.01); // an enumeration is queued
    rig.engine.reset();
    // The listener outlives the engine: later notes reach nothing.
    ListenerProbe probe(*rig.hardware);
    ASSERT_TRUE(rig.hardware->addDevice(dummyDevice("late", "Late", 2)));
    ASSERT_TRUE(probe.waitUntil([&] { return probe.calls() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.clock->pendingCount(), 0);
}

} // namespace
} // namespace qv::test
