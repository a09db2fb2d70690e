// The transport dock: Stop and Pause act on the sound, the chips switch the store's modes, the menus
// bring back hidden buttons and set quantize, the pickers route through the store.
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "board/BoardTestSupport.h"
#include "engine/AudioEngine.h"
#include "shell/dock/TransportDock.h"
#include "shell/theme/QVButton.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {
namespace {

using Chip = TransportDock::Chip;

struct DockTest : test::BoardFixture {};

/// The dock over the fixture's store, given the groups it uses.
struct Dock : TransportDock {
    // Hands the dock the store's groups one by one and the store itself last. Each test makes its
    // dock as a local, so the dock is gone before the fixture's store is.
    explicit Dock(AppStore& s)
        : TransportDock(s.playback(), s.stacks(), s.view(), s.shell(), s.document(), s.patch(), s) {}
};

// Each step is checked twice: in the engine's or the store's state, and in the peak of the
// rendered sound. That catches a button that changes a flag but leaves the output alone, or the
// reverse.
TEST_F(DockTest, StopSilencesTheOutputAndPauseHoldsAndResumesIt) {
    Dock dock(store());
    dock.resize(1440, 56);
    dock.show();
    const auto pads = padsWithAudio();
    ASSERT_GE(pads.size(), 2u);
    fireUntilSounding(pads[0]);
    // Without this the checks for silence below would also pass for a pad that never sounded.
    ASSERT_GT(renderedPeak(0.1), 0.01f) << "the pad sounds before Stop";

    click(dock.pauseButton());
    EXPECT_TRUE(store().engine().isPaused());
    EXPECT_EQ(dock.pauseButton()->text(), "Resume");
    EXPECT_EQ(dock.pauseButton()->symbol(), "play.fill");
    // On full scale 1.0 the silent limit of 1e-4 is -80 dB and the sounding limit of 0.01 is -40
    // dB. The gap between them keeps a faint residue from counting as sound.
    EXPECT_LT(renderedPeak(0.1), 1e-4f) << "paused voices are silent";
    click(dock.pauseButton());
    EXPECT_FALSE(store().engine().isPaused());
    EXPECT_EQ(dock.pauseButton()->text(), "Pause");
    EXPECT_GT(renderedPeak(0.1), 0.01f) << "resumed";

    // The stack is set running by hand so that Stop has something to clear; otherwise the check of
    // stackRunning could pass without Stop doing anything.
    store().stacks().setStackRunning(true);
    click(dock.stopButton());
    // The voices must be gone once the click is done, before the next peak is rendered: Stop here
    // is a cut, not a fade that needs more audio to finish.
    EXPECT_TRUE(store().engine().voices().empty());
    EXPECT_FALSE(store().stacks().stackRunning());
    EXPECT_EQ(store().shell().statusMessage(), "Stop All");
    EXPECT_EQ(dock.statusLabel()->text(), "Stop All");
    EXPECT_LT(renderedPeak(0.1), 1e-4f);
    test::savePng(dock, "dock");
}

TEST_F(DockTest, WhileGlobalLearnIsOnStopAndPauseArmLearnInsteadOfActing) {
    Dock dock(store());
    dock.show();
    // A voice has to be sounding before learn goes on, since its survival is what tells "Stop was
    // armed for learning" from "Stop acted".
    fireUntilSounding(padsWithAudio()[0]);
    click(dock.chip(Chip::midiLearn));
    EXPECT_TRUE(dock.chip(Chip::midiLearn)->isChecked());
    ASSERT_TRUE(store().playback().midiLearn().midiLearnBanner());

    click(dock.stopButton());
    EXPECT_EQ(store().shell().statusMessage(), "MIDI Learn · Hard stop all — press controller");
    EXPECT_FALSE(store().engine().voices().empty()) << "learning stops nothing";
    click(dock.pauseButton());
    EXPECT_FALSE(store().engine().isPaused());
    EXPECT_EQ(store().shell().statusMessage(), "MIDI Learn · Pause / Resume — press controller");
    const bool multi = store().playback().modes().multiPlay();
    click(dock.chip(Chip::multi));
    EXPECT_EQ(store().playback().modes().multiPlay(), multi);
    // A checkable Qt button flips itself when clicked, so when the store does not change, the dock
    // has to put the chip back to the store's value.
    EXPECT_EQ(dock.chip(Chip::multi)->isChecked(), multi) << "the chip shows the store, not the click";
    // Quantize still acts.
    const bool q = store().playback().modes().quantizeStack();
    click(dock.chip(Chip::quantize));
    EXPECT_NE(store().playback().modes().quantizeStack(), q);

    click(dock.chip(Chip::midiLearn));
    EXPECT_FALSE(store().playback().midiLearn().midiLearnBanner());
    EXPECT_EQ(store().shell().statusMessage(), "MIDI Learn OFF");
    EXPECT_FALSE(dock.chip(Chip::midiLearn)->isChecked());
}

TEST_F(DockTest, ChipsSwitchTheirModesAndLightWithTheStore) {
    Dock dock(store());
    dock.show();
    // One chip with the mode it switches. The state is a function because it is read afresh before
    // and after every click; a stored bool would go stale.
    struct Case {
        Chip chip;
        std::function<bool()> state;
        const char* statusOn;
        // A null text means the message is not compared. Quantize has null for "on" because that
        // message carries the current tempo and grid; the quantize menu test checks it in full.
        const char* statusOff;
    };
    const std::vector<Case> cases{
        {Chip::multi, [&] { return store().playback().modes().multiPlay(); }, "Multi-Play ON · layer cues",
         "Cue mode · single voice"},
        {Chip::instant, [&] { return store().playback().modes().instantPlay(); },
         "Instant ON · click fires · arrows select · Space stacks/pauses",
         "Instant OFF · arrows/click select · Space stacks/pauses"},
        {Chip::monitor, [&] { return store().playback().modes().monitorMode(); }, "Monitor Mode ON — preview path",
         "Broadcast path"},
        {Chip::quantize, [&] { return store().playback().modes().quantizeStack(); }, nullptr,
         "Quantize OFF · fire stacked cues immediately"},
    };
    for (const auto& c : cases) {
        // Two clicks take each mode through both its values whatever it started as, and leave it
        // as it was for the next case. If multi-play starts on, round 0 checks the "off" text and
        // round 1 the "on" text.
        for (int round = 0; round < 2; ++round) {
            const bool before = c.state();
            click(dock.chip(c.chip));
            EXPECT_NE(c.state(), before) << dock.chip(c.chip)->text().toStdString();
            EXPECT_EQ(dock.chip(c.chip)->isChecked(), c.state());
            const char* expected = c.state() ? c.statusOn : c.statusOff;
            if (expected) {
                EXPECT_EQ(store().shell().statusMessage(), expected);
            }
        }
    }
    // A change from elsewhere lights the chip too.
    store().playback().modes().setInstantPlay(!store().playback().modes().instantPlay());
    EXPECT_EQ(dock.chip(Chip::instant)->isChecked(), store().playback().modes().instantPlay());
    EXPECT_EQ(dock.chip(Chip::instant)->toolTip().startsWith("ON:"), store().playback().modes().instantPlay());

    click(dock.chip(Chip::midiMap));
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showMidiMap));
    click(dock.chip(Chip::midiMap));
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showMidiMap)) << "a click never closes the map";
    // Unlike the mode chips this one is no toggle: it stays lit for as long as the sheet is shown,
    // even though the second click would flip a checkable button.
    EXPECT_TRUE(dock.chip(Chip::midiMap)->isChecked());
}

