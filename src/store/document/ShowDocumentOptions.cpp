// Show options between the show, the settings copy and the store, and what taking options in applies:
// the clocks, the hero clock cells, the named video surfaces and the audio I/O patch.
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

ShowOptions normalised(ShowOptions options) {
    options.ensureBuses();
    options.io.ensureMaps();
    return options;
}

} // namespace

void ShowDocument::setShowOptions(ShowOptions options) {
    // Publication only: the settings copy is written by persistShowOptions, after an operator's edit.
    assign(showOptions_, std::move(options), &ShowDocument::showOptionsChanged);
}

void ShowDocument::loadShowOptions() {
    ShowOptions options;
    if (show_->options) {
        options = *show_->options;
    } else {
        options = readStoredShowOptions(settings().store()).value_or(ShowOptions{});
        editShow([&](ShowSet& s) { s.options = options; });
    }
    options = normalised(std::move(options));
    if (options.scoreboardHomeScore == 0 && show_->homeScore != 0) options.scoreboardHomeScore = show_->homeScore;
    if (options.scoreboardAwayScore == 0 && show_->awayScore != 0) options.scoreboardAwayScore = show_->awayScore;
    setShowOptions(std::move(options));
    clocks_.syncGameClockFromOptions();
    // The stored chrome, not the store's: the interface preferences are read after the options.
    ViewChrome chrome = UIPrefs::viewChrome();
    chrome.showHeroGameClock = showOptions_.gameClockShowInHero;
    chrome.showHeroShotClock = showOptions_.shotClockShowInHero;
    view_.setViewChromeSaved(std::move(chrome));
    playback_.playbackServices().video->ensureNamedSurface("DSM", true);
    playback_.playbackServices().video->ensureNamedSurface("Scoreboard", true);
    patch_.setIoPatchLiveMode(UIPrefs::ioPatchLiveMode());
    // Taking the options in is not an edit: the show stays clean and the settings copy as it was.
    patch_.applyIoForLoadedOptions();
    patch_.refreshIoHealthWarnings();
}

void ShowDocument::adoptOptionsFromShow() {
    ShowOptions options;
    if (show_->options) {
        options = *show_->options;
    } else {
        options = showOptions_;
        options.ensureBuses();
        editShow([&](ShowSet& s) { s.options = options; });
    }
    options = normalised(std::move(options));
    options.scoreboardHomeScore = show_->homeScore;
    options.scoreboardAwayScore = show_->awayScore;
    setShowOptions(std::move(options));
    clocks_.syncGameClockFromOptions();
    patch_.applyIoForLoadedOptions();
    clocks_.refreshSurfaces();
}

void ShowDocument::syncOptionsIntoShowForSave() {
    auto options = normalised(showOptions_);
    setShowOptions(options);
    const bool same = show_->options && *show_->options == options && show_->homeScore == options.scoreboardHomeScore &&
                      show_->awayScore == options.scoreboardAwayScore;
    if (same) return;
    editShow([&](ShowSet& s) {
        s.homeScore = options.scoreboardHomeScore;
        s.awayScore = options.scoreboardAwayScore;
        s.options = std::move(options);
    });
}

void ShowDocument::persistShowOptions(bool markShowDirty) {
    syncOptionsIntoShowForSave();
    // An options record that cannot be encoded leaves the settings copy as it was; the show has it.
    settings().writeRecord(ShowOptions::settingsKey,
                           [this](SettingsStore& to) { return writeStoredShowOptions(to, showOptions_); });
    if (markShowDirty) markShowChanged();
    emit showOptionsChanged();
}

void ShowDocument::editShowOptions(const std::function<void(ShowOptions&)>& edit) {
    auto options = showOptions_;
    edit(options);
    setShowOptions(std::move(options));
    persistShowOptions(true);
}

} // namespace qv
