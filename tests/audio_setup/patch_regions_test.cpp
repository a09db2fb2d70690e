// The Audio Patch window's regions on their own (routing matrix, device timing strip, bus mix strip and
// bottom bar), offscreen over a store on the dummy backend with its 2-channel default device and an
// 8-channel device: what the operator's clicks, keys and choices do to the show options, the patch's draft
// and the engine's bus gains, how the painted grid lines up with its headings, and bad saved options.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>

#include <cmath>

#include "audio_setup/window/BusMixStrip.h"
#include "audio_setup/window/PatchBottomBar.h"
#include "audio_setup/window/PatchTimingStrip.h"
#include "audio_setup/window/RoutingMatrix.h"
#include "platform/settings/Settings.h"
#include "settings/SettingsTestSupport.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/widgets/VolumeFader.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/ShowOptionsEdit.h"

namespace qv::test {
namespace {

using Outs = std::vector<std::int64_t>;

// Starts from the shared dummy test device with `outs` outputs and replaces just its uid and name,
// so several devices in one test differ in the fields the pickers and the saved options tell them
// apart by.
audiohw::DummyDeviceConfig regionDevice(std::string uid, std::string name, int outs) {
    audiohw::DummyDeviceConfig c = dummyTestDevice(outs);
    c.uid = std::move(uid);
    c.name = std::move(name);
    return c;
}

// Each test acts on a region built from ctx(), calls drain(), then compares three places a change
// can reach: the options in memory (io(), outs()), the saved copy (stored()) and the engine
// (gain()). Comparing them tells a draft from a saved edit and from one that is already audible.
struct PatchRegionsTest : SettingsFixture {
    // Engine id of the 8-channel device, filled in by SetUp(). The options hold the same id as
    // decimal text, hence std::to_string(desk) in the checks.
    audiohw::DeviceId desk = 0;

    // The base goes first because the rig and the store come from it. The wait for one device must
    // come before addDevice(), which works out its target from the number of devices listed at
    // that moment.
    void SetUp() override {
        SettingsFixture::SetUp();
        listDevices(1);
        desk = addDevice("desk", "Desk", 8);
    }
    // Some tests switch animations on through this static setting, which outlives the fixture
    // object. Resetting it here keeps the next test from starting with them on.
    void TearDown() override { QVMotion::setAnimationsEnabled(false); }

