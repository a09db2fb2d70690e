// The MIDI service inside a real store on the dummy audio backend: the Safety pane's switch and panic
// reach it, the store's stop-all panics through it, accepted input reaches the store's entry point, and
// the store's learn mode is the service's.
#include <QCheckBox>
#include <QPushButton>

#include "MidiTestSupport.h"
#include "settings/panes/SafetyPane.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

namespace qv::test {
namespace {

struct MidiInStoreTest : ::testing::Test, MidiServiceRig {
    StoreRig rig;
    AppStore* s = nullptr;

    MidiInStoreTest() {
        start();
        rig.services.midi = service;
        s = &rig.start();
    }
    std::vector<midi::Message> allNotesOff() const {
        std::vector<midi::Message> out;
        for (int n = 0; n < 16; ++n)
            out.push_back({std::uint8_t(0xB0 | n), 123, 0});
        return out;
    }
};

TEST_F(MidiInStoreTest, TheSafetyPaneSwitchesAndPanicsTheRealService) {
    SafetyPane pane(s->playback(), s->shell(), *s);
    EXPECT_FALSE(pane.midiMasterToggle()->isChecked());
    pane.midiMasterToggle()->click();
    EXPECT_TRUE(service->masterEnabled());
    EXPECT_EQ(logTexts().front(), "MIDI master ON");
    EXPECT_TRUE(pane.midiPanicButton()->isEnabled());

    pane.midiPanicButton()->click(); // output still off: nothing goes
    EXPECT_TRUE(sent().empty());
    service->setOutputEnabled(true);
    pane.midiPanicButton()->click();
    EXPECT_EQ(sent(), allNotesOff());

    service->setInputEnabled(true);
    service->applyEnableFlags();
    pane.midiMasterToggle()->click();
    EXPECT_FALSE(service->masterEnabled());
    EXPECT_FALSE(service->inputEnabled());
    EXPECT_FALSE(backend->connectedSource());
    EXPECT_EQ(logTexts().front(), "MIDI master OFF \u2014 audio cues unaffected");
    backend->clearReceived();
    pane.midiPanicButton()->click(); // disabled with the master off
    EXPECT_TRUE(sent().empty());
}

TEST_F(MidiInStoreTest, StoppingEverythingPanicsOnlyWithOutputOn) {
    s->playback().setMidiMasterEnabled(true);
    s->playback().stopAllSounds(false);
    EXPECT_TRUE(sent().empty());
    service->setOutputEnabled(true);
    s->playback().stopAllSounds(true);
    EXPECT_EQ(sent(), allNotesOff());
}

TEST_F(MidiInStoreTest, AcceptedInputReachesTheStoreAndStopsWithIt) {
    allOn();
    backend->feed(keys, {0x94, 36, 120});
    settleEvents(3);
    EXPECT_EQ(s->playback().lastMidiInput(), MidiInputAction::noteOn(5, 36, 120));

    // The service outlives the store here: its input goes nowhere once the store is gone.
    rig.store->files().waitForDraftWrites();
    rig.store.reset();
    backend->feed(keys, {0x90, 60, 100});
    settleEvents(3);
    EXPECT_EQ(service->lastEvent(), "Note On ch1 n60 v100");
}

TEST_F(MidiInStoreTest, TheStoresLearnModeIsTheServices) {
    s->playback().toggleGlobalMidiLearn();
    EXPECT_TRUE(service->globalLearnMode());
    EXPECT_TRUE(service->learnArmed());
    EXPECT_TRUE(s->playback().globalMidiLearn());
    EXPECT_TRUE(s->playback().midiLearnWaiting());

    // A mode the service reports is the store's too.
    service->setGlobalLearnMode(false);
    service->setLearnArmed(false);
    EXPECT_FALSE(s->playback().globalMidiLearn());
    EXPECT_FALSE(s->playback().midiLearnWaiting());

    s->playback().armMidiLearn(MidiLearnTarget::command(MidiCommand::pause));
    EXPECT_TRUE(s->playback().midiLearnWaiting());
    s->playback().clearMidiLearn();
    EXPECT_FALSE(service->learnArmed());
    EXPECT_FALSE(service->learnTarget());
    EXPECT_FALSE(s->playback().midiLearnWaiting());
}

} // namespace
} // namespace qv::test
