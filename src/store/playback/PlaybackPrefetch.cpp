// Prefetch: the current page's audio goes into the engine's cache first, then the rest of the show's, so a
// fire starts within its call.
#include <unordered_map>
#include <unordered_set>

#include "engine/AudioEngine.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/playback/PlaybackRules.h"

namespace qv {

void Playback::prefetchCurrentPage() {
    const SoundPage page = store_.document().currentPage();
    std::vector<const SoundButton*> pads;
    for (const auto& b : page.buttons)
        pads.push_back(&b);
    store_.engine().prefetchPads(pads);
    prefetchAllShowAudio();
}

void Playback::prefetchAllShowAudio() {
    // Each file once, with each of its pads that shifts its rate or pitch (their audio is rendered ahead).
    std::vector<const SoundButton*> pads;
    std::unordered_set<std::string> plain;
    std::unordered_map<Uuid, const SoundButton*> padById; // first pad of each id, as the show looks it up
    auto take = [&](const SoundButton& b) {
        if (!hasFile(b)) return;
        if (plain.insert(*b.filePath).second || b.effects.tempoOn || b.effects.pitchOn) pads.push_back(&b);
    };
    for (const auto& g : store_.document().show().groups)
        for (const auto& p : g.pages)
            for (const auto& b : p.buttons) {
                padById.try_emplace(b.id, &b);
                take(b);
            }
    if (store_.document().show().stacks)
        for (const auto& stack : *store_.document().show().stacks)
            for (const auto& step : stack.steps)
                if (step.buttonId)
                    if (auto it = padById.find(*step.buttonId); it != padById.end()) take(*it->second);
    store_.engine().prefetchPads(pads);
}

} // namespace qv
