// The bus rows of the Patch pane: how many channels their pickers offer, the route text, a left/right
// choice written into the patch, a route copied from one bus to another; and one row on screen over a
// store: its pickers, name field, mute, level, switch and tone.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ListedDevices.h"
#include "PatchPaneRig.h"
#include "audio_setup/settings/BusNameField.h"
#include "audio_setup/settings/BusRowRules.h"
#include "audio_setup/settings/BusRows.h"
#include "audio_setup/settings/ChannelPicker.h"
#include "shell/WheelFocusRule.h"

namespace qv::test {
namespace {

using patch::ListedOutputs;
using Channels = std::vector<std::int64_t>;

// The bus's default map with just its outputs replaced, so a case differs from the defaults in
// nothing but its channels.
BusChannelMap mapOn(AudioBusId bus, Channels outs) {
    BusChannelMap m = BusChannelMap::defaultFor(bus);
    m.outputChannels = std::move(outs);
    return m;
}

TEST(BusRowRules, TheChannelsARowOffers) {
    // One narrow, one wide and one middling device: 2 channels stay under the cap of 16, 64 go
    // past it, and 8 fit. The ids are text here, while the monitor's device is given as a number,
    // so "7" and 7 name the same device.
    const std::vector<AudioDeviceInfo> devices = {listedOutput("3", 2), listedOutput("7", 64), listedOutput("8", 8)};
    // A zero-based channel needs a count one higher, and for this number that sum does not fit
    // into the type. The row must still come out at the picker's maximum.
    constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* what;
        AudioBusId bus;
        Channels outs;
        // The base count comes from the house device, cut to 16 unless everyChannel is set. A
        // monitor with a listed device of its own uses that one uncut, and without a listed house
        // device the engine's count is used, also uncut.
        std::optional<std::string> house;
        bool everyChannel;
        std::optional<std::uint32_t> monitorDevice;
        int engineChannels;
        // After the base count, the highest patched channel can widen the offer: channel 5 on a
        // 2-channel device gives 6, and channel 20 over the cap of 16 gives 21. Two is the least,
        // so an engine with 1 channel still gives 2, and kMaxPickerChannels is the most.
        int count;
    } cases[] = {
        {"house device within the cap", AudioBusId::broadcast, {0, 1}, "8", false, 7, 2, 8},
        {"house device capped at 16", AudioBusId::aux1, {2, 3}, "7", false, std::nullopt, 2, 16},
        {"every device channel listed", AudioBusId::aux1, {2, 3}, "7", true, std::nullopt, 2, 64},
        {"the monitor's own device, uncapped", AudioBusId::monitor, {0, 1}, "3", false, 7, 2, 64},
        {"a monitor device that is not listed counts as the house", AudioBusId::monitor, {0, 1}, "7", false, 42, 2, 16},
        {"a monitor without its own device counts as the house", AudioBusId::monitor, {0, 1}, "8", false,
         std::nullopt, 2, 8},
        {"widened to the highest patched channel", AudioBusId::aux2, {5}, "3", false, std::nullopt, 2, 6},
        {"widened past the cap", AudioBusId::aux2, {2, 20}, "7", false, std::nullopt, 2, 21},
        {"a house device that is gone: the engine's channels", AudioBusId::broadcast, {0, 1}, "99", false, 7, 6, 6},
        {"no house device and a narrow engine", AudioBusId::broadcast, {0, 1}, std::nullopt, false, 7, 1, 2},
        {"the engine's channels are not capped", AudioBusId::aux1, {0, 1}, std::nullopt, false, std::nullopt, 24, 24},
        {"a stored channel far past any device", AudioBusId::dsm, {5'000'000}, "8", false, std::nullopt, 2,
         patch::kMaxPickerChannels},
        {"the largest number there is", AudioBusId::dsm, {kHuge, 1}, "8", false, std::nullopt, 2,
         patch::kMaxPickerChannels},
        {"a negative channel widens nothing", AudioBusId::dsm, {-3}, "3", false, std::nullopt, 2, 2},
        {"an unpatched bus", AudioBusId::scoreboard, {}, "8", false, std::nullopt, 2, 8},
    };
    for (const auto& c : cases) {
        // A new configuration for each case, so that no house device or channel setting carries
        // over to the next.
        AudioIoConfig io;
        io.primaryOutputDeviceId = c.house;
        io.useAllDeviceChannels = c.everyChannel;
        const ListedOutputs outputs{devices, c.monitorDevice, c.engineChannels};
        EXPECT_EQ(patch::channelCount(c.bus, mapOn(c.bus, c.outs), io, outputs), c.count) << c.what;
    }
    // With no device listed at all: the engine's channels, at least 2.
    const std::vector<AudioDeviceInfo> none;
    AudioIoConfig io;
    // Neither this house device nor the monitor's device 3 is in the empty list, so the count
    // falls through to the engine's 0 and is raised to 2.
    io.primaryOutputDeviceId = "8";
    EXPECT_EQ(patch::channelCount(AudioBusId::monitor, mapOn(AudioBusId::monitor, {0, 1}), io, {none, 3, 0}), 2);
}

TEST(BusRowRules, TheRouteTextAndThePickersValues) {
    struct Case {
        // Channels count from 0 and the texts from 1, so {2} reads "Out 3". A value of -1 stands
        // for no channel, which the pickers show as the dash on the left and as Mono on the right.
        // The largest number is shown as it is, since adding one would overflow.
        Channels outs;
        const char* route;
        std::int64_t left, right;
    } cases[] = {
        {{}, "Not patched", -1, -1},
        {{2}, "Out 3 · mono", 2, -1},
        {{0, 1}, "Out 1  →  Out 2", 0, 1},
        {{2, 3, 4}, "Out 3  →  Out 4", 2, 3}, // further channels are neither shown nor offered
        {{1, 1}, "Out 2  →  Out 2", 1, 1},
        {{std::numeric_limits<std::int64_t>::max()}, "Out 9223372036854775807 · mono",
         std::numeric_limits<std::int64_t>::max(), -1},
    };
    for (const auto& c : cases) {
        const BusChannelMap m = mapOn(AudioBusId::aux1, c.outs);
        EXPECT_EQ(patch::routeLine(m), c.route);
        EXPECT_EQ(patch::leftChannel(m), c.left) << c.route;
        EXPECT_EQ(patch::rightChannel(m), c.right) << c.route;
    }
}

/// A patch on house device 8 whose aux 1 map still names device 5 and whose monitor has device 9.
AudioIoConfig patchOnDesk() {
    AudioIoConfig io;
    io.primaryOutputDeviceId = "8";
    io.primaryOutputDeviceUID = "desk";
    // Fills in the maps first, so that the loop below finds one for every bus and can point it at
    // the house device.
    io.ensureMaps();
    for (AudioBusId bus : kAllAudioBuses) {
        // mapFor() is read into a copy here, so a change reaches the configuration only through
        // setMap(). The same holds for each block below.
        BusChannelMap m = io.mapFor(bus);
        m.deviceId = "8";
        m.deviceUID = "desk";
        io.setMap(m);
    }
    BusChannelMap aux = io.mapFor(AudioBusId::aux1);
    // Aux 1 lags behind on another device, which lets a test see a pick move the bus to the house
    // device.
    aux.deviceId = "5";
    aux.deviceUID = "old-interface";
    // The inputs are set so that tests can show that a change of the outputs leaves them alone.
    aux.inputChannels = {0};
    io.setMap(aux);
    BusChannelMap monitor = io.mapFor(AudioBusId::monitor);
    // The monitor is the one bus with a device of its own, and picks and copies must leave it
    // there.
    monitor.deviceId = "9";
    monitor.deviceUID = "headphones";
    monitor.outputChannels = {4, 5};
    monitor.inputChannels = {1};
    io.setMap(monitor);
    BusChannelMap dsm = io.mapFor(AudioBusId::dsm);
    // An unpatched bus, used both as the target of a first pick and as the source of an empty
    // route.
    dsm.outputChannels = {};
    io.setMap(dsm);
    return io;
}

TEST(BusRowRules, PicksWriteTheBusOnItsDevice) {
    enum Pick { left, right };
    // The cases run in order on one configuration, so each starts from what the one before left.
    // Broadcast goes from {10, 11} by left 6 to {6, 11}, by right 6 to {6}, by right 9 to {6, 9},
    // and by right -1 back to {6}. Moving or inserting a case changes the lists expected after it.
    struct Case {
        const char* what;
        AudioBusId bus;
        Pick side;
        std::int64_t channel;
        // Also the value the pick must return, so a caller can tell a real edit from a choice that
        // did nothing.
        bool changes;
        Channels outs;
        const char* device; // after the pick
    } cases[] = {
        {"a left pick keeps the right", AudioBusId::broadcast, left, 6, true, {6, 11}, "8"},
        {"the right on the left's channel is mono", AudioBusId::broadcast, right, 6, true, {6}, "8"},
        {"a right pick pairs a mono bus", AudioBusId::broadcast, right, 9, true, {6, 9}, "8"},
        {"Mono on the right", AudioBusId::broadcast, right, -1, true, {6}, "8"},
        {"a right pick on an unpatched bus patches it mono", AudioBusId::dsm, right, 3, true, {3}, "8"},
        {"Mono on an unpatched bus changes nothing", AudioBusId::scoreboard, right, -1, false, {12, 13}, "8"},
        {"the left dash is no pick", AudioBusId::aux2, left, -1, false, {4, 5}, "8"},
        {"an aux that named another device moves to the house", AudioBusId::aux1, left, 0, true, {0, 3}, "8"},
        {"the monitor keeps its own device", AudioBusId::monitor, right, 7, true, {4, 7}, "9"},
    };
    AudioIoConfig io = patchOnDesk();
    // The broadcast bus starts on 10 + 11 so that its picks read one after the other.
    ASSERT_TRUE(patch::assign(io, AudioBusId::broadcast, 10, 11));
    BusChannelMap scoreboard = io.mapFor(AudioBusId::scoreboard);
    // Emptied on top of the shared patch, so that Mono on the right has no channel to keep and
    // must leave the bus as it is.
    scoreboard.outputChannels = {};
    io.setMap(scoreboard);
    const AudioIoConfig unpatchedScoreboard = io;
    for (const auto& c : cases) {
        // A copy from before this one pick: a pick that changes nothing has to leave the whole
        // configuration equal to it, not just its own bus.
        const AudioIoConfig before = io;
        const bool changed = c.side == left ? patch::pickLeft(io, c.bus, c.channel)
                                            : patch::pickRight(io, c.bus, c.channel);
        EXPECT_EQ(changed, c.changes) << c.what;
        const BusChannelMap m = io.mapFor(c.bus);
        if (!c.changes) {
            EXPECT_EQ(io, before) << c.what;
            continue;
        }
        EXPECT_EQ(m.outputChannels, c.outs) << c.what;
        EXPECT_EQ(m.deviceId, c.device) << c.what;
        // Id and UID have to move together: device 9 goes with the headphones, and the other cases
        // end on the desk.
        EXPECT_EQ(m.deviceUID, std::string(c.device) == "9" ? "headphones" : "desk") << c.what;
        // The pickers write outputs, so the inputs are compared with those from before the pick;
        // aux 1 and the monitor have some to lose.
        EXPECT_EQ(m.inputChannels, before.mapFor(c.bus).inputChannels) << c.what;
    }
    EXPECT_TRUE(unpatchedScoreboard.mapFor(AudioBusId::scoreboard).outputChannels.empty());
}

TEST(BusRowRules, CopyingARouteBetweenHouseAndMonitor) {
    AudioIoConfig io = patchOnDesk();
    // Only the channel list travels. The monitor takes broadcast's {0, 1} in place of its {4, 5}
    // and keeps its own device and input.
    patch::copyRoute(io, AudioBusId::broadcast, AudioBusId::monitor);
    BusChannelMap monitor = io.mapFor(AudioBusId::monitor);
    EXPECT_EQ(monitor.outputChannels, (Channels{0, 1}));
    EXPECT_EQ(monitor.deviceId, "9") << "the monitor stays on its own device";
    EXPECT_EQ(monitor.inputChannels, Channels{1});

    // Three channels, one more than a row can show, to see that a copy takes the full list and not
    // just the left and right pair.
    monitor.outputChannels = {2, 3, 4};
    io.setMap(monitor);
    BusChannelMap house = io.mapFor(AudioBusId::broadcast);
    house.deviceId = "5"; // a house map that lags behind the house device
    house.inputChannels = {0, 1};
    io.setMap(house);
    // In this direction the target ends on the house device 8: neither the source's 9 nor the
    // outdated 5 in its own map is kept.
    patch::copyRoute(io, AudioBusId::monitor, AudioBusId::broadcast);
    // The map held so far is a copy from before the route was copied, so it has to be read again.
    house = io.mapFor(AudioBusId::broadcast);
    EXPECT_EQ(house.outputChannels, (Channels{2, 3, 4})) << "the whole list";
    EXPECT_EQ(house.deviceId, "8");
    EXPECT_EQ(house.deviceUID, "desk");
    EXPECT_EQ(house.inputChannels, (Channels{0, 1}));

    // An unpatched source unpatches the target.
    patch::copyRoute(io, AudioBusId::dsm, AudioBusId::aux3);
    EXPECT_TRUE(io.mapFor(AudioBusId::aux3).outputChannels.empty());
}

// A venue's aux on 7 + 8 opened on a two-output device: clamped to 2 + 2, the row shows the doubled
// channel as it is, and a pick on either side makes it a clean mono route.
TEST(BusRowRules, ADoubledChannelAfterClamping) {
    AudioIoConfig io = patchOnDesk();
    ASSERT_TRUE(patch::assign(io, AudioBusId::aux4, 6, 7));
    // Two outputs leave channel 1 as the highest, so both 6 and 7 fall onto it and the map holds
    // the same channel twice.
    io.clampToDevice(2);
    const BusChannelMap m = io.mapFor(AudioBusId::aux4);
    ASSERT_EQ(m.outputChannels, (Channels{1, 1}));
    const std::vector<AudioDeviceInfo> devices = {listedOutput("8", 2)};
    EXPECT_EQ(patch::channelCount(AudioBusId::aux4, m, io, {devices, std::nullopt, 2}), 2);
    EXPECT_EQ(patch::routeLine(m), "Out 2  →  Out 2");
    EXPECT_EQ(patch::leftChannel(m), 1);
    EXPECT_EQ(patch::rightChannel(m), 1);

    // A second copy, so that both picks start from the doubled {1, 1} and not one from the other's
    // result.
    AudioIoConfig mono = io;
    ASSERT_TRUE(patch::pickRight(mono, AudioBusId::aux4, -1));
    EXPECT_EQ(mono.mapFor(AudioBusId::aux4).outputChannels, Channels{1});
    // The left moves to channel 0 while the right keeps channel 1, so this pick turns the doubled
    // route into a real pair.
    ASSERT_TRUE(patch::pickLeft(io, AudioBusId::aux4, 0));
    EXPECT_EQ(io.mapFor(AudioBusId::aux4).outputChannels, (Channels{0, 1}));
}

TEST(BusRowRules, CaptionsAndTheLevelReadout) {
    const std::pair<AudioBusId, const char*> captions[] = {
        {AudioBusId::broadcast, "House / PA"}, {AudioBusId::monitor, "Operator listen"},
        {AudioBusId::aux1, "Aux 1"},           {AudioBusId::aux2, "Aux 2"},
        {AudioBusId::aux3, "Aux 3"},           {AudioBusId::aux4, "Aux 4"},
        {AudioBusId::dsm, "Downstage feed"},   {AudioBusId::scoreboard, "Scoreboard feed"},
    };
    for (const auto& [bus, caption] : captions)
        EXPECT_EQ(patch::busRoleCaption(bus), caption);

    // Fractions are cut off, not rounded: 0.505 gives 50 and 0.999 gives 99. Levels over 1 show as
    // they are, up to a ceiling of 999999 that also catches infinity, and a value that is not a
    // number gets a dash.
    const std::pair<float, const char*> levels[] = {
        {0.505f, "50"}, {1.0f, "100"}, {0.0f, "0"},  {0.999f, "99"}, {0.07f, "7"},
        {1.5f, "150"},  {std::nanf(""), "—"}, {std::numeric_limits<float>::infinity(), "999999"}, {1e30f, "999999"},
    };
    for (const auto& [level, text] : levels)
        EXPECT_EQ(patch::levelPercentText(level), text) << level;
}

// ---- one row on screen -------------------------------------------------------------------------------

struct BusRowTest : PatchPaneFixture {
    // Builds the row of one bus and puts it on screen. Changes made to the store afterwards are
    // shown by calling refresh() on the row, as the tests do.
    patch::BusRow& showRow(AudioBusId bus) { return showPane(patch::busRow(bus, groups())); }
};

TEST_F(BusRowTest, ThePickersOfferTheHouseDevicesChannels) {
    // Makes the 8-channel desk the house device, which is where the eight outputs in the list
    // below come from.
    selectDesk();
    edit([](ShowOptions& o) {
        auto m = o.io.mapFor(AudioBusId::aux1);
        m.outputChannels = {};
        o.io.setMap(m);
    });
    auto& row = showRow(AudioBusId::aux1);
    // The dash is offered because the bus has no channel yet. It stands for that state and cannot
    // be picked to unpatch a bus.
    EXPECT_EQ(items(row.leftPicker()),
              (QStringList{"—", "Out 1", "Out 2", "Out 3", "Out 4", "Out 5", "Out 6", "Out 7", "Out 8"}));
    EXPECT_EQ(row.leftPicker()->currentText(), "—");
    EXPECT_EQ(items(row.rightPicker()).first(), "Mono");
    EXPECT_EQ(row.rightPicker()->currentText(), "Mono");
    EXPECT_EQ(row.routeLabel()->text(), "Not patched");

    // Out 4 on the right of the unpatched bus: mono there, and the dash leaves the left picker.
    pick(row.rightPicker(), "Out 4");
    settle();
    // "Out 4" is channel 3. A pick on the right of an unpatched bus has no left to pair with, so
    // it becomes the single channel.
    EXPECT_EQ(map(AudioBusId::aux1).outputChannels, Channels{3});
    // The pick is already in the store; the row is redrawn here so that its label and pickers can
    // be read in their new state.
    row.refresh();
    EXPECT_EQ(row.routeLabel()->text(), "Out 4 · mono");
    EXPECT_EQ(items(row.leftPicker()).first(), "Out 1");
    EXPECT_EQ(row.leftPicker()->currentText(), "Out 4");
    EXPECT_TRUE(store().patch().ioPatchDirty()) << "a channel pick is a patch edit";

    pick(row.rightPicker(), "Out 6");
    EXPECT_EQ(map(AudioBusId::aux1).outputChannels, (Channels{3, 5}));
    // The left moves onto the right's channel, and the pair of 5 and 5 collapses to a single
    // entry.
    pick(row.leftPicker(), "Out 6");
    EXPECT_EQ(map(AudioBusId::aux1).outputChannels, Channels{5}) << "the same channel on both sides is mono";

    // A wheel turned over the pickers and the level to scroll the pane changes nothing (the program's
    // wheel rule, installed with its main window).
    WheelFocusRule::install();
    // Taken once the picks are done, so the comparison at the end covers the wheel events alone,
    // and over all the options, not just this bus.
    const ShowOptions before = store().document().showOptions();
    for (QWidget* control : std::initializer_list<QWidget*>{row.leftPicker(), row.rightPicker(), row.levelSlider()}) {
        // Each event is one notch down at the control's centre, given in local and in global
        // coordinates as a real one would be.
        const QPointF at = QRectF(control->rect()).center();
        QWheelEvent wheel(at, control->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Sent through the application and not straight to the widget's handler, so that event
        // filters get their turn before the control does.
        QApplication::sendEvent(control, &wheel);
    }
    EXPECT_EQ(store().document().showOptions(), before);
}

TEST_F(BusRowTest, TheNameFieldCommitsOnReturnAndWhenLeft) {
    // Focus moves, and leaves the field, only in an active window (one that is not kept off screen).
    auto* shown = patch::busRow(AudioBusId::aux2, groups());
    // The fixture's pane owns the row from here on, and that is how resetting it at the end of the
    // test destroys the row.
    pane.reset(shown);
    shown->resize(700, 90);
    shown->show();
    shown->activateWindow();
    // Waits for the window system, which activates a window in its own time. Without an active
    // window the focus changes below would not happen and the commits could not be tested.
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    auto& row = *shown;
    EXPECT_EQ(row.nameField()->text(), "Aux 2");
    EXPECT_EQ(row.nameField()->placeholderText(), "Name");
    row.nameField()->setFocus();
    // Selecting everything makes the typed text replace the old name instead of adding to it.
    row.nameField()->selectAll();
    QTest::keyClicks(row.nameField(), "Lobby");
    EXPECT_EQ(bus(AudioBusId::aux2).name, "Aux 2") << "nothing is written while typing";
    QTest::keyClick(row.nameField(), Qt::Key_Return);
    EXPECT_EQ(bus(AudioBusId::aux2).name, "Lobby");
    EXPECT_TRUE(store().document().isDirty());

    // A name changed elsewhere shows at the next redraw while the field is not being typed in.
    row.leftPicker()->setFocus();
    // The focus has moved to the picker first. A redraw is free to replace the text only while the
    // field is not being typed in, so "Foyer" would not be expected otherwise.
    store().patch().renameBus(AudioBusId::aux2, "Foyer");
    row.refresh();
    EXPECT_EQ(row.nameField()->text(), "Foyer");

    // Typing, then leaving the field, commits too; a blank name gives the bus its title back.
    row.nameField()->setFocus();
    row.nameField()->selectAll();
    QTest::keyClicks(row.nameField(), "Bar");
    // Moving the focus is what commits here; no Return is pressed.
    row.leftPicker()->setFocus();
    EXPECT_EQ(bus(AudioBusId::aux2).name, "Bar");
    row.nameField()->setFocus();
    row.nameField()->selectAll();
    // With everything selected, one Delete empties the field, so the Return that follows commits a
    // blank name.
    QTest::keyClick(row.nameField(), Qt::Key_Delete);
    QTest::keyClick(row.nameField(), Qt::Key_Return);
    EXPECT_EQ(bus(AudioBusId::aux2).name, "Aux 2");
    // The field shows the title again without a refresh() from the test, so the commit itself has
    // to put it there.
    EXPECT_EQ(row.nameField()->text(), "Aux 2");

    // A row that goes while its name is being typed writes nothing into the show.
    row.nameField()->setFocus();
    row.nameField()->selectAll();
    QTest::keyClicks(row.nameField(), "Gone");
    // Destroying the row takes the focus from the field in the middle of typing. That must not be
    // taken for leaving it, or "Gone" would be committed while the row is being taken apart.
    pane.reset();
    EXPECT_EQ(bus(AudioBusId::aux2).name, "Aux 2");
}

TEST_F(BusRowTest, LevelMuteAndSwitchReachTheEngineInDraftMode) {
    selectDesk();
    auto& row = showRow(AudioBusId::aux3);
    // The point of the test depends on this: in live mode an edit would be pushed anyway, and
    // reaching the engine would prove nothing about drafts.
    ASSERT_FALSE(store().patch().ioPatchLiveMode());
    row.levelSlider()->setFocus();
    // The slider works in whole steps, and step 505 is level 0.505.
    row.levelSlider()->setValue(505);
    EXPECT_FLOAT_EQ(bus(AudioBusId::aux3).volume, 0.505f);
    row.refresh();
    // The label cuts 50.5 percent down to 50, while the store and the engine keep the exact level.
    EXPECT_EQ(row.levelLabel()->text(), "50");
    EXPECT_NEAR(engineGain(AudioBusId::aux3), 0.505f, 1e-4f);
    EXPECT_FALSE(store().patch().ioPatchDirty()) << "levels are live, not a draft";

    // The first round mutes the bus and then switches it off; the second lifts the mute and then
    // switches it on again. The gain is 0 at the end of the first round and back at 0.505 at the
    // end of the second, so neither control loses the level.
    for (int press = 0; press < 2; ++press) {
        row.muteBox()->click();
        EXPECT_EQ(bus(AudioBusId::aux3).muted, press == 0);
        // The gain is read here just for the muting press. In the second round the bus is still
        // switched off at this point, so lifting the mute would not bring the sound back yet.
        if (press == 0) {
            EXPECT_EQ(engineGain(AudioBusId::aux3), 0.0f);
        }
        row.onSwitch()->click();
        EXPECT_EQ(bus(AudioBusId::aux3).enabled, press == 1);
        EXPECT_NEAR(engineGain(AudioBusId::aux3), press == 0 ? 0.0f : 0.505f, 1e-4f);
    }
    EXPECT_EQ(row.onSwitch()->toolTip(), "Enable this bus");
    EXPECT_FALSE(store().patch().ioPatchDirty());

    // A level stored out of range shows as stored, the slider within its travel.
    edit([](ShowOptions& o) {
        auto b = o.bus(AudioBusId::aux3);
        // Written straight into the options, since the slider itself cannot go past its last step.
        b.volume = 1.5f;
        o.setBus(b);
    });
    row.refresh();
    // The label reads the stored level and not the slider's position, so it shows 150 although the
    // slider stops at its end.
    EXPECT_EQ(row.levelLabel()->text(), "150");
    EXPECT_EQ(row.levelSlider()->value(), patch::BusRow::kLevelSteps);
}

} // namespace
} // namespace qv::test
