// The audio I/O patch against the dummy backend's devices: where the sound comes out, a saved device that
// is missing, a device too narrow for the patch, an output named twice, live and draft editing, device
// changes, presets and the factory patch.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "EditingRig.h"
#include "engine/AudioEngine.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/patch/AudioPatch.h"
#include "store/shell/ShellState.h"
#include "support/LoadAndWait.h"
#include "support/SaveAndWait.h"
#include "support/ShowOptionsEdit.h"

using namespace qv;

namespace {

// The rate and buffer size are the same for each added device, and they are the "48000 Hz · buf
// 256" that the status lines below expect.
audiohw::DummyDeviceConfig deviceConfig(std::string uid, std::string name, int outs) {
    audiohw::DummyDeviceConfig c;
    c.uid = std::move(uid);
    c.name = std::move(name);
    c.outputChannels = outs;
    c.sampleRate = 48000;
    c.bufferFrameSize = 256;
    return c;
}

// An editing rig with dummy devices that can be added and removed, a probe sound with unlike
// sides, and the peak each device channel received. A level means something only after fire(), or
// after clearing the capture and advancing, since it covers whatever was captured since the last
// clearing.
struct PatchRig : test::EditingRig {
    /// Lets the engine list the devices as they are now.
    /// After a device came or went: the note crosses from the backend's listener thread, the store asks
    /// for a fresh list a second later, and the list arrives with `expected` output devices.
    void listDevices(std::size_t expected) {
        // Records a failure without ending the test, so the checks after it still run and show
        // what state the store was in.
        if (!waitForDeviceList([&] { return store->engine().detailedOutputDevices().size() == expected; }))
            ADD_FAILURE() << "the device list never settled";
    }
    // Waits for one device more than the engine lists now, so the list has to be settled before
    // the call. A device added straight to the hardware and not yet listed would throw the count
    // off.
    audiohw::DeviceId addDevice(std::string uid, std::string name, int outs) {
        const auto id = *hardware->addDevice(deviceConfig(std::move(uid), std::move(name), outs));
        listDevices(store->engine().detailedOutputDevices().size() + 1);
        return id;
    }
    std::string idText(audiohw::DeviceId id) const { return std::to_string(id); }
    /// A pad whose left side is 0.5 and right side 0.2, fired on the house.
    SoundButton fire() {
        // Both pools are stopped, so nothing from an earlier probe can leak into the capture.
        store->engine().hardStopPool(false);
        store->engine().hardStopPool(true);
        SoundButton b;
        b.title = "Probe";
        b.filePath = wav("probe.wav", 1.0, {0.5f, 0.2f}).string();
        store->engine().play(b, true);
        // The pad has to be playing before the capture is cleared; then the 0.2 s that follow hold
        // the probe and not the silence before its start. The file lasts 1 s, so it does not end
        // within that time.
        until([&] { return store->engine().isButtonPlaying(b.id); });
        hardware->clearCapture();
        advance(0.2);
        return b;
    }
    // The highest absolute sample of one channel in the capture. Channels count from 0, and at()
    // throws for one the device does not have.
    float level(audiohw::DeviceId device, int channel) const {
        const auto cap = hardware->capture(device);
        float p = 0;
        for (float x : cap.at(std::size_t(channel)))
            p = std::max(p, std::abs(x));
        return p;
    }
    // Changes the show's options and nothing else. The tests using it call applyAudioIoConfig
    // afterwards, which is what takes the change to the engine.
    void patch(AudioBusId bus, std::vector<std::int64_t> channels) {
        test::editShowOptions(store->document(), [&](ShowOptions& o) {
            auto m = o.io.mapFor(bus);
            m.outputChannels = channels;
            o.io.setMap(m);
        });
    }
};

} // namespace