TEST_F(DockTest, QuantizeDimsWithoutMultiPlayAndItsMenuSetsGridAndTempo) {
    Dock dock(store());
    dock.show();
    store().playback().modes().setMultiPlay(false);
    // The pointer is read again after multi-play changes, so the dock has to adjust this one
    // effect. Installing a new one through setGraphicsEffect would delete it and leave the pointer
    // dangling.
    auto* effect = static_cast<QGraphicsOpacityEffect*>(dock.chip(Chip::quantize)->graphicsEffect());
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.45);
    store().playback().modes().setMultiPlay(true);
    EXPECT_DOUBLE_EQ(effect->opacity(), 1.0);

    // Quantize starts off so that the last entry reads "Turn Quantize On", and so that picking a
    // grid can be seen to switch it on too.
    store().playback().modes().setQuantizeStack(false);
    // The test owns the menu it gets. Declared after the dock, it is also deleted before it.
    std::unique_ptr<QMenu> menu(dock.quantizeMenu());
    EXPECT_EQ(texts(menu.get()), QStringList({"Launch quantize (beat grid)", "1 Bar", "1/2 Note", "✓ 1 Beat (1/4)",
                                              "1/8 Note", "1/16 Note", "—", "90 BPM", "100 BPM", "110 BPM", "✓ 120 BPM",
                                              "128 BPM", "140 BPM", "150 BPM", "—", "Turn Quantize On"}));
    // Entries are looked up by their whole text, tick included: the grid is "1/16 Note" while
    // unchosen and "✓ 1/16 Note" in a menu made after it is chosen.
    action(menu.get(), "1/16 Note")->trigger();
    EXPECT_TRUE(store().playback().modes().quantizeStack());
    EXPECT_EQ(store().playback().modes().quantizeGrid(), QuantizeGrid::sixteenth);
    EXPECT_EQ(store().shell().statusMessage(), "Quantize grid · 1/16 Note");

    store().playback().modes().setQuantizeBPM(128.9);
    // The ticks and the On/Off wording are checked on a newly made menu, after both the grid and
    // the tempo have changed.
    menu.reset(dock.quantizeMenu());
    EXPECT_TRUE(action(menu.get(), "✓ 1/16 Note"));
    // 128.9 cut to 128 matches the "128 BPM" entry; rounded to 129 it would match none and no
    // tempo would be ticked.
    EXPECT_TRUE(action(menu.get(), "✓ 128 BPM")) << "the tempo is compared truncated";
    EXPECT_TRUE(action(menu.get(), "Turn Quantize Off"));
    action(menu.get(), "Turn Quantize Off")->trigger();
    EXPECT_FALSE(store().playback().modes().quantizeStack());
    click(dock.chip(Chip::quantize));
    EXPECT_EQ(store().shell().statusMessage(), "Quantize ON · 128 BPM · 1/16 Note");
    // This menu was made before quantize went off and on again; its tempo entry still acts on the
    // store and replaces 128.9 with exactly 140.
    action(menu.get(), "140 BPM")->trigger();
    EXPECT_DOUBLE_EQ(store().playback().modes().quantizeBPM(), 140);
    EXPECT_EQ(store().shell().statusMessage(), "Quantize · 140 BPM");
}

