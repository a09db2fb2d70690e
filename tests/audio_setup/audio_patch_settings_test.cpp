// The settings hub's Patch pane over a store on the dummy backend with the 8-channel desk as the house
// device: draft editing with Discard and Apply, live editing, the bus tools, the default bus for new cues,
// presets, a patch that does not fit this computer, the Show menu landing here, and the pane as a picture.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "PatchPaneRig.h"
#include "audio_setup/settings/AudioPatchSettings.h"
#include "audio_setup/settings/BusNameField.h"
#include "audio_setup/settings/BusRows.h"
#include "audio_setup/settings/ChannelPicker.h"
#include "model/ShowOptions.h"
#include "platform/settings/SettingsStore.h"
#include "settings/PaneTestSupport.h"
#include "settings/SettingsHub.h"
#include "settings/SettingsParts.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuKit.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/widgets/SettingsCard.h"
#include "support/ShowOptionsEdit.h"
#include "support/ViewImages.h"

namespace qv::test {
namespace {

using Channels = std::vector<std::int64_t>;

constexpr const char* kDraftWarning = "Draft not applied — house audio still uses last Apply until you press Apply";

struct PatchPaneTest : PatchPaneFixture {
    AudioPatchSettings& page() { return *static_cast<AudioPatchSettings*>(pane.get()); }
    AudioPatchSettings& showPatchPane() {
        auto& p = showPane(new AudioPatchSettings(groups()));
        settle();
        return p;
    }
    /// Runs the scheduled applies and the pane's one redraw per turn.
    void turn() {
        settle();
        fit();
    }
    void pressButton(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        turn();
    }
    bool statusStartsWith(const std::string& start) { return store().shell().statusMessage().rfind(start, 0) == 0; }
    bool draftButtonsShown() { return page().discardButton()->isVisible() && page().applyButton()->isVisible(); }
    /// The peak of the desk's recorded output channel since the last clear.
    float deskLevel(int channel) const {
        const auto cap = rig.hardware->capture(desk);
        float peak = 0;
        for (float x : cap.at(std::size_t(channel)))
            peak = std::max(peak, std::abs(x));
        return peak;
    }
    /// The options as "qv.showOptions.v1" holds them.
    std::optional<ShowOptions> stored() const { return readStoredShowOptions(*rig.settings); }
    QStringList storedPresetNames() const {
        QStringList names;
        if (const auto o = stored())
            for (const auto& p : o->patchPresets)
                names << QString::fromStdString(p.name);
        return names;
    }
};

TEST_F(PatchPaneTest, TheCardsInOrderAndTheDraftStateAtRest) {
    selectDesk();
    auto& p = showPatchPane();
    EXPECT_EQ(cardTitles(p), (QStringList{"Patch", "House and monitor", "Sends", "New cues", "Presets"}));
    EXPECT_EQ(p.patchCard()->subtitleLabel()->text(),
              "Channel changes stay on this page until you Apply. Levels and mutes are already live.");
    EXPECT_FALSE(p.liveSwitch()->isChecked());
    EXPECT_EQ(p.statusLine()->text(), "Desk 8 · 8 ch · 48000 Hz · buf 256");
    EXPECT_FALSE(draftButtonsShown()) << "nothing edited since the last apply";
    EXPECT_EQ(items(p.defaultBusPicker()),
              (QStringList{"Auto", "Broadcast", "Monitor", "Aux 1", "Aux 2", "Aux 3", "Aux 4", "DSM", "Scoreboard"}));
    EXPECT_EQ(p.defaultBusPicker()->currentText(), "Auto");
    EXPECT_EQ(labelTexts(p, "presetNone"), QStringList{"No presets yet."});
    EXPECT_FALSE(p.savePresetButton()->isEnabled());
    for (AudioBusId bus : kAllAudioBuses)
        ASSERT_TRUE(p.row(bus)) << title(bus);
    EXPECT_EQ(items(p.row(AudioBusId::aux4)->leftPicker()).size(), 8);
    EXPECT_EQ(p.row(AudioBusId::broadcast)->routeLabel()->text(), "Out 1  →  Out 2");
}

// "Spread pairs" on the 8-channel desk in draft mode: the status, summary and warning say it waits for
// Apply; Discard puts the applied patch back; Apply reaches the engine and the desk's outputs.
TEST_F(PatchPaneTest, SpreadPairsInDraftThenDiscardThenApply) {
    selectDesk();
    auto& p = showPatchPane();
    const AudioIoConfig applied = store().document().showOptions().io;
    const auto engineMaps = store().engine().busPhysicalMaps();

    pressButton(p.spreadButton());
    EXPECT_EQ(store().shell().statusMessage(), "Auto-spread · 8 outs — Apply to push");
    EXPECT_EQ(p.summaryLine()->text(), "Broadcast=1+2  ·  Monitor=3+4  ·  Aux 1=5+6  ·  Aux 2=7+8  …");
    EXPECT_TRUE(p.warnings().contains(kDraftWarning)) << p.warnings().join(" | ").toStdString();
    EXPECT_TRUE(draftButtonsShown());
    EXPECT_EQ(p.row(AudioBusId::aux3)->routeLabel()->text(), "Out 1  →  Out 2") << "the pairs wrap around";
    EXPECT_EQ(store().engine().busPhysicalMaps(), engineMaps) << "a draft does not reach the engine";
    savePng("patch_pane_draft");
    // The same draft in a fresh pane, with animations on and off.
    renderPane([this](QWidget* parent) { return new AudioPatchSettings(groups(), parent); }, "patch_pane_draft_fresh");
    QVMotion::setAnimationsEnabled(true);

    pressButton(p.discardButton());
    EXPECT_EQ(store().shell().statusMessage(), "Discarded unapplied I/O changes");
    EXPECT_EQ(store().document().showOptions().io, applied);
    EXPECT_FALSE(draftButtonsShown());
    EXPECT_FALSE(p.warnings().contains(kDraftWarning));
    EXPECT_EQ(p.row(AudioBusId::monitor)->routeLabel()->text(), "Out 1  →  Out 2");

    pressButton(p.spreadButton());
    pressButton(p.applyButton());
    EXPECT_FALSE(store().patch().ioPatchDirty());
    EXPECT_FALSE(draftButtonsShown());
    EXPECT_EQ(store().engine().busPhysicalMaps().at(AudioBusId::aux2), (std::vector<int>{6, 7}));
    EXPECT_EQ(store().shell().statusMessage(), "I/O applied · Desk 8 · 8 ch · 48000 Hz · buf 256");

    // Aux 2's tone comes out of desk outputs 7 and 8 only.
    rig.hardware->clearCapture();
    pressButton(p.row(AudioBusId::aux2)->toneButton());
    EXPECT_EQ(store().shell().statusMessage(), "Test · Aux 2");
    rig.advance(0.3);
    for (int c = 0; c < 8; ++c) {
        if (c == 6 || c == 7)
            EXPECT_GT(deskLevel(c), 0.1f) << "output " << c + 1;
        else
            EXPECT_LT(deskLevel(c), 1e-4f) << "output " << c + 1;
    }
}

TEST_F(PatchPaneTest, LiveModePushesEachEditAtOnce) {
    selectDesk();
    auto& p = showPatchPane();
    // An edit waiting as a draft goes out when Live is switched on.
    pick(p.row(AudioBusId::aux1)->leftPicker(), "Out 7");
    turn();
    EXPECT_TRUE(draftButtonsShown());
    pressButton(p.liveSwitch());
    EXPECT_TRUE(store().patch().ioPatchLiveMode());
    EXPECT_TRUE(statusStartsWith("I/O applied · ")) << store().shell().statusMessage();
    EXPECT_FALSE(store().patch().ioPatchDirty());
    EXPECT_EQ(store().engine().busPhysicalMaps().at(AudioBusId::aux1), (std::vector<int>{6, 3}));
    EXPECT_EQ(p.patchCard()->subtitleLabel()->text(), "Live is on. Channel changes reach the house as you make them.");
    EXPECT_FALSE(draftButtonsShown());

    struct Step {
        std::function<void()> act;
        AudioBusId bus;
        std::vector<int> engine;
    } steps[] = {
        {[&] { pick(p.row(AudioBusId::aux1)->rightPicker(), "Mono"); }, AudioBusId::aux1, {6}},
        {[&] { pick(p.row(AudioBusId::aux3)->rightPicker(), "Out 5"); }, AudioBusId::aux3, {6, 4}},
        {[&] { pressButton(p.houseToMonitorButton()); }, AudioBusId::monitor, {0, 1}},
        {[&] { pick(p.row(AudioBusId::broadcast)->leftPicker(), "Out 3"); }, AudioBusId::broadcast, {2, 1}},
        {[&] { pressButton(p.monitorToHouseButton()); }, AudioBusId::broadcast, {0, 1}},
    };
    for (auto& s : steps) {
        s.act();
        turn();
        EXPECT_FALSE(store().patch().ioPatchDirty());
        EXPECT_EQ(store().engine().busPhysicalMaps().at(s.bus), s.engine) << title(s.bus);
        EXPECT_FALSE(draftButtonsShown());
    }
    // Live while the patch is dirty (an apply pending): still no Discard or Apply.
    store().patch().noteIoEdit(false);
    EXPECT_TRUE(store().patch().ioPatchDirty());
    EXPECT_FALSE(draftButtonsShown());
    turn();
    savePng("patch_pane_live");
    renderPane([this](QWidget* parent) { return new AudioPatchSettings(groups(), parent); }, "patch_pane_live_fresh");
    QVMotion::setAnimationsEnabled(true);

    pressButton(p.liveSwitch());
    EXPECT_EQ(store().shell().statusMessage(), "Live I/O off — press Apply to push");
}

TEST_F(PatchPaneTest, TheHardwareOutputSwitchAndTheDefaultBus) {
    selectDesk();
    edit([](ShowOptions& o) { o.io.useAllDeviceChannels = false; });
    store().patch().applyAudioIoConfig();
    auto& p = showPatchPane();
    EXPECT_FALSE(p.everyOutputToggle()->isChecked());
    EXPECT_TRUE(p.warnings().contains("Multi-channel interface — enable “Show all device channels” to route Aux/DSM"));
    pressButton(p.everyOutputToggle());
    EXPECT_TRUE(store().document().showOptions().io.useAllDeviceChannels);
    EXPECT_TRUE(store().patch().ioPatchDirty()) << "the switch is a patch edit";
    EXPECT_TRUE(draftButtonsShown());

    store().document().setIsDirty(false);
    pick(p.defaultBusPicker(), "DSM");
    EXPECT_EQ(store().document().showOptions().defaultCueBus, CueOutputBus::dsm);
    EXPECT_TRUE(store().document().isDirty());
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->defaultCueBus, CueOutputBus::dsm);
    pick(p.defaultBusPicker(), "Auto");
    EXPECT_EQ(store().document().showOptions().defaultCueBus, CueOutputBus::automatic);
    EXPECT_EQ(stored()->defaultCueBus, CueOutputBus::automatic);
}

TEST_F(PatchPaneTest, PresetsAreSavedTrimmedLoadedAndDeleted) {
    selectDesk();
    auto& p = showPatchPane();
    const auto presetNames = [&] {
        QStringList names;
        for (QWidget* row : p.presetRows())
            names << static_cast<ElidedLabel*>(row->findChild<QLabel*>("presetName"))->fullText();
        return names;
    };
    const auto loadedMarks = [&] {
        QList<bool> marks;
        for (QWidget* row : p.presetRows())
            marks << (row->findChild<QLabel*>("presetLoaded") != nullptr);
        return marks;
    };

    // Blanks only: the button stays off, and Return saves nothing.
    p.presetNameField()->setFocus();
    QTest::keyClicks(p.presetNameField(), "   ");
    EXPECT_FALSE(p.savePresetButton()->isEnabled());
    QTest::keyClick(p.presetNameField(), Qt::Key_Return);
    turn();
    EXPECT_TRUE(store().document().showOptions().patchPresets.empty());

    p.presetNameField()->clear();
    QTest::keyClicks(p.presetNameField(), "  Doors open \t");
    pressButton(p.savePresetButton());
    EXPECT_EQ(p.presetNameField()->text(), "");
    EXPECT_FALSE(p.savePresetButton()->isEnabled());
    EXPECT_EQ(store().shell().statusMessage(), "Patch preset · Doors open");
    EXPECT_EQ(presetNames(), QStringList{"Doors open"});
    EXPECT_EQ(loadedMarks(), QList<bool>{true});
    EXPECT_EQ(storedPresetNames(), QStringList{"Doors open"});

    // A second preset under the same name, on another patch.
    pressButton(p.spreadButton());
    QTest::keyClicks(p.presetNameField(), "Doors open");
    pressButton(p.savePresetButton());
    EXPECT_EQ(presetNames(), (QStringList{"Doors open", "Doors open"}));
    EXPECT_EQ(loadedMarks(), (QList<bool>{false, true}));

    // Loading the first puts its patch back and applies it, draft mode or not.
    pressButton(p.presetRows().at(0)->findChild<QPushButton*>("presetLoad"));
    EXPECT_TRUE(statusStartsWith("I/O applied · ")) << store().shell().statusMessage();
    EXPECT_FALSE(store().patch().ioPatchDirty());
    EXPECT_EQ(map(AudioBusId::monitor).outputChannels, (Channels{0, 1}));
    EXPECT_EQ(store().engine().busPhysicalMaps().at(AudioBusId::monitor), (std::vector<int>{0, 1}));
    EXPECT_EQ(loadedMarks(), (QList<bool>{true, false}));

    // Deleting the loaded one leaves none marked, and the settings copy follows.
    pressButton(p.presetRows().at(0)->findChild<QPushButton*>("presetDelete"));
    EXPECT_EQ(presetNames(), QStringList{"Doors open"});
    EXPECT_EQ(loadedMarks(), QList<bool>{false});
    EXPECT_FALSE(store().document().showOptions().activePatchPresetId);
    EXPECT_EQ(storedPresetNames(), QStringList{"Doors open"});
    pressButton(p.presetRows().at(0)->findChild<QPushButton*>("presetDelete"));
    EXPECT_EQ(labelTexts(p, "presetNone"), QStringList{"No presets yet."});
    EXPECT_EQ(storedPresetNames(), QStringList{});
}

// A show written for another venue: a house device that is gone, a bus past the outputs here, a bus that
// names one output twice and a preset name of blanks. The pane shows it as it is, says why, and rewrites
// nothing until the operator edits.
TEST_F(PatchPaneTest, APatchThatDoesNotFitThisComputer) {
    ShowOptions venue = store().document().showOptions();
    venue.io.primaryOutputDeviceId = "77";
    venue.io.primaryOutputDeviceUID = "venue-desk";
    venue.io.ensureMaps();
    auto far = venue.io.mapFor(AudioBusId::aux1);
    far.outputChannels = {20, 21};
    venue.io.setMap(far);
    auto doubled = venue.io.mapFor(AudioBusId::aux2);
    doubled.outputChannels = {3, 3};
    venue.io.setMap(doubled);
    AudioPatchPreset blank;
    blank.name = "   ";
    venue.patchPresets.push_back(blank);
    test::seedShowOptions(store().document(), venue);
    store().document().setIsDirty(false);
    const auto storedBefore = stored();

    const int writes = settingsWritesDuring([&] { showPatchPane(); });
    auto& p = page();
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(store().document().isDirty());
    EXPECT_EQ(stored(), storedBefore);
    EXPECT_EQ(store().document().showOptions().io, venue.io);
    const QStringList warnings = p.warnings();
    EXPECT_TRUE(warnings.contains("Saved playback engine missing — pick a device"))
        << warnings.join(" | ").toStdString();
    EXPECT_TRUE(warnings.contains(kDraftWarning));
    EXPECT_TRUE(draftButtonsShown());

    // The far bus keeps its channels selectable; the doubled one shows both sides on the same output.
    auto* aux1 = p.row(AudioBusId::aux1);
    EXPECT_EQ(aux1->leftPicker()->currentText(), "Out 21");
    EXPECT_EQ(aux1->rightPicker()->currentText(), "Out 22");
    EXPECT_EQ(items(aux1->leftPicker()).size(), 22);
    EXPECT_EQ(aux1->routeLabel()->text(), "Out 21  →  Out 22");
    auto* aux2 = p.row(AudioBusId::aux2);
    EXPECT_EQ(aux2->leftPicker()->currentText(), "Out 4");
    EXPECT_EQ(aux2->rightPicker()->currentText(), "Out 4");
    EXPECT_EQ(p.presetRows().size(), 1);

    // Applying plays it around the missing device, fitted to the default device's two outputs, and says
    // which buses land where.
    pressButton(p.applyButton());
    EXPECT_TRUE(statusStartsWith("Saved output was unavailable — using the system default · "))
        << store().shell().statusMessage();
    EXPECT_EQ(store().document().showOptions().io.mapFor(AudioBusId::aux1).outputChannels, (Channels{20, 21}));
    EXPECT_TRUE(p.warnings().contains("Saved playback engine missing — pick a device"));

    // The operator's first pick rewrites that bus alone.
    pick(aux2->rightPicker(), "Mono");
    EXPECT_EQ(map(AudioBusId::aux2).outputChannels, Channels{3});
    EXPECT_EQ(map(AudioBusId::aux1).outputChannels, (Channels{20, 21}));
    EXPECT_TRUE(store().document().isDirty());
}

TEST_F(PatchPaneTest, TheDoubledChannelWarningNamesTheBus) {
    selectDesk();
    edit([](ShowOptions& o) {
        auto m = o.io.mapFor(AudioBusId::aux2);
        m.outputChannels = {1, 1}; // a venue's aux on 7 + 8, once fitted to two outputs
        o.io.setMap(m);
    });
    auto& p = showPatchPane();
    const auto doubledLine = [&] {
        for (const QString& w : p.warnings())
            if (w.startsWith("One output named twice: ")) return w;
        return QString();
    };
    EXPECT_TRUE(doubledLine().contains("Aux 2")) << p.warnings().join(" | ").toStdString();
    EXPECT_TRUE(doubledLine().endsWith(" — only the left side plays there"));
    EXPECT_EQ(p.row(AudioBusId::aux2)->routeLabel()->text(), "Out 2  →  Out 2");
    pick(p.row(AudioBusId::aux2)->leftPicker(), "Out 1");
    turn();
    EXPECT_EQ(map(AudioBusId::aux2).outputChannels, (Channels{0, 1}));
    EXPECT_FALSE(doubledLine().contains("Aux 2")) << p.warnings().join(" | ").toStdString();
}

// As operators run it, with animations on: every control of the pane pressed twice over.
// The patch's edit path: every control of the page leaves the store as its named operation on the patch
// group called directly does (the options, the show's and the patch's dirty marks, the engine's bus gains).
TEST_F(PatchPaneTest, EveryPatchControlLeavesTheStateOfItsNamedOperation) {
    struct Route {
        const char* control;
        std::function<void(AudioPatchSettings&)> press;
        std::function<void(AudioPatch&)> operation;
    };
    const auto bus = [this](AudioBusId id) { return store().document().showOptions().bus(id); };
    const std::vector<Route> routes{
        {"every hardware output", [this](AudioPatchSettings& p) { pressButton(p.everyOutputToggle()); },
         [this](AudioPatch& patch) {
             patch.setListAllDeviceChannels(!store().document().showOptions().io.useAllDeviceChannels);
         }},
        {"house to monitor", [this](AudioPatchSettings& p) { pressButton(p.houseToMonitorButton()); },
         [](AudioPatch& patch) { patch.copyRoute(AudioBusId::broadcast, AudioBusId::monitor); }},
        {"default bus", [](AudioPatchSettings& p) { pick(p.defaultBusPicker(), "DSM"); },
         [](AudioPatch& patch) { patch.setDefaultCueBus(CueOutputBus::dsm); }},
        {"aux 1 mute", [this](AudioPatchSettings& p) { pressButton(p.row(AudioBusId::aux1)->muteBox()); },
         [&](AudioPatch& patch) { patch.setBusMute(AudioBusId::aux1, !bus(AudioBusId::aux1).muted); }},
        {"aux 2 on", [this](AudioPatchSettings& p) { pressButton(p.row(AudioBusId::aux2)->onSwitch()); },
         [&](AudioPatch& patch) { patch.setBusEnabled(AudioBusId::aux2, !bus(AudioBusId::aux2).enabled); }},
        {"aux 3 left channel", [](AudioPatchSettings& p) { pick(p.row(AudioBusId::aux3)->leftPicker(), "Out 3"); },
         [](AudioPatch& patch) { patch.setRouteChannel(AudioBusId::aux3, AudioPatch::RouteSide::left, 2); }},
    };

    selectDesk();
    // The monitor off the house's channels, so that copying the house route changes it.
    edit([](ShowOptions& o) {
        BusChannelMap monitor = o.io.mapFor(AudioBusId::monitor);
        monitor.outputChannels = {4};
        o.io.setMap(monitor);
    });
    store().patch().applyAudioIoConfig();
    auto& p = showPatchPane();
    const ShowOptions base = store().document().showOptions();
    const auto state = [&] {
        turn();
        std::ostringstream out;
        out << "dirty " << store().document().isDirty() << " patch dirty " << store().patch().ioPatchDirty();
        for (AudioBusId bus : kAllAudioBuses)
            out << " " << title(bus) << " gain " << engineGain(bus);
        return std::make_pair(store().document().showOptions(), out.str());
    };
    const auto reset = [&] {
        store().patch().discardIoPatchDraft();
        test::editShowOptions(store().document(), [&](ShowOptions& o) { o = base; });
        store().patch().applyBusGainsToEngine();
        store().document().setIsDirty(false);
        turn();
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.control);
        reset();
        route.press(p);
        const auto pressed = state();
        reset();
        route.operation(store().patch());
        const auto direct = state();
        EXPECT_FALSE(pressed.first == base) << "the control changed nothing";
        EXPECT_TRUE(pressed.first == direct.first);
        EXPECT_EQ(pressed.second, direct.second);
    }
}

