// The show-option operations beside the persistence protocol: the services in use, the stage hero's
// clock cells, option edits from the settings pages, video surface renames and the stage refresh.
#include "model/TextTrim.h"
#include "store/AppStore.h"

namespace qv {

void AppStore::setSettingsPane(SettingsPane pane) { assign(settingsPane_, pane, &AppStore::settingsPaneChanged); }

void AppStore::refreshSurfaces() {
    emit surfacesRefreshRequested();
    playbackServices_.video->refreshSurfaces();
}

void AppStore::editShowOptions(const std::function<void(ShowOptions&)>& edit) {
    auto options = showOptions_;
    edit(options);
    setShowOptions(std::move(options));
    persistShowOptions(true);
}

void AppStore::setHeroGameClockVisible(bool visible) { setHeroClockVisible(true, visible); }

void AppStore::setHeroShotClockVisible(bool visible) { setHeroClockVisible(false, visible); }

void AppStore::setHeroClockVisible(bool gameClock, bool visible) {
    // The cell's flag lives in the chrome and in the options: both follow, the show stays clean.
    ViewChrome chrome = viewChrome_;
    (gameClock ? chrome.showHeroGameClock : chrome.showHeroShotClock) = visible;
    setViewChromeSaved(std::move(chrome));
    auto options = showOptions_;
    (gameClock ? options.gameClockShowInHero : options.shotClockShowInHero) = visible;
    setShowOptions(std::move(options));
    persistShowOptions(false);
}

bool AppStore::gameClockVisible() const { return showOptions_.gameClockEnabled && viewChrome_.showHeroGameClock; }
bool AppStore::shotClockVisible() const { return showOptions_.shotClockEnabled && viewChrome_.showHeroShotClock; }

void AppStore::commitVideoSurfaceRename(const Uuid& surfaceId, const std::string& from) {
    auto& video = *playbackServices_.video;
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
    for (const auto& g : show_->groups)
        for (const auto& p : g.pages)
            for (const auto& b : p.buttons)
                if (b.videoSurface == from) {
                    renamed.push_back(b);
                    renamed.back().videoSurface = trimmed;
                }
    for (const auto& b : renamed)
        updateButton(b, false);
}

} // namespace qv
