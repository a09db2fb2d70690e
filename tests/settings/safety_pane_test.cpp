// The Safety pane over a store on the dummy backend with a recording MIDI service: the fixed rules, the
// hard stop with its status line, the MIDI panic and the MIDI master switch, each acting at once.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "engine/AudioEngine.h"
#include "settings/SettingsParts.h"
#include "settings/panes/SafetyPane.h"
#include "settings/PaneTestSupport.h"
#include "store/core/LiveSound.h"
#include "store/playback/Playback.h"
#include "store/playback/TransportModes.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/PlaybackRig.h"

namespace qv::test {
namespace {

struct SafetyPaneTest : ::testing::Test {
    GuiAppFirst gui;
    PlaybackRig rig;
    AppStore* s = nullptr;
    std::unique_ptr<SafetyPane> pane;

    SafetyPaneTest() {
        rig.midi->enabled = false; // the service starts with every switch off
        s = &rig.begin();
        pane = std::make_unique<SafetyPane>(s->playback(), s->shell(), *s);
    }
    int panics() const { return rig.midi->count(MidiEvent::panic); }
};

TEST_F(SafetyPaneTest, ShowsTheRulesAndTheEmergencyCard) {
    EXPECT_EQ(cardTitles(*pane), (QStringList{"Non-negotiables", "Emergency"}));
    const QStringList rules{
        "Cue fire never waits on library scan or waveform decode",
        "MIDI out is async \u2014 audio starts first",
        "MIDI failure never stops audio voices",
        "Esc fades out all audio (default 1s); Shift+Esc and Stop hard-kill",
        "Board Space = stack selected cue or pause (Settings \u2192 Board). Stacks Space = always GO",
        "Fade In / Fade Out pills are sticky modes for fires \u2014 not one-shot transport",
        "MIDI Panic kills notes only, not audio",
        "Device changes stop only that path\u2019s voices",
        "Replacing pads always asks first",
    };
    EXPECT_EQ(labelTexts(*pane, "safetyRowText"), rules);
    // The Esc rule names the fade-out default as it is set, and follows it.
    s->playback().modes().chooseFadeDefault(false, 1.1);
    EXPECT_EQ(labelTexts(*pane, "safetyRowText")[3], "Esc fades out all audio (default 1.1s); Shift+Esc and Stop hard-kill");
    s->playback().modes().chooseFadeDefault(false, 1.0);
    EXPECT_EQ(pane->stopAllButton()->text(), "STOP ALL AUDIO");
    EXPECT_EQ(pane->midiPanicButton()->text(), "MIDI Panic");
    EXPECT_EQ(pane->midiMasterToggle()->text(), "MIDI master enabled");
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty());
    renderPane([this](QWidget* parent) { return new SafetyPane(s->playback(), s->shell(), *s, parent); },
               "safety_pane");
}

TEST_F(SafetyPaneTest, MasterSwitchEnablesPanicAndTurnsInputOffWithIt) {
    const std::string status = s->shell().statusMessage();
    EXPECT_FALSE(pane->midiMasterToggle()->isChecked());
    EXPECT_FALSE(pane->midiPanicButton()->isEnabled());
    QTest::mouseClick(pane->midiPanicButton(), Qt::LeftButton); // disabled: nothing happens
    EXPECT_EQ(panics(), 0);

    pane->midiMasterToggle()->click();
    EXPECT_TRUE(rig.midi->masterEnabled());
    EXPECT_EQ(rig.midi->flagApplications, 1); // stored first, then put into effect
    EXPECT_TRUE(pane->midiPanicButton()->isEnabled());

    rig.midi->input = true;
    pane->midiMasterToggle()->click();
    EXPECT_FALSE(rig.midi->masterEnabled());
    EXPECT_FALSE(rig.midi->inputEnabled());
    EXPECT_FALSE(pane->midiPanicButton()->isEnabled());
    pane->midiMasterToggle()->click();
    EXPECT_TRUE(rig.midi->masterEnabled());
    EXPECT_FALSE(rig.midi->inputEnabled()); // the master never turns input back on
    EXPECT_EQ(panics(), 0);
    EXPECT_EQ(s->shell().statusMessage(), status); // the switch sets no status line
}

TEST_F(SafetyPaneTest, FollowsTheSwitchSetElsewhereWithoutActingAgain) {
    s->playback().midiLearn().setMidiMasterEnabled(true);
    EXPECT_TRUE(pane->midiMasterToggle()->isChecked());
    EXPECT_TRUE(pane->midiPanicButton()->isEnabled());
    EXPECT_EQ(rig.midi->flagApplications, 1);
    renderPane([this](QWidget* parent) { return new SafetyPane(s->playback(), s->shell(), *s, parent); },
               "safety_pane_master_on");
    // A service that changed its switch by itself is read again when the pane is shown.
    rig.midi->enabled = false;
    pane->show();
    EXPECT_FALSE(pane->midiMasterToggle()->isChecked());
    EXPECT_FALSE(pane->midiPanicButton()->isEnabled());
}

TEST_F(SafetyPaneTest, PanicReachesTheMidiServiceAndNothingElse) {
    const auto pad = rig.cachedPad(0, "Alpha", 0.25f, 4);
    s->playback().fire(pad);
    rig.advance(0.1);
    s->playback().midiLearn().setMidiMasterEnabled(true);
    const std::string status = s->shell().statusMessage();
    pane->midiPanicButton()->click();
    EXPECT_EQ(panics(), 1);
    EXPECT_EQ(s->shell().statusMessage(), status);
    EXPECT_TRUE(s->live().isButtonPlaying(pad.id)); // audio is not touched
}

TEST_F(SafetyPaneTest, StopAllHardStopsEverythingAndSaysSo) {
    struct Case {
        const char* name;
        bool playing, master, output;
        int panics;
    };
    const Case cases[] = {
        {"playing, MIDI master and output on", true, true, true, 1},
        {"playing, MIDI output off", true, true, false, 0},
        {"playing, MIDI master off", true, false, true, 0},
        {"nothing playing, MIDI on", false, true, true, 1},
    };
    const auto pad = rig.cachedPad(0, "Alpha", 0.25f, 30);
    for (const auto& c : cases) {
        rig.midi->events.clear();
        rig.midi->output = c.output;
        s->playback().midiLearn().setMidiMasterEnabled(c.master);
        if (c.playing) s->playback().fire(pad);
        rig.advance(0.1);
        // A paused show, a running stack and a playlist all end with the stop.
        s->playback().modes().togglePause();
        ASSERT_TRUE(s->playback().modes().paused()) << c.name;
        s->stacks().setStackRunning(true);
        s->playback().setPlaylistActive(true);
        s->shell().setStatusMessage("Ready");

        pane->stopAllButton()->click();
        EXPECT_EQ(s->live().voiceCount(), 0u) << c.name; // at once, no fade
        EXPECT_FALSE(s->playback().modes().paused()) << c.name;
        EXPECT_FALSE(s->stacks().stackRunning()) << c.name;
        EXPECT_FALSE(s->playback().playlistActive()) << c.name;
        EXPECT_FALSE(s->live().isPaused()) << c.name;
        EXPECT_EQ(s->shell().statusMessage(), "Stop All (Settings)") << c.name;
        EXPECT_EQ(panics(), c.panics) << c.name;
        rig.hardware->clearCapture();
        rig.advance(0.1);
        EXPECT_EQ(rig.firstAbove(1e-6f), -1) << c.name;
    }
}

TEST(SafetyPanePlainMidi, TheSwitchWorksOnTheStandInThatHasNoPorts) {
    // The program runs on the stand-in until a MIDI service lands: the switch holds, nothing is sent.
    GuiAppFirst gui;
    StoreRig rig;
    AppStore& s = rig.start();
    SafetyPane pane(s.playback(), s.shell(), s);
    EXPECT_FALSE(pane.midiMasterToggle()->isChecked());
    pane.midiMasterToggle()->click();
    EXPECT_TRUE(pane.midiMasterToggle()->isChecked());
    EXPECT_TRUE(pane.midiPanicButton()->isEnabled());
    pane.midiPanicButton()->click();
    pane.stopAllButton()->click();
    EXPECT_EQ(s.shell().statusMessage(), "Stop All (Settings)");
    const auto& midi = *s.playback().playbackServices().midi;
    EXPECT_TRUE(midi.masterEnabled());
    EXPECT_FALSE(midi.outputEnabled());
    pane.midiMasterToggle()->click();
    EXPECT_FALSE(midi.masterEnabled());
    EXPECT_FALSE(midi.inputEnabled());
}

TEST_F(SafetyPaneTest, ThePaneIsWhatTheHubGetsForSafety) {
    const auto panes = settingsPaneFactories();
    ASSERT_TRUE(panes.count(SettingsPane::safety));
    EXPECT_FALSE(panes.count(SettingsPane::updates)); // no update manager given
    QWidget parent;
    QWidget* built = panes.at(SettingsPane::safety)(*s, &parent);
    EXPECT_NE(qobject_cast<SafetyPane*>(built), nullptr);
    EXPECT_EQ(built->parent(), &parent);
}

} // namespace
} // namespace qv::test