    // The braces fill PatchViewContext by position, so the order here has to follow the order of
    // its fields.
    PatchViewContext ctx() {
        AppStore& s = store();
        return {s.patch(), s.document(), s.shell(), s.playback(), s.live()};
    }
    /// Runs the engine's clock until the device list holds `expected` output devices and has settled.
    void listDevices(std::size_t expected) {
        // ADD_FAILURE records the failure without stopping the test, so a list that never settles
        // may be followed by further failures that stem from it.
        if (!rig.waitForDeviceList([&] { return store().engine().detailedOutputDevices().size() == expected; }))
            ADD_FAILURE() << "the device list never settled on " << expected << " devices";
    }
    audiohw::DeviceId addDevice(std::string uid, std::string name, int outs) {
        const auto id = *rig.hardware->addDevice(regionDevice(std::move(uid), std::move(name), outs));
        // The list still has its old size here, because the engine's clock has not run since the
        // hardware gained the device. With the default device alone listed, adding the desk waits
        // for 1 + 1 = 2.
        listDevices(store().engine().detailedOutputDevices().size() + 1);
        return id;
    }
    /// The desk is the house device, applied; the patch is clean.
    void useDesk() {
        // Unlike a choice in the timing strip's picker, this store call leaves no draft behind, as
        // the last check below confirms. Tests that expect ioPatchDirty() to turn true rely on
        // that clean start.
        store().patch().selectBroadcastOutputDevice(std::uint32_t(desk));
        drain();
        // A failed ASSERT returns from this helper but not from the test that called it, which
        // carries on with whatever device is set.
        ASSERT_EQ(io().primaryOutputDeviceId, std::to_string(desk));
        ASSERT_FALSE(store().patch().ioPatchDirty());
    }
    /// Delivers the store's signals and the regions' redraws.
    void drain() {
        // The store's side settles first, since its signals are what queue the redraws and
        // deferred deletions that the second call then works through.
        rig.settle();
        settleEventsAndDeletions();
    }
    // This refers to the store's current options, so it shows later edits. A test that needs the
    // state from before an edit takes a copy of the ShowOptions instead.
    const AudioIoConfig& io() { return store().document().showOptions().io; }
    Outs outs(AudioBusId bus) { return io().mapFor(bus).outputChannels; }
    // Reads the bus's map, swaps the channel list and puts the map back, so the device id and UID
    // stay as they were. It edits the options directly and bypasses the matrix, which lets a test
    // set up lists that clicks could not produce, such as {1, 1}.
    void patch(AudioBusId bus, Outs channels) {
        test::editShowOptions(store().document(), [&](ShowOptions& o) {
            auto m = o.io.mapFor(bus);
            m.outputChannels = std::move(channels);
            o.io.setMap(m);
        });
        drain();
    }
    // Reads the options back from the preferences rather than from the document, so a change that
    // is in memory but not yet saved shows up as a difference between the two.
    std::optional<ShowOptions> stored() { return readStoredShowOptions(prefs().store()); }
    float gain(AudioBusId bus) { return store().engine().busGainTable().at(bus); }
    std::string status() { return store().shell().statusMessage(); }
};

// Matrix rows follow the order of kAllAudioBuses, so the monitor, second in that list, is row 1. A
// bus missing from the list would give the row after the last one.
int rowOf(AudioBusId bus) {
    return int(std::find(kAllAudioBuses.begin(), kAllAudioBuses.end(), bus) - kAllAudioBuses.begin());
}

// Aims at the centre of the cell in the coordinates of the grid widget itself, so the scroll
// position does not enter into the calculation.
void clickCell(RoutingMatrix& m, AudioBusId bus, int channel) {
    QTest::mouseClick(m.cells(), Qt::LeftButton, {}, RoutingMatrix::cellRect(rowOf(bus), channel).center());
}

/// The operator picks entry `index` of a picker.
void choose(QComboBox* picker, int index) {
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // the signal is sent by hand. The index is set first so that a slot reading the picker finds
    // the new entry.
    picker->setCurrentIndex(index);
    emit picker->activated(index);
}

// Collects the texts in list order, so one comparison checks wording, order and number of entries
// together.
QStringList entries(const QComboBox* picker) {
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts << picker->itemText(i);
    return texts;
}

/// A region alone at `size`, on the window's background, with animations on and off.
void renderRegion(QWidget& region, QSize size, const QString& name) {
    // The animated picture is taken first, so the loop ends with animations off. The "_motion"
    // suffix keeps the two files of one region apart.
    for (const bool motion : {true, false}) {
        QVMotion::setAnimationsEnabled(motion);
        region.resize(size);
        region.show();
        QApplication::processEvents();
        savePng(region, name + (motion ? "_motion" : ""));
    }
}

// ---- routing matrix ---------------------------------------------------------------------------------------

TEST_F(PatchRegionsTest, MatrixCellsLineUpWithTheirHeadingsAndLabelsWhileScrolled) {
    // With 24 channels the grid is 24 * 36 - 4 = 860 pixels wide, more than the 700 pixel window,
    // so there is something to scroll sideways.
    const auto wide = addDevice("wide", "Wide", 24);
    store().patch().selectBroadcastOutputDevice(std::uint32_t(wide));
    drain();
    RoutingMatrix m(ctx());
    m.resize(700, 320); // narrower and lower than the grid: it scrolls both ways
    m.show();
    drain();
    ASSERT_EQ(m.columnCount(), 24);

    // Takes in the first and last channel and the first and last row, where an off-by-one in the
    // hit test would show.
    struct Hit {
        int row, channel;
    } hits[] = {{0, 0}, {0, 23}, {3, 2}, {7, 17}, {7, 0}};
    for (const auto& h : hits) {
        const QRect cell = RoutingMatrix::cellRect(h.row, h.channel);
        EXPECT_EQ(cell.size(), QSize(32, 30));
        // QRect::bottomRight() is the last pixel inside the rectangle, so together with topLeft()
        // this tests both extreme pixels of the cell.
        for (QPoint p : {cell.center(), cell.topLeft(), cell.bottomRight()}) {
            const auto at = m.cellAt(p);
            ASSERT_TRUE(at) << h.row << "," << h.channel;
            EXPECT_EQ(*at, std::pair(kAllAudioBuses[std::size_t(h.row)], h.channel));
        }
    }
    const QRect a = RoutingMatrix::cellRect(2, 3);
    // right() is the cell's last pixel and the gap after it is 36 - 32 = 4 pixels wide, so adding
    // 2 lands inside the gap and not on the next column.
    EXPECT_FALSE(m.cellAt({a.right() + 2, a.center().y()})) << "the gap between two columns is no cell";
    EXPECT_FALSE(m.cellAt({a.center().x(), a.top() - 4})) << "the gap between two rows is no cell";
    EXPECT_FALSE(m.cellAt({RoutingMatrix::cellRect(0, 23).right() + 10, a.center().y()})) << "past the last column";

    auto* h = m.scrollArea()->horizontalScrollBar();
    auto* v = m.scrollArea()->verticalScrollBar();
    // Without a scroll range setValue() would be clamped to 0, and the loop below would compare
    // the same unscrolled position each time.
    ASSERT_GT(h->maximum(), 0);
    ASSERT_GT(v->maximum(), 0);
    // 37 is one pixel more than the 36 pixel column pitch, so headings that moved in whole columns
    // would be caught.
    for (const int x : {0, 37, h->maximum()}) {
        for (const int y : {0, v->maximum()}) {
            h->setValue(x);
            v->setValue(y);
            // Headings and row labels are separate widgets from the grid, so they need a chance to
            // follow the scroll bars before anything is measured.
            drain();
            for (const int c : {0, 5, 23}) {
                // The heading and the cell belong to different widgets, and global coordinates are
                // the common ground on which their left edges can be compared.
                const int heading = m.columnHeader()->mapToGlobal(m.headingRect(c).topLeft()).x();
                const int cell = m.cells()->mapToGlobal(RoutingMatrix::cellRect(0, c).topLeft()).x();
                EXPECT_EQ(heading, cell) << "channel " << c + 1 << " at scroll " << x << "," << y;
            }
            for (const int r : {0, 4, 7}) {
                // Centred on each other.
                const double label = m.rowLabels()->mapToGlobal(QRectF(m.rowLabelRect(r)).center()).y();
                // QRect::center() rounds to whole pixels, which could hide or invent half a pixel
                // between a label and a cell of different heights. QRectF keeps the fraction, so
                // the centres can be compared exactly.
                const double row = m.cells()->mapToGlobal(QRectF(RoutingMatrix::cellRect(r, 0)).center()).y();
                EXPECT_EQ(label, row) << "row " << r << " at scroll " << x << "," << y;
            }
        }
    }
    h->setValue(100);
    v->setValue(70);
    drain();
    savePng(m, "patch_routing_matrix_24_scrolled");
}

TEST_F(PatchRegionsTest, MatrixCellClicksFollowTheCellRule) {
    useDesk();
    RoutingMatrix m(ctx());
    m.resize(900, 560);
    m.show();
    // The rule in the table: clicking a patched channel removes one entry of it. Clicking an
    // unpatched one adds it to an empty or mono bus, in sorted order, and replaces the list if the
    // bus already has a pair.
    struct Case {
        const char* what;
        Outs before;
        int click;
        Outs after;
        QString labelBefore, labelAfter; // of the clicked cell
    } cases[] = {
        {"a mono bus loses its only channel", {2}, 2, {}, "M", ""},
        {"a mono bus gains a pair, sorted", {5}, 2, {2, 5}, "", "L"},
        {"the L of a pair leaves the R as mono", {0, 1}, 0, {1}, "L", ""},
        {"the R of a pair leaves the L as mono", {0, 1}, 1, {0}, "R", ""},
        {"a third channel replaces the pair", {0, 1}, 4, {4}, "", "M"},
        {"an unpatched bus becomes mono", {}, 6, {6}, "", "M"},
        {"a doubled channel shows L and loses one entry", {1, 1}, 1, {1}, "L", "M"},
    };
    for (const auto& c : cases) {
        patch(AudioBusId::aux2, c.before);
        // Applying clears the draft flag that the setup edit may have raised, so the flag checked
        // at the end of the case comes from the click.
        store().patch().applyAudioIoConfig();
        drain();
        // The label depends on the channel's place in the list: "M" when it is the sole entry, "L"
        // for the first of two, "R" for the second, empty when absent. In {1, 1} channel 1 matches
        // the first entry, so it reads "L".
        EXPECT_EQ(RoutingMatrix::cellLabel(outs(AudioBusId::aux2), c.click), c.labelBefore) << c.what;
        clickCell(m, AudioBusId::aux2, c.click);
        drain();
        EXPECT_EQ(outs(AudioBusId::aux2), c.after) << c.what;
        EXPECT_EQ(RoutingMatrix::cellLabel(outs(AudioBusId::aux2), c.click), c.labelAfter) << c.what;
        EXPECT_EQ(io().mapFor(AudioBusId::aux2).deviceId, std::to_string(desk)) << c.what;
        EXPECT_TRUE(store().patch().ioPatchDirty()) << c.what << ": a draft edit";
    }
    // The row summary after the last case, and an unpatched row.
    EXPECT_EQ(RoutingMatrix::rowSummary({1}), "Out 2");
    EXPECT_EQ(RoutingMatrix::rowSummary({}), "\u2014");
    // Channels are stored counting from 0 and shown counting from 1, so {19, 20} reads "Out
    // 20+21".
    EXPECT_EQ(RoutingMatrix::rowSummary({19, 20}), "Out 20+21");

    // The keyboard: arrows move the keyboard's cell, Space and Return toggle it.
    patch(AudioBusId::monitor, {0, 1});
    m.cells()->setFocus();
    // Ten steps up and twelve to the left exceed the 8 rows and 8 columns, so the keyboard's cell
    // ends at (0, 0) wherever it was before. One step down and three right then give (1, 3), the
    // monitor's row.
    for (int i = 0; i < 10; ++i) // clamped at the edges
        QTest::keyClick(m.cells(), Qt::Key_Up);
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(m.cells(), Qt::Key_Left);
    QTest::keyClick(m.cells(), Qt::Key_Down);
    QTest::keyClick(m.cells(), Qt::Key_Right);
    QTest::keyClick(m.cells(), Qt::Key_Right);
    QTest::keyClick(m.cells(), Qt::Key_Right);
    EXPECT_EQ(m.keyboardCell(), std::pair(1, 3));
    QTest::keyClick(m.cells(), Qt::Key_Space);
    drain();
    EXPECT_EQ(outs(AudioBusId::monitor), Outs{3}) << "a third channel on the monitor's pair";
    // From channel 3 one step left is channel 2. The monitor is mono by now, {3}, so Return adds
    // the channel and sorts the list to {2, 3}.
    QTest::keyClick(m.cells(), Qt::Key_Left);
    QTest::keyClick(m.cells(), Qt::Key_Return);
    drain();
    EXPECT_EQ(outs(AudioBusId::monitor), (Outs{2, 3}));
    // Twenty steps from column 2 overshoot the 8-channel desk by far, so the cell has to stop at
    // column 7.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(m.cells(), Qt::Key_Right);
    EXPECT_EQ(m.keyboardCell(), std::pair(1, 7)) << "the last column is as far as it goes";
}

TEST_F(PatchRegionsTest, SpreadPairsAndCopiesBetweenHouseAndMonitor) {
    useDesk();
    RoutingMatrix m(ctx());
    m.show();
    m.spreadButton()->click();
    drain();
    // Eight outputs make four pairs for eight buses, so the pairs start over: bus i gets pair i %
    // 4, and the fifth bus shares {0, 1} with the first.
    const Outs spread[] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 1}, {2, 3}, {4, 5}, {6, 7}};
    for (std::size_t i = 0; i < kAllAudioBuses.size(); ++i) {
        EXPECT_EQ(outs(kAllAudioBuses[i]), spread[i]) << title(kAllAudioBuses[i]);
        // The spread sets the device as well as the channels, and the monitor is included.
        EXPECT_EQ(io().mapFor(kAllAudioBuses[i]).deviceId, std::to_string(desk));
    }
    EXPECT_EQ(status(), "Auto-spread \u00b7 8 outs \u2014 Apply to push");
    EXPECT_TRUE(store().patch().ioPatchDirty());