TEST_F(DockTest, AHiddenStopOrPauseComesBackFromTheVisibilityMenu) {
    Dock dock(store());
    // QWidget::isVisible is false for every child of a window that is not shown, so the visibility
    // checks below depend on this call.
    dock.show();
    EXPECT_FALSE(dock.visibilityButton()->isVisible()) << "both buttons shown: no menu";
    std::unique_ptr<QMenu> stopMenu(dock.stopMenu());
    EXPECT_EQ(texts(stopMenu.get()), QStringList({"MIDI Learn for Hard Stop", "MIDI Learn for Release", "—",
                                                  "Show Stop button", "Show Pause button", "—", "Board Settings…"}));
    // The entry is a toggle: triggering it while Stop is shown hides Stop, which in turn brings up
    // the visibility button, the way back.
    action(stopMenu.get(), "Show Stop button")->trigger();
    EXPECT_FALSE(dock.stopButton()->isVisible());
    EXPECT_TRUE(dock.visibilityButton()->isVisible());
    EXPECT_FALSE(store().view().viewChrome().showDockStop);

    std::unique_ptr<QMenu> vis(dock.visibilityMenu());
    EXPECT_FALSE(action(vis.get(), "Show Stop")->isChecked());
    EXPECT_TRUE(action(vis.get(), "Show Pause")->isChecked());
    action(vis.get(), "Show Stop")->trigger();
    EXPECT_TRUE(dock.stopButton()->isVisible());
    EXPECT_FALSE(dock.visibilityButton()->isVisible());

    std::unique_ptr<QMenu> pauseMenu(dock.pauseMenu());
    action(pauseMenu.get(), "MIDI Learn for Pause")->trigger();
    EXPECT_EQ(store().shell().statusMessage(), "MIDI Learn · Pause / Resume — press controller");
}

