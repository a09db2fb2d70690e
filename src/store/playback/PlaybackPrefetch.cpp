// Prefetch: the current page's audio goes into the engine's cache first, then the rest of the show's, so a
// fire starts within its call. The show goes to the engine as the immutable value the document holds: the
// rest is listed off the main thread, and only what it has not asked for before is read.
#include "engine/EngineCache.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"

namespace qv {

void Playback::prefetchCurrentPage() {
    const SoundPage page = document_.currentPage();
    std::vector<const SoundButton*> pads;
    for (const auto& b : page.buttons)
        pads.push_back(&b);
    cache_.prefetchShow(document_.sharedShow(), pads);
}

} // namespace qv
