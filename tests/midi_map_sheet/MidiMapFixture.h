#pragma once
// A store on the dummy backend with a small mapped show: board A with pages "Page 1" and "Page 2", board
// B with one page, pads with and without an input, and the command bindings a test gives.
#include "model/ShowSet.h"
#include "shell/ShellTestSupport.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "support/MidiBindings.h"

namespace qv::test {

inline SoundButton mappedPad(std::string title, std::optional<MidiBinding> midi,
                             std::optional<std::string> file = std::nullopt) {
    SoundButton b;
    b.title = std::move(title);
    b.filePath = std::move(file);
    b.midi = std::move(midi);
    return b;
}

struct MidiMapFixture : ShellFixture {
    /// Pads, in document order: "" (a file, Ch1 · Note 60), "Horn" (Omni · CC 7), "Idle" (no input),
    /// then on page 2 "Thunder" (Ch10 · Note 36), then on board B "Applause" (Ch2 · Note 61).
    void loadMappedShow(std::vector<MidiCommandBinding> commands = {}) {
        ShowSet show = ShowSet::empty("MIDI Show");
        show.groups.resize(2);
        show.groups[0].letter = "A";
        show.groups[1].letter = "B";
        for (auto& g : show.groups)
            g.pages.clear();
        SoundPage one, two, three;
        one.name = "Page 1";
        two.name = "Page 2";
        three.name = "Main";
        untitled = mappedPad("", noteIn(1, 60), "/media/untitled.wav");
        horn = mappedPad("Horn", ccIn(0, 7));
        idle = mappedPad("Idle", MidiBinding{});
        thunder = mappedPad("Thunder", noteIn(10, 36));
        applause = mappedPad("Applause", noteIn(2, 61));
        one.buttons = {untitled, horn, idle};
        two.buttons = {thunder};
        three.buttons = {applause};
        show.groups[0].pages = {one, two};
        show.groups[1].pages = {three};
        show.midiCommands = std::move(commands);
        store().document().setShow(std::move(show));
        store().document().resetHistory();
    }

    SoundButton untitled, horn, idle, thunder, applause;
};

} // namespace qv::test