TEST_F(PatchPaneTest, EveryControlPressedTwiceWithAnimationsOn) {
    ASSERT_TRUE(QVMotion::animationsEnabled());
    selectDesk();
    auto& p = showPatchPane();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        pressButton(p.spreadButton());
        pressButton(p.houseToMonitorButton());
        pressButton(p.monitorToHouseButton());
        pressButton(p.discardButton());
        pressButton(p.spreadButton());
        pressButton(p.applyButton());
        pressButton(p.everyOutputToggle());
        pressButton(p.liveSwitch()); // on for the rows, off again after them
        for (AudioBusId bus : kAllAudioBuses) {
            auto* row = p.row(bus);
            pressButton(row->muteBox());
            pressButton(row->onSwitch());
            pressButton(row->toneButton());
            QTest::mouseClick(row->levelSlider(), Qt::LeftButton, {}, row->levelSlider()->rect().center());
            pick(row->leftPicker(), "Out 3");
            pick(row->rightPicker(), "Mono");
        }
        pressButton(p.liveSwitch());
        pick(p.defaultBusPicker(), round ? "Auto" : "Monitor");
        QTest::keyClicks(p.presetNameField(), "Round");
        pressButton(p.savePresetButton());
        pressButton(p.presetRows().back()->findChild<QPushButton*>("presetLoad"));
        rig.advance(0.2);
        turn();
    }
    // Two rounds: the switches back where they were, each bus muted and switched off twice.
    EXPECT_TRUE(store().document().showOptions().io.useAllDeviceChannels);
    EXPECT_FALSE(store().patch().ioPatchLiveMode());
    EXPECT_EQ(map(AudioBusId::scoreboard).outputChannels, Channels{2});
    for (AudioBusId b : kAllAudioBuses) {
        EXPECT_FALSE(bus(b).muted) << title(b);
        EXPECT_TRUE(bus(b).enabled) << title(b);
    }
    EXPECT_EQ(p.presetRows().size(), 2);
    pressButton(p.presetRows().front()->findChild<QPushButton*>("presetDelete"));
    pressButton(p.presetRows().front()->findChild<QPushButton*>("presetDelete"));
    EXPECT_TRUE(store().document().showOptions().patchPresets.empty());
}