    store().patch().switchIoPatchLiveMode(true);
    drain();
    m.spreadButton()->click();
    // Checked before drain(), since the click itself writes the status. The drain that follows
    // gives the live mode's deferred apply its turn before the mode is switched off.
    EXPECT_EQ(status(), "Auto-spread \u00b7 8 outs") << "live mode has nothing to push";
    drain();
    store().patch().switchIoPatchLiveMode(false);

    // The monitor on a device of its own: the copy takes device and channels along, and reports the buses'
    // display names, whatever the operator calls them.
    store().patch().renameBus(AudioBusId::broadcast, "FOH");
    drain();
    const QPoint cell = RoutingMatrix::cellRect(0, 3).center();
    // A tooltip normally waits for the pointer to rest, so the help event is sent directly.
    // Channel 3 counts from 0 and is therefore "hardware out 4" in the text.
    QHelpEvent hover(QEvent::ToolTip, cell, m.cells()->mapToGlobal(cell));
    QApplication::sendEvent(m.cells(), &hover);
    EXPECT_EQ(QToolTip::text(), "FOH \u2192 hardware out 4") << "the operator's name in the hover text";
    test::editShowOptions(store().document(), [](ShowOptions& o) {
        BusChannelMap mon = o.io.mapFor(AudioBusId::monitor);
        // This id belongs to no listed device, so the house can come by it, and by the matching
        // UID, through the copy alone.
        mon.deviceId = "4242";
        mon.deviceUID = "cans";
        mon.outputChannels = {6};
        o.io.setMap(mon);
    });
    m.copyMonitorToHouseButton()->click();
    drain();
    BusChannelMap house = io().mapFor(AudioBusId::broadcast);
    EXPECT_EQ(house.outputChannels, Outs{6});
    EXPECT_EQ(house.deviceId, "4242");
    EXPECT_EQ(house.deviceUID, "cans");
    EXPECT_EQ(status(), "Copied Monitor \u2192 Broadcast");

