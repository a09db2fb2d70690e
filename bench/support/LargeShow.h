#pragma once
// The large show the benchmarks measure against: 26 boards of 8 pages of 48 pads, every pad with a file,
// marks, EQ, reverb, dynamics, an envelope, bus sends and MIDI, and 10 stacks of 200 steps.
#include <cstdint>
#include <string>
#include <vector>

#include "model/ShowSet.h"

namespace qv::bench {

inline ShowSet largeShow() {
    ShowSet show = ShowSet::empty("Bench");
    show.groups.clear();
    for (int g = 0; g < 26; ++g) {
        SoundGroup group;
        group.letter = std::string(1, static_cast<char>('A' + g));
        group.name = "Board " + group.letter;
        for (int p = 0; p < 8; ++p) {
            SoundPage page;
            page.name = "Page " + std::to_string(p + 1);
            for (int b = 0; b < 48; ++b) {
                SoundButton pad;
                pad.title = "Cue " + std::to_string(g) + "-" + std::to_string(p) + "-" + std::to_string(b);
                pad.subtitle = "Walk-on";
                pad.filePath = "/media/show/sfx/" + pad.title + ".wav";
                pad.duration = 12.5 + b;
                pad.markIn = 0.25;
                pad.markOut = 10.75;
                pad.hotkey = "q";
                for (std::size_t i = 0; i < pad.effects.eq.size(); ++i)
                    pad.effects.eq[i].gainDB = static_cast<float>(i % 5) * 0.35f - 0.7f;
                pad.effects.eqEnabled = true;
                pad.effects.reverbOn = true;
                pad.effects.reverb = 0.35f;
                pad.effects.fadeIn = 0.5f;
                pad.effects.fadeOut = 1.25f;
                pad.effects.compOn = true;
                pad.effects.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0.25, 0},
                                                                        {Uuid::random(), 0.75, 1},
                                                                        {Uuid::random(), 9.5, 0.8},
                                                                        {Uuid::random(), 10.75, 0}};
                pad.effects.busSends = std::vector<BusSend>{{AudioBusId::aux1, 0.5f}, {AudioBusId::dsm, 0.25f}};
                pad.midi->inChannel = 10;
                pad.midi->inNote = static_cast<std::uint8_t>(36 + b);
                pad.midi->outNote = static_cast<std::uint8_t>(36 + b);
                pad.midi->sendOnFire = true;
                page.buttons.push_back(std::move(pad));
            }
            group.pages.push_back(std::move(page));
        }
        show.groups.push_back(std::move(group));
    }
    show.stacks = std::vector<Quorvale>{};
    for (int s = 0; s < 10; ++s) {
        Quorvale stack;
        stack.name = "Stack " + std::to_string(s + 1);
        for (int i = 0; i < 200; ++i) {
            StackStep step;
            step.buttonId =
                show.groups[static_cast<std::size_t>(i % 26)].pages[0].buttons[static_cast<std::size_t>(i % 48)].id;
            step.title = "Step " + std::to_string(i + 1);
            step.preWait = 0.5;
            step.postWait = 1.5;
            step.cueNumber = std::to_string(i + 1);
            step.notes = "Go on the whistle";
            stack.steps.push_back(std::move(step));
        }
        show.stacks->push_back(std::move(stack));
    }
    return show;
}

} // namespace qv::bench
