// Writes show documents the program writes into the folder given, as seeds of the show decoder's fuzzer:
// an empty show, and one with every kind of record filled in.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "model/ShowSet.h"
#include "model/json/JsonCodec.h"

using namespace qv;

namespace {

// Builds a show in memory with two boards, A and B, of one page each and three pads per page, then
// a stack, roster, lineup, log and session. The ids written with Uuid::random() are new at each
// call, so two runs do not write identical documents.
ShowSet fullShow() {
    ShowSet show;
    show.name = "Seed";
    for (const char* letter : {"A", "B"}) {
        SoundGroup group;
        group.letter = letter;
        group.name = std::string("Board ") + letter;
        SoundPage page;
        page.name = "Main";
        // Pads 0, 1 and 2 differ in title, file name, loop (set on pad 1 alone) and MIDI note (36,
        // 37 and 38). Both boards get the same values.
        for (int b = 0; b < 3; ++b) {
            SoundButton pad;
            pad.title = "Cue " + std::to_string(b);
            pad.subtitle = "Walk-on";
            pad.filePath = "/media/show/cue" + std::to_string(b) + ".wav";
            pad.duration = 12.5;
            pad.markIn = 0.25;
            pad.markOut = 10.75;
            pad.hotkey = "q";
            pad.loop = b == 1;
            pad.effects.eqEnabled = true;
            pad.effects.eq[2].gainDB = 3.5f;
            pad.effects.reverbOn = true;
            pad.effects.reverb = 0.35f;
            pad.effects.fadeIn = 0.5f;
            pad.effects.volumeEnvelope =
                std::vector<EnvelopePoint>{{Uuid::random(), 0.25, 0}, {Uuid::random(), 9.5, 0.8}};
            pad.effects.busSends = std::vector<BusSend>{{AudioBusId::aux1, 0.5f}};
            pad.midi->inNote = static_cast<std::uint8_t>(36 + b);
            page.buttons.push_back(std::move(pad));
        }
        group.pages.push_back(std::move(page));
        show.groups.push_back(std::move(group));
    }
    Quorvale stack;
    stack.name = "Main Stack";
    StackStep step;
    // Read back from the show once the groups are in, since pad, page and group were moved from
    // above. The step so points at the first pad of board A, an id that exists in the same
    // document.
    step.buttonId = show.groups[0].pages[0].buttons[0].id;
    step.title = "Step 1";
    step.preWait = 0.5;
    step.cueNumber = "1";
    stack.steps.push_back(step);
    show.stacks = std::vector<Quorvale>{stack};
    show.midiCommands = std::vector<MidiCommandBinding>{};
    show.options = ShowOptions{};
    show.workspaceMode = "board";
    show.roster.push_back(RosterPlayer{Uuid::random(), "07", "Ana Ruiz", "GK"});
    show.lineup = {"07"};
    show.log.push_back(PlayLogEntry{Uuid::random(), Date{1700000000}, "Cue 0 - Walk-on", "Main", "A", 10.5});
    show.miniDawSession = MiniDawSession{};
    return show;
}

} // namespace

// Returns 2 for a wrong argument count and 1 when a show cannot be encoded. A folder that already
// exists is accepted.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    ShowSet empty;
    empty.name = "Empty";
    int n = 0;
    for (const ShowSet& show : {empty, fullShow()}) {
        const auto pretty = json::encodePretty(show);
        const auto compact = json::encodeCompact(show);
        // Both forms must encode before either file of the pair is opened. The pair of an earlier
        // show stays on disk if a later one fails here.
        if (!pretty || !compact) {
            std::fprintf(stderr, "cannot encode a seed: %s%s\n", pretty.error.c_str(), compact.error.c_str());
            return 1;
        }
        std::ofstream(folder / ("show" + std::to_string(n) + ".json")) << *pretty.text;
        // The counter moves on only in this second write, so both forms of a show share a number:
        // show0 and compact0 for the empty show, show1 and compact1 for the full one.
        std::ofstream(folder / ("compact" + std::to_string(n++) + ".json")) << *compact.text;
    }
    return 0;
}