TEST(IoPatch, TheBroadcastBusSoundsOnTheDeviceChannelsItIsPatchedTo) {
    PatchRig rig;
    auto& store = rig.startBlank();
    const auto desk = rig.addDevice("desk", "Desk", 8);
    store.patch().selectBroadcastOutputDevice(desk);
    EXPECT_EQ(store.shell().statusMessage(), "I/O applied · Desk · 8 ch · 48000 Hz · buf 256");
    EXPECT_EQ(store.engine().broadcastDeviceID(), desk);
    EXPECT_EQ(store.document().showOptions().io.primaryOutputDeviceUID, "desk");

    // With this off the house is two channels wide, and those two must still come out on outputs 4
    // and 5, not on the first two of the desk.
    test::editShowOptions(store.document(), [](ShowOptions& o) { o.io.useAllDeviceChannels = false; });
    rig.patch(AudioBusId::broadcast, {4, 5});
    store.patch().applyAudioIoConfig();
    EXPECT_FALSE(store.patch().ioPatchDirty());
    rig.fire();
    // The probe is 0.5 on the left and 0.2 on the right, so the bounds 0.3 and 0.1 tell the sides
    // apart and leave room for gain on the way. Below 1e-4 counts as silence.
    EXPECT_GT(rig.level(desk, 4), 0.3f);
    EXPECT_GT(rig.level(desk, 5), 0.1f);
    EXPECT_LT(rig.level(desk, 0), 1e-4f);
    EXPECT_LT(rig.level(desk, 1), 1e-4f);
}

TEST(IoPatch, AMissingSavedDeviceFallsBackToTheDefaultAndSaysSo) {
    PatchRig rig;
    auto& store = rig.startBlank();
    store.patch().applyAudioIoConfig();
    EXPECT_EQ(store.shell().statusMessage(), "I/O applied · Main · 2 ch · 48000 Hz · buf 256")
        << "a patch that never named a device is not missing one";

    // Neither the number nor the UID belongs to a listed device, so the patch cannot be followed
    // by either.
    test::editShowOptions(store.document(), [](ShowOptions& o) {
        o.io.primaryOutputDeviceId = "77";
        o.io.primaryOutputDeviceUID = "unplugged-interface";
    });
    // This brings the warnings up to date without applying, so the device is reported missing and
    // the patch still counts as a draft.
    store.patch().refreshIoHealthWarnings();
    ASSERT_FALSE(store.patch().ioHealthWarnings().empty());
    EXPECT_EQ(store.patch().ioHealthWarnings().front(), "Saved playback engine missing — pick a device");
    EXPECT_TRUE(store.patch().ioPatchDirty());
    EXPECT_EQ(store.patch().ioHealthWarnings().back(),
              "Draft not applied — house audio still uses last Apply until you press Apply");

    store.patch().applyAudioIoConfig();
    EXPECT_EQ(store.shell().statusMessage(),
              "Saved output was unavailable — using the system default · Main · 2 ch · 48000 Hz · buf 256");
    EXPECT_EQ(store.document().showOptions().io.primaryOutputDeviceUID, "unplugged-interface")
        << "the patch keeps naming its device, found again once it is back";
    // The draft line is gone and the missing-device line stays: the fallback has been applied,
    // while the saved device is still away.
    EXPECT_EQ(store.patch().ioHealthWarnings(),
              std::vector<std::string>{"Saved playback engine missing — pick a device"});
    EXPECT_FALSE(store.patch().ioPatchDirty())
        << "the apply played around the missing device: nothing is left unapplied";
    rig.fire();
    EXPECT_GT(rig.level(rig.device, 0), 0.3f);
}

TEST(IoPatch, ADeviceTooNarrowForThePatchAndAnOutputNamedTwice) {
    PatchRig rig;
    auto& store = rig.startBlank();
    store.patch().applyAudioIoConfig();
    rig.fire();
    // Taken with the ordinary patch as the measure for what follows. The sides have to differ
    // clearly, or the later checks could not tell which of them reached an output.
    const float left = rig.level(rig.device, 0), right = rig.level(rig.device, 1);
    ASSERT_GT(left, 2 * right) << "the probe's sides differ";
    rig.patch(AudioBusId::broadcast, {2, 3});
    const std::vector<std::string> past{
        "Patched past the device’s last output: Broadcast — they play on its last output"};
    store.patch().refreshIoHealthWarnings();
    EXPECT_NE(std::find(store.patch().ioHealthWarnings().begin(), store.patch().ioHealthWarnings().end(), past.front()),
              store.patch().ioHealthWarnings().end());
    store.patch().applyAudioIoConfig();
    EXPECT_EQ(store.document().showOptions().io.mapFor(AudioBusId::broadcast).outputChannels,
              (std::vector<std::int64_t>{2, 3}))
        << "the patch is played fitted to the device, not rewritten";
    // Outputs 2 and 3 both clamp to 1, and the engine is given that output once, so the bus has a
    // single channel left and the left side goes to it. The document keeps {2, 3}.
    EXPECT_EQ(store.engine().busPhysicalMaps().at(AudioBusId::broadcast), std::vector<int>{1});
    EXPECT_EQ(store.patch().ioHealthWarnings(), past);
    rig.fire();
    EXPECT_NEAR(rig.level(rig.device, 1), left, 0.01f) << "output 2 carries the left side, as the warning says";
    EXPECT_LT(rig.level(rig.device, 0), 1e-4f);

    // Both sides name output 0. As before the engine gets it once, so the left side plays there
    // and the right side plays nowhere.
    rig.patch(AudioBusId::broadcast, {0, 0});
    store.patch().applyAudioIoConfig();
    EXPECT_EQ(store.patch().ioHealthWarnings(),
              std::vector<std::string>{"One output named twice: Broadcast — only the left side plays there"});
    rig.fire();
    EXPECT_NEAR(rig.level(rig.device, 0), left, 0.01f);
    EXPECT_LT(rig.level(rig.device, 1), 1e-4f);
}

