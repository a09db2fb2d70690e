// What the engine publishes, taken over on the main loop: the voice list (which pads sound) and the
// 0.25 s tick that moves the elapsed-time readouts while something plays.
#include <algorithm>

#include "engine/EngineFiring.h"
#include "engine/core/EngineClock.h"
#include "store/core/StackFacts.h"
#include "store/core/StatusLine.h"
#include "store/playback/Playback.h"
#include "store/view/ViewPrefs.h"

namespace qv {

void Playback::voicesPublished() {
    // Most publications (a fire that takes the place of a voice of the same pad, a fade) leave the pads
    // that sound as they were: told without building the set anew.
    const auto& voices = firing_.voices();
    const auto sounds = [&](const Uuid& pad) {
        return std::any_of(voices.begin(), voices.end(), [&](const auto& v) { return v.buttonId == pad; });
    };
    const bool same = std::all_of(voices.begin(), voices.end(),
                                  [&](const auto& v) { return audiblyPlayingButtonIds_.count(v.buttonId) != 0; }) &&
                      std::all_of(audiblyPlayingButtonIds_.begin(), audiblyPlayingButtonIds_.end(), sounds);
    if (!same) {
        std::set<Uuid> ids;
        for (const auto& v : voices)
            ids.insert(v.buttonId);
        assign(audiblyPlayingButtonIds_, std::move(ids), &Playback::audiblyPlayingButtonIdsChanged);
    }
    if (!view_.layoutDragging()) assign(tick_, clock_.now(), &Playback::tickChanged);
}

void Playback::tickFired() {
    status_.lapse();
    const bool active = firing_.isPlaying() || stacks_.stackRunning();
    if (active && !view_.layoutDragging()) assign(tick_, clock_.now(), &Playback::tickChanged);
}

} // namespace qv
