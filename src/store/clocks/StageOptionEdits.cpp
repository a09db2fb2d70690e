// The clocks' show-option operations: the stage hero's clock cells, video surface renames and the video
// options the stage follows at once, the scoreboard's scores and the stage refresh.
#include <limits>

#include "model/TextTrim.h"
#include "store/clocks/Clocks.h"
#include "store/core/PlaybackServices.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/view/ViewPrefs.h"

namespace qv {

void Clocks::refreshSurfaces() {
    emit surfacesRefreshRequested();
    services_.video->refreshSurfaces();
}

void Clocks::setVideoSoundtrackMuted(bool muted) {
    document_.editShowOptions([muted](ShowOptions& o) { o.dsmMuteVideoAudio = muted; });
    services_.video->setSoundtrackMuted(muted);
}

void Clocks::setDsmOverlayOnVideo(bool on) {
    document_.editShowOptions([on](ShowOptions& o) { o.dsmOverlayOnVideo = on; });
    refreshSurfaces();
}

void Clocks::setHeroGameClockVisible(bool visible) { view_.setHeroClockVisible(true, visible); }

void Clocks::setHeroShotClockVisible(bool visible) { view_.setHeroClockVisible(false, visible); }

void Clocks::bumpScore(ScoreboardTeam team, std::int64_t delta) {
    auto options = document_.showOptions();
    std::int64_t& score = team == ScoreboardTeam::home ? options.scoreboardHomeScore : options.scoreboardAwayScore;
    std::int64_t next = 0;
    // A step past the largest score stays there; a crafted show's negative score climbs from 0.
    if (__builtin_add_overflow(score, delta, &next)) next = delta > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    score = next < 1 ? 0 : next;
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    refreshSurfaces();
}

bool Clocks::gameClockVisible() const {
    return document_.showOptions().gameClockEnabled && view_.viewChrome().showHeroGameClock;
}
bool Clocks::shotClockVisible() const {
    return document_.showOptions().shotClockEnabled && view_.viewChrome().showHeroShotClock;
}

void Clocks::commitVideoSurfaceRename(const Uuid& surfaceId, const std::string& from) {
    auto& video = *services_.video;
    const auto surfaces = video.surfaces();
    const auto it = std::find_if(surfaces.begin(), surfaces.end(), [&](const auto& s) { return s.id == surfaceId; });
    if (it == surfaces.end()) return;
    const std::string trimmed = trimmingWhitespace(it->name);
    if (trimmed.empty()) {
        video.setSurfaceName(surfaceId, from);
        return;
    }
    if (trimmed != it->name) video.setSurfaceName(surfaceId, trimmed);
    if (trimmed == from) return;
    // Every pad that names the surface follows it, whatever its kind: video pads are the ones that play there.
    std::vector<SoundButton> renamed;
    for (const auto& g : document_.show().groups)
        for (const auto& p : g.pages)
            for (const auto& b : p.buttons)
                if (b.videoSurface == from) {
                    renamed.push_back(b);
                    renamed.back().videoSurface = trimmed;
                }
    for (const auto& b : renamed)
        editing_.updateButton(b, false);
}

} // namespace qv
