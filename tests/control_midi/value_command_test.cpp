// The master volume as a MIDI value command inside a real store: a controller's every value sets the
// master as the LAN's request for the same level does, a learn takes a controller (not a note), and the
// learned binding comes back with the show.
#include "StoreMidiRig.h"
#include "platform/remote/RemoteCommand.h"
#include "store/document/ShowDocument.h"
#include "store/playback/TransportModes.h"
#include "support/LoadAndWait.h"
#include "support/RemoteFaces.h"
#include "support/SaveAndWait.h"

namespace qv::test {
namespace {

using MidiValueCommandTest = StoreMidiTest;

TEST_F(MidiValueCommandTest, AControllerSetsTheMasterVolumeAsTheLanRequestDoes) {
    setCommands({commandOn(MidiCommand::masterVolume, 0, std::nullopt, 7)});
    const RemoteHandler lan(remoteFaces(*s));
    // Below the middle too: a level is no button.
    for (const int value : {0, 1, 40, 63, 64, 100, 127}) {
        SCOPED_TRACE(value);
        play().modes().setMasterVolume(0.5f);
        const auto byMidi = performed([&] { cc(5, 7, value); });
        const float midiLevel = play().modes().masterVolume();
        play().modes().setMasterVolume(0.5f);
        const auto byLan = performed([&] { lan.handle({RemoteCommand::MasterVolume{value / 127.0}}); });
        EXPECT_EQ(byMidi, byLan);
        EXPECT_FLOAT_EQ(midiLevel, play().modes().masterVolume());
        EXPECT_FLOAT_EQ(midiLevel, float(value) / 127.0f);
    }
    // Another controller is not the master's.
    EXPECT_TRUE(performed([&] { cc(1, 8, 127); }).empty());
}

TEST_F(MidiValueCommandTest, ALearnedControllerIsSavedWithTheShowAndAnswersAfterReopening) {
    play().midiLearn().armMidiLearn(MidiLearnTarget::command(MidiCommand::masterVolume));
    noteOn(3, 60);
    EXPECT_TRUE(s->document().show().midiCommands.value_or(std::vector<MidiCommandBinding>{}).empty())
        << "a note sets no level";
    EXPECT_EQ(status(), "Master volume needs a controller (CC)");
    EXPECT_EQ(service->learnTarget(), MidiLearnTarget::command(MidiCommand::masterVolume)) << "the learn stays pending";
    cc(3, 7, 20);
    const auto learned = commandOn(MidiCommand::masterVolume, 3, std::nullopt, 7);
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0].command, learned.command);
    EXPECT_EQ(commands()[0].inChannel, learned.inChannel);
    EXPECT_EQ(commands()[0].inCC, learned.inCC);
    EXPECT_FALSE(commands()[0].inNote);
    rig.advance(2);

    const auto saved = rig.folder / "Fader" / "Fader.quorvale";
    ASSERT_TRUE(saveAsAndWait(s->files(), saved, false));
    const auto binding = commands()[0];
    setCommands({});
    ASSERT_TRUE(saveAsAndWait(s->files(), rig.folder / "Bare" / "Bare.quorvale", false));
    openAndWait(s->files(), saved);
    ASSERT_TRUE(s->document().show().midiCommands);
    EXPECT_EQ(commands(), std::vector<MidiCommandBinding>{binding});

    cc(3, 7, 127);
    EXPECT_FLOAT_EQ(play().modes().masterVolume(), 1.0f);
    cc(3, 7, 0);
    EXPECT_FLOAT_EQ(play().modes().masterVolume(), 0.0f);
}

} // namespace
} // namespace qv::test