TEST_F(DockTest, DevicePickersMoveTheOutputThroughTheShowsPatch) {
    Dock dock(store());
    dock.resize(1920, dock.sizeHint().height()); // a wide window's dock: room for every word
    dock.show();
    audiohw::DummyDeviceConfig deskConfig = test::dummyTestDevice(4);
    // The show's patch stores the uid, while the pickers and the engine work with the numeric
    // device id. Both are checked below, so they must not be mixed up.
    deskConfig.uid = "desk";
    deskConfig.name = "Desk";
    const auto desk = *rig.hardware->addDevice(deskConfig);
    // After the plug the devices settle a moment: the pickers say so and the store refuses a choice.
    store().engine().scheduleHotplugRefresh([] {}, 0.5);
    ASSERT_TRUE(store().engine().devicesBusy());
    EXPECT_TRUE(dock.settlingLabel(false)->isVisible());
    EXPECT_TRUE(dock.settlingLabel(true)->isVisible());
    EXPECT_FALSE(dock.broadcastPicker()->isEnabled());
    EXPECT_FALSE(dock.monitorPicker()->isEnabled());
    EXPECT_EQ(dock.monitorPicker()->toolTip(), "Audio devices are settling after a plug change");
    // The disabled picker cannot make this choice, so the store is called directly: the refusal
    // has to hold there too, for callers other than the dock.
    store().patch().selectBroadcastOutputDevice(desk);
    EXPECT_EQ(store().shell().statusMessage(), "Audio devices are still settling");
    EXPECT_NE(store().document().showOptions().io.primaryOutputDeviceUID, "desk");
    ASSERT_TRUE(rig.waitForDeviceList([&] { return store().engine().outputDevices().size() == 2; }));
    EXPECT_FALSE(dock.settlingLabel(false)->isVisible());
    QComboBox* house = dock.broadcastPicker();
    ASSERT_EQ(house->count(), 2);
    EXPECT_EQ(house->toolTip(), "Broadcast");
    // The row is found by the device id kept as its data, so the test does not depend on the order
    // of the list.
    const int deskRow = house->findData(QVariant::fromValue(std::uint32_t(desk)));
    ASSERT_GE(deskRow, 0);
    EXPECT_EQ(house->itemText(deskRow), "Desk");
    EXPECT_NE(house->currentIndex(), deskRow);

    // Monitor mode disables the house picker only.
    click(dock.chip(Chip::monitor));
    EXPECT_FALSE(house->isEnabled());
    EXPECT_TRUE(dock.monitorPicker()->isEnabled());
    click(dock.chip(Chip::monitor));
    EXPECT_TRUE(house->isEnabled());

    // Choosing the desk writes the show's patch (a change to save) and the sound moves there.
    store().document().setIsDirty(false);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, and emitting it
    // by hand does not move the current row. The currentIndex check below therefore shows that the
    // dock followed the store.
    emit house->activated(deskRow);
    rig.settle();
    EXPECT_EQ(store().document().showOptions().io.primaryOutputDeviceUID, "desk");
    EXPECT_TRUE(store().document().isDirty());
    EXPECT_EQ(store().engine().broadcastDeviceID(), desk);
    EXPECT_EQ(house->currentIndex(), deskRow);
    EXPECT_EQ(dock.statusLabel()->text(), QString::fromStdString(store().shell().statusMessage()));
    // The loudest absolute sample on any channel captured from a device: 0.1 and -0.3 give 0.3,
    // and an empty capture gives 0.
    const auto level = [&](audiohw::DeviceId device) {
        float peak = 0;
        for (const auto& channel : rig.hardware->capture(device))
            for (float v : channel)
                peak = std::max(peak, std::abs(v));
        return peak;
    };
    const auto pads = padsWithAudio();
    fireUntilSounding(pads[0]);
    // Cleared once the pad sounds, so that only the next 0.2 of audio is measured and nothing
    // captured earlier counts.
    rig.hardware->clearCapture();
    rig.advance(0.2);
    EXPECT_GT(level(desk), 0.01f) << "the house sounds on the desk";
    EXPECT_LT(level(rig.device), 1e-4f) << "and no longer on the main device";
    // The house voice must end here: still sounding on the desk, it would break the last level
    // check of the monitor part.
    store().playback().stopAllSounds(false);

    // The monitor picker moves the monitor engine the same way.
    QComboBox* monitor = dock.monitorPicker();
    const int mainRow = monitor->findData(QVariant::fromValue(std::uint32_t(rig.device)));
    ASSERT_GE(mainRow, 0);
    emit monitor->activated(mainRow);
    rig.settle();
    EXPECT_EQ(store().document().showOptions().io.mapFor(AudioBusId::monitor).deviceUID,
              std::optional<std::string>("main"));
    EXPECT_EQ(store().engine().monitorDeviceID(), rig.device);
    EXPECT_EQ(monitor->currentIndex(), mainRow);
    // The two paths now sit on different devices, house on the desk and monitor on the main one,
    // so the levels tell which path the pad took.
    store().playback().modes().setMonitorMode(true);
    fireUntilSounding(pads[1]);
    rig.hardware->clearCapture();
    rig.advance(0.2);
    EXPECT_GT(level(rig.device), 0.01f) << "the monitor sounds on the main device";
    EXPECT_LT(level(desk), 1e-4f);

    // A device that has gone is reported, not chosen.
    store().patch().selectMonitorOutputDevice(987654);
    EXPECT_EQ(store().shell().statusMessage(), "Monitor output device is unavailable");
    store().patch().selectBroadcastOutputDevice(987654);
    EXPECT_EQ(store().shell().statusMessage(), "Output device is unavailable");
    // A refused choice leaves the output where it was instead of falling back to another device.
    EXPECT_EQ(store().engine().broadcastDeviceID(), desk);
}