// "Audio Patch…" in the Show menu opens the settings hub on this pane.
TEST_F(PatchPaneTest, TheShowMenusAudioPatchLandsOnThisPane) {
    ShellParts parts;
    addSettingsParts(parts);
    std::unique_ptr<QWidget> hubWidget(parts.sheets.at(ShellState::Sheet::showSetup)(store(), nullptr));
    auto* hub = qobject_cast<SettingsHub*>(hubWidget.get());
    ASSERT_TRUE(hub);
    hub->setAttribute(Qt::WA_DontShowOnScreen);
    hub->show();

    std::unique_ptr<QMenu> menu(shell::buildShowMenu(shell::menuServices(store(), parts)));
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith("Audio Patch")) item = a;
    ASSERT_TRUE(item);
    for (int press = 0; press < 2; ++press) {
        hub->selectPane(SettingsPane::general);
        hub->closeSettings();
        settle();
        item->trigger();
        hub->show();
        settle();
        EXPECT_EQ(hub->pane(), SettingsPane::audioPatch);
        auto* view = qobject_cast<AudioPatchSettings*>(hub->detailView());
        ASSERT_TRUE(view) << "the Patch pane, not a placeholder";
        EXPECT_TRUE(view->isVisible());
    }
    hub->resize(1080, 760);
    settle();
    test::savePng(*hub, "patch_pane_in_hub");
    hub->resize(hub->minimumSize());
    settle();
    test::savePng(*hub, "patch_pane_in_hub_narrowest");
}

} // namespace
} // namespace qv::test
