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

#include "audio_setup/settings/AudioDevicesRules.h"
#include "audio_setup/settings/AudioDevicesSettings.h"
#include "engine/AudioEngine.h"
#include "settings/PaneTestSupport.h"
#include "settings/SettingsHub.h"
#include "settings/SettingsParts.h"
#include "shell/ShellTestSupport.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store_editing/EditingRig.h"

namespace qv::test {
namespace {

audiohw::DummyDeviceConfig outputDevice(std::string uid, std::string name, int outs) {
    audiohw::DummyDeviceConfig c = dummyTestDevice(outs);
    c.uid = std::move(uid);
    c.name = std::move(name);
    return c;
}

audiohw::DummyDeviceConfig inputDevice(std::string uid, std::string name, int ins) {
    audiohw::DummyDeviceConfig c = outputDevice(std::move(uid), std::move(name), 0);
    c.inputChannels = ins;
    return c;
}

std::vector<audiohw::DummyDeviceConfig> standardDevices() {
    return {outputDevice("main", "Main", 2), outputDevice("desk", "Desk 8", 8), inputDevice("mic", "Mic", 2)};
}

QStringList entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

AudioDeviceInfo info(std::string id, std::string name, std::int64_t outs, bool isDefault = false) {
    AudioDeviceInfo d;
    d.id = std::move(id);
    d.uid = "uid-" + d.id;
    d.name = std::move(name);
    d.outputChannelCount = outs;
    d.isDefault = isDefault;
    return d;
}

struct DevicesPaneTest : ::testing::Test {
    GuiAppFirst gui;
    EditingRig rig;
    std::unique_ptr<AudioDevicesSettings> pane;
    audiohw::DeviceId main = 0, desk = 0, mic = 0;

    DevicesPaneTest() { QVMotion::setAnimationsEnabled(true); } // as operators run the program
    ~DevicesPaneTest() override {
        pane.reset();
        QVMotion::setAnimationsEnabled(false);
    }

    AppStore& store() { return *rig.store; }
    const LiveSound& live() { return store().live(); }

