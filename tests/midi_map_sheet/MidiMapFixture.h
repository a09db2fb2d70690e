#pragma once
// A store on the dummy backend with a small mapped show: board A with pages "Page 1" and "Page 2", board
// B with one page, pads with and without an input, and two command bindings.
#include "model/ShowSet.h"
#include "shell/ShellTestSupport.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"

namespace qv::test {

inline MidiBinding noteBinding(int channel, int note) {
    MidiBinding b;
    b.inChannel = std::uint8_t(channel);
    b.inNote = std::uint8_t(note);
    return b;
}

inline MidiBinding ccBinding(int channel, int cc) {
    MidiBinding b;
    b.inChannel = std::uint8_t(channel);
    b.inCC = std::uint8_t(cc);
    return b;
}

inline SoundButton mappedPad(std::string title, std::optional<MidiBinding> midi,
                             std::optional<std::string> file = std::nullopt) {
    SoundButton b;
    b.title = std::move(title);
    b.filePath = std::move(file);
    b.midi = std::move(midi);
    return b;
}

inline MidiCommandBinding commandBinding(MidiCommand command, int channel, std::optional<int> note,
                                         std::optional<int> cc = std::nullopt) {
    MidiCommandBinding b;
    b.command = command;
    b.inChannel = std::uint8_t(channel);
    if (note) b.inNote = std::uint8_t(*note);
    if (cc) b.inCC = std::uint8_t(*cc);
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
        untitled = mappedPad("", noteBinding(1, 60), "/media/untitled.wav");
        horn = mappedPad("Horn", ccBinding(0, 7));
        idle = mappedPad("Idle", MidiBinding{});
        thunder = mappedPad("Thunder", noteBinding(10, 36));
        applause = mappedPad("Applause", noteBinding(2, 61));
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