namespace {

/// The "io" record of the show options in a show document, or of the show in a working draft.
json::Json savedPatch(const std::filesystem::path& file) {
    // Reads the file as it is on disk at this moment, so a caller has to wait for pending writes
    // first.
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto j = json::parse(text);
    if (!j) {
        ADD_FAILURE() << file << " does not parse";
        return {};
    }
    // A working draft wraps the show in a "show" record, while a show document is the show itself.
    // The reference points into the parsed text, which lives until the return has made its copy.
    const json::Json& show = j->contains("show") ? j->at("show") : *j;
    return show.at("options").at("io");
}

} // namespace

// A venue's patch opened on a laptop: the engine plays it fitted to the two outputs there, and the show
// keeps the venue's patch through the opening, the working draft, device changes and a save, until the
// operator edits the patch, which writes just that edit.
TEST(IoPatch, AVenuePatchOpenedOnANarrowDeviceIsPlayedFittedAndKeptAsWritten) {
    PatchRig rig;
    auto& store = rig.startBlank();
    ShowOptions venue;
    venue.io.primaryOutputDeviceId = "57";
    venue.io.primaryOutputDeviceUID = "venue-desk";
    for (AudioBusId bus : kAllAudioBuses) { // aux 1 on 3+4 … scoreboard on 13+14
        auto m = BusChannelMap::defaultFor(bus);
        m.deviceId = "57";
        m.deviceUID = "venue-desk";
        venue.io.setMap(m);
    }
    // Moves the house off its default pair to one a two-output device does not have, so playing it
    // fitted and keeping it as written give different results.
    auto house = venue.io.mapFor(AudioBusId::broadcast);
    house.outputChannels = {4, 5};
    venue.io.setMap(house);
    venue.ensureBuses();
    ShowSet show = ShowSet::empty("Venue");
    show.options = venue;
    const auto file = rig.folder / "Venue.quorvale";
    // Written directly and not through the store, so the record read back on the next line is the
    // venue's patch before the store has touched it. The later checks compare with that record.
    std::ofstream(file, std::ios::binary) << *json::encodePretty(show).text;
    const json::Json written = savedPatch(file);

    test::loadAndWait(store.files(), file);
    ASSERT_EQ(store.document().show().name, "Venue") << store.shell().statusMessage();
    EXPECT_EQ(store.document().showOptions().io, venue.io) << "taking the show in rewrites nothing of its patch";
    EXPECT_FALSE(store.document().isDirty());
    // Opening the show has already applied the patch fitted to this device, so despite the missing
    // desk nothing waits for an apply.
    EXPECT_FALSE(store.patch().ioPatchDirty());
    EXPECT_EQ(store.patch().ioHealthWarnings(),
              std::vector<std::string>{"Saved playback engine missing — pick a device"});
    // The house on {4, 5} and the scoreboard on {12, 13} both clamp to the last output here, 1,
    // which is named once for each.
    EXPECT_EQ(store.engine().busPhysicalMaps().at(AudioBusId::broadcast), std::vector<int>{1});
    EXPECT_EQ(store.engine().busPhysicalMaps().at(AudioBusId::scoreboard), std::vector<int>{1});
    rig.fire();
    EXPECT_GT(rig.level(rig.device, 1), 0.1f) << "the house plays on the device's last output";
    EXPECT_LT(rig.level(rig.device, 0), 1e-4f);

    rig.waitForWrites();
    EXPECT_EQ(savedPatch(rig.workingDraftFolder() / "working-draft.quorvale.json"), written) << "the working draft";
    // The added device is not the venue's desk. The store takes in a fresh device list, and that
    // alone must neither rewrite the patch nor mark the show as edited.
    rig.addDevice("phones", "Phones", 2);
    EXPECT_EQ(store.document().showOptions().io, venue.io) << "a device change";
    EXPECT_FALSE(store.document().isDirty());
    // No path is given, and the save goes to the file the show was opened from, as the next check
    // reads from it.
    ASSERT_TRUE(test::saveAndWait(store.files(), std::nullopt, false)) << store.shell().statusMessage();
    EXPECT_EQ(savedPatch(file), written) << "an unedited save";
    // The draft is written again after the device change and the save, and has to finish before it
    // is read, or the check would see the earlier one.
    store.files().flushDraftNow();
    rig.waitForWrites();
    EXPECT_EQ(savedPatch(rig.workingDraftFolder() / "working-draft.quorvale.json"), written);

    // The operator's edit is written, and nothing else of the patch changes with it.
    store.patch().switchIoPatchLiveMode(true);
    // Aux 1 holds the full pair {2, 3}, so a click on another output starts over with {0} alone.
    // Output 0 exists on this device, so the engine gets it unclamped.
    store.patch().togglePatchCell(AudioBusId::aux1, 0);
    rig.settle();
    EXPECT_EQ(store.engine().busPhysicalMaps().at(AudioBusId::aux1), std::vector<int>{0});
    ASSERT_TRUE(test::saveAndWait(store.files(), std::nullopt, false)) << store.shell().statusMessage();
    json::Json edited = written;
    // Aux 1 is the third bus, after Broadcast and Monitor. Whole records are compared, so a change
    // to another bus, a device name or the buffer size would fail here.
    edited.at("busMaps").at(2).at("outputChannels") = json::Json::array({0});
    EXPECT_EQ(savedPatch(file), edited) << savedPatch(file).dump(1);
}

