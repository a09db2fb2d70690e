#pragma once
// The MIDI service on the virtual backend, all switches on, inside a real store on the dummy audio
// backend's manual clock (PlaybackRig's test show: board "A", page "Main", 12 pads). Messages are fed from
// the "Keys" source as a device sends them and reach the store through the service.
#include "MidiTestSupport.h"
#include "store/command/ShowCommand.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/MidiBindings.h"
#include "support/PlaybackRig.h"

namespace qv::test {

struct StoreMidiTest : ::testing::Test, MidiServiceRig {
    PlaybackRig rig;
    AppStore* s = nullptr;

    StoreMidiTest() {
        start();
        allOn();
        rig.midiService = service;
        s = &rig.begin();
        sent();
        backend->clearReceived();
    }

    Playback& play() { return s->playback(); }
    std::string status() const { return s->shell().statusMessage(); }

    void feed(std::vector<std::uint8_t> bytes) {
        ASSERT_TRUE(backend->feed(keys, bytes));
        settleEvents(3);
    }
    void noteOn(int channel, int note, int velocity = 100) {
        feed({std::uint8_t(0x90 | (channel - 1)), std::uint8_t(note), std::uint8_t(velocity)});
    }
    void noteOff(int channel, int note) { feed({std::uint8_t(0x80 | (channel - 1)), std::uint8_t(note), 64}); }
    void cc(int channel, int controller, int value) {
        feed({std::uint8_t(0xB0 | (channel - 1)), std::uint8_t(controller), std::uint8_t(value)});
    }

    SoundButton bind(int slot, std::optional<MidiBinding> binding) {
        return rig.editPad(slot, [&](SoundButton& p) { p.midi = binding; });
    }
    void setCommands(std::vector<MidiCommandBinding> bindings) {
        s->document().editShow([&](ShowSet& show) { show.midiCommands = std::move(bindings); });
    }
    const std::vector<MidiCommandBinding>& commands() const { return *s->document().show().midiCommands; }

    /// The commands perform() ran while `work` ran.
    template <class F> std::vector<ShowCommand> performed(F&& work) {
        std::vector<ShowCommand> out;
        const auto link =
            QObject::connect(s, &AppStore::commandPerformed, [&](const ShowCommand& c) { out.push_back(c); });
        work();
        QObject::disconnect(link);
        return out;
    }
};

} // namespace qv::test