    // Gives the house a channel list different from the monitor's {6}, so the copy in the other
    // direction has something to change.
    patch(AudioBusId::broadcast, {2, 3});
    m.copyHouseToMonitorButton()->click();
    drain();
    EXPECT_EQ(outs(AudioBusId::monitor), (Outs{2, 3}));
    EXPECT_EQ(status(), "Copied Broadcast \u2192 Monitor");
}

TEST_F(PatchRegionsTest, ColumnsAreCappedAtSixteenUntilEveryChannelIsShown) {
    const auto wide = addDevice("wide", "Wide", 24);
    store().patch().selectBroadcastOutputDevice(std::uint32_t(wide));
    // The option is switched off and applied before the matrix is built, so the draft flag checked
    // after the click belongs to the toggle.
    test::editShowOptions(store().document(), [](ShowOptions& o) { o.io.useAllDeviceChannels = false; });
    store().patch().applyAudioIoConfig();
    drain();
    RoutingMatrix m(ctx());
    m.show();
    drain();
    EXPECT_EQ(m.columnCount(), 16);
    EXPECT_FALSE(m.allChannelsToggle()->isChecked());
    // Each column takes 36 pixels including a 4 pixel gap, and the last column has no gap after
    // it: 16 * 36 - 4 = 572.
    EXPECT_EQ(m.cells()->minimumWidth(), 16 * 36 - 4);

    m.allChannelsToggle()->click();
    drain();
    EXPECT_TRUE(io().useAllDeviceChannels);
    EXPECT_TRUE(store().patch().ioPatchDirty());
    EXPECT_EQ(m.columnCount(), 24);
    EXPECT_EQ(m.cells()->minimumWidth(), 24 * 36 - 4);
    EXPECT_EQ(stored()->io.useAllDeviceChannels, true) << "saved with the options";

    m.allChannelsToggle()->click();
    drain();
    EXPECT_EQ(m.columnCount(), 16);
    EXPECT_FALSE(m.allChannelsToggle()->isChecked());
}

// ---- device timing strip ----------------------------------------------------------------------------------

TEST_F(PatchRegionsTest, TimingChoicesReachTheStoreAsDraftEdits) {
    useDesk();
    PatchTimingStrip strip(ctx());
    strip.show();
    drain();
    EXPECT_EQ(entries(strip.ratePicker()), (QStringList{"44.1 kHz", "48 kHz", "88200 Hz", "96 kHz"}));
    EXPECT_EQ(strip.ratePicker()->currentText(), "48 kHz");
    // The picker shows the length of one buffer, 256 / 48000 s = 5.3 ms, while the note beside it
    // counts two, 10.7 ms.
    EXPECT_EQ(strip.bufferPicker()->currentText(), "256 samples  (5.3 ms)");
    EXPECT_EQ(strip.bufferNote()->text(), "~10.7 ms I/O @ 48000 Hz");
    EXPECT_EQ(strip.outputNote()->text(), "8 output channels available");
    EXPECT_EQ(strip.outputPicker()->currentText(), "Desk  \u00b7  8 out");

    choose(strip.ratePicker(), 0);
    drain();
    EXPECT_EQ(io().sampleRate, 44100);
    EXPECT_TRUE(store().patch().ioPatchDirty()) << "draft mode: waits for Apply";
    EXPECT_EQ(stored()->io.sampleRate, 44100) << "saved at once";
    // Entry 0 was not the one chosen, yet its label has to be worked out again for the new rate:
    // 32 / 44100 s = 0.7 ms.
    EXPECT_EQ(strip.bufferPicker()->itemText(0), "32 samples  (0.7 ms)") << "every label follows the rate";
    // Entry 4 is 512 samples, and two such buffers at 44100 Hz last 23.2 ms, as the note has to
    // say.
    choose(strip.bufferPicker(), 4);
    drain();
    EXPECT_EQ(io().bufferSamples, 512);
    EXPECT_EQ(strip.bufferNote()->text(), "~23.2 ms I/O @ 44100 Hz");

    // The buffer list is the engine's, in order.
    QStringList sizes;
    // The sizes are read from the item data and not from the labels, because the labels also
    // change with the sample rate.
    for (int i = 0; i < strip.bufferPicker()->count(); ++i)
        sizes << QString::number(strip.bufferPicker()->itemData(i).toLongLong());
    EXPECT_EQ(sizes, (QStringList{"32", "64", "128", "256", "512", "1024", "2048"}));

    // Live mode: the next turn of the loop applies the choice.
    store().patch().switchIoPatchLiveMode(true);
    drain();
    // The earlier draft has to be applied by now, otherwise the flag checked right after the next
    // choice could be left over from it.
    ASSERT_FALSE(store().patch().ioPatchDirty());
    choose(strip.bufferPicker(), 1);
    // The choice is a draft until the event loop runs, so the flag is true here and false after
    // drain().
    EXPECT_TRUE(store().patch().ioPatchDirty());
    drain();
    EXPECT_EQ(io().bufferSamples, 64);
    EXPECT_FALSE(store().patch().ioPatchDirty()) << "applied without Apply";
    store().patch().switchIoPatchLiveMode(false);

    // The input: "— None —" first, and choosing it stores no device rather than an empty id.
    ASSERT_GE(strip.inputPicker()->count(), 1);
    EXPECT_EQ(strip.inputPicker()->itemText(0), "\u2014 None \u2014");
    // "77" matches no input, and the picker must then show no entry at all (-1). Showing entry 0
    // would claim that the operator had chosen none.
    test::editShowOptions(store().document(), [](ShowOptions& o) { o.io.primaryInputDeviceId = "77"; });
    drain();
    EXPECT_EQ(strip.inputPicker()->currentIndex(), -1) << "an input that is not listed shows none";
    choose(strip.inputPicker(), 0);
    drain();
    EXPECT_EQ(io().primaryInputDeviceId, std::nullopt);
    EXPECT_EQ(strip.inputPicker()->currentIndex(), 0);

    // A rate of 0 divides by 1; a rate off the list shows no choice.
    test::editShowOptions(store().document(), [](ShowOptions& o) {
        o.io.sampleRate = 0;
        o.io.bufferSamples = 256;
    });
    drain();
    EXPECT_EQ(strip.bufferPicker()->itemText(3), "256 samples  (256000.0 ms)");
    EXPECT_EQ(strip.ratePicker()->currentIndex(), -1);
}