    void start(std::vector<audiohw::DummyDeviceConfig> devices = standardDevices()) {
        rig.start(std::move(devices));
        if (!rig.hardware->devices().empty()) rig.settleDeviceList();
        rig.advance(0.2); // the deferred start-up work
        for (auto id : rig.hardware->devices()) {
            const auto d = rig.hardware->deviceInfo(id);
            if (d->uid == "main") main = id;
            if (d->uid == "desk") desk = id;
            if (d->uid == "mic") mic = id;
        }
        store().document().setIsDirty(false);
        settle();
    }
    AudioDevicesSettings& show(int width = 700) {
        pane = std::make_unique<AudioDevicesSettings>(store().patch(), store().document(), store().playback(),
                                                      store().shell(), store());
        pane->setAttribute(Qt::WA_DontShowOnScreen);
        pane->resize(width, 900);
        pane->show();
        settleDevices();
        return *pane;
    }
    /// Runs queued work (the pane's coalesced redraw among it) and the clock until the engine's device
    /// list has settled.
    void settleDevices() {
        for (int i = 0; i < 40; ++i) {
            rig.advance(0.25);
            store().engine().settleDeviceWork();
            settle();
            if (!live().devicesBusy()) break;
        }
        settle();
    }
    void settle() {
        rig.settle();
        QApplication::processEvents();
    }
    /// Opens the picker's list and presses Return on the entry `text`, as the operator chooses it.
    void choose(QComboBox* box, const QString& text) {
        ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString();
        if (!box->view()->isVisible()) box->showPopup();
        pickOpen(box, text);
    }
    /// Presses Return on `text` in the picker's open list.
    void pickOpen(QComboBox* box, const QString& text) {
        const int row = box->findText(text);
        ASSERT_GE(row, 0) << text.toStdString() << " not in " << entries(box).join(", ").toStdString();
        ASSERT_TRUE(box->view()->isVisible());
        box->view()->setCurrentIndex(box->model()->index(row, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
        settle();
    }
    void click(QPushButton* button) {
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
    }
    /// The pane at the height its content needs, into images/<name>.png.
    void picture(const QString& name) {
        pane->resize(pane->width(), pane->heightForWidth(pane->width()) > 0 ? pane->heightForWidth(pane->width())
                                                                            : pane->sizeHint().height());
        settle();
        savePng(*pane, name);
    }
    QStringList warnings() const { return labelTexts(*pane, QStringLiteral("healthWarning")); }
    std::string status() { return store().shell().statusMessage(); }
    /// Lets the engine list the devices after one came or went (the store asks a second after the note).
    void listOutputs(std::size_t expected) {
        for (int i = 0; i < 40; ++i) {
            rig.advance(0.25);
            store().engine().settleDeviceWork();
            settle();
            if (!live().devicesBusy() && live().detailedOutputDevices().size() == expected) return;
        }
        ADD_FAILURE() << "the device list never settled on " << expected << " outputs";
    }
};

TEST(DevicesRules, RateLabels) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {44100, "44.1 kHz"}, {48000, "48 kHz"}, {96000, "96 kHz"}, {88200, "88200 Hz"}, {22050, "22050 Hz"}};
    for (const auto& [hz, label] : cases)
        EXPECT_EQ(devices::rateLabel(hz), label) << hz;
}

TEST(DevicesRules, OutputTitlesAndDetailLines) {
    const std::vector<AudioDeviceInfo> listed = {info("3", "Desk 8", 8), info("5", "Main", 2, true),
                                                 info("usb-7", "Odd", 4)};
    const std::pair<LiveSound::Device, const char*> titles[] = {
        {{3, "Desk 8"}, "Desk 8 · 8 out"},
        {{5, "Main"}, "Main · 2 out · system default"},
        {{9, "Only in the picker list"}, "Only in the picker list"}, // not in the detailed list: its bare name
        {{7, "Odd"}, "Odd"},                                         // an id that is not a number matches nothing
    };
    for (const auto& [device, title] : titles)
        EXPECT_EQ(devices::outputTitle(device, listed), title) << device.id;

    const std::pair<std::optional<std::uint32_t>, const char*> details[] = {{3, "8 output channels"},
                                                                            {5, "2 output channels"},
                                                                            {std::nullopt, "No device selected"},
                                                                            {0, "No device selected"},
                                                                            {9, "No device selected"}};
    for (const auto& [id, line] : details)
        EXPECT_EQ(devices::deviceDetail(id, listed), line) << id.value_or(-1);
}

TEST_F(DevicesPaneTest, ShowsTheDevicesTheEngineAndTheStoredChoices) {
    start();
    auto& p = show();
    EXPECT_EQ(cardTitles(p),
              (QStringList{"House output", "Monitor output", "Sample rate and buffer", "Input", "Check"}));
    EXPECT_TRUE(p.findChild<QWidget*>(QStringLiteral("projectNote"))->isVisible());
    EXPECT_FALSE(p.checkCard()->isVisible()) << warnings().join(" | ").toStdString();

    const QStringList outputs{"Desk 8 · 8 out", "Main · 2 out · system default"};
    for (QComboBox* picker : {p.housePicker(), p.monitorPicker()}) {
        EXPECT_EQ(entries(picker), outputs);
        EXPECT_EQ(picker->currentText(), "Main · 2 out · system default");
        EXPECT_TRUE(picker->isEnabled());
        EXPECT_EQ(picker->toolTip(), "Playback device");
    }
    EXPECT_EQ(p.houseDetail()->text(), "2 output channels");
    EXPECT_EQ(p.monitorDetail()->text(), "2 output channels");
    EXPECT_FALSE(p.monitorModeNote()->isVisible());
    EXPECT_FALSE(p.monitorModeToggle()->isChecked());
    EXPECT_EQ(p.monitorModeToggle()->text(), "Monitor mode — new cues play here");

    EXPECT_EQ(entries(p.ratePicker()), (QStringList{"44.1 kHz", "48 kHz", "88200 Hz", "96 kHz"}));
    EXPECT_EQ(entries(p.bufferPicker()), (QStringList{"32 samples", "64 samples", "128 samples", "256 samples",
                                                      "512 samples", "1024 samples", "2048 samples"}));
    EXPECT_EQ(p.ratePicker()->currentText(), "48 kHz");
    EXPECT_EQ(p.bufferPicker()->currentText(), "256 samples");
    EXPECT_EQ(p.engineRateLine()->text(), "Engine reports 48000 Hz");
    EXPECT_EQ(p.statusLine()->text(), "Main · 2 ch · 48000 Hz · buf 256");

    EXPECT_EQ(entries(p.inputPicker()), (QStringList{"None", "Mic · 2 in"}));
    EXPECT_EQ(p.inputPicker()->currentText(), "None");
    EXPECT_EQ(p.refreshButton()->text(), "Refresh devices");
    EXPECT_EQ(p.openPatchButton()->text(), "Open patch");
    EXPECT_EQ(p.stopAllButton()->text(), "Stop all audio");
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty());
}

TEST_F(DevicesPaneTest, ChoosingTheEightChannelDeviceAppliesItForHouseAndMonitor) {
    start();
    auto& p = show();
    choose(p.housePicker(), "Desk 8 · 8 out");
    EXPECT_EQ(live().broadcastDeviceID(), desk);
    const auto& io = store().document().showOptions().io;
    EXPECT_EQ(io.primaryOutputDeviceId, std::to_string(desk));
    EXPECT_EQ(io.primaryOutputDeviceUID, "desk");
    EXPECT_EQ(status(), "I/O applied · Desk 8 · 8 ch · 48000 Hz · buf 256");
    EXPECT_TRUE(store().document().isDirty());
    EXPECT_EQ(p.housePicker()->currentText(), "Desk 8 · 8 out");
    EXPECT_EQ(p.houseDetail()->text(), "8 output channels");
    EXPECT_EQ(p.monitorPicker()->currentText(), "Main · 2 out · system default") << "the monitor stays where it was";
    EXPECT_EQ(p.statusLine()->text(), "Desk 8 · 8 ch · 48000 Hz · buf 256");

    choose(p.monitorPicker(), "Desk 8 · 8 out");
    EXPECT_EQ(live().monitorDeviceID(), desk);
    const auto monitorMap = store().document().showOptions().io.mapFor(AudioBusId::monitor);
    EXPECT_EQ(monitorMap.deviceUID, "desk");
    EXPECT_EQ(monitorMap.outputChannels, (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(p.monitorDetail()->text(), "8 output channels");

    choose(p.housePicker(), "Main · 2 out · system default");
    EXPECT_EQ(live().broadcastDeviceID(), main);
    EXPECT_EQ(store().document().showOptions().io.primaryOutputDeviceUID, "main");
    EXPECT_EQ(live().monitorDeviceID(), desk) << "the house choice leaves the monitor alone";
}

TEST_F(DevicesPaneTest, MonitorModeDisablesOnlyTheHousePickerAndSaysWhich) {
    start();
    auto& p = show();
    p.monitorModeToggle()->click();
    settle();
    EXPECT_TRUE(store().playback().monitorMode());
    EXPECT_EQ(status(), "Monitor Mode ON — preview path");
    EXPECT_FALSE(live().devicesBusy());
    EXPECT_FALSE(p.housePicker()->isEnabled()) << "disabled while the devices are idle";
    EXPECT_TRUE(p.monitorPicker()->isEnabled());
    EXPECT_TRUE(p.monitorModeNote()->isVisible());
    EXPECT_EQ(p.monitorModeNote()->text(), "Monitor mode is on, so new cues go to the monitor device. The house "
                                           "device stays selected for when you turn that off.");
    EXPECT_EQ(p.housePicker()->currentText(), "Main · 2 out · system default") << "the house device stays shown";
    choose(p.monitorPicker(), "Desk 8 · 8 out");
    EXPECT_EQ(live().monitorDeviceID(), desk);

    p.monitorModeToggle()->click();
    settle();
    EXPECT_FALSE(store().playback().monitorMode());
    EXPECT_EQ(status(), "Broadcast path");
    EXPECT_TRUE(p.housePicker()->isEnabled());
    EXPECT_FALSE(p.monitorModeNote()->isVisible());

    // Switched elsewhere (the dock's chip): the pane follows and says nothing itself.
    store().shell().setStatusMessage("elsewhere");
    store().playback().setMonitorMode(true);
    settle();
    EXPECT_TRUE(p.monitorModeToggle()->isChecked());
    EXPECT_FALSE(p.housePicker()->isEnabled());
    EXPECT_EQ(status(), "elsewhere");
}

TEST_F(DevicesPaneTest, SettlingDevicesDisableBothPickersWithTheirTooltip) {
    start();
    auto& p = show();
    rig.advance(0.5); // the last list is no longer fresh: a refresh asks the hardware again
    store().patch().refreshDevices();
    settle();
    ASSERT_TRUE(live().devicesBusy());
    for (QComboBox* picker : {p.housePicker(), p.monitorPicker()}) {
        EXPECT_FALSE(picker->isEnabled());
        EXPECT_EQ(picker->toolTip(), "Audio devices are settling after a plug change");
    }
    settleDevices();
    for (QComboBox* picker : {p.housePicker(), p.monitorPicker()}) {
        EXPECT_TRUE(picker->isEnabled());
        EXPECT_EQ(picker->toolTip(), "Playback device");
    }
}

TEST_F(DevicesPaneTest, WithoutOutputDevicesThePickersOfferNoOutputs) {
    start({});
    auto& p = show();
    for (QComboBox* picker : {p.housePicker(), p.monitorPicker()}) {
        EXPECT_EQ(entries(picker), QStringList{"No outputs"});
        EXPECT_FALSE(picker->isEnabled());
    }
    EXPECT_EQ(p.houseDetail()->text(), "No device selected");
    EXPECT_EQ(p.monitorDetail()->text(), "No device selected");
    EXPECT_EQ(p.engineRateLine()->text(), "Engine reports 48000 Hz") << "no device runs: the fallback figure";
    EXPECT_EQ(p.statusLine()->text(), "System default · 2 ch · 48000 Hz · buf 256");
    EXPECT_EQ(entries(p.inputPicker()), QStringList{"None"});
    EXPECT_TRUE(p.checkCard()->isVisible());
    ASSERT_FALSE(warnings().isEmpty());
    EXPECT_EQ(warnings().front(), "No output devices found");
    picture("audio_devices_no_outputs");
}

TEST_F(DevicesPaneTest, TheInputIsOnlyStoredAndNoneStoresNoDevice) {
    start();
    auto& p = show();
    const auto applied = store().patch().ioAppliedSnapshot();
    ASSERT_TRUE(applied);
    const std::string before = status();

    choose(p.inputPicker(), "Mic · 2 in");
    EXPECT_EQ(store().document().showOptions().io.primaryInputDeviceId, std::to_string(mic));
    EXPECT_TRUE(store().document().isDirty());
    EXPECT_EQ(p.inputPicker()->currentText(), "Mic · 2 in");

    store().document().setIsDirty(false);
    choose(p.inputPicker(), "None");
    EXPECT_EQ(store().document().showOptions().io.primaryInputDeviceId, std::nullopt) << "absent, not \"\"";
    EXPECT_TRUE(store().document().isDirty());
    EXPECT_EQ(p.inputPicker()->currentText(), "None");

    // Nothing was applied: the engine's snapshot and the status line are the ones from before.
    EXPECT_EQ(store().patch().ioAppliedSnapshot(), applied);
    EXPECT_FALSE(store().patch().ioPatchDirty());
    EXPECT_EQ(status(), before);
}

TEST_F(DevicesPaneTest, RateAndBufferApplyTheWholeDraftAtOnce) {
    start();
    auto& p = show();
    ASSERT_FALSE(store().patch().ioPatchLiveMode());
    store().patch().togglePatchCell(AudioBusId::aux1, 0); // a draft edit, waiting for Apply
    ASSERT_TRUE(store().patch().ioPatchDirty());

    choose(p.ratePicker(), "96 kHz");
    EXPECT_EQ(store().document().showOptions().io.sampleRate, 96000);
    EXPECT_FALSE(store().patch().ioPatchDirty()) << "the rate pushed the draft with it";
    EXPECT_EQ(store().patch().ioAppliedSnapshot()->mapFor(AudioBusId::aux1).outputChannels,
              std::vector<std::int64_t>{0});
    EXPECT_EQ(rig.hardware->deviceInfo(main)->nominalSampleRate, 96000);
    EXPECT_EQ(p.engineRateLine()->text(), "Engine reports 96000 Hz");
    EXPECT_EQ(p.ratePicker()->currentText(), "96 kHz");
    EXPECT_EQ(store().document().showOptions().io.bufferSamples, 256) << "the buffer is left as it was";

    store().patch().togglePatchCell(AudioBusId::aux2, 1);
    choose(p.bufferPicker(), "1024 samples");
    EXPECT_EQ(store().document().showOptions().io.bufferSamples, 1024);
    EXPECT_EQ(store().document().showOptions().io.sampleRate, 96000);
    EXPECT_FALSE(store().patch().ioPatchDirty());
    EXPECT_EQ(rig.hardware->deviceInfo(main)->bufferFrameSize, 1024u);
    EXPECT_EQ(status(), "I/O applied · Main · 2 ch · 96000 Hz · buf 1024");
    EXPECT_EQ(p.statusLine()->text(), "Main · 2 ch · 96000 Hz · buf 1024");
    EXPECT_EQ(p.bufferPicker()->currentText(), "1024 samples");
}

TEST_F(DevicesPaneTest, TheCheckCardListsTheWarningsInOrderAndGoesWithThem) {
    start();
    auto& p = show();
    store().document().editShowOptions([](ShowOptions& o) { o.io.useAllDeviceChannels = false; });
    choose(p.housePicker(), "Desk 8 · 8 out");
    choose(p.bufferPicker(), "32 samples");
    EXPECT_TRUE(p.checkCard()->isVisible());
    EXPECT_EQ(warnings(), (QStringList{"Buffer 32 is low-latency — watch for dropouts under load",
                                       "Multi-channel interface — enable “Show all device channels” to route "
                                       "Aux/DSM"}));
    QStringList published;
    for (const auto& w : store().patch().ioHealthWarnings())
        published << QString::fromStdString(w);
    EXPECT_EQ(warnings(), published);
    picture("audio_devices_check");

    // Every channel shown and the pairs spread over the desk: once applied, nothing is left to say.
    store().document().editShowOptions([](ShowOptions& o) { o.io.useAllDeviceChannels = true; });
    store().patch().autoSpreadPatch();
    choose(p.bufferPicker(), "256 samples");
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(" | ").toStdString();
    EXPECT_FALSE(p.checkCard()->isVisible());
}

// A device that leaves while the operator has the list open: the entry is still there to choose, and the
// choice changes nothing (the stored device id and uid stay one device's) and says so.
TEST_F(DevicesPaneTest, ADeviceThatLeftWhileItsListWasOpenIsRefusedAndChangesNothing) {
    start();
    auto& p = show();
    struct Case {
        QComboBox* picker;
        const char* refusal;
    } cases[] = {{p.housePicker(), "Output device is unavailable"},
                 {p.monitorPicker(), "Monitor output device is unavailable"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        const auto gone = rig.hardware->addDevice(outputDevice("gone", "Gone", 4));
        ASSERT_TRUE(gone);
        listOutputs(3);
        ASSERT_TRUE(entries(c.picker).contains("Gone · 4 out")) << "the pickers follow a device that came";

        c.picker->showPopup();
        ASSERT_EQ(rig.hardware->removeDevice(*gone), audiohw::Status::kOk);
        listOutputs(2);
        ASSERT_TRUE(entries(c.picker).contains("Gone · 4 out")) << "an open list is left as the operator sees it";
        savePng(*c.picker->view()->window(), "audio_devices_open_list");
        const auto io = store().document().showOptions().io;
        const auto house = live().broadcastDeviceID(), monitor = live().monitorDeviceID();
        store().document().setIsDirty(false);

        pickOpen(c.picker, "Gone · 4 out");
        EXPECT_EQ(status(), c.refusal);
        EXPECT_EQ(store().document().showOptions().io, io);
        EXPECT_FALSE(store().document().isDirty());
        EXPECT_EQ(live().broadcastDeviceID(), house);
        EXPECT_EQ(live().monitorDeviceID(), monitor);
        EXPECT_EQ(entries(c.picker), (QStringList{"Desk 8 · 8 out", "Main · 2 out · system default"}))
            << "closed, the list follows the devices again";
        EXPECT_EQ(c.picker->currentText(), "Main · 2 out · system default");
    }
}

// Show options from another computer: a house and an input device that are not here, a rate and a buffer
// the pickers do not offer. The pickers show no choice, the Check card says why, and nothing is written
// until the operator edits.
TEST_F(DevicesPaneTest, OptionsNamingDevicesThatAreGoneAreShownAndLeftAsWritten) {
    start();
    auto options = store().document().showOptions();
    options.io.primaryOutputDeviceId = "77";
    options.io.primaryOutputDeviceUID = "venue-desk";
    options.io.primaryInputDeviceId = "55";
    options.io.sampleRate = 22050;
    options.io.bufferSamples = 100;
    store().document().setShowOptions(options);
    auto& p = show();
    click(p.refreshButton());
    EXPECT_EQ(status(), "Devices refreshed");
    settleDevices();

    EXPECT_EQ(p.inputPicker()->currentIndex(), -1);
    EXPECT_EQ(p.ratePicker()->currentIndex(), -1);
    EXPECT_EQ(p.bufferPicker()->currentIndex(), -1);
    EXPECT_EQ(p.housePicker()->currentText(), "Main · 2 out · system default") << "the device the engine plays on";
    ASSERT_TRUE(p.checkCard()->isVisible());
    EXPECT_EQ(warnings().mid(0, 2), (QStringList{"Saved playback engine missing — pick a device",
                                                 "Engine is 48000 Hz — show wants 22050 Hz (Apply retries set)"}));
    EXPECT_EQ(store().document().showOptions(), options) << "looking is not editing";
    EXPECT_FALSE(store().document().isDirty());
    picture("audio_devices_bad_input");

    choose(p.bufferPicker(), "512 samples");
    const auto& io = store().document().showOptions().io;
    EXPECT_EQ(io.bufferSamples, 512);
    EXPECT_EQ(io.primaryInputDeviceId, "55") << "an input that is gone keeps its stored id";
    EXPECT_EQ(io.primaryOutputDeviceUID, "venue-desk") << "the patch keeps naming its device";
    EXPECT_EQ(p.inputPicker()->currentIndex(), -1);
    EXPECT_EQ(p.bufferPicker()->currentText(), "512 samples");
}

TEST_F(DevicesPaneTest, OpenPatchMovesTheHubToThePatchPaneAndStopAllSilencesEverything) {
    start();
    auto panes = settingsPaneFactories();
    SettingsHub hub(store().shell(), [&](SettingsPane which, QWidget* into) -> QWidget* {
        const auto it = panes.find(which);
        return it != panes.end() && it->second ? it->second(store(), into) : nullptr;
    });
    hub.setAttribute(Qt::WA_DontShowOnScreen);
    hub.show();
    hub.selectPane(SettingsPane::audioDevices);
    settle();
    auto* devicesPane = qobject_cast<AudioDevicesSettings*>(hub.detailView());
    ASSERT_NE(devicesPane, nullptr) << "the hub's Devices pane is this page";
    hub.resize(hub.sizeHint());
    settle();
    savePng(hub, "audio_devices_in_hub");

    store().patch().sendBusTestTone(AudioBusId::broadcast);
    rig.advance(0.1);
    ASSERT_GT(live().voiceCount(), 0u);
    click(devicesPane->stopAllButton());
    EXPECT_EQ(live().voiceCount(), 0u);

    click(devicesPane->openPatchButton());
    EXPECT_EQ(store().shell().settingsPane(), SettingsPane::audioPatch);
    EXPECT_EQ(hub.pane(), SettingsPane::audioPatch);
    EXPECT_EQ(qobject_cast<AudioDevicesSettings*>(hub.detailView()), nullptr);
}

TEST_F(DevicesPaneTest, Pictures) {
    start();
    store().document().editShowOptions([](ShowOptions& o) { o.io.useAllDeviceChannels = false; });
    store().patch().selectBroadcastOutputDevice(desk);
    store().playback().setMonitorMode(true);
    for (const auto& [width, name] : {std::pair{700, "audio_devices"}, std::pair{560, "audio_devices_narrow"}}) {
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
