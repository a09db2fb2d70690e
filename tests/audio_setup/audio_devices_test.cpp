// The settings hub's Devices pane over a store on the dummy backend (a 2-channel default device "Main", an
// 8-channel device "Desk 8" and a stereo input "Mic"): what it shows of the devices and the patch, every
// choice through the store, redraws that never write back, a device that leaves while its list is open,
// and show options that name devices this computer does not have.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "audio_setup/ListedDevices.h"
#include "audio_setup/PatchPaneRig.h"
#include "audio_setup/settings/AudioDevicesRules.h"
#include "audio_setup/settings/AudioDevicesSettings.h"
#include "engine/AudioEngine.h"
#include "settings/PaneTestSupport.h"
#include "settings/SettingsHub.h"
#include "settings/SettingsParts.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/ShowOptionsEdit.h"

namespace qv::test {
namespace {

// Starts from the rig's test device and replaces its identity. Passing 0 outputs gives a base for
// an input device, which SetUp uses for the microphone.
audiohw::DummyDeviceConfig outputDevice(std::string uid, std::string name, int outs) {
    audiohw::DummyDeviceConfig c = dummyTestDevice(outs);
    c.uid = std::move(uid);
    c.name = std::move(name);
    return c;
}

// The uid still comes from the id through listedOutput; just the shown name and the default mark
// differ. The id is text, so a table can hold one that is not a number.
AudioDeviceInfo namedOutput(std::string id, std::string name, std::int64_t outs, bool isDefault = false) {
    AudioDeviceInfo d = listedOutput(id, outs);
    d.name = std::move(name);
    d.isDefault = isDefault;
    return d;
}

/// The Devices pane over the Patch pane's rig (the default "Main", 2 channels, and "Desk 8") with a stereo
/// input "Mic" added, shown at the hub's width with animations on.
struct DevicesPaneTest : PatchPaneFixture {
    // Hardware ids, valid once SetUp has run.
    audiohw::DeviceId main = 0, mic = 0;

    // The base SetUp must come first: it starts the rig, adds the desk and waits for two outputs.
    // The show is marked clean last, so a later dirty mark comes from the test's own steps.
    void SetUp() override {
        PatchPaneFixture::SetUp();
        main = rig.device;
        audiohw::DummyDeviceConfig input = outputDevice("mic", "Mic", 0);
        input.inputChannels = 2;
        mic = *rig.hardware->addDevice(input);
        // An added input leaves the number of outputs unchanged, so listDevices could not tell
        // that it has arrived; the wait looks at the input list instead.
        listDevicesUntil([&] { return !live().detailedInputDevices().empty(); });
        store().document().setIsDirty(false);
    }