TEST_F(PatchRegionsTest, ChoosingAnOutputKeepsItsIdAndUidTogetherAndAVanishedOneChangesNothing) {
    const auto spare = addDevice("spare", "Spare", 4);
    PatchTimingStrip strip(ctx());
    strip.show();
    drain();
    // The entries do not follow the order of arrival: Main was there before the desk but is listed
    // after it.
    EXPECT_EQ(entries(strip.outputPicker()),
              (QStringList{"Desk  \u00b7  8 out", "Main  \u00b7  2 out", "Spare  \u00b7  4 out"}));

    // Channels 12 and 13 do not exist on the 8-channel desk, so choosing it has to bring this bus
    // back to channels 0 to 7.
    patch(AudioBusId::scoreboard, {12, 13});
    // Entries are looked up by the device id held as their item data, so the test does not depend
    // on where the desk stands in the list.
    choose(strip.outputPicker(), strip.outputPicker()->findData(QVariant::fromValue<uint>(uint(desk))));
    drain();
    EXPECT_EQ(io().primaryOutputDeviceId, std::to_string(desk));
    EXPECT_EQ(io().primaryOutputDeviceUID, "desk");
    for (AudioBusId bus : kAllAudioBuses) {
        const BusChannelMap map = io().mapFor(bus);
        // The monitor may stay on a device of its own, so it is left out of the UID check. Its
        // channels are still held to the range below.
        if (bus != AudioBusId::monitor) {
            EXPECT_EQ(map.deviceUID, "desk") << title(bus);
        }
        for (auto c : map.outputChannels)
            EXPECT_LE(c, 7) << title(bus) << " kept on the device";
    }
    EXPECT_EQ(strip.outputNote()->text(), "8 output channels available");
    EXPECT_TRUE(store().patch().ioPatchDirty()) << "in draft mode the choice waits for Apply";
    EXPECT_NE(store().engine().broadcastDeviceID(), std::optional<std::uint32_t>(std::uint32_t(desk)));

    // The spare device goes while the picker still offers it (the strip has not heard of it yet).
    const ShowOptions before = store().document().showOptions();
    const auto savedBefore = stored();
    {
        // The views' signals held back: the store's own work goes on.
        const QSignalBlocker deaf(const_cast<LiveSound&>(store().live()));
        rig.hardware->removeDevice(spare);
        // Waits until the engine itself has dropped the device, leaving Main and the desk, so the
        // choice below meets a list without it.
        listDevices(2);
    }
    const int stale = strip.outputPicker()->findData(QVariant::fromValue<uint>(uint(spare)));
    // If the strip had already refreshed, findData() would return -1 and the case of a vanished
    // device would go untested.
    ASSERT_GE(stale, 0);
    choose(strip.outputPicker(), stale);
    // Checked before drain(), because the refusal is reported during the choice itself and not on
    // a later turn of the loop.
    EXPECT_EQ(status(), "Output device is unavailable");
    EXPECT_EQ(store().document().showOptions(), before) << "neither its id nor anything else is taken";
    EXPECT_EQ(stored(), savedBefore);
    drain();
    EXPECT_EQ(strip.outputPicker()->currentText(), "Desk  \u00b7  8 out")
        << "the picker shows the store's device again";
    EXPECT_EQ(strip.outputPicker()->findData(QVariant::fromValue<uint>(uint(spare))), -1);

    // The system's default device says so; the maps that followed the desk follow it, the monitor's stays.
    choose(strip.outputPicker(), strip.outputPicker()->findText("Main  \u00b7  2 out"));
    drain();
    EXPECT_EQ(io().primaryOutputDeviceUID, "main");
    EXPECT_EQ(io().mapFor(AudioBusId::aux4).deviceUID, "main");
    EXPECT_EQ(io().mapFor(AudioBusId::monitor), before.io.mapFor(AudioBusId::monitor));
    EXPECT_EQ(strip.outputNote()->text(), "System default output");
}