TEST(IoPatch, DraftEditsWaitForApplyAndLiveEditsApplyAtOnce) {
    PatchRig rig;
    auto& store = rig.startBlank();
    const auto desk = rig.addDevice("desk", "Desk", 8);
    store.patch().selectBroadcastOutputDevice(desk);
    ASSERT_EQ(store.engine().broadcastDeviceID(), desk) << store.shell().statusMessage();
    store.patch().switchIoPatchLiveMode(false);
    store.patch().togglePatchCell(AudioBusId::aux1, 6);
    // Gives a queued apply the time to run, so the engine's unchanged map below means that none
    // was made, not that it was still to come.
    rig.settle();
    EXPECT_TRUE(store.patch().ioPatchDirty());
    EXPECT_NE(store.engine().busPhysicalMaps().at(AudioBusId::aux1), (std::vector<int>{6}));
    EXPECT_EQ(store.patch().ioHealthWarnings().back(),
              "Draft not applied — house audio still uses last Apply until you press Apply");

    // Answers are queued before the call that asks. Cancel keeps the patch open with its edits;
    // Discard below puts the document back to the last applied patch and lets it close.
    rig.prompter->alertAnswers.push_back("Cancel");
    EXPECT_FALSE(store.patch().requestCloseAudioPatch(true));
    EXPECT_TRUE(store.patch().ioPatchDirty());
    rig.prompter->alertAnswers.push_back("Discard");
    EXPECT_TRUE(store.patch().requestCloseAudioPatch(false));
    EXPECT_FALSE(store.patch().ioPatchDirty());
    EXPECT_EQ(store.document().showOptions().io, *store.patch().ioAppliedSnapshot());
    EXPECT_EQ(store.shell().statusMessage(), "Discarded unapplied I/O changes");

    store.patch().switchIoPatchLiveMode(true);
    EXPECT_EQ(store.shell().statusMessage(), "Live I/O on");
    // The discard put Aux 1 back on its earlier pair, so the same click as before gives {6} again,
    // and this time it reaches the engine.
    store.patch().togglePatchCell(AudioBusId::aux1, 6);
    rig.settle();
    EXPECT_EQ(store.engine().busPhysicalMaps().at(AudioBusId::aux1), (std::vector<int>{6}));
    EXPECT_FALSE(store.patch().ioPatchDirty());
    // The mode is also kept in the settings, not just in the store.
    EXPECT_TRUE(rig.settings->boolValue("qv.ui.ioPatchLiveMode").value_or(false));
    // The number of questions asked so far: if it is the same after closing, the operator was not
    // asked.
    const auto asked = rig.prompter->alertsAsked.size();
    store.patch().togglePatchCell(AudioBusId::aux1, 7); // dirty until the apply runs: live mode closes anyway
    EXPECT_TRUE(store.patch().requestCloseAudioPatch(true));
    EXPECT_EQ(rig.prompter->alertsAsked.size(), asked);
}

