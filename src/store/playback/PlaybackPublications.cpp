// What the engine publishes, taken over on the main loop: the voice list (which pads sound) and the
// 0.25 s tick that moves the elapsed-time readouts while something plays.
#include "engine/EngineFiring.h"
#include "engine/core/EngineClock.h"
#include "store/core/StatusLine.h"
#include "store/playback/Playback.h"
#include "store/playback/StackFacts.h"
#include "store/view/ViewPrefs.h"

namespace qv {

void Playback::voicesPublished() {
    std::set<Uuid> ids;
    for (const auto& v : firing_.voices())
        ids.insert(v.buttonId);
    assign(audiblyPlayingButtonIds_, std::move(ids), &Playback::audiblyPlayingButtonIdsChanged);
    if (!view_.layoutDragging()) assign(tick_, clock_.now(), &Playback::tickChanged);
}

void Playback::tickFired() {
    status_.lapse();
    const bool active = firing_.isPlaying() || stacks_.stackRunning();
    if (active && !view_.layoutDragging()) assign(tick_, clock_.now(), &Playback::tickChanged);
}

} // namespace qv