// ---- bus mix strip and bottom bar -------------------------------------------------------------------------

TEST_F(PatchRegionsTest, LevelCardsPushGainsAtOnceAndOnlyARenameIsAPatchEdit) {
    useDesk();
    BusMixStrip strip(ctx());
    PatchBottomBar bar(ctx());
    strip.resize(260, 700);
    strip.show();
    bar.show();
    strip.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&strip)) << "the name field needs the keyboard";
    drain();
    // The same card pointer is used to the end of the test, so the checks also depend on edits
    // updating a card in place and not replacing it.
    const BusMixStrip::Card* aux1 = strip.card(AudioBusId::aux1);
    ASSERT_TRUE(aux1);
    EXPECT_EQ(aux1->route->text(), "\u2192 Out 3+4");
    EXPECT_EQ(aux1->readout->text(), "100");
    EXPECT_EQ(bar.modeText()->text(), "Matrix matches live engine");
    store().document().setIsDirty(false);

    // Mute: silent at once, in draft mode, saved, and no draft.
    QTest::mouseClick(aux1->mute, Qt::LeftButton);
    drain();
    EXPECT_TRUE(store().document().showOptions().bus(AudioBusId::aux1).muted);
    // Muting brings the engine's gain to 0 but leaves the stored volume alone, which is why the
    // second click returns straight to 1.0.
    EXPECT_EQ(gain(AudioBusId::aux1), 0.0f);
    EXPECT_TRUE(stored()->bus(AudioBusId::aux1).muted);
    EXPECT_FALSE(store().patch().ioPatchDirty());
    QTest::mouseClick(aux1->mute, Qt::LeftButton);
    drain();
    EXPECT_EQ(gain(AudioBusId::aux1), 1.0f);

    // Level: each movement reaches the engine but is not saved; letting go saves once.
    store().document().setIsDirty(false);
    // Cleared again, since the mute clicks were saved edits. The check during the drag needs a
    // document that starts clean.
    const int y = aux1->level->height() / 2;
    const int x = int(std::lround(aux1->level->width() * 0.25));
    // A press without a release stands for a drag in progress. The expected level comes from the
    // fader's own valueAt() for the same pixel, so the test does not fix the shape of its scale.
    QTest::mousePress(aux1->level, Qt::LeftButton, {}, {x, y});
    // Read before drain(): the document and the engine take the movement during the mouse event
    // itself.
    const float moved = store().document().showOptions().bus(AudioBusId::aux1).volume;
    EXPECT_NEAR(moved, InstrumentVolumeFader::valueAt(x, aux1->level->width()), 1e-6);
    EXPECT_LT(moved, 0.5f);
    EXPECT_FLOAT_EQ(gain(AudioBusId::aux1), moved);
    EXPECT_EQ(stored()->bus(AudioBusId::aux1).volume, 1.0f) << "a movement is not saved";
    EXPECT_FALSE(store().document().isDirty());
    drain();
    EXPECT_EQ(aux1->readout->text(), BusMixStrip::levelReadout(moved));
    QTest::mouseRelease(aux1->level, Qt::LeftButton, {}, {x, y});
    drain();
    EXPECT_EQ(stored()->bus(AudioBusId::aux1).volume, moved) << "saved when let go";
    EXPECT_TRUE(store().document().isDirty());
    EXPECT_FALSE(store().patch().ioPatchDirty()) << "a level is no patch edit";
    EXPECT_EQ(bar.modeText()->text(), "Matrix matches live engine");

    // Enable: off silences, on restores the level.
    QTest::mouseClick(aux1->enable, Qt::LeftButton);
    drain();
    EXPECT_FALSE(store().document().showOptions().bus(AudioBusId::aux1).enabled);
    EXPECT_FALSE(aux1->enable->isChecked());
    EXPECT_EQ(gain(AudioBusId::aux1), 0.0f);
    QTest::mouseClick(aux1->enable, Qt::LeftButton);
    drain();
    EXPECT_TRUE(aux1->enable->isChecked());
    // The level from the drag comes back, not 1.0, so switching a bus off must not touch its
    // volume.
    EXPECT_FLOAT_EQ(gain(AudioBusId::aux1), moved);
    EXPECT_FALSE(store().patch().ioPatchDirty());

    // Rename: every keystroke is stored, and it is a patch edit.
    aux1->name->setFocus();
    aux1->name->selectAll();
    QTest::keyClicks(aux1->name, "Band");
    drain();
    EXPECT_EQ(store().document().showOptions().bus(AudioBusId::aux1).name, "Band");
    EXPECT_TRUE(store().patch().ioPatchDirty());
    EXPECT_EQ(bar.modeText()->text(), "Draft saved \u2014 Apply to push \u00b7 Close keeps draft");

    // The tone: on the bus, with its own name in the status line.
    QTest::mouseClick(aux1->tone, Qt::LeftButton);
    drain();
    EXPECT_EQ(status(), "Test \u00b7 Band");
    EXPECT_EQ(bar.statusMessage()->fullText(), "Test \u00b7 Band");
    const auto& voices = store().engine().voices();
    // The voice carries the built-in bus name while the status line shows the operator's. The list
    // is searched because the test does not assume that the tone is its sole voice.
    EXPECT_TRUE(
        std::any_of(voices.begin(), voices.end(), [](const auto& v) { return v.title == "Test \u00b7 Aux 1"; }));

    // Clearing the name stores the display name, which the field shows once the typing is over.
    QTest::keyClick(aux1->name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(aux1->name, Qt::Key_Backspace);
    drain();
    // An empty name is stored as the display name at once, but the field stays empty while it has
    // the focus, so the operator can go on typing.
    EXPECT_EQ(store().document().showOptions().bus(AudioBusId::aux1).name, "Aux 1");
    EXPECT_EQ(aux1->name->text(), "") << "never rewritten under the operator's typing";
    QTest::keyClicks(aux1->name, "  Band  B ");
    drain();
    EXPECT_EQ(store().document().showOptions().bus(AudioBusId::aux1).name, "  Band  B ") << "kept as typed";
    aux1->name->selectAll();
    QTest::keyClicks(aux1->name, "   ");
    // A name of nothing but spaces counts as empty. Giving up the focus is what lets the field
    // take over the stored "Aux 1".
    aux1->name->clearFocus();
    drain();
    EXPECT_EQ(store().document().showOptions().bus(AudioBusId::aux1).name, "Aux 1");
    EXPECT_EQ(aux1->name->text(), "Aux 1");

    store().patch().switchIoPatchLiveMode(true);
    drain();
    // The mode line speaks of live mode now and no longer of the saved draft.
    EXPECT_EQ(bar.modeText()->text(), "Live mode \u2014 edits push immediately");

    // A status line longer than the bar is cut to one line.
    const std::string longLine(400, 'x');
    store().shell().setStatusMessage(longLine);
    bar.resize(700, bar.sizeHint().height());
    drain();
    EXPECT_TRUE(bar.statusMessage()->isElided());
    // The cut applies to what is painted. The label still holds the whole text.
    EXPECT_EQ(bar.statusMessage()->fullText().toStdString(), longLine);
    EXPECT_LE(bar.statusMessage()->geometry().right(), bar.width());
}

