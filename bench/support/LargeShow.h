#pragma once
// The large show the benchmarks measure against: 26 boards of 8 pages of 48 pads, every pad with a file,
// marks, EQ, reverb, dynamics, an envelope, bus sends and MIDI, and 10 stacks of 200 steps; a show of
// any number of such pads; and such a show on files that exist.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "model/ShowSet.h"

namespace qv::bench {

/// The pad at board `g`, page `p`, place `b`: a file, marks, EQ, reverb, dynamics, an envelope, bus sends and
/// MIDI.
inline SoundButton pad(int g, int p, int b) {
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
    pad.effects.volumeEnvelope = std::vector<EnvelopePoint>{
        {Uuid::random(), 0.25, 0}, {Uuid::random(), 0.75, 1}, {Uuid::random(), 9.5, 0.8}, {Uuid::random(), 10.75, 0}};
    pad.effects.busSends = std::vector<BusSend>{{AudioBusId::aux1, 0.5f}, {AudioBusId::dsm, 0.25f}};
    pad.midi->inChannel = 10;
    pad.midi->inNote = static_cast<std::uint8_t>(36 + b);
    pad.midi->outNote = static_cast<std::uint8_t>(36 + b);
    pad.midi->sendOnFire = true;
    return pad;
}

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
            for (int b = 0; b < 48; ++b)
                page.buttons.push_back(pad(g, p, b));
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

/// A show of `pads` such pads on pages of 48 on up to 26 boards of at least 8 pages, and one stack step for
/// every fifth pad in stacks of up to 200 steps.
inline ShowSet showOfPads(int pads) {
    ShowSet show = ShowSet::empty("Bench");
    show.groups.clear();
    show.stacks = std::vector<Quorvale>{};
    const int pages = (pads + 47) / 48;
    const int pagesPerBoard = std::max(8, (pages + 25) / 26);
    for (int n = 0; n < pads; ++n) {
        const int b = n % 48, p = n / 48 % pagesPerBoard, g = n / (48 * pagesPerBoard);
        if (b == 0 && p == 0) {
            SoundGroup group;
            group.letter = std::string(1, static_cast<char>('A' + g));
            group.name = "Board " + group.letter;
            show.groups.push_back(std::move(group));
        }
        auto& group = show.groups.back();
        if (b == 0) {
            SoundPage page;
            page.name = "Page " + std::to_string(p + 1);
            group.pages.push_back(std::move(page));
        }
        group.pages.back().buttons.push_back(pad(g, p, b));
        if (n % 5 != 0) continue;
        if (show.stacks->empty() || show.stacks->back().steps.size() == 200) {
            Quorvale stack;
            stack.name = "Stack " + std::to_string(show.stacks->size() + 1);
            show.stacks->push_back(std::move(stack));
        }
        StackStep step;
        step.buttonId = group.pages.back().buttons.back().id;
        step.title = "Step " + std::to_string(n / 5 + 1);
        step.preWait = 0.5;
        step.postWait = 1.5;
        step.cueNumber = std::to_string(n / 5 + 1);
        step.notes = "Go on the whistle";
        show.stacks->back().steps.push_back(std::move(step));
    }
    return show;
}

/// `show` with every pad's file one that exists: pad n plays its own path in `folder` ("pad-n.wav"), a
/// link to the n % files.size()-th of `files`, so that each pad's audio is read and cached under a path of
/// its own as a show's files are (the disk and the page cache hold the few files once).
inline ShowSet onFiles(ShowSet show, const std::filesystem::path& folder, const std::vector<std::string>& files) {
    std::size_t n = 0;
    std::error_code ec;
    for (auto& group : show.groups)
        for (auto& page : group.pages)
            for (auto& pad : page.buttons) {
                const auto link = folder / ("pad-" + std::to_string(n) + ".wav");
                std::filesystem::remove(link, ec);
                std::filesystem::create_symlink(files[n++ % files.size()], link, ec);
                pad.filePath = link.string();
            }
    return show;
}

} // namespace qv::bench
