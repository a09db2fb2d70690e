// What the engine publishes, taken over on the main loop: the voice list (which pads sound) and the
// 0.25 s tick that moves the elapsed-time readouts while something plays.
#include "engine/AudioEngine.h"
#include "engine/core/EngineClock.h"
#include "store/AppStore.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

void Playback::voicesPublished() {
    std::set<Uuid> ids;
    for (const auto& v : store_.engine().voices())
        ids.insert(v.buttonId);
    assign(audiblyPlayingButtonIds_, std::move(ids), &Playback::audiblyPlayingButtonIdsChanged);
    if (!store_.view().layoutDragging()) assign(tick_, store_.clock().now(), &Playback::tickChanged);
}

void Playback::tickFired() {
    store_.shell().lapseStatusMessage();
    const bool active = store_.engine().isPlaying() || store_.stacks().stackRunning();
    if (active && !store_.view().layoutDragging()) assign(tick_, store_.clock().now(), &Playback::tickChanged);
}

} // namespace qv