TEST_F(PatchRegionsTest, LevelReadoutsAndRouteLines) {
    // The percentage is cut off, not rounded: 0.999 reads 99, so 100 appears once the level is
    // really full. A level that is not a number shows a dash.
    struct Case {
        float volume;
        const char* text;
    } cases[] = {{0.999f, "99"}, {1.0f, "100"}, {0.0f, "0"}, {0.505f, "50"}, {std::nanf(""), "\u2014"}};
    for (const auto& c : cases)
        EXPECT_EQ(BusMixStrip::levelReadout(c.volume), c.text) << c.volume;
    // Default options are enough here: aux2 starts on channels 4 and 5, shown as "Out 5+6", and
    // dsm is emptied to reach the unpatched text.
    AudioIoConfig io;
    BusChannelMap none = io.mapFor(AudioBusId::dsm);
    none.outputChannels.clear();
    io.setMap(none);
    EXPECT_EQ(BusMixStrip::routeSummary(io, AudioBusId::dsm), "not patched");
    EXPECT_EQ(BusMixStrip::routeSummary(io, AudioBusId::aux2), "\u2192 Out 5+6");
}

// ---- bad saved options ------------------------------------------------------------------------------------

TEST_F(PatchRegionsTest, BadSavedOptionsShowWithoutBeingRewritten) {
    ShowOptions bad = store().document().showOptions();
    bad.io.primaryOutputDeviceId = "9999";
    bad.io.primaryOutputDeviceUID = "gone";
    // Neither 47000 Hz nor 100 samples is among the entries of its picker, so both pickers are
    // expected to show no choice.
    bad.io.sampleRate = 47000;
    bad.io.bufferSamples = 100;
    bad.io.useAllDeviceChannels = false;
    auto set = [&](AudioBusId bus, Outs channels) {
        auto m = bad.io.mapFor(bus);
        m.outputChannels = std::move(channels);
        bad.io.setMap(m);
    };
    set(AudioBusId::aux1, {20, 21}); // beyond the device
    set(AudioBusId::aux2, {1, 1});   // a doubled channel
    set(AudioBusId::dsm, {});
    bad.buses.erase(bad.buses.begin() + 3); // no record for aux2
    test::ShowOptionsSeed::persist(store().document(), false);
    test::seedShowOptions(store().document(), bad); // as read, before anything completes it
    drain();
    store().document().setIsDirty(false);
    // Copied after the seed has settled and before a region exists, so any later difference comes
    // from building, showing or running the regions.
    const ShowOptions shown = store().document().showOptions();
    const auto saved = stored();
    // The flag is remembered and not assumed to be false, since the check is that showing the
    // regions does not change it.
    const bool dirty = store().patch().ioPatchDirty();

    RoutingMatrix matrix(ctx());
    PatchTimingStrip timing(ctx());
    BusMixStrip mix(ctx());
    PatchBottomBar bar(ctx());
    for (QWidget* w : std::initializer_list<QWidget*>{&matrix, &timing, &mix, &bar})
        w->show();
    drain();
    // Half a second of engine time gives delayed work a chance to run, so a late rewrite of the
    // options would show as well.
    rig.advance(0.5);
    drain();

    EXPECT_EQ(store().document().showOptions(), shown) << "nothing is rewritten until the operator edits";
    EXPECT_EQ(stored(), saved);
    EXPECT_FALSE(store().document().isDirty());
    EXPECT_EQ(store().patch().ioPatchDirty(), dirty);

    EXPECT_EQ(timing.outputPicker()->currentIndex(), -1) << "a device that is gone shows no choice";
    // The picker shows nothing for the missing device, while the note and the column count use the
    // first listed one, the desk with its 8 outputs.
    EXPECT_EQ(timing.outputNote()->text(), "8 output channels available") << "the note falls back to the first device";
    EXPECT_EQ(timing.ratePicker()->currentIndex(), -1);
    EXPECT_EQ(timing.bufferPicker()->currentIndex(), -1);
    EXPECT_EQ(matrix.columnCount(), 8) << "the first listed device's channels";
    EXPECT_EQ(RoutingMatrix::cellLabel(shown.io.mapFor(AudioBusId::aux2).outputChannels, 1), "L");
    ASSERT_TRUE(mix.card(AudioBusId::aux1));
    // The route line shows the stored channels {20, 21} as they are, although the device ends at
    // output 8.
    EXPECT_EQ(mix.card(AudioBusId::aux1)->route->text(), "\u2192 Out 21+22");
    EXPECT_EQ(mix.card(AudioBusId::dsm)->route->text(), "not patched");
    EXPECT_FALSE(mix.card(AudioBusId::aux2)) << "one card per stored bus";

    // The first edit works from there: the doubled channel's cell loses one entry.
    clickCell(matrix, AudioBusId::aux2, 1);
    drain();
    EXPECT_EQ(store().document().showOptions().io.mapFor(AudioBusId::aux2).outputChannels, Outs{1});
    EXPECT_EQ(store().document().showOptions().io.mapFor(AudioBusId::aux1).outputChannels, (Outs{20, 21}))
        << "a cell edit leaves the other buses alone";
    EXPECT_TRUE(mix.card(AudioBusId::aux2)) << "the first edit completes the buses, and the card comes";
}