    const LiveSound& live() { return store().live(); }
    // Returns after the device list has settled and the pane's queued redraw has run, so a test
    // can read the pickers straight away.
    AudioDevicesSettings& show(int width = 700) {
        auto& p = showPane(
            new AudioDevicesSettings(store().patch(), store().document(), store().playback(), store().shell(), store()),
            width);
        settleDevices();
        return p;
    }
    /// Runs queued work (the pane's coalesced redraw among it) and the clock until the device list settled.
    void settleDevices() {
        // The condition holds at once, which leaves the rig's own settling as the one thing waited
        // for.
        listDevicesUntil([] { return true; });
    }
    /// Presses Return on `text` in the picker's open list, as the operator chooses it there.
    void pickOpen(QComboBox* box, const QString& text) {
        // Unlike pick, this needs the list to be open already and does not check the resulting
        // text: a refused choice falls back to another entry, which pick would report as a
        // failure.
        const int row = box->findText(text);
        ASSERT_GE(row, 0) << text.toStdString() << " not in " << items(box).join(", ").toStdString();
        ASSERT_TRUE(box->view()->isVisible());
        box->view()->setCurrentIndex(box->model()->index(row, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
        settle();
    }
    void press(QPushButton* button) {
        // A click on a disabled button does nothing, so the test stops here and not at some later
        // check with a less telling message.
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
    }
    QStringList warnings() const { return labelTexts(*pane, QStringLiteral("healthWarning")); }
    std::string status() { return store().shell().statusMessage(); }
};

TEST(DevicesRules, RateLabels) {
    // 44100, 48000 and 96000 have a short kHz label. Other rates are written out in Hz, so 88200
    // becomes "88200 Hz" and not "88.2 kHz".
    const std::pair<std::int64_t, const char*> cases[] = {
        {44100, "44.1 kHz"}, {48000, "48 kHz"}, {96000, "96 kHz"}, {88200, "88200 Hz"}, {22050, "22050 Hz"}};
    for (const auto& [hz, label] : cases)
        EXPECT_EQ(devices::rateLabel(hz), label) << hz;
}

TEST(DevicesRules, OutputTitlesAndDetailLines) {
    // The engine's list has text ids while the pickers' devices have numeric ones, so a title
    // depends on matching 3 with "3".
    const std::vector<AudioDeviceInfo> listed = {namedOutput("3", "Desk 8", 8), namedOutput("5", "Main", 2, true),
                                                 namedOutput("usb-7", "Odd", 4)};
    // A match adds the output count, and the default device also gets a suffix. Without a match
    // the device's own name is used unchanged, so a picker entry is not left blank.
    const std::pair<LiveSound::Device, const char*> titles[] = {
        {{3, "Desk 8"}, "Desk 8 · 8 out"},
        {{5, "Main"}, "Main · 2 out · system default"},
        {{9, "Only in the picker list"}, "Only in the picker list"}, // not in the detailed list: its bare name
        {{7, "Odd"}, "Odd"},                                         // an id that is not a number matches nothing
    };
    for (const auto& [device, title] : titles)
        EXPECT_EQ(devices::outputTitle(device, listed), title) << device.id;

    // No id, the id 0 and an id that is not listed give the same line, so a device that has left
    // reads like no choice.
    const std::pair<std::optional<std::uint32_t>, const char*> details[] = {{3, "8 output channels"},
                                                                            {5, "2 output channels"},
                                                                            {std::nullopt, "No device selected"},
                                                                            {0, "No device selected"},
                                                                            {9, "No device selected"}};
    // For the case without an id a failure prints 4294967295, which is -1 converted to the
    // unsigned 32-bit id type.
    for (const auto& [id, line] : details)
        EXPECT_EQ(devices::deviceDetail(id, listed), line) << id.value_or(-1);
}

TEST_F(DevicesPaneTest, ShowsTheDevicesTheEngineAndTheStoredChoices) {
    auto& p = show();
    // The titles include the Check card although it is hidden, as the visibility check below
    // shows: the card exists from the start and is shown when there are warnings.
    EXPECT_EQ(cardTitles(p),
              (QStringList{"House output", "Monitor output", "Sample rate and buffer", "Input", "Check"}));
    EXPECT_TRUE(p.findChild<QWidget*>(QStringLiteral("projectNote"))->isVisible());
    EXPECT_FALSE(p.checkCard()->isVisible()) << warnings().join(" | ").toStdString();

    // The order is that of the picker, with the default device second; its suffix marks it, not
    // its place.
    const QStringList outputs{"Desk 8 · 8 out", "Main · 2 out · system default"};
    for (QComboBox* picker : {p.housePicker(), p.monitorPicker()}) {
        EXPECT_EQ(items(picker), outputs);
        EXPECT_EQ(picker->currentText(), "Main · 2 out · system default");
        EXPECT_TRUE(picker->isEnabled());
        EXPECT_EQ(picker->toolTip(), "Playback device");
    }
    EXPECT_EQ(p.houseDetail()->text(), "2 output channels");
    EXPECT_EQ(p.monitorDetail()->text(), "2 output channels");
    EXPECT_FALSE(p.monitorModeNote()->isVisible());
    EXPECT_FALSE(p.monitorModeToggle()->isChecked());
    EXPECT_EQ(p.monitorModeToggle()->text(), "Monitor mode — new cues play here");

    // The offered rates run in ascending order, and 88200 appears with its plain Hz label among
    // the kHz ones.
    EXPECT_EQ(items(p.ratePicker()), (QStringList{"44.1 kHz", "48 kHz", "88200 Hz", "96 kHz"}));
    EXPECT_EQ(items(p.bufferPicker()), (QStringList{"32 samples", "64 samples", "128 samples", "256 samples",
                                                    "512 samples", "1024 samples", "2048 samples"}));
    EXPECT_EQ(p.ratePicker()->currentText(), "48 kHz");
    EXPECT_EQ(p.bufferPicker()->currentText(), "256 samples");
    EXPECT_EQ(p.engineRateLine()->text(), "Engine reports 48000 Hz");
    // The line is built as device name, channels, rate and buffer. The status message after an
    // apply has the same form behind a prefix.
    EXPECT_EQ(p.statusLine()->text(), "Main · 2 ch · 48000 Hz · buf 256");

    EXPECT_EQ(items(p.inputPicker()), (QStringList{"None", "Mic · 2 in"}));
    EXPECT_EQ(p.inputPicker()->currentText(), "None");
    EXPECT_EQ(p.refreshButton()->text(), "Refresh devices");
    EXPECT_EQ(p.openPatchButton()->text(), "Open patch");
    EXPECT_EQ(p.stopAllButton()->text(), "Stop all audio");
    // Building and showing the pane must not leave an icon request that could not be resolved.
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty());
}

// Picks go through the open list as an operator's click does. House and monitor are stored
// differently, the house as the primary output and the monitor as the map of its bus, so the test
// checks that neither choice disturbs the other.
TEST_F(DevicesPaneTest, ChoosingTheEightChannelDeviceAppliesItForHouseAndMonitor) {
    auto& p = show();
    pick(p.housePicker(), "Desk 8 · 8 out");
    EXPECT_EQ(live().broadcastDeviceID(), desk);
    const auto& io = store().document().showOptions().io;
    // The id is stored as text beside the uid, and both must name the same device after a choice.
    EXPECT_EQ(io.primaryOutputDeviceId, std::to_string(desk));
    EXPECT_EQ(io.primaryOutputDeviceUID, "desk");
    EXPECT_EQ(status(), "I/O applied · Desk 8 · 8 ch · 48000 Hz · buf 256");
    EXPECT_TRUE(store().document().isDirty());
    EXPECT_EQ(p.housePicker()->currentText(), "Desk 8 · 8 out");
    EXPECT_EQ(p.houseDetail()->text(), "8 output channels");
    EXPECT_EQ(p.monitorPicker()->currentText(), "Main · 2 out · system default") << "the monitor stays where it was";
    EXPECT_EQ(p.statusLine()->text(), "Desk 8 · 8 ch · 48000 Hz · buf 256");

    pick(p.monitorPicker(), "Desk 8 · 8 out");
    EXPECT_EQ(live().monitorDeviceID(), desk);
    const auto monitorMap = store().document().showOptions().io.mapFor(AudioBusId::monitor);
    EXPECT_EQ(monitorMap.deviceUID, "desk");
    // A new monitor device takes the first pair, channels 0 and 1, even though the desk has eight.
    EXPECT_EQ(monitorMap.outputChannels, (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(p.monitorDetail()->text(), "8 output channels");

    pick(p.housePicker(), "Main · 2 out · system default");
    EXPECT_EQ(live().broadcastDeviceID(), main);
    EXPECT_EQ(store().document().showOptions().io.primaryOutputDeviceUID, "main");
    EXPECT_EQ(live().monitorDeviceID(), desk) << "the house choice leaves the monitor alone";
}

TEST_F(DevicesPaneTest, MonitorModeDisablesOnlyTheHousePickerAndSaysWhich) {
    auto& p = show();
    p.monitorModeToggle()->click();
    settle();
    EXPECT_TRUE(store().playback().modes().monitorMode());
    EXPECT_EQ(status(), "Monitor Mode ON — preview path");
    // Busy devices disable the pickers too, so this rules that cause out before the house picker
    // is checked.
    EXPECT_FALSE(live().devicesBusy());
    EXPECT_FALSE(p.housePicker()->isEnabled()) << "disabled while the devices are idle";
    EXPECT_TRUE(p.monitorPicker()->isEnabled());
    EXPECT_TRUE(p.monitorModeNote()->isVisible());
    EXPECT_EQ(p.monitorModeNote()->text(), "Monitor mode is on, so new cues go to the monitor device. The house "
                                           "device stays selected for when you turn that off.");
    EXPECT_EQ(p.housePicker()->currentText(), "Main · 2 out · system default") << "the house device stays shown";
    // The monitor picker must not just look enabled: a choice made in monitor mode still reaches
    // the engine.
    pick(p.monitorPicker(), "Desk 8 · 8 out");
    EXPECT_EQ(live().monitorDeviceID(), desk);

    p.monitorModeToggle()->click();
    settle();
    EXPECT_FALSE(store().playback().modes().monitorMode());
    EXPECT_EQ(status(), "Broadcast path");
    EXPECT_TRUE(p.housePicker()->isEnabled());
    EXPECT_FALSE(p.monitorModeNote()->isVisible());

    // Switched elsewhere (the dock's chip): the pane follows and says nothing itself.
    store().shell().setStatusMessage("elsewhere");
    // Set in the store and not through the toggle. The message planted above must survive, which
    // shows that the pane announces a switch when its own toggle was clicked and stays quiet
    // otherwise.
    store().playback().modes().setMonitorMode(true);
    settle();
    EXPECT_TRUE(p.monitorModeToggle()->isChecked());
    EXPECT_FALSE(p.housePicker()->isEnabled());
    EXPECT_EQ(status(), "elsewhere");
}

TEST_F(DevicesPaneTest, SettlingDevicesDisableBothPickersWithTheirTooltip) {
    auto& p = show();
    rig.advance(0.5); // the last list is no longer fresh: a refresh asks the hardware again
    store().patch().refreshDevices();
    settle();
    // settle runs queued work but leaves the refresh pending. Without this state the checks below
    // would prove nothing, so it is asserted first.
    ASSERT_TRUE(live().devicesBusy());
    for (QComboBox* picker : {p.housePicker(), p.monitorPicker()}) {
        EXPECT_FALSE(picker->isEnabled());
        EXPECT_EQ(picker->toolTip(), "Audio devices are settling after a plug change");
    }
    // Waits the refresh out; the pickers must come back without another action by the operator.
    settleDevices();
    for (QComboBox* picker : {p.housePicker(), p.monitorPicker()}) {
        EXPECT_TRUE(picker->isEnabled());
        EXPECT_EQ(picker->toolTip(), "Playback device");
    }
}

/// A computer without sound devices.
struct NoDevicesPaneTest : PaneFixture {
    // Does not call the base SetUp, and starts the rig with an empty device list instead. The
    // clock is then moved on before a pane is built.
    void SetUp() override {
        rig.start({});
        rig.advance(0.5);
    }
};

TEST_F(NoDevicesPaneTest, ThePickersOfferNoOutputs) {
    auto& p = showPane(
        new AudioDevicesSettings(store().patch(), store().document(), store().playback(), store().shell(), store()));
    // The waiting helpers belong to the other fixture, so the clock is advanced by hand and the
    // pane fitted again before it is read.
    rig.advance(0.5);
    fit();
    for (QComboBox* picker : {p.housePicker(), p.monitorPicker()}) {
        // An empty list still gets one entry as a placeholder. The picker is disabled, so the
        // placeholder cannot be chosen.
        EXPECT_EQ(PatchPaneFixture::items(picker), QStringList{"No outputs"});
        EXPECT_FALSE(picker->isEnabled());
    }
    EXPECT_EQ(p.houseDetail()->text(), "No device selected");
    EXPECT_EQ(p.monitorDetail()->text(), "No device selected");
    EXPECT_EQ(p.engineRateLine()->text(), "Engine reports 48000 Hz") << "no device runs: the fallback figure";
    EXPECT_EQ(p.statusLine()->text(), "System default · 2 ch · 48000 Hz · buf 256");
    EXPECT_EQ(PatchPaneFixture::items(p.inputPicker()), QStringList{"None"});
    EXPECT_TRUE(p.checkCard()->isVisible());
    const QStringList warnings = labelTexts(p, QStringLiteral("healthWarning"));
    // front() on an empty list is undefined, so the test stops here if there are no warnings.
    // Further warnings may follow the first; they are not checked.
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_EQ(warnings.front(), "No output devices found");
    savePng("audio_devices_no_outputs");
}

TEST_F(DevicesPaneTest, TheInputIsOnlyStoredAndNoneStoresNoDevice) {
    auto& p = show();
    // Kept from before the picks and compared at the end, to show that choosing an input applies
    // nothing to the engine.
    const auto applied = store().patch().ioAppliedSnapshot();
    ASSERT_TRUE(applied);
    const std::string before = status();

    pick(p.inputPicker(), "Mic · 2 in");
    EXPECT_EQ(store().document().showOptions().io.primaryInputDeviceId, std::to_string(mic));
    EXPECT_TRUE(store().document().isDirty());
    EXPECT_EQ(p.inputPicker()->currentText(), "Mic · 2 in");

    // Cleaned between the picks, so the next dirty mark can come from choosing None alone.
    store().document().setIsDirty(false);
    pick(p.inputPicker(), "None");
    EXPECT_EQ(store().document().showOptions().io.primaryInputDeviceId, std::nullopt) << "absent, not \"\"";
    EXPECT_TRUE(store().document().isDirty());
    EXPECT_EQ(p.inputPicker()->currentText(), "None");

    // Nothing was applied: the engine's snapshot and the status line are the ones from before.
    EXPECT_EQ(store().patch().ioAppliedSnapshot(), applied);
    // Two separate marks: the document is dirty because the stored input changed, while the patch
    // draft has nothing waiting for Apply.
    EXPECT_FALSE(store().patch().ioPatchDirty());
    EXPECT_EQ(status(), before);
}

TEST_F(DevicesPaneTest, RateAndBufferApplyTheWholeDraftAtOnce) {
    auto& p = show();
    // The test needs live mode off, because the toggled cell has to stay behind as a draft for the
    // rate change to carry along.
    ASSERT_FALSE(store().patch().ioPatchLiveMode());
    store().patch().togglePatchCell(AudioBusId::aux1, 0); // a draft edit, waiting for Apply
    ASSERT_TRUE(store().patch().ioPatchDirty());

    pick(p.ratePicker(), "96 kHz");
    EXPECT_EQ(store().document().showOptions().io.sampleRate, 96000);
    EXPECT_FALSE(store().patch().ioPatchDirty()) << "the rate pushed the draft with it";
    // The applied snapshot now holds device channel 0 for aux1, the cell toggled before the rate
    // was picked.
    EXPECT_EQ(store().patch().ioAppliedSnapshot()->mapFor(AudioBusId::aux1).outputChannels,
              std::vector<std::int64_t>{0});
    // Read from the hardware and not from the store: the rate has reached the device itself.
    EXPECT_EQ(rig.hardware->deviceInfo(main)->nominalSampleRate, 96000);
    EXPECT_EQ(p.engineRateLine()->text(), "Engine reports 96000 Hz");
    EXPECT_EQ(p.ratePicker()->currentText(), "96 kHz");
    EXPECT_EQ(store().document().showOptions().io.bufferSamples, 256) << "the buffer is left as it was";

    // A second draft edit on another bus, so the buffer picker is tested for the same effect on
    // its own and not on the leftovers of the rate's apply.
    store().patch().togglePatchCell(AudioBusId::aux2, 1);
    pick(p.bufferPicker(), "1024 samples");
    EXPECT_EQ(store().document().showOptions().io.bufferSamples, 1024);
    EXPECT_EQ(store().document().showOptions().io.sampleRate, 96000);
    EXPECT_FALSE(store().patch().ioPatchDirty());
    EXPECT_EQ(rig.hardware->deviceInfo(main)->bufferFrameSize, 1024u);
    // The message shows both choices together: applying the buffer of 1024 has kept the rate of
    // 96000 from the step before.
    EXPECT_EQ(status(), "I/O applied · Main · 2 ch · 96000 Hz · buf 1024");
    EXPECT_EQ(p.statusLine()->text(), "Main · 2 ch · 96000 Hz · buf 1024");
    EXPECT_EQ(p.bufferPicker()->currentText(), "1024 samples");
}

TEST_F(DevicesPaneTest, TheCheckCardListsTheWarningsInOrderAndGoesWithThem) {
    auto& p = show();
    // Hiding the extra channels brings one warning once the 8-channel desk is the house device,
    // and the 32-sample buffer below brings the other.
    test::editShowOptions(store().document(), [](ShowOptions& o) { o.io.useAllDeviceChannels = false; });
    pick(p.housePicker(), "Desk 8 · 8 out");
    pick(p.bufferPicker(), "32 samples");
    EXPECT_TRUE(p.checkCard()->isVisible());
    EXPECT_EQ(warnings(), (QStringList{"Buffer 32 is low-latency — watch for dropouts under load",
                                       "Multi-channel interface — enable “Show all device channels” to route "
                                       "Aux/DSM"}));
    // The card must show the store's own warnings in the store's order. They are converted to Qt
    // strings so that the two lists can be compared directly.
    QStringList published;
    for (const auto& w : store().patch().ioHealthWarnings())
        published << QString::fromStdString(w);
    EXPECT_EQ(warnings(), published);
    savePng("audio_devices_check");

    // Every channel shown and the pairs spread over the desk: once applied, nothing is left to say.
    test::editShowOptions(store().document(), [](ShowOptions& o) { o.io.useAllDeviceChannels = true; });
    // The spread has to come before the buffer pick, because that pick applies the whole draft and
    // takes the new pairs with it. A spread made afterwards would still be waiting for Apply.
    store().patch().autoSpreadPatch();
    pick(p.bufferPicker(), "256 samples");
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(" | ").toStdString();
    EXPECT_FALSE(p.checkCard()->isVisible());
}

// A device that leaves while the operator has the list open: the entry is still there to choose, and the
// choice changes nothing (the stored device id and uid stay one device's) and says so.
TEST_F(DevicesPaneTest, ADeviceThatLeftWhileItsListWasOpenIsRefusedAndChangesNothing) {
    auto& p = show();
    struct Case {
        QComboBox* picker;
        const char* refusal;
    } cases[] = {{p.housePicker(), "Output device is unavailable"},
                 {p.monitorPicker(), "Monitor output device is unavailable"}};
    // Both pickers go through the same steps. The device is added anew in each round, since the
    // round before removed it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        const auto gone = rig.hardware->addDevice(outputDevice("gone", "Gone", 4));
        ASSERT_TRUE(gone);
        // Three outputs now: the default device, the desk and the new one. The microphone is an
        // input and does not count.
        listDevices(3);
        ASSERT_TRUE(items(c.picker).contains("Gone · 4 out")) << "the pickers follow a device that came";

        // The list must be open before the device is removed. A closed picker follows the device
        // list, and the entry would be gone before it could be chosen.
        c.picker->showPopup();
        ASSERT_EQ(rig.hardware->removeDevice(*gone), audiohw::Status::kOk);
        listDevices(2);
        ASSERT_TRUE(items(c.picker).contains("Gone · 4 out")) << "an open list is left as the operator sees it";
        qv::test::savePng(*c.picker->view()->window(), "audio_devices_open_list");
        // A copy and not a reference, so the comparison after the pick is against the options as
        // they were before it.
        const auto io = store().document().showOptions().io;
        const auto house = live().broadcastDeviceID(), monitor = live().monitorDeviceID();
        store().document().setIsDirty(false);

        // Chosen with pickOpen, since the refused entry does not stay as the picker's current
        // text.
        pickOpen(c.picker, "Gone · 4 out");
        EXPECT_EQ(status(), c.refusal);
        // Compares the whole I/O part, so a half-written choice, such as a new id beside the old
        // uid, would be caught.
        EXPECT_EQ(store().document().showOptions().io, io);
        EXPECT_FALSE(store().document().isDirty());
        EXPECT_EQ(live().broadcastDeviceID(), house);
        EXPECT_EQ(live().monitorDeviceID(), monitor);
        EXPECT_EQ(items(c.picker), (QStringList{"Desk 8 · 8 out", "Main · 2 out · system default"}))
            << "closed, the list follows the devices again";
        EXPECT_EQ(c.picker->currentText(), "Main · 2 out · system default");
    }
}

// Show options from another computer: a house and an input device that are not here, a rate and a buffer
// the pickers do not offer. The pickers show no choice, the Check card says why, and nothing is written
// until the operator edits.
TEST_F(DevicesPaneTest, OptionsNamingDevicesThatAreGoneAreShownAndLeftAsWritten) {
    // A copy of the current options with five I/O fields replaced; the rest stay valid, so
    // whatever the pane shows comes from these five.
    auto options = store().document().showOptions();
    options.io.primaryOutputDeviceId = "77";
    options.io.primaryOutputDeviceUID = "venue-desk";
    options.io.primaryInputDeviceId = "55";
    options.io.sampleRate = 22050;
    options.io.bufferSamples = 100;
    // Stored before the pane is built, so its very first redraw already meets the unknown devices
    // and figures.
    test::seedShowOptions(store().document(), options);
    auto& p = show();
    // The refresh sends the pane through another device pass over the same options, a second
    // occasion on which a redraw could write back.
    press(p.refreshButton());
    EXPECT_EQ(status(), "Devices refreshed");
    settleDevices();

    // An index of -1 means no entry is chosen. Showing the first entry instead would suggest a
    // stored value that the show does not have.
    EXPECT_EQ(p.inputPicker()->currentIndex(), -1);
    EXPECT_EQ(p.ratePicker()->currentIndex(), -1);
    EXPECT_EQ(p.bufferPicker()->currentIndex(), -1);
    EXPECT_EQ(p.housePicker()->currentText(), "Main · 2 out · system default") << "the device the engine plays on";
    ASSERT_TRUE(p.checkCard()->isVisible());
    // Compares the first two warnings; others may follow. The second one sets the running 48000 Hz
    // against the stored 22050 Hz.
    EXPECT_EQ(warnings().mid(0, 2), (QStringList{"Saved playback engine missing — pick a device",
                                                 "Engine is 48000 Hz — show wants 22050 Hz (Apply retries set)"}));
    EXPECT_EQ(store().document().showOptions(), options) << "looking is not editing";
    EXPECT_FALSE(store().document().isDirty());
    savePng("audio_devices_bad_input");

    // The first real edit. It applies the draft, yet just the buffer may change: the stored names
    // of the absent devices must come through, so the show still fits the computer it came from.
    pick(p.bufferPicker(), "512 samples");
    const auto& io = store().document().showOptions().io;
    EXPECT_EQ(io.bufferSamples, 512);
    EXPECT_EQ(io.primaryInputDeviceId, "55") << "an input that is gone keeps its stored id";
    EXPECT_EQ(io.primaryOutputDeviceUID, "venue-desk") << "the patch keeps naming its device";
    EXPECT_EQ(p.inputPicker()->currentIndex(), -1);
    EXPECT_EQ(p.bufferPicker()->currentText(), "512 samples");
}

// Runs the pane inside the real hub, built by the same factories, because the way to the patch
// pane goes through the shell's selected pane and the hub that follows it.
TEST_F(DevicesPaneTest, OpenPatchMovesTheHubToThePatchPaneAndStopAllSilencesEverything) {
    auto panes = settingsPaneFactories();
    // Returns null for a pane that has no entry or an empty factory, so calling an empty function
    // is avoided.
    SettingsHub hub(store().shell(), [&](SettingsPane which, QWidget* into) -> QWidget* {
        const auto it = panes.find(which);
        return it != panes.end() && it->second ? it->second(store(), into) : nullptr;
    });
    // Qt then lays the window out and treats it as visible without putting it on the screen.
    hub.setAttribute(Qt::WA_DontShowOnScreen);
    hub.show();
    hub.selectPane(SettingsPane::audioDevices);
    settle();
    // The cast gives null for a widget of another class, which is how this test tells whether the
    // hub shows the Devices pane, here and at the end.
    auto* devicesPane = qobject_cast<AudioDevicesSettings*>(hub.detailView());
    ASSERT_NE(devicesPane, nullptr) << "the hub's Devices pane is this page";
    hub.resize(hub.sizeHint());
    settle();
    qv::test::savePng(hub, "audio_devices_in_hub");

    store().patch().sendBusTestTone(AudioBusId::broadcast);
    rig.advance(0.1);
    // Something must be sounding first, or the count of 0 after the press would prove nothing.
    ASSERT_GT(live().voiceCount(), 0u);
    press(devicesPane->stopAllButton());
    EXPECT_EQ(live().voiceCount(), 0u);

    // The last use of devicesPane. The hub shows a different pane afterwards, so the pointer is
    // not to be relied on from here.
    press(devicesPane->openPatchButton());
    // The shell holds the selection and the hub follows it, so both are checked.
    EXPECT_EQ(store().shell().settingsPane(), SettingsPane::audioPatch);
    EXPECT_EQ(hub.pane(), SettingsPane::audioPatch);
    EXPECT_EQ(qobject_cast<AudioDevicesSettings*>(hub.detailView()), nullptr);
}

// Makes pictures and checks nothing itself. The desk with its extra channels hidden brings up a
// warning, and monitor mode brings up its note, so parts that are hidden by default can be seen
// too.
TEST_F(DevicesPaneTest, Pictures) {
    test::editShowOptions(store().document(), [](ShowOptions& o) { o.io.useAllDeviceChannels = false; });
    store().patch().selectBroadcastOutputDevice(desk);
    store().playback().modes().setMonitorMode(true);
    // The narrower width shows how the cards and their long texts fit when there is less room than
    // the 700 used by the tests above.
    for (const auto& [width, name] : {std::pair{700, "audio_devices"}, std::pair{560, "audio_devices_narrow"}}) {
        // The pane is built through a callback that receives its parent, so each width gets a
        // fresh pane and not a resized one.
        renderPane(
            [this](QWidget* parent) {
                return new AudioDevicesSettings(store().patch(), store().document(), store().playback(),
                                                store().shell(), store(), parent);
            },
            name, width);
    }
}

} // namespace
} // namespace qv::test
