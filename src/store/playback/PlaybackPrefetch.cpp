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
    std::vector<std::string> paths;
    for (const auto& b : store_.document().currentPage().buttons)
        if (b.filePath) paths.push_back(*b.filePath);
    store_.engine().prefetch(paths);
    prefetchAllShowAudio();
}

void Playback::prefetchAllShowAudio() {
    std::unordered_set<std::string> set;
    std::unordered_map<Uuid, const std::string*> pathById; // first pad of each id, as the show looks it up
    for (const auto& g : store_.document().show().groups)
        for (const auto& p : g.pages)
            for (const auto& b : p.buttons) {
                pathById.try_emplace(b.id, hasFile(b) ? &*b.filePath : nullptr);
                if (hasFile(b)) set.insert(*b.filePath);
            }
    if (store_.document().show().stacks)
        for (const auto& stack : *store_.document().show().stacks)
            for (const auto& step : stack.steps)
                if (step.buttonId)
                    if (auto it = pathById.find(*step.buttonId); it != pathById.end() && it->second)
                        set.insert(*it->second);
    store_.engine().prefetch(std::vector<std::string>(set.begin(), set.end()));
}

} // namespace qv