// ---- every control twice, animations on; pictures ---------------------------------------------------------

TEST_F(PatchRegionsTest, EveryControlTwiceWithAnimationsOn) {
    useDesk();
    QVMotion::setAnimationsEnabled(true);
    RoutingMatrix matrix(ctx());
    PatchTimingStrip timing(ctx());
    BusMixStrip mix(ctx());
    for (QWidget* w : std::initializer_list<QWidget*>{&matrix, &timing, &mix})
        w->show();
    drain();
    const ShowOptions start = store().document().showOptions();

    // Two clicks bring a switch back to where it began, so the state after the loop can be
    // compared with the copy in `start`.
    for (int i = 0; i < 2; ++i) {
        matrix.allChannelsToggle()->click();
        drain();
    }
    EXPECT_EQ(io().useAllDeviceChannels, start.io.useAllDeviceChannels);
    for (int i = 0; i < 2; ++i) {
        clickCell(matrix, AudioBusId::aux3, 6); // [6, 7] → [7] → [6, 7]
        drain();
    }
    EXPECT_EQ(outs(AudioBusId::aux3), start.io.mapFor(AudioBusId::aux3).outputChannels);
    // The order matters for the status check below: the copy from monitor to house comes last and
    // leaves its message standing.
    for (QPushButton* b : {matrix.spreadButton(), matrix.copyHouseToMonitorButton(), matrix.copyMonitorToHouseButton()})
        for (int i = 0; i < 2; ++i) {
            b->click();
            drain();
        }
    EXPECT_EQ(status(), "Copied Monitor \u2192 Broadcast");

    // The second pass chooses the entry that is already current. The index does not change then,
    // but activated() is still sent, so the repeated choice reaches the store.
    for (QComboBox* picker : {timing.ratePicker(), timing.bufferPicker(), timing.inputPicker(), timing.outputPicker()})
        for (int i = 0; i < 2; ++i) {
            choose(picker, 0);
            drain();
        }
    EXPECT_EQ(io().sampleRate, 44100);
    EXPECT_EQ(io().bufferSamples, 32);

    for (AudioBusId bus : kAllAudioBuses) {
        const auto* card = mix.card(bus);
        ASSERT_TRUE(card);
        // Mute and enable return to their starting state after two clicks, so the gain must be
        // back at 1.0. The tone is clicked twice as well and has to leave those settings alone.
        for (QAbstractButton* b : {card->mute, card->enable, card->tone})
            for (int i = 0; i < 2; ++i) {
                QTest::mouseClick(b, Qt::LeftButton);
                drain();
            }
        const AudioBusChannel now = store().document().showOptions().bus(bus);
        EXPECT_FALSE(now.muted) << title(bus);
        EXPECT_TRUE(now.enabled) << title(bus);
        EXPECT_TRUE(card->enable->isChecked()) << title(bus);
        EXPECT_FLOAT_EQ(gain(bus), 1.0f) << title(bus);
    }
    // The scoreboard is the last bus in kAllAudioBuses, so its tone writes the final status.
    EXPECT_EQ(status(), "Test \u00b7 Scoreboard");
}

TEST_F(PatchRegionsTest, RegionPictures) {
    useDesk();
    test::editShowOptions(store().document(), [](ShowOptions& o) {
        auto aux4 = o.bus(AudioBusId::aux4);
        aux4.muted = true;
        aux4.volume = 0.62f;
        o.setBus(aux4);
        auto dsm = o.bus(AudioBusId::dsm);
        dsm.enabled = false;
        o.setBus(dsm);
    });
    // The spread rewrites each bus's channels, so it has to come before the two exceptions.
    // Afterwards the picture holds pairs, a mono bus and an unpatched one.
    store().patch().autoSpreadPatch();
    patch(AudioBusId::aux3, {5});
    patch(AudioBusId::scoreboard, {});
    drain();
    {
        RoutingMatrix m(ctx());
        renderRegion(m, {720, 560}, "patch_routing_matrix");
    }
    {
        // Not taken through renderRegion(), because the scroll position and the keyboard focus
        // have to be set between showing the matrix and saving the picture.
        RoutingMatrix m(ctx());
        m.resize(460, 300);
        m.show();
        m.scrollArea()->horizontalScrollBar()->setValue(60);
        m.scrollArea()->verticalScrollBar()->setValue(90);
        m.cells()->setFocus();
        drain();
        savePng(m, "patch_routing_matrix_scrolled");
    }
    {
        PatchTimingStrip t(ctx());
        renderRegion(t, {1000, t.sizeHint().height()}, "patch_timing_strip");
    }
    {
        BusMixStrip b(ctx());
        renderRegion(b, {BusMixStrip::kWidth, 720}, "patch_bus_mix_strip");
    }
    {
        PatchBottomBar bar(ctx());
        renderRegion(bar, {1000, bar.sizeHint().height()}, "patch_bottom_bar");
    }
}

} // namespace
} // namespace qv::test