TEST(IoPatch, DevicesThatComeAndGo) {
    PatchRig rig;
    auto& store = rig.startBlank();
    const auto desk = rig.addDevice("desk", "Desk", 8);
    store.patch().selectBroadcastOutputDevice(desk);
    store.patch().switchIoPatchLiveMode(false);
    rig.hardware->removeDevice(desk);
    // Just the main device is left. The count is what tells that the fresh list has arrived, and
    // the checks below depend on that list.
    rig.listDevices(1);
    EXPECT_EQ(store.shell().statusMessage(), "Playback device disappeared — pick an output");
    EXPECT_EQ(store.patch().ioHealthWarnings().front(), "Saved playback engine missing — pick a device");
    EXPECT_EQ(store.engine().broadcastDeviceID(), rig.device) << "the engine moved to a living device";
    EXPECT_EQ(store.document().showOptions().io.primaryOutputDeviceUID, "desk") << "the patch still names its own";

    // The number is the one the desk had before it was removed. Choosing it is refused with a
    // message, and no other device is picked in its place.
    store.patch().selectBroadcastOutputDevice(desk);
    EXPECT_EQ(store.shell().statusMessage(), "Output device is unavailable");
}

// House or Monitor on a second device, the other output on the first: the second device goes while a pad
// plays there and comes back under another number. Meanwhile the output plays on the first device with a
// standing warning naming both; a device that is not the saved one changes nothing; once the saved one is
// listed again (by its UID) the output is back on it, and the next pad plays there and only there. Also
// when it is back before the list is read again.
TEST(IoPatch, AnOutputGoesBackToItsSavedDeviceWhenThatComesBack) {
    struct Case {
        const char* what;
        bool monitor; // which output is on the second device
        const char* name;
        const char* fallbackWarning;
        const char* back;
    };
    const Case cases[] = {
        {"House", false, "Stage PA", "House on “Main” — “Stage PA” is not connected", "House back on “Stage PA”"},
        {"Monitor", true, "Phones", "Monitor on “Main” — “Phones” is not connected", "Monitor back on “Phones”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatchRig rig;
        auto& store = rig.startBlank();
        const auto second = rig.addDevice("second", c.name, 2);
        // Both outputs are given a device by choice, so each has a saved one and the one that does
        // not move can be checked as well.
        store.patch().selectBroadcastOutputDevice(c.monitor ? rig.device : second);
        store.patch().selectMonitorOutputDevice(c.monitor ? second : rig.device);
        SoundButton probe;
        probe.title = "Probe";
        probe.filePath = rig.wav("probe.wav", 4.0, {0.5f, 0.2f}).string();
        probe.effects.outputBus = c.monitor ? CueOutputBus::monitor : CueOutputBus::broadcast;
        // Fires the probe afresh and checks both devices. The silent one is compared with exactly
        // 0, so not even a trace may reach it. The ASSERT in here leaves just the lambda, not the
        // test.
        const auto playsOn = [&](audiohw::DeviceId device, audiohw::DeviceId silent) {
            store.engine().hardStopPool(false);
            store.engine().hardStopPool(true);
            store.engine().play(probe, true);
            ASSERT_TRUE(rig.until([&] { return store.engine().isButtonPlaying(probe.id); }));
            rig.hardware->clearCapture();
            rig.advance(0.2);
            EXPECT_GT(rig.level(device, 0), 0.3f);
            EXPECT_EQ(rig.level(silent, 0), 0.0f);
        };
        playsOn(second, rig.device);
        EXPECT_EQ(store.shell().standingWarning(), "");

        rig.hardware->removeDevice(second);
        rig.listDevices(1);
        // Asks the engine on each call, so the same check serves before, during and after the
        // device's absence.
        const auto engineOn = [&] {
            return c.monitor ? store.engine().monitorDeviceID() : store.engine().broadcastDeviceID();
        };
        EXPECT_EQ(engineOn(), rig.device);
        EXPECT_EQ(store.shell().standingWarning(), c.fallbackWarning);

        rig.addDevice("other", "Other", 2);
        EXPECT_EQ(engineOn(), rig.device) << "a device that is not the saved one took the output";
        EXPECT_EQ(store.shell().standingWarning(), c.fallbackWarning);

        // Same UID and name under a new number. When addDevice returns, the fresh list has been
        // taken in, so the output should be back without any further step.
        const auto again = rig.addDevice("second", c.name, 2);
        ASSERT_NE(again, second) << "the device came back under its old number: the UID is not what is tested";
        EXPECT_EQ(engineOn(), again) << "the output stayed on its fallback";
        EXPECT_EQ(store.shell().standingWarning(), "");
        EXPECT_EQ(store.shell().statusMessage(), c.back);
        EXPECT_EQ(c.monitor ? store.engine().broadcastDeviceID() : store.engine().monitorDeviceID(), rig.device)
            << "the other output moved";
        playsOn(again, rig.device);

        // Gone and back before the list is read again: the output plays on it once that is read.
        rig.hardware->removeDevice(again);
        // Added on the hardware directly, since rig.addDevice would wait for the list in between.
        // The store therefore meets the removal and the return together.
        const auto third = *rig.hardware->addDevice(deviceConfig("second", c.name, 2));
        // Three devices: the main one, "Other", and the one that came back.
        rig.listDevices(3);
        EXPECT_EQ(engineOn(), third) << "the output stayed on its fallback";
        EXPECT_EQ(store.shell().standingWarning(), "");
        playsOn(third, rig.device);
    }
}

TEST(IoPatch, PresetsBufferSizesSpreadAndTheFactoryPatch) {
    PatchRig rig;
    auto& store = rig.startBlank();
    const auto desk = rig.addDevice("desk", "Desk", 8);
    store.patch().selectBroadcastOutputDevice(desk);
    store.patch().switchIoPatchLiveMode(false);

    store.patch().autoSpreadPatch();
    EXPECT_EQ(store.shell().statusMessage(), "Auto-spread · 8 outs — Apply to push");
    // Eight outputs make four pairs, and Aux 2 is the fourth bus, so it gets the last one. Live
    // mode is off, so the status line asks for an Apply.
    EXPECT_EQ(store.document().showOptions().io.mapFor(AudioBusId::aux2).outputChannels,
              (std::vector<std::int64_t>{6, 7}));
    store.patch().savePatchPreset("Arena");
    const Uuid arena = store.document().showOptions().patchPresets.back().id;
    store.patch().savePatchPreset("Arena");
    EXPECT_EQ(store.document().showOptions().patchPresets.size(), 2u);

    // 48 lies halfway between 32 and 64 and snaps down to 32. The snapped size is written back to
    // the options, unlike outputs past the end of a device. The presets were saved before this, so
    // they still hold 256, which is what loading one brings back.
    test::editShowOptions(store.document(), [](ShowOptions& o) { o.io.bufferSamples = 48; });
    store.patch().applyAudioIoConfig();
    EXPECT_EQ(store.document().showOptions().io.bufferSamples, 32);
    EXPECT_NE(std::find(store.patch().ioHealthWarnings().begin(), store.patch().ioHealthWarnings().end(),
                        "Buffer 32 is low-latency — watch for dropouts under load"),
              store.patch().ioHealthWarnings().end());

    // A name of nothing but spaces falls back to the bus's default. Any other name is kept as
    // typed, with the spaces around it.
    store.patch().renameBus(AudioBusId::aux1, "   ");
    EXPECT_EQ(store.document().showOptions().bus(AudioBusId::aux1).name, "Aux 1");
    store.patch().renameBus(AudioBusId::aux1, " Band ");
    EXPECT_EQ(store.document().showOptions().bus(AudioBusId::aux1).name, " Band ");
    store.patch().loadPatchPreset(arena); // a loaded preset applies whatever the mode
    rig.settle();
    EXPECT_FALSE(store.patch().ioPatchDirty());
    EXPECT_EQ(store.document().showOptions().activePatchPresetId, arena);
    EXPECT_EQ(store.document().showOptions().io.bufferSamples, 256);
    // This preset is the active one, so deleting it must also clear the active id, which would
    // otherwise point to a preset that no longer exists.
    store.patch().deletePatchPreset(arena);
    EXPECT_FALSE(store.document().showOptions().activePatchPresetId);

    store.patch().resetPatchToFactory();
    rig.settle();
    EXPECT_EQ(store.shell().statusMessage(), "I/O reset to defaults");
    // The four pairs of the desk are used up after four buses and begin again, so DSM shares
    // outputs 4 and 5 with Aux 1.
    EXPECT_EQ(store.document().showOptions().io.mapFor(AudioBusId::dsm).outputChannels,
              (std::vector<std::int64_t>{4, 5}));
    // The reset leaves the saved presets alone: there were two, one was deleted above, and the
    // other is still here.
    EXPECT_EQ(store.document().showOptions().patchPresets.size(), 1u);
    EXPECT_EQ(store.patch().patchSummaryLine(), "Broadcast=1+2  ·  Monitor=3+4  ·  Aux 1=5+6  ·  Aux 2=7+8  …");
}

// Applying a patch that keeps the devices (the options taken in again, a live edit of a bus's gain) must not
// restart the device: the pad already sounding goes on at its level.
TEST(IoPatch, AnApplyOnTheSameDevicesKeepsTheSoundPlaying) {
    PatchRig rig;
    auto& store = rig.startBlank();
    const auto main = rig.device;
    // Fired once and not again, so the levels at the end can come from nothing but this same pad
    // still sounding.
    rig.fire();
    ASSERT_GT(rig.level(main, 0), 0.3f);

    store.patch().switchIoPatchLiveMode(true);
    store.patch().applyAudioIoConfig();
    store.document().adoptOptionsFromShow();
    store.patch().renameBus(AudioBusId::aux1, "Band");
    rig.settle();
    // Cleared after the applies, so the levels below are those of the time since then and cannot
    // be met by sound captured earlier.
    rig.hardware->clearCapture();
    rig.advance(0.1);
    EXPECT_GT(rig.level(main, 0), 0.3f);
    EXPECT_GT(rig.level(main, 1), 0.1f);
    EXPECT_FALSE(store.patch().ioPatchDirty());
}

TEST(IoPatch, ABusTestToneSoundsOnTheBusChannelsAtTheBusGain) {
    PatchRig rig;
    auto& store = rig.startBlank();
    const auto desk = rig.addDevice("desk", "Desk", 8);
    store.patch().selectBroadcastOutputDevice(desk);
    rig.patch(AudioBusId::aux1, {4, 5});
    store.patch().renameBus(AudioBusId::aux1, "Lobby");
    store.patch().applyAudioIoConfig();

    // Gives the peak on output 4, where Aux 1 is patched, and on output 0, where it is not. The
    // capture is cleared first, so each call measures its own tone.
    const auto tone = [&] {
        rig.hardware->clearCapture();
        store.patch().sendBusTestTone(AudioBusId::aux1);
        rig.advance(0.5);
        return std::pair{rig.level(desk, 4), rig.level(desk, 0)};
    };
    const auto [onBus, offBus] = tone();
    EXPECT_GT(onBus, 0.1f);
    EXPECT_LT(offBus, 1e-4f);
    // The status line uses the name given to the bus above, not its default "Aux 1".
    EXPECT_EQ(store.shell().statusMessage(), "Test · Lobby");

    rig.advance(1.0); // the first tone ends
    test::editShowOptions(store.document(), [](ShowOptions& o) {
        auto b = o.bus(AudioBusId::aux1);
        b.muted = true;
        o.setBus(b);
    });
    // Muting changed just the options. This call takes the bus gains to the engine without a full
    // apply, and a muted bus has a gain of 0, so the next tone must be silent on the bus's own
    // output.
    store.patch().applyBusGainsToEngine();
    EXPECT_LT(tone().first, 1e-4f);
}