// A device's name wider than its picker is cut with "…", not through a letter: past where the cut name
// ends, only the three dots on the baseline are drawn.
TEST_F(DockTest, APickerCutsALongDeviceNameWithAnEllipsis) {
    Dock dock(store());
    dock.resize(1440, dock.sizeHint().height());
    dock.show();
    audiohw::DummyDeviceConfig config = test::dummyTestDevice();
    config.uid = "long";
    config.name = "Built-in Audio Analog Stereo Output";
    const auto device = *rig.hardware->addDevice(config);
    store().engine().scheduleHotplugRefresh([] {}, 0.5);
    ASSERT_TRUE(rig.waitForDeviceList([&] { return store().engine().outputDevices().size() == 2; }));
    QComboBox* box = dock.monitorPicker();
    const int row = box->findData(QVariant::fromValue(std::uint32_t(device)));
    ASSERT_GE(row, 0);
    emit box->activated(row);
    rig.settle();
    ASSERT_EQ(box->currentIndex(), row);

    QStyleOptionComboBox option;
    option.initFrom(box);
    // Where the style writes the name: a pixel inside the edit field on either side.
    const QRect field = box->style()
                            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
                            .adjusted(1, 0, -1, 0);
    const QFontMetrics fm(box->font());
    ASSERT_GT(fm.horizontalAdvance(box->itemText(row)), field.width()) << "the name is wider than its room";
    const QString shown = fm.elidedText(box->itemText(row), Qt::ElideRight, field.width());
    const QImage image = box->grab().toImage();
    // The bounds start crossed over, so the first lit pixel sets both. With no pixel lit, bottom -
    // top is negative and only the count of runs fails.
    int runs = 0, top = field.bottom(), bottom = field.top();
    bool inRun = false;
    // The scan starts where the cut name ends without its last character, the "…": for a shown
    // text "Built-in Au…" it starts right after "Built-in Au".
    for (int x = field.left() + fm.horizontalAdvance(shown.chopped(1)); x <= field.right(); ++x) {
        bool any = false;
        for (int y = field.top(); y <= field.bottom(); ++y)
            if (qGray(image.pixel(x, y)) > 150) {
                any = true;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        // Counts where a group of lit columns begins, not the columns: unlit, lit, lit, unlit, lit
        // gives 2.
        runs += any && !inRun ? 1 : 0;
        inRun = any;
    }
    EXPECT_EQ(runs, 3) << "three dots";
    EXPECT_LE(bottom - top, 3) << "dots on the baseline, no letter";
}

TEST_F(DockTest, UnsavedBadgeAndSoundSummaryFollowTheShow) {
    Dock dock(store());
    dock.show();
    store().document().setIsDirty(false);
    EXPECT_FALSE(dock.unsavedBadge()->isVisible());
    store().document().setIsDirty(true);
    EXPECT_TRUE(dock.unsavedBadge()->isVisible());
    // This only ties the label to the store's numbers, as both sides use the same function; the
    // literal texts below pin the format.
    EXPECT_EQ(dock.summaryLabel()->text().toStdString(),
              TransportDock::soundSummary(store().playback().nowPlaying().soundCount(),
                                          store().playback().nowPlaying().totalDuration()));

    EXPECT_EQ(TransportDock::soundSummary(0, 0), "0 sounds · 00:00");
    EXPECT_EQ(TransportDock::soundSummary(3, 3600), "3 sounds · 1:00:00");
    // The part of a second does not show: 61.4 is 1 minute 1 second. Hours appear only once there
    // is one, as with 3600 above.
    EXPECT_EQ(TransportDock::soundSummary(12, 61.4), "12 sounds · 01:01");

    ViewChrome vc = store().view().viewChrome();
    for (bool* flag : {&vc.showDockStop, &vc.showDockPause, &vc.showDockMulti, &vc.showDockQuantize,
                       &vc.showDockInstant, &vc.showDockMidiLearn, &vc.showDockMidiMap, &vc.showDockMonitor,
                       &vc.showDockDevices, &vc.showDockStatus, &vc.showDockSoundCount})
        *flag = false;
    // The flags were cleared in a copy; nothing in the dock changes until the copy is handed back
    // here.
    store().view().setViewChrome(vc);
    // Goes through the dock's own children rather than a list of names, so a piece added later
    // that stays visible with all these flags off fails here.
    for (QWidget* w : dock.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != dock.visibilityButton()) {
            EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
        }
    EXPECT_TRUE(dock.visibilityButton()->isVisible()) << "a hidden Stop can always come back";
}

// The row is fitted again when what it holds changes at the same width: chips hidden give the pickers'
// captions their room back, and shown again take it away.
TEST_F(DockTest, TheRowIsFittedAgainWhenItsPiecesChangeAtTheSameWidth) {
    Dock dock(store());
    dock.setMinimumWidth(1); // as a window gives it: narrower than all its pieces at their least
    dock.show();
    QLabel* caption = dock.pickerCaption(false);
    dock.resize(2400, dock.height());
    ASSERT_TRUE(caption->isVisible());
    // Narrows in steps of 10 and stops at the first width without the caption, so the dock ends at
    // most 10 pixels below the tipping point. The limit of 600 ends the loop if the caption never
    // goes.
    for (int width = 2400; caption->isVisible() && width > 600; width -= 10)
        dock.resize(width - 10, dock.height());
    ASSERT_FALSE(caption->isVisible()) << "no width leaves the captions out";
    const auto setChips = [&](bool shown) {
        ViewChrome vc = store().view().viewChrome();
        for (bool* flag : {&vc.showDockMulti, &vc.showDockQuantize, &vc.showDockInstant, &vc.showDockMidiLearn,
                           &vc.showDockMidiMap, &vc.showDockMonitor})
            *flag = shown;
        store().view().setViewChrome(vc);
    };
    // The second round starts from a row that has already been fitted both ways, so a fit that
    // works only once is caught.
    for (int round = 0; round < 2; ++round) {
        setChips(false);
        EXPECT_TRUE(caption->isVisible()) << "the chips' room goes to the captions";
        setChips(true);
        EXPECT_FALSE(caption->isVisible()) << "and comes back to the chips";
    }
}

} // namespace
} // namespace qv
